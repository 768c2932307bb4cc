// The real terminal end to end: rostella-keys (which shows the code of every key it receives)
// runs in a private tmux server at 80 x 25, through the tests' tmux driver; keys go in with
// send-keys, the pane is read back. Once with tmux's default settings, where the Ctrl-letter
// alternates must do, and once with extended keys, where tmux reports Shift-Enter and friends
// itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace rostella {
namespace {

using testing::TmuxSession;

TmuxSession::Options keys_options(bool extended_keys) {
  TmuxSession::Options o;
  o.extended_keys = extended_keys;
  o.fake_time.clear();
  return o;
}

std::string pane(TmuxSession& t) {
  std::string s;
  for (const auto& row : t.screen()) s += row + "\n";
  return s;
}

void expect_lines(const std::string& shown, const std::vector<std::string>& lines) {
  for (const auto& l : lines)
    EXPECT_NE(shown.find("\u2551  " + l + " "), std::string::npos) << l << "\n" << shown;
}

TEST(VtTerminalInTmux, DefaultSettingsAlternatesSizeAndExit) {
  ASSERT_TRUE(std::filesystem::exists(testing::program("rostella-keys")));
  testing::TempDir dir;
  TmuxSession t(dir.path(), {testing::program("rostella-keys").string()}, keys_options(false));
  ASSERT_TRUE(t.wait_for_text("Ctrl-X ends")) << t.dump();
  EXPECT_NE(pane(t).find("\u2554"), std::string::npos);

  t.keys({"C-s", "C-q", "C-t", "C-e", "Up", "F1", "Home", "End", "BSpace", "Tab", "BTab", "M-a"});
  ASSERT_TRUE(t.wait_for_text("1089 Alt-A")) << t.dump();
  t.escape();  // alone, so it is not taken for Alt with the next key
  t.type("\xc3\xa9");
  ASSERT_TRUE(t.wait_for_text("130 character 130")) << t.dump();
  expect_lines(pane(t), {"274 Shift-Enter", "273 Shift-Esc", "284 Ctrl-PgUp", "288 Ctrl-PgDn", "262 Up",
                         "2049 F1", "261 Home", "268 End", "258 Backspace", "259 Tab", "276 Shift-Tab",
                         "1089 Alt-A", "256 Esc", "130 character 130"});

  t.resize(70, 20);
  ASSERT_TRUE(t.wait_for_text("This one is 70 x 20")) << t.dump();
  EXPECT_NE(pane(t).find("80 x 25"), std::string::npos);
  t.resize(80, 25);
  ASSERT_TRUE(t.wait_for_text("Terminal 80 x 25")) << t.dump();
  EXPECT_NE(pane(t).find("\u2554"), std::string::npos);

  t.key("C-x");
  ASSERT_TRUE(t.wait_exit()) << t.dump();
  EXPECT_EQ(t.exit_status(), 0);
  const std::string after = pane(t);
  EXPECT_NE(after.find("rostella-keys: done"), std::string::npos) << after;
  EXPECT_EQ(after.find("\u2554"), std::string::npos) << "the alternate screen is gone\n" << after;
}

TEST(VtTerminalInTmux, ExtendedKeysArriveAsTheirOwnCodes) {
  testing::TempDir dir;
  TmuxSession t(dir.path(), {testing::program("rostella-keys").string()}, keys_options(true));
  ASSERT_TRUE(t.wait_for_text("Ctrl-X ends")) << t.dump();
  t.keys({"S-Enter", "S-Escape", "C-Enter", "C-BSpace", "C-PPage", "C-NPage", "C-Home", "S-Space"});
  ASSERT_TRUE(t.wait_for_text("289 Shift-Space")) << t.dump();
  expect_lines(pane(t), {"274 Shift-Enter", "273 Shift-Esc", "280 Ctrl-Enter", "281 Ctrl-Backspace",
                         "284 Ctrl-PgUp", "288 Ctrl-PgDn", "283 Ctrl-Home", "289 Shift-Space"});
}

}  // namespace
}  // namespace rostella
