// The dialler against the modem simulator on a pty linked as COM1 in the test's data folder:
// the window, the bytes of a whole call, the modem's refusals, and every way a call cannot start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <fstream>

#include "names_support.hpp"
#include "procedures/catalogue.hpp"
#include "support/modem_sim.hpp"

namespace rostella {
namespace {

using testing::clip;
using testing::DialAnswer;
using testing::ModemSim;
using testing::stages;
using testing::TestApp;

// The dial window is centred: its row 1, column 1 is screen row 6, column 22.
std::string at(const TestApp& t, int row, int col, int len) {
  // For example, the message at window row 11, column 6 is read from screen row 16, column 27.
  return clip(t.term.text(5 + row, 21 + col, len));
}
std::string message(const TestApp& t) {
  return at(t, 11, 6, 25);
}

// Gives each test a modem on COM1, tone dialling, area code 217 and a name without phone numbers;
// the tests fill in the numbers they need. COM1 is port 1 in the settings but index 0 in the
// serial module, hence armed(0) below.
class AutodialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim.link_as(t.dir / "COM1");
    SettingsRecord& s = t.app.set;
    s.SET_DIAL_TYPE = "T";
    s.SET_MODEM_PORT = 1;
    s.SET_MODEM_SPEED = 2400;
    s.SET_AREA_CODE = "217";
    // A number of another area code gets the "1" in front, and one of the own area the "9,": (312)
    // 555-0000 is dialled as 13125550000, and (217) 555-9876 as 9,5559876.
    s.SET_DIAL_LONG = "1";
    s.SET_DIAL_LOCAL = "9,";
    NameRecord& n = t.app.nam;
    n.NAM_FIRST = "Mary";
    n.NAM_LAST = "Abbott";
    n.NAM_COMPANY = "Abbott & Sons";
  }
  // The clock counts hundredths of a second since midnight, so 10:00:00 is 3600000. The date stays
  // 23 December 2026; a test that needs the next day sets the clock itself.
  void set_time(int h, int m, int s) {
    t.clock.set(LocalDateTime{2026, 12, 23, ((h * 60 + m) * 60 + s) * 100});
  }

  // Declared before sim and so destroyed after it: the folder with the COM1 link outlives the
  // simulator.
  TestApp t;
  ModemSim sim;
};

