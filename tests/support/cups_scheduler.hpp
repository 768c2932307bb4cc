// A private CUPS scheduler for printing tests: its own configuration, spool and socket in a
// temporary folder (the system's /etc/cups is never read or touched), queues whose device is a
// file, through a pass-through driver so that raw jobs (and PDF jobs, which it takes as PDF)
// arrive byte for byte. The
// scheduler's socket is put into CUPS_SERVER for this process (and so for every lp it starts);
// LPDEST and PRINTER are removed. The destructor stops the scheduler and removes the folder.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/file_bytes.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace rostella::testing {

class CupsScheduler {
 public:
  CupsScheduler() {
    namespace fs = std::filesystem;
    const fs::path c = dir_.path();
    for (const char* d : {"etc", "run", "cache", "spool", "spool/tmp", "log"}) fs::create_directories(c / d);
    // Filters run as the user lp: every folder on the way must be searchable by it.
    for (const fs::path& p : {c, c / "etc", c / "run", c / "cache", c / "spool", c / "spool/tmp", c / "log"})
      fs::permissions(p, fs::perms(0755));
    ::chmod(c.c_str(), 0755);
    write(c / "etc/cups-files.conf",
          "FileDevice Yes\nServerRoot " + (c / "etc").string() + "\nStateDir " + (c / "run").string() +
              "\nCacheDir " + (c / "cache").string() + "\nRequestRoot " + (c / "spool").string() +
              "\nTempDir " + (c / "spool/tmp").string() + "\nAccessLog " + (c / "log/access_log").string() +
              "\nErrorLog " + (c / "log/error_log").string() + "\nPageLog " + (c / "log/page_log").string() +
              "\n");
    write(c / "etc/cupsd.conf",
          "Listen " + socket().string() +
              "\nBrowsing No\nWebInterface No\nDefaultAuthType None\nErrorPolicy abort-job\n"
              "<Location />\n Order allow,deny\n Allow all\n</Location>\n"
              "<Policy default>\n <Limit All>\n  Order deny,allow\n </Limit>\n</Policy>\n");
    write(c / "passthru.ppd", kPassThroughPpd);
    ::setenv("CUPS_SERVER", socket().c_str(), 1);
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    pid_ = spawn({admin_program("cupsd"), "-f", "-c", (c / "etc/cupsd.conf").string(), "-s",
                  (c / "etc/cups-files.conf").string()});
    if (pid_ <= 0) throw std::runtime_error("cupsd could not be started");
    for (int i = 0; i < 500 && !fs::exists(socket()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(socket())) throw std::runtime_error("cupsd did not open its socket");
  }

  ~CupsScheduler() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    ::unsetenv("CUPS_SERVER");
  }
  CupsScheduler(const CupsScheduler&) = delete;
  CupsScheduler& operator=(const CupsScheduler&) = delete;

  // Runs one of the scheduler's administration commands (cupsreject, cupsaccept, ...) on it,
  // found where Debian puts it; throws when it fails.
  static void admin(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{admin_program(program)};
    argv.insert(argv.end(), args.begin(), args.end());
    run(argv);
  }

  std::filesystem::path socket() const { return dir_.path() / "cups.sock"; }
  const std::filesystem::path& folder() const { return dir_.path(); }

  // Adds a queue writing to the file <folder>/<name>.out; returns that file's path.
  std::filesystem::path add_queue(const std::string& name, bool make_default = false) {
    const std::filesystem::path out = dir_.path() / (name + ".out");
    { std::ofstream(out, std::ios::binary); }
    ::chmod(out.c_str(), 0666);  // the scheduler's backend writes it as another user
    const std::string lpadmin = admin_program("lpadmin");
    run({lpadmin, "-p", name, "-E", "-v", "file://" + out.string(), "-P",
         (dir_.path() / "passthru.ppd").string()});
    if (make_default) run({lpadmin, "-d", name});
    return out;
  }

  // The bytes in a queue's file once the scheduler has written `expected` there (each job
  // replaces the file's content), or what is there after ten seconds.
  static std::string received(const std::filesystem::path& out, const std::string& expected) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
      bytes = file_bytes(out);
      if (bytes == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return bytes;
  }

  // Waits until the scheduler has no job left to print.
  static void wait_idle() {
    for (int i = 0; i < 1000 && jobs_pending(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  static bool jobs_pending() {
    // `lpstat -o` lists the jobs not yet completed.
    int fds[2];
    if (::pipe(fds) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    char a0[] = "lpstat", a1[] = "-o";
    char* argv[] = {a0, a1, nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, "lpstat", &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    if (rc == 0) {
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    return !out.empty();
  }

 private:
  // cupsd and lpadmin live in /usr/sbin, which an ordinary user's PATH does not hold: the
  // program is looked for on PATH, then where Debian puts it.
  static std::string admin_program(const std::string& name) {
    std::vector<std::string> dirs;
    const char* path = ::getenv("PATH");
    for (std::string rest = path ? path : ""; !rest.empty();) {
      const std::size_t colon = rest.find(':');
      dirs.push_back(rest.substr(0, colon));
      rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    dirs.insert(dirs.end(), {"/usr/sbin", "/sbin", "/usr/bin"});
    for (const std::string& d : dirs) {
      const std::string candidate = (d.empty() ? std::string(".") : d) + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throw std::runtime_error(name +
                             " not found (on PATH or in /usr/sbin, /sbin: is the cups package installed?)");
  }

  static void write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
    ::chmod(p.c_str(), 0644);
  }

  static pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
  }

  static void run(const std::vector<std::string>& args) {
    const pid_t pid = spawn(args);
    if (pid <= 0) throw std::runtime_error(args[0] + " could not be started");
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
  }

  static constexpr const char* kPassThroughPpd =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*PCFileName: \"PASSTHRU.PPD\"\n*Manufacturer: \"Test\"\n"
      "*Product: \"(Passthru)\"\n*ModelName: \"Passthru\"\n*ShortNickName: \"Passthru\"\n"
      "*NickName: \"Passthru file printer\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
      "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
      "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
      "*cupsFilter: \"application/vnd.cups-raw 0 gziptoany\"\n"
      "*cupsFilter: \"application/octet-stream 0 gziptoany\"\n"
      "*cupsFilter: \"application/pdf 0 gziptoany\"\n"
      "*OpenUI *PageSize: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
      "*PageSize A4: \"\"\n*CloseUI: *PageSize\n*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 "
      "842\"\n"
      "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n";

  TempDir dir_;
  pid_t pid_ = -1;
};

}  // namespace rostella::testing
