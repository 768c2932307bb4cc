// The real program beside the headless benchmark: the phone list and labels (format 2) of
// 100,000 names to a file, started from the Printing window of the real program on a
// pseudo-terminal (80x25, TERM=xterm) and timed from the Enter that starts the output to the
// moment the output file is closed with the bytes of the headless output (inotify), the rounds
// alternating with the same
// output made in this process over the headless terminal of the benchmarks (which presents
// nothing), on the same folder. One untimed round of each first.
//   bench_printing_pty [--rounds N] [ROSTELLA [DIR]]   (ROSTELLA: the program beside this one by
//   default; DIR keeps the files)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "bench_names.hpp"
#include "procedures/catalogue.hpp"

namespace fs = std::filesystem;
using namespace rostella;
using bench::ms_between;
using bench::Stats;
using bench::Steady;

namespace {

// The real program on a pseudo-terminal; what it writes is read all the time (a terminal that
// stops reading would hold the program up).
class RealProgram {
 public:
  RealProgram(const fs::path& dir, const std::string& program) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    bench::must(pid_ >= 0, "forkpty", std::strerror(errno));
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm", 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    reader_ = std::thread([this] {
      char buf[16 * 1024];
      for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(m_);
        seen_.append(buf, static_cast<std::size_t>(n));
        last_output_ = Steady::now();
      }
      ended_ = true;
    });
  }
  ~RealProgram() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    reader_.join();
    close(master_);
  }

  void send(std::string_view keys) {
    bench::must(::write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()), "pty",
                "write");
  }
  // Waits until text has come since the last wait, then until the program has written nothing
  // for a while (it rests, waiting for a key).
  void wait_for(const std::string& text) {
    for (;;) {
      bench::must(!ended_, "the program", "ended before \"" + text + "\" came");
      {
        std::lock_guard<std::mutex> lock(m_);
        if (seen_.find(text) != std::string::npos) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    {
      std::lock_guard<std::mutex> lock(m_);
      seen_.clear();
    }
    settle();
  }
  void settle() {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::lock_guard<std::mutex> lock(m_);
      if (Steady::now() - last_output_ > std::chrono::milliseconds(100)) return;
    }
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::thread reader_;
  std::mutex m_;
  std::string seen_;
  Steady::time_point last_output_ = Steady::now();
  std::atomic<bool> ended_{false};
};

// Waits for the output file to be closed after it was written.
class CloseWatch {
 public:
  CloseWatch(const fs::path& dir, std::string name) : name_(std::move(name)) {
    fd_ = inotify_init1(IN_NONBLOCK);
    bench::must(fd_ >= 0 && inotify_add_watch(fd_, dir.c_str(), IN_CLOSE_WRITE) >= 0, "inotify",
                std::strerror(errno));
  }
  ~CloseWatch() { close(fd_); }
  void forget() {
    char buf[4096];
    while (::read(fd_, buf, sizeof buf) > 0) {
    }
  }
  // Until the file is closed with `size` bytes in it (the device may open and close it before
  // it writes).
  void wait(const fs::path& file, std::uintmax_t size) {
    std::error_code ec;
    do wait();
    while (fs::file_size(file, ec) != size);
  }
  void wait() {
    alignas(inotify_event) char buf[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      bench::must(::poll(&p, 1, 60000) == 1, "the output", "not closed within a minute");
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->len > 0 && name_ == e->name) return;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }

 private:
  int fd_ = -1;
  std::string name_;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "--rounds") == 0) {
    rounds = std::atoi(argv[i + 1]);
    i += 2;
  }
  const std::string program = i < argc
                                  ? fs::absolute(argv[i++]).string()
                                  : (fs::canonical("/proc/self/exe").parent_path() / "rostella").string();
  const fs::path base = i < argc ? fs::path(argv[i]) : fs::temp_directory_path() / "rostella-bench-printing";
  constexpr std::size_t n = 100000;
  bench::BenchApp bench(base, n);
  App& app = bench.app;
  app.set.SET_DEVICE = "OUT.PRN";
  app.set.SET_CATEGORY.clear();
  app.set.SET_REPORT_SEQ = 1;
  app.set.SET_LABEL_FORMAT = 2;
  app.set.SET_LABEL_SEQ = 1;
  bench::must(app.setup_file.write(app.set), "SETUP.FIL", app.setup_file.error_text());

  CloseWatch closed(bench.dir, "OUT.PRN");
  RealProgram real(bench.dir, program);
  real.wait_for("ROSTELLA 1.1");
  real.send("\x1b[C\x1b[C\x1b[C\x1b[C\r");  // Printing, the fifth item of the menu
  real.wait_for("Special Forms");

  struct Output {
    const char* what;
    const char* keys;  // arrow keys (3 bytes each) from the first item of the Printing window
    void (*headless)(App&);
  };
  const Output outputs[] = {
      {"phone list", "",
       [](App& a) {
         a.LAYOUT_CODE = LAYOUT_PHONE_LIST;
         REPT_ADR(a);
       }},
      {"labels (format 2)", "\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B",
       [](App& a) {
         a.LABEL_MODE = PRINT_SELECTION;
         PRT_LBLS(a);
       }},
  };
  std::printf("%-44s %9s %9s   %9s %9s   %s\n", "100,000 names to a file (ms)", "real min", "median",
              "headless", "median", "ratio min / median");
  for (const Output& o : outputs) {
    std::uintmax_t size = 0;
    auto real_ms = [&] {
      // The window starts again from its first item after every output.
      for (const char* k = o.keys; *k; k += 3) {  // one key at a time, as typed
        real.send(std::string_view(k, 3));
        real.settle();
      }
      closed.forget();
      const auto t0 = Steady::now();
      real.send("\r");
      closed.wait(bench.dir / "OUT.PRN", size);  // the headless output's size
      const double ms = ms_between(t0, Steady::now());
      real.settle();
      return ms;
    };
    auto headless_ms = [&] {
      app.RANGE_STATE = RANGE_NONE;
      const auto t0 = Steady::now();
      o.headless(app);
      const double ms = ms_between(t0, Steady::now());
      size = fs::file_size(bench.dir / "OUT.PRN");
      return ms;
    };
    Stats r, h;
    headless_ms();
    real_ms();
    for (int k = 0; k < rounds; ++k) {
      r.v.push_back(real_ms());
      h.v.push_back(headless_ms());
    }
    std::printf("%-44s %9.1f %9.1f   %9.1f %9.1f   %.2f / %.2f\n", o.what, r.min(), r.median(), h.min(),
                h.median(), r.min() / h.min(), r.median() / h.median());
  }
  return 0;
}