// Walks through a whole call with several numbers to choose from: the window, a request for help,
// a wrong choice, the dialling, the talk and the hang-up.
TEST_F(AutodialTest, AChosenNumberIsDialledTalkedOnAndHungUp) {
  NameRecord& n = t.app.nam;
  n.NAM_WORK = "555-1234";
  n.NAM_EXT = "12";
  n.NAM_HOME = "(217) 555-9876";
  n.NAM_OTHER = "1-800-FLOWERS";
  set_time(10, 0, 0);
  // Each stage checks what the window shows at that point and then pushes the key that takes the
  // procedure to the next stage. The order of the stages is therefore the order of the call.
  stages(t.term, {
                     [&](HeadlessTerminal& term) {
                       EXPECT_EQ(at(t, 2, 9, 21), "Autodial Phone Number");
                       EXPECT_EQ(at(t, 4, 3, 33), "Mary Abbott");
                       EXPECT_EQ(at(t, 6, 7, 27), "Work: 555-1234 x12");
                       EXPECT_EQ(at(t, 7, 7, 27), "Home: (217) 555-9876");
                       // A blank number keeps its line and its label.
                       EXPECT_EQ(at(t, 8, 8, 26), "Fax:");
                       EXPECT_EQ(at(t, 9, 6, 28), "Other: 1-800-FLOWERS");
                       EXPECT_EQ(message(t), "Which number (W/H/F/O)?");
                       EXPECT_EQ(at(t, 13, 11, 17), "Press Esc to Exit");
                       EXPECT_EQ(term.attr(5 + 2, 21 + 9), 0x70);  // black on grey
                       // Column 13 is the first digit of the work number, after the label "Work: "
                       // that starts in column 7.
                       EXPECT_EQ(term.attr(5 + 6, 21 + 13), 0x70);
                       term.push_key(key::F1);  // the window has no help of its own
                     },
                     [&](HeadlessTerminal& term) {
                       EXPECT_NE(term.dump().find("No help is available"), std::string::npos) << term.dump();
                       term.push_key(key::Esc);
                     },
                     [&](HeadlessTerminal& term) {
                       // Leaving the help message brings back the same question, with no choice
                       // made.
                       EXPECT_EQ(message(t), "Which number (W/H/F/O)?");
                       term.push_text("x");  // not a choice: asked again
                     },
                     [&](HeadlessTerminal& term) {
                       EXPECT_EQ(term.beeps(), 1);
                       // The modem is not spoken to before a number is chosen, not even to set it
                       // up.
                       EXPECT_TRUE(sim.received().empty());
                       // The lower-case letter is accepted as well; another test chooses with a
                       // capital W.
                       term.push_text("h");
                     },
                     [&](HeadlessTerminal& term) {
                       // The call is on: 9 seconds of dialling and 4:12 of talk later a key ends it.
                       EXPECT_EQ(message(t), "Dialing...");
                       EXPECT_EQ(at(t, 11, 32, 1), "");
                       set_time(10, 4, 22);
                       term.push_key(key::Enter);
                     },
                 });
  // call() also fails the test if the procedure still waits for a key after the last stage.
  t.call(AUTODIAL);
  // Wait for the line to drop before comparing, so that the closing +++ and ATH0 are in the
  // transcript.
  ASSERT_TRUE(sim.wait_for_hangup());
  // The own area code 217 is left out and the local prefix put in front. The semicolon returns the
  // modem to command mode after dialling, +++ gets its attention and ATH0 hangs up.
  EXPECT_EQ(sim.received(), "ATE0 V1 X1\rATDT9,5559876;\r+++ATH0\r");
  // The hang-up is an event apart from ATH0: the simulator also sees one after a refusal, when no
  // ATH0 is sent.
  EXPECT_EQ(sim.events(),
            (std::vector<std::string>{"ATE0 V1 X1", "ATDT9,5559876;", "+++", "ATH0", "hang-up"}));
  // From 10:00:00 to 10:04:22 are 262 seconds. The dial goes out one second after the start and 9
  // seconds count as dialling, which leaves 252, or 4:12.
  EXPECT_EQ(t.app.STATUS_MESSAGE.clipped(), "Duration: 0:04:12");
  EXPECT_FALSE(t.app.serial.armed(0));
}

// With a single number there is no question. The call ends within the 9 seconds that count as
// dialling, so no duration is shown. set_time keeps the date, so here the clock jumps back to an
// earlier time of the same day.
TEST_F(AutodialTest, TheOnlyNumberIsDialledAtOnceAndAShortCallHasNoDuration) {
  t.app.nam.NAM_FAX = "(312) 555-0000";
  set_time(23, 59, 58);
  stages(t.term, {[&](HeadlessTerminal& term) {
           EXPECT_EQ(message(t), "Dialing...");
           EXPECT_EQ(sim.received(), "ATE0 V1 X1\rATDT13125550000;\r");
           set_time(0, 0, 5);  // past midnight, 7 seconds after dialling
           term.push_key(key::Esc);
         }});
  t.call(AUTODIAL);
  ASSERT_TRUE(sim.wait_for_hangup());
  EXPECT_EQ(sim.received(), "ATE0 V1 X1\rATDT13125550000;\r+++ATH0\r");
  EXPECT_TRUE(t.app.STATUS_MESSAGE.blank());
}

// Unlike the test above, this one moves the date on as well. The dial goes out at 23:58:01 and the
// key comes at 0:02:10 the next day.
TEST_F(AutodialTest, ACallPastMidnightCountsOn) {
  t.app.nam.NAM_HOME = "555-1234";
  set_time(23, 58, 0);  // the dial goes out a second later
  stages(t.term, {[&](HeadlessTerminal& term) {
           t.clock.set(LocalDateTime{2026, 12, 24, (2 * 60 + 10) * 100});
           term.push_key(key::Enter);
         }});
  t.call(AUTODIAL);
  EXPECT_EQ(t.app.STATUS_MESSAGE.clipped(), "Duration: 0:04:00");  // 4:09 less 9 seconds
}

