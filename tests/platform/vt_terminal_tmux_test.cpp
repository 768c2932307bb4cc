// The real terminal end to end: rostella-keys (which shows the code of every key it receives)
// runs in a private tmux server at 80 x 25; keys go in with send-keys, the pane is read back.
// Once with tmux's default settings, where the Ctrl-letter alternates must do, and once with
// extended keys, where tmux reports Shift-Enter and friends itself.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

class Tmux {
 public:
  explicit Tmux(bool extended_keys)
      : server_("rostella-term-" + std::to_string(::getpid()) + (extended_keys ? "x" : "d")) {
    const std::string program = std::string(ROSTELLA_BINARY_DIR) + "/rostella-keys";
    // A shell around the program keeps the pane (and what the program left on it) after it ends.
    const std::string command = "sh -c '" + program + "; echo EXIT=$?; sleep 60'";
    std::string setup = "tmux -L " + server_ + " -f /dev/null start-server";
    if (extended_keys) setup += " \\; set -s extended-keys always";
    setup += " \\; new-session -d -x 80 -y 25 \"" + command + "\"";
    started_ = std::system(setup.c_str()) == 0;
  }
  ~Tmux() {
    std::string socket = run("tmux -L " + server_ + " display -p '#{socket_path}' 2>/dev/null");
    while (!socket.empty() && socket.back() == '\n') socket.pop_back();
    run("tmux -L " + server_ + " kill-server 2>/dev/null");
    if (!socket.empty()) {
      std::error_code ec;
      std::filesystem::remove(socket, ec);  // tmux leaves its socket behind
    }
  }
  bool started() const { return started_; }

  void send(const std::string& keys) { run("tmux -L " + server_ + " send-keys " + keys); }
  void tmux(const std::string& args) { run("tmux -L " + server_ + " " + args); }
  std::string capture() { return run("tmux -L " + server_ + " capture-pane -p"); }
  // The pane once it shows `text`, or as it is when five seconds have passed.
  std::string wait_for(const std::string& text) {
    std::string pane;
    for (int i = 0; i < 100; ++i) {
      pane = capture();
      if (pane.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pane;
  }

 private:
  std::string server_;
  bool started_ = false;
};

bool tmux_available() {
  return std::system("tmux -V >/dev/null 2>&1") == 0;
}

void expect_lines(const std::string& pane, const std::vector<std::string>& lines) {
  for (const auto& l : lines)
    EXPECT_NE(pane.find("\u2551  " + l + " "), std::string::npos) << l << "\n" << pane;
}

TEST(VtTerminalInTmux, DefaultSettingsAlternatesSizeAndExit) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(std::filesystem::exists(std::string(ROSTELLA_BINARY_DIR) + "/rostella-keys"));
  Tmux t(false);
  ASSERT_TRUE(t.started());
  ASSERT_NE(t.wait_for("Ctrl-X ends").find("\u2554"), std::string::npos);

  t.send("C-s C-q C-t C-e Up F1 Home End BSpace Tab BTab M-a");
  t.wait_for("1089 Alt-A");
  t.send("Escape");  // alone, so it is not taken for Alt with the next key
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  t.send("-l '\xc3\xa9'");
  const std::string pane = t.wait_for("130 character 130");
  expect_lines(pane, {"274 Shift-Enter", "273 Shift-Esc", "284 Ctrl-PgUp", "288 Ctrl-PgDn", "262 Up",
                      "2049 F1", "261 Home", "268 End", "258 Backspace", "259 Tab", "276 Shift-Tab",
                      "1089 Alt-A", "256 Esc", "130 character 130"});

  t.tmux("resize-window -x 70 -y 20");
  EXPECT_NE(t.wait_for("This one is 70 x 20").find("80 x 25"), std::string::npos);
  t.tmux("resize-window -x 80 -y 25");
  EXPECT_NE(t.wait_for("Terminal 80 x 25").find("\u2554"), std::string::npos);

  t.send("C-x");
  const std::string after = t.wait_for("EXIT=");
  EXPECT_NE(after.find("rostella-keys: done"), std::string::npos) << after;
  EXPECT_NE(after.find("EXIT=0"), std::string::npos) << after;
  EXPECT_EQ(after.find("\u2554"), std::string::npos) << "the alternate screen is gone\n" << after;
}

TEST(VtTerminalInTmux, ExtendedKeysArriveAsTheirOwnCodes) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  Tmux t(true);
  ASSERT_TRUE(t.started());
  t.wait_for("Ctrl-X ends");
  t.send("S-Enter S-Escape C-Enter C-BSpace C-PPage C-NPage C-Home S-Space");
  const std::string pane = t.wait_for("289 Shift-Space");
  expect_lines(pane, {"274 Shift-Enter", "273 Shift-Esc", "280 Ctrl-Enter", "281 Ctrl-Backspace",
                      "284 Ctrl-PgUp", "288 Ctrl-PgDn", "283 Ctrl-Home", "289 Shift-Space"});
}

}  // namespace
