// AUTODIAL: dials a telephone number of the name in the buffer through a Hayes modem as a voice
// call. The modem dials and goes back to command mode (the ";"), the user talks on the handset,
// and a key press hangs the modem up and leaves the call's duration in STATUS_MESSAGE.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/program_runner.hpp"
#include "platform/serial_port.hpp"
#include "procedures/catalogue.hpp"
#include "rules/dial_number.hpp"
#include "screen/form.hpp"
#include "system/colours.hpp"

namespace rostella {

namespace {

enum class DialState {
  Choose = 0,   // a number must be chosen
  Nothing = 1,  // nothing can be dialled (or the dial failed): nothing to hang up
  AtOnce = 2,   // the only number is dialled at once
};

constexpr int kSecondMs = 1000;
// How long the window waits for a dialling command to say how it went.
constexpr int kCommandWaitMs = 10 * kSecondMs;
constexpr std::string_view kCr = "\r";

// Result codes that end a command; the ones after the first group say the call did not go out.
bool is_final(std::string_view w) {
  return w == "OK" || w.starts_with("CONNECT") || w == "ERROR" || w == "NO DIALTONE" || w == "BUSY" ||
         w == "NO CARRIER" || w == "NO ANSWER";
}
bool is_failure(std::string_view w) {
  return is_final(w) && w != "OK" && !w.starts_with("CONNECT");
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == '\r' || s.front() == '\n' || s.front() == ' ')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
  return s;
}

class Dialler {
 public:
  explicit Dialler(App& app) : app_(app), port_(app.set.SET_MODEM_PORT - 1) {}

  // Sends the dial command for `written`; on any failure the reason is in message and the
  // port is closed again. Returns whether the call is on.
  bool dial(std::string_view written, Text<25>& message) {
    SerialModule& com = app_.serial;
    const std::string number = number_to_dial(written, app_.set);
    if (!app_.dial_command.empty()) {
      message = by_command(number);
      return false;  // the command has the call now: nothing for this window to hang up
    }
    SerialStatus st = com.SETCOM(app_.set.SET_MODEM_SPEED, 0, 1, 8, 1, port_);
    if (st.ok()) st = com.ARMCOM(port_, buffer_);
    if (!st.ok()) {
      message = st.text;
      return false;
    }
    com.CLEARCOM(port_);
    com.USECOM(port_);
    st = com.SENDLINE("ATE0 V1 X1\r", kCr);  // echo off, word result codes, extended result codes
    if (st.ok()) {
      app_.clock.sleep_ms(kSecondMs);
      read_answer();  // the modem's answer to it (the echo of the line, then OK), out of the way
      st = com.SENDLINE("ATD" + app_.set.SET_DIAL_TYPE.clipped() + number + ";\r", kCr);
    }
    if (!st.ok()) {
      message = st.text;
      com.DISARMCOM(port_);
      return false;
    }
    start_ = app_.clock.now();
    const std::string answer = read_answer();
    if (is_failure(answer)) {
      message = answer;
      com.DISARMCOM(port_);
      return false;
    }
    return true;
  }

  // Hands the number to the dialling command and says what it answered: the first line of its
  // output, else whether it took the number.
  std::string by_command(const std::string& number) const {
    const std::string& cmd = app_.dial_command;
    const std::string name =
        cmd.substr(cmd.find_last_of('/') == std::string::npos ? 0 : cmd.find_last_of('/') + 1);
    const ProgramResult r = run_program({cmd, number}, kCommandWaitMs);
    if (!r.started) return name + ": " + std::strerror(r.start_error);
    const std::string_view out = trimmed(r.output);
    const std::string_view first = out.substr(0, out.find('\n'));
    if (!first.empty()) return std::string(trimmed(first));
    if (!r.ended) return name + " is dialling";
    if (r.exit_status == 0) return "Dialled by " + name;
    return name + " failed (" +
           (r.exit_status < 0 ? std::string("killed") : "exit " + std::to_string(r.exit_status)) + ")";
  }

  // Ends the call: the modem's escape, its hang-up command, and the lines dropped.
  void hang_up() {
    SerialModule& com = app_.serial;
    const LocalDateTime now = app_.clock.now();
    const std::int64_t duration =
        call_duration(day_serial(start_.year, start_.month, start_.day), start_.hundredths,
                      day_serial(now.year, now.month, now.day), now.hundredths);
    SerialStatus st = com.SENDBLOCK("+++", 3);
    app_.STATUS_MESSAGE = duration_text(duration);
    if (st.ok()) {
      app_.clock.sleep_ms(kSecondMs);
      st = com.SENDBLOCK("ATH0\r", 5);
    }
    // Dropping DTR hangs a modem up even when it took no command.
    if (!st.ok()) app_.STATUS_MESSAGE = st.text;
    com.DISARMCOM(port_);
  }