// Two numbers are filled in so that the window asks; the work number is blank. Choosing it still
// sends the local prefix and the semicolon, and the call then ends like any other.
TEST_F(AutodialTest, ChoosingABlankNumberSendsADialWithoutDigits) {
  t.app.nam.NAM_HOME = "555-1234";
  t.app.nam.NAM_FAX = "555-4321";
  t.term.push_text("W");
  t.term.push_key(key::Enter);
  t.call(AUTODIAL);
  ASSERT_TRUE(sim.wait_for_hangup());
  EXPECT_EQ(sim.received(), "ATE0 V1 X1\rATDT9,;\r+++ATH0\r");
}

// Again two numbers, because a single one would be dialled without a question to escape from.
TEST_F(AutodialTest, EscOnTheChoiceLeavesWithoutDialling) {
  t.app.nam.NAM_HOME = "555-1234";
  t.app.nam.NAM_FAX = "555-4321";
  t.term.push_key(key::Esc);
  t.call(AUTODIAL);
  EXPECT_TRUE(sim.received().empty());
  EXPECT_FALSE(t.app.serial.armed(0));
}

// One simulator and one App serve all four answers, so each round also shows that the port can be
// opened again after a refusal.
TEST_F(AutodialTest, TheModemsRefusalShowsAndTheLineIsDropped) {
  t.app.nam.NAM_HOME = "555-1234";
  for (auto [answer, word] : {std::pair{DialAnswer::NoDialtone, "NO DIALTONE"},
                              {DialAnswer::Busy, "BUSY"},
                              {DialAnswer::Error, "ERROR"},
                              {DialAnswer::NoCarrier, "NO CARRIER"}}) {
    // Empties the transcript, so that each comparison below sees only its own call.
    sim.clear();
    sim.set_dial_answer(answer);
    stages(t.term, {[&](HeadlessTerminal& term) {
             EXPECT_EQ(message(t), word);
             // The port is already released while the message still waits for its key.
             EXPECT_FALSE(t.app.serial.armed(0));
             term.push_key(key::Enter);
           }});
    t.call(AUTODIAL);
    ASSERT_TRUE(sim.wait_for_hangup()) << word;
    EXPECT_EQ(sim.received(), "ATE0 V1 X1\rATDT9,5551234;\r") << word;  // no escape, no ATH0
    EXPECT_TRUE(t.app.STATUS_MESSAGE.blank());
  }
}

// Silence is no refusal: the call goes on and is ended with the full +++ and ATH0.
TEST_F(AutodialTest, AModemThatSaysNothingToTheDialIsTakenAsDialling) {
  t.app.nam.NAM_HOME = "555-1234";
  sim.set_dial_answer(DialAnswer::Silence);
  stages(t.term, {[&](HeadlessTerminal& term) {
           EXPECT_EQ(message(t), "Dialing...");
           term.push_key(key::Enter);
         }});
  t.call(AUTODIAL);
  ASSERT_TRUE(sim.wait_for_hangup());
  EXPECT_EQ(sim.received(), "ATE0 V1 X1\rATDT9,5551234;\r+++ATH0\r");
}

// Every way the call cannot start ends with its reason, nothing sent; the only way on is a key.
TEST_F(AutodialTest, ACallThatCannotStartSaysWhyAndSendsNothing) {
  // COM2 is a link that leads nowhere and COM3 an ordinary file; the two give different messages
  // below.
  std::filesystem::create_symlink(t.dir / "no-such-device", t.dir / "COM2");
  std::ofstream(t.dir / "COM3") << "not a line";
  const SettingsRecord good = t.app.set;
  // Each row departs from the working setup in one respect that stops the call: dial type, port or
  // speed not set, no number, a port out of range, an unsupported speed, a missing device, a file
  // that is no serial line. The row with "P" shows that pulse dialling passes the settings check,
  // since it gets as far as the missing number.
  const struct {
    const char* dial_type;
    int port;
    int speed;
    bool numbers;
    const char* message;
  } cases[] = {
      {" ", 1, 2400, true, "*ERROR, see SETUP 2*"}, {"T", 0, 2400, true, "*ERROR, see SETUP 2*"},
      {"T", 1, 0, true, "*ERROR, see SETUP 2*"},    {"P", 1, 2400, false, "No phone numbers"},
      {"T", 5, 2400, true, "COM5: no such port"},   {"T", 1, 1234, true, "Speed 1234 not supported"},
      {"T", 2, 2400, true, "COM2: no such device"}, {"T", 3, 2400, true, "COM3: not a serial port"},
  };
  for (const auto& c : cases) {
    // Start again from the good settings, so that nothing of one case reaches the next.
    t.app.set = good;
    t.app.set.SET_DIAL_TYPE = c.dial_type;
    t.app.set.SET_MODEM_PORT = static_cast<std::int16_t>(c.port);
    t.app.set.SET_MODEM_SPEED = static_cast<std::int16_t>(c.speed);
    // The other number fields are blank from the start, so clearing this one leaves nothing to
    // dial.
    t.app.nam.NAM_HOME = c.numbers ? "555-1234" : "";
    // The terminal's count runs on over all cases, so only the difference belongs to this one.
    const int beeps = t.term.beeps();
    stages(t.term, {[&](HeadlessTerminal& term) {
             EXPECT_EQ(message(t), c.message);
             term.push_key(key::Enter);
           }});
    t.call(AUTODIAL);
    // Only the case without numbers beeps.
    EXPECT_EQ(t.term.beeps() - beeps, c.numbers ? 0 : 1) << c.message;
    EXPECT_TRUE(t.app.STATUS_MESSAGE.blank()) << c.message;
  }
  EXPECT_TRUE(sim.received().empty());
}

