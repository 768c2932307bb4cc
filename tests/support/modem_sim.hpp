// A Hayes-command modem on the far side of a pseudo-terminal pair, for the dialler's tests and
// for trying the dialler by hand (rostella-modem-sim). The program under test opens the pty's
// device (usually through a COMn link in its data folder); the simulator holds the other side,
// answers AT command lines (E, V, X, H, D, Z and the like; unknown commands get ERROR), echoes
// while echo is on, takes "+++" as the escape to command mode, records every byte it receives,
// and notices when the program closes the line (the hang-up a pty can show: it has no DTR).
// The answer to a dial command is chosen by the test.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rostella::testing {

enum class DialAnswer { Ok, NoDialtone, Busy, Error, NoCarrier, Silence };

class ModemSim {
 public:
  // Opens the pty pair and starts serving it.
  ModemSim();
  ~ModemSim();
  ModemSim(const ModemSim&) = delete;
  ModemSim& operator=(const ModemSim&) = delete;

  // The device the program opens (/dev/pts/N).
  const std::string& device() const { return device_; }
  // Makes `link` a symbolic link to the device (replacing what is there).
  void link_as(const std::filesystem::path& link) const;

  void set_dial_answer(DialAnswer a);

  // Every byte received since the start (or the last clear()).
  std::string received() const;
  // What happened, in order: "AT..." for each command line taken, "+++" for the escape,
  // "hang-up" when the program closed the line.
  std::vector<std::string> events() const;
  void clear();

  // Waits until pred(events()) holds or the time runs out; returns whether it held.
  bool wait_until(const std::function<bool(const std::vector<std::string>&)>& pred,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // Waits until at least n bytes have been received.
  bool wait_for_bytes(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  bool wait_for_hangup(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  // Called for every event as it happens (the stand-alone simulator logs them).
  void on_event(std::function<void(const std::string&)> f);

 private:
  void serve();
  void take(char c);
  void command(const std::string& line);
  void answer(const std::string& word);
  void send(const std::string& bytes);
  void event(const std::string& what);

  int master_ = -1;
  std::string device_;
  std::atomic<bool> stop_{false};
  std::thread thread_;

  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::string received_;
  std::vector<std::string> events_;
  std::function<void(const std::string&)> on_event_;
  DialAnswer dial_answer_ = DialAnswer::Ok;

  // Modem state, touched by the serving thread only.
  std::string line_;
  bool echo_ = true;
  bool verbose_ = true;
  bool line_open_ = false;
};

}  // namespace rostella::testing