 private:
  // The modem's answer to the last command: the first result code that ends it, skipping the
  // echo of the command and blank lines; empty when the modem says nothing within the receive
  // time-out.
  std::string read_answer() {
    std::string line;
    while (app_.serial.RECVLINE(line, kCr, buffer_.size()) > 0) {
      const std::string_view w = trimmed(line);
      if (is_final(w)) return std::string(w);
      if (!line.ends_with(kCr)) break;  // the time-out ended a line that never finished
    }
    return {};
  }

  App& app_;
  int port_;
  std::array<unsigned char, 30> buffer_{};  // the receive ring
  LocalDateTime start_;
};

}  // namespace

void AUTODIAL(App& app) {
  const NameRecord& n = app.nam;
  const SettingsRecord& set = app.set;
  Text<25> message;
  Text<1> choice;
  DialState state = DialState::Choose;
  std::string number;  // the number to dial, as written in the record

  if (set.SET_DIAL_TYPE.blank() || set.SET_MODEM_PORT < 1 || set.SET_MODEM_SPEED < 300) {
    message = "*ERROR, see SETUP 2*";
    state = DialState::Nothing;
  } else {
    int count = 0;
    for (const Text<15>* t : {&n.NAM_HOME, &n.NAM_WORK, &n.NAM_FAX, &n.NAM_OTHER}) {
      if (t->blank()) continue;
      ++count;
      number = t->str();
    }
    if (count == 0) {
      message = "No phone numbers";
      app.screen.beep();
      state = DialState::Nothing;
    } else if (count == 1) {
      state = DialState::AtOnce;
    } else {
      message = "Which number (W/H/F/O)?";
    }
  }

  std::string who;
  if (n.NAM_LAST.blank()) {
    who = n.NAM_COMPANY.str();
  } else {
    NAM_LINE(app);
    who = app.NAME_LINE.str();
  }
  const std::string work =
      n.NAM_EXT.blank() ? n.NAM_WORK.str() : n.NAM_WORK.clipped() + " x" + n.NAM_EXT.clipped();

  // Black on grey, and no help topic of its own: F1 says there is none.
  Window win(app.screen, {.rows = 14, .cols = 37, .attr = kListAttr, .frame = Frame::Double});
  Form f(win);
  f.text(2, 9, "Autodial Phone Number");
  f.text(4, 3, std::string_view(who).substr(0, 33));
  f.text(6, 7, "Work:");
  f.text(6, 13, std::string_view(work).substr(0, 21));
  f.text(7, 7, "Home:");
  f.text(7, 13, n.NAM_HOME.view());
  f.text(8, 8, "Fax:");
  f.text(8, 13, n.NAM_FAX.view());
  f.text(9, 6, "Other:");
  f.text(9, 13, n.NAM_OTHER.view());
  f.display(11, 6, message);
  f.text(13, 11, "Press Esc to Exit");
  f.set_entry_attr(kEntryAttr);
  const int start = f.stop();
  const int choice_field = f.entry(11, 32, choice, Entry().upper().overwrite().auto_exit());
  const int pause = f.confirm_stop();
  const int end = f.stop();
  f.open();

  Dialler dialler(app);
  auto dial = [&](std::string_view written) {
    message = "Dialing...";
    f.refresh_displays();
    app.screen.present();
    if (!dialler.dial(written, message)) state = DialState::Nothing;
    f.refresh_displays();
  };

  if (state == DialState::AtOnce) dial(number);
  if (state != DialState::Choose) f.select(pause);
  for (;;) {
    f.clear_keys();
    const Accepted a = f.accept();
    if (a.field == start) {
      if (a.key == key::Esc) return;
      f.select(choice_field);
    } else if (a.field == choice_field) {
      const char c = choice[0];
      const Text<15>* chosen = c == 'W'   ? &n.NAM_WORK
                               : c == 'H' ? &n.NAM_HOME
                               : c == 'F' ? &n.NAM_FAX
                               : c == 'O' ? &n.NAM_OTHER
                                          : nullptr;
      if (!chosen) {
        f.beep();
        f.select(choice_field);
        continue;
      }
      choice.clear();
      f.display_fields(choice_field);
      dial(chosen->str());
      f.select(pause);
    } else if (a.field == pause) {
      f.select(end);
    } else if (a.field == end) {
      if (state != DialState::Nothing) dialler.hang_up();
      return;
    }
  }
}

}  // namespace rostella