TEST_F(AutodialTest, ABusyPortAndAStuckLineSayWhy) {
  t.app.nam.NAM_HOME = "555-1234";
  // Outlives the module below, which is given it as its buffer.
  std::array<unsigned char, 8> ring{};
  {
    // A second serial module on the same folder holds COM1 as another program would. It goes out
    // of scope before the second half, which needs the port free to get as far as sending.
    SerialModule other(t.dir.path());
    ASSERT_TRUE(other.ARMCOM(0, ring).ok());
    stages(t.term, {[&](HeadlessTerminal& term) {
             EXPECT_EQ(message(t), "COM1: port is busy");
             term.push_key(key::Enter);
           }});
    t.call(AUTODIAL);
  }
  // A line whose output is held (as by a modem that never takes a byte).
  const int fd = ::open(sim.device().c_str(), O_RDWR | O_NOCTTY);
  // The output is suspended on the terminal itself and not on this descriptor, so it stays held
  // after the close. O_NOCTTY keeps the pty from becoming the test's controlling terminal.
  ASSERT_GE(fd, 0);
  ::tcflow(fd, TCOOFF);
  ::close(fd);
  // A short time-out, so that the test need not sit through the usual wait.
  t.app.serial.set_send_timeout_ms(100);
  stages(t.term, {[&](HeadlessTerminal& term) {
           EXPECT_EQ(message(t), "Modem not responding");
           EXPECT_FALSE(t.app.serial.armed(0));
           term.push_key(key::Enter);
         }});
  t.call(AUTODIAL);
  EXPECT_TRUE(sim.received().empty());
}

// F10 on the name list dials the highlighted name, and the list shows the duration after it.
// ROSTELLA_DIAL: the number goes to the command as its one argument (no shell between), the
// modem is not touched, and the window says what the command answered.
TEST_F(AutodialTest, ADiallingCommandGetsTheNumberInPlaceOfTheModem) {
  t.app.nam.NAM_FAX = "(312) 555-0000";
  // Writes an executable shell script into the test's folder and returns its full path.
  auto script = [&](const std::string& name, const std::string& body) {
    const std::filesystem::path p = t.dir / name;
    std::ofstream(p) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(p, std::filesystem::perms(0755));
    return p.string();
  };
  // The first line the command prints is shown, without its leading blanks and without the "more"
  // after it. A command that prints nothing is named instead, a failing one is shown with its exit
  // status, and a missing one with the system's error. That last text is cut by the 25 columns
  // that message() reads: "missing: No such file or" fills 24 of them and a blank the last.
  const struct {
    std::string command;
    std::string shown;
  } cases[] = {
      {script("softphone",
              "printf '%s|' \"$#\" \"$@\" > \"$(dirname \"$0\")/args\"; echo \"  Calling $1\"; echo more\n"),
       "Calling 13125550000"},
      {script("quiet", "exit 0\n"), "Dialled by quiet"},
      {script("broken", "exit 3\n"), "broken failed (exit 3)"},
      {(t.dir / "missing").string(), "missing: No such file or"},
  };
  for (const auto& c : cases) {
    t.app.dial_command = c.command;
    stages(t.term, {[&](HeadlessTerminal& term) {
             EXPECT_EQ(message(t), c.shown) << c.command;
             term.push_key(key::Esc);
           }});
    t.call(AUTODIAL);
  }
  std::ifstream args(t.dir / "args");
  std::string got;
  std::getline(args, got);
  // The script writes its argument count and then each argument, all followed by a bar. One
  // argument arrives, already with the long-distance prefix and without punctuation.
  EXPECT_EQ(got, "1|13125550000|");
  EXPECT_TRUE(sim.received().empty());
  EXPECT_TRUE(t.app.STATUS_MESSAGE.blank());  // no call to time
}

// Abbott has no number, so dialling the wrong row could not give the expected bytes.
TEST_F(AutodialTest, F10OnTheNameListDialsTheHighlightedName) {
  for (auto [last, home] : {std::pair{"Abbott", ""}, {"Baker", "(217) 555-0101"}}) {
    NameRecord r;
    r.NAM_FIRST = "Ann";
    r.NAM_LAST = last;
    r.NAM_HOME = home;
    fix_keys(r);
    ASSERT_TRUE(t.app.names_file.add(r));
  }
  set_time(9, 0, 0);
  t.app.NAME_LIST_MODE = NAME_LIST_ALL;
  // Down moves from Abbott to Baker before F10 dials.
  t.term.push_keys({key::Down, key::F10});
  stages(t.term, {[&](HeadlessTerminal& term) {
                    EXPECT_EQ(at(t, 4, 3, 33), "Baker, Ann");  // in the list's style of name line
                    EXPECT_EQ(message(t), "Dialing...");
                    set_time(9, 1, 10);
                    term.push_key(key::Enter);
                  },
                  [&](HeadlessTerminal& term) {
                    // From 9:00:00 to 9:01:10 are 70 seconds; less one before the dial and 9 for
                    // dialling, one minute is left.
                    EXPECT_EQ(clip(term.text(2, 18, 30)), "Duration: 0:01:00");
                    EXPECT_EQ(clip(term.text(9, 3, 21)), "Baker, Ann");
                    // Columns 3 and 40 share one attribute that the row above does not have, so
                    // the highlight spans the row and has stayed on Baker.
                    EXPECT_EQ(term.attr(9, 3), term.attr(9, 40));  // still the highlighted row
                    EXPECT_NE(term.attr(9, 3), term.attr(8, 3));
                    term.push_key(key::Esc);
                  }});
  t.call(SHOW_NME);
  ASSERT_TRUE(sim.wait_for_hangup());
  EXPECT_EQ(sim.received(), "ATE0 V1 X1\rATDT9,5550101;\r+++ATH0\r");
}

// F10 on the name form dials the name as it stands on the form and comes back to the field.
TEST_F(AutodialTest, F10OnTheNameFormDialsWhatIsTypedAndStaysOnTheField) {
  // Clears the name that the fixture filled in, so that the form starts blank.
  t.app.nam = NameRecord{};
  t.app.ACTION = ACTION_ADD;
  // One Enter for each field on the way to the home number; the empty strings leave their fields
  // blank.
  for (std::string_view f : {"", "Ann", "Baker", "", "", "", "", "", "", "", "", "", ""}) {
    t.term.push_text(f);
    t.term.push_key(key::Enter);
  }
  t.term.push_text("555-7777");  // the home number, not yet completed
  t.term.push_key(key::F10);
  stages(t.term, {[&](HeadlessTerminal& term) {
                    EXPECT_EQ(message(t), "Dialing...");
                    term.push_key(key::Enter);
                  },
                  [&](HeadlessTerminal& term) {
                    EXPECT_EQ(term.cursor().row, 17);  // back in the home number
                    // Column 18 is the first column of the field, where the typed text begins, and
                    // the text itself is still there.
                    EXPECT_EQ(term.cursor().col, 18);
                    EXPECT_EQ(clip(term.text(17, 18, 15)), "555-7777");
                    // Leaves the form, so that the procedure comes to its end.
                    term.push_key(key::ShiftEsc);
                  }});
  t.call(UPDT_NME);
  ASSERT_TRUE(sim.wait_for_hangup());
  // A number typed without an area code is dialled as a local one.
  EXPECT_EQ(sim.received(), "ATE0 V1 X1\rATDT9,5557777;\r+++ATH0\r");
}

}  // namespace
}  // namespace rostella
