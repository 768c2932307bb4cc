// Setup 1, Setup 2 and the custom printer codes window through the headless terminal: every
// check, what is written to SETUP.FIL (only the bytes of the field changed) and when nothing is.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "procedures/catalogue.hpp"
#include "support/file_bytes.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::file_bytes;
using testing::TestApp;

std::vector<KeyCode> repeat(KeyCode k, int n) {
  return std::vector<KeyCode>(static_cast<std::size_t>(n), k);
}
std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<KeyCode> text(std::string_view s) {
  return {s.begin(), s.end()};
}

struct SetupApp : TestApp {
  std::filesystem::path setup_path() const { return dir.path() / "SETUP.FIL"; }
  std::string on_file() const { return file_bytes(setup_path()); }
  void store(const SettingsRecord& s) { EXPECT_TRUE(app.setup_file.write(s)); }
  void keys(const std::vector<KeyCode>& ks) {
    for (KeyCode k : ks) term.push_key(k);
  }
  std::pair<int, int> cursor() const { return {term.cursor().row, term.cursor().col}; }
};

// The file as it was with `bytes` put at `at`.
std::string with(std::string file, std::size_t at, std::string_view bytes) {
  file.replace(at, bytes.size(), bytes);
  return file;
}

TEST(SetupScreens, TheDefaultsPassEveryCheckAsTheyStand) {
  for (auto screen : {SETUP, SETUP_3}) {
    SetupApp t;
    const std::string before = t.on_file();
    t.keys({key::ShiftEnter});
    t.call(screen);
    EXPECT_EQ(t.term.beeps(), 0) << t.term.dump();
    EXPECT_EQ(t.app.ACTION, ACTION_DONE);
    EXPECT_EQ(t.on_file(), before);
  }
}

TEST(SetupScreens, ShowWhatIsStoredNotWhatIsInMemory) {
  SetupApp t;
  t.app.set.SET_DEVICE = "ELSEWHERE";
  t.app.set.SET_RETURN_ADDR[0] = "Somebody";
  t.call(SETUP_3, false);
  EXPECT_EQ(t.term.text(3, 58, 20), "PRINTER.TXT         ") << t.term.dump();
  EXPECT_EQ(t.term.text(1, 37, 7), "Setup 2");
  EXPECT_EQ(t.app.set.SET_RETURN_ADDR[0], "");
  EXPECT_EQ(t.cursor(), std::make_pair(3, 58));  // on the device, past the first stop
}

// Changing one field of each screen rewrites the whole record with only that field's bytes changed.
TEST(SetupScreens, ASavedChangeTouchesOnlyItsFieldsBytes) {
  {
    SetupApp t;
    const std::string before = t.on_file();
    t.keys(std::vector<KeyCode>{key::Enter, key::Del, key::Del, '1', '2', key::ShiftEnter});
    t.call(SETUP);
    EXPECT_EQ(t.on_file(), with(before, 59, "\x0C")) << "Setup 1, left margin to addressee 12";
  }
  {
    SetupApp t;
    const std::string before = t.on_file();
    t.keys(repeat(key::Del, 11) + text("out.txt") + std::vector<KeyCode>{key::ShiftEnter});
    t.call(SETUP_3);
    EXPECT_EQ(t.on_file(), with(before, 240, "OUT.TXT             ")) << "Setup 2, the device upper-cased";
  }
  {
    // Printer type 4 opens the custom codes window; its codes are written with Setup 2.
    const std::vector<KeyCode> to_codes = std::vector<KeyCode>{key::Enter, key::Del, '4'} + text("<27>0") +
                                          std::vector<KeyCode>{key::Enter} + text("<15>") +
                                          std::vector<KeyCode>{key::Enter};
    SetupApp t;
    const std::string before = t.on_file();
    t.keys(to_codes);
    t.call(SETUP_3, false);
    EXPECT_EQ(t.cursor(), std::make_pair(11, 73)) << "on to the telephone type when the window closes";

    SetupApp u;
    u.keys(to_codes + std::vector<KeyCode>{key::ShiftEnter});
    u.call(SETUP_3);
    std::string want = with(before, 61, "\x04");
    want = with(want, 261, "<27>0               ");
    want = with(want, 281, "<15>                ");
    EXPECT_EQ(u.on_file(), want);
  }
}

TEST(SetupScreens, LeavingWithoutSavingWritesNothing) {
  // Setup 1: the return address is edited in copies, so a quit leaves it; other fields keep
  // what was typed in memory until the next read.
  SetupApp t;
  const std::string before = t.on_file();
  t.keys(std::vector<KeyCode>{key::Del, key::Del, '3', '0', key::Enter, key::Enter, 'y', key::Enter} +
         text("Jane Doe") + std::vector<KeyCode>{key::Enter, key::ShiftEsc});
  t.app.ACTION = ACTION_DONE;
  t.call(SETUP);
  EXPECT_EQ(t.on_file(), before);
  EXPECT_EQ(t.app.ACTION, ACTION_CHANGE);
  EXPECT_EQ(t.app.set.SET_ENV_LINES, 30);
  EXPECT_EQ(t.app.set.SET_RETURN_ADDR[0], "");

  // Esc back to the first stop leaves too.
  SetupApp u;
  u.keys(std::vector<KeyCode>{key::Enter, key::Esc, key::Esc});
  u.call(SETUP_3);
  EXPECT_EQ(u.on_file(), before);

  // Setup 2 after changing the custom codes: nothing written, the codes changed in memory.
  SetupApp v;
  v.keys(std::vector<KeyCode>{key::Enter, key::Del, '4'} + text("<27>E") +
         std::vector<KeyCode>{key::Enter, key::Enter, key::ShiftEsc});
  v.call(SETUP_3);
  EXPECT_EQ(v.on_file(), before);
  EXPECT_EQ(v.app.set.SET_CODE_8LPI, "<27>E");
}

// Each check: the value is refused with a beep (no message text), the cursor goes back on the
// field, and Shift-Enter there cannot save it.
TEST(SetupScreens, EveryCheckRefusesItsBadValues) {
  using K = std::vector<KeyCode>;
  const K del2{key::Del, key::Del};
  const struct {
    const char* name;
    void (*screen)(App&);
    K keys;
    int row, col;
  } cases[] = {
      {"lines high 5", SETUP, del2 + K{'5', key::Enter}, 3, 36},
      {"lines high 67", SETUP, del2 + K{'6', '7'}, 3, 36},
      {"left margin 67", SETUP, K{key::Enter} + del2 + K{'6', '7'}, 3, 74},
      {"lines between 41", SETUP, repeat(key::Enter, 2) + del2 + K{'4', '1'}, 4, 54},
      {"return address X", SETUP, repeat(key::Enter, 3) + K{'x'}, 5, 38},
      {"return margin 47", SETUP, repeat(key::Enter, 3) + K{'y'} + del2 + K{'4', '7'}, 6, 57},
      {"OCR X", SETUP, repeat(key::Enter, 4) + K{'x'}, 12, 53},
      {"label sequence 4", SETUP, repeat(key::Enter, 5) + K{key::Del, '4'}, 13, 61},
      {"label format 11", SETUP, repeat(key::Enter, 6) + del2 + K{'1', '1'}, 15, 45},
      {"label format 0", SETUP, repeat(key::Enter, 6) + del2 + K{'0', key::Enter}, 15, 45},
      {"report sequence 3", SETUP, repeat(key::Enter, 7) + K{key::Del, '3'}, 21, 49},
      {"page numbers X", SETUP, repeat(key::Enter, 8) + K{'x'}, 21, 78},
      {"new page X", SETUP, repeat(key::Enter, 9) + K{'x', key::Enter}, 22, 64},
      {"device blank", SETUP_3, repeat(key::Del, 11) + K{key::Enter}, 3, 58},
      {"device con", SETUP_3, repeat(key::Del, 11) + text("con") + K{key::Enter}, 3, 58},
      {"printer type 5", SETUP_3, K{key::Enter, key::Del, '5'}, 5, 48},
      {"printer type 0", SETUP_3, K{key::Enter, key::Del, '0'}, 5, 48},
      {"telephone type X", SETUP_3, repeat(key::Enter, 2) + K{'x'}, 11, 73},
      {"modem port 5", SETUP_3, repeat(key::Enter, 3) + K{'5'}, 12, 33},
      {"modem speed 4800", SETUP_3, repeat(key::Enter, 4) + repeat(key::Del, 4) + text("4800"), 12, 73},
      {"area code 099", SETUP_3, repeat(key::Enter, 7) + text("099"), 14, 27},
      {"area code 20", SETUP_3, repeat(key::Enter, 7) + text("20") + K{key::Enter}, 14, 27},
      {"merge salutation X", SETUP_3, repeat(key::Enter, 8) + K{'x'}, 16, 49},
      {"override X", SETUP_3, repeat(key::Enter, 10) + K{'x'}, 18, 61},
      {"re-use data X", SETUP_3, repeat(key::Enter, 12) + K{'x', key::Enter}, 22, 61},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetupApp t;
    const std::string before = t.on_file();
    t.keys(c.keys + K{key::ShiftEnter});
    t.call(c.screen, false);
    EXPECT_EQ(t.term.beeps(), 2) << t.term.dump();  // on completing the field, and on Shift-Enter
    EXPECT_EQ(t.cursor(), std::make_pair(c.row, c.col)) << t.term.dump();
    EXPECT_EQ(t.on_file(), before);
  }
}

// Shift-Enter runs the checks from the current field to the last, also those passed over when
// the return address question is answered "N", and values the fields cannot even show.
TEST(SetupScreens, ShiftEnterChecksEveryFieldAfterTheCurrentOne) {
  SetupApp t;
  SettingsRecord s = default_settings();
  s.SET_ENV_RET_LEFT = 50;
  t.store(s);
  const std::string before = t.on_file();
  t.keys(std::vector<KeyCode>{key::Enter, key::Enter, key::Enter, key::ShiftEnter});
  t.call(SETUP, false);
  EXPECT_EQ(t.cursor(), std::make_pair(6, 57)) << t.term.dump();
  EXPECT_EQ(t.on_file(), before);

  // Enter on "N" passes over the margin and the address lines to the OCR field.
  SetupApp u;
  u.store(s);
  u.keys(std::vector<KeyCode>{key::Enter, key::Enter, key::Enter, key::Enter});
  u.call(SETUP, false);
  EXPECT_EQ(u.cursor(), std::make_pair(12, 53)) << u.term.dump();
  EXPECT_EQ(u.term.beeps(), 0);

  SetupApp v;
  s = default_settings();
  s.SET_ALARM_DAYS = 150;
  v.store(s);
  v.keys({key::ShiftEnter});
  v.call(SETUP_3, false);
  EXPECT_EQ(v.cursor(), std::make_pair(20, 77)) << v.term.dump();
  EXPECT_EQ(v.term.beeps(), 1);
}

TEST(SetupScreens, TheCustomCodesWindowOpensEachTimeTypeFourIsCompleted) {
  SetupApp t;
  SettingsRecord s = default_settings();
  s.SET_PRINTER_TYPE = 4;
  t.store(s);
  t.keys(std::vector<KeyCode>{key::Enter, key::Enter});  // the type already holds 4
  t.call(SETUP_3, false);
  EXPECT_NE(t.term.dump().find("Custom Printer Control Codes"), std::string::npos) << t.term.dump();
  EXPECT_NE(t.term.dump().find("(condense to approx. 16-17 CPI)"), std::string::npos);

  // Esc back to its first stop closes it; the cursor goes on to the telephone type.
  SetupApp u;
  u.store(s);
  u.keys(std::vector<KeyCode>{key::Enter, key::Enter, key::Esc});
  u.call(SETUP_3, false);
  EXPECT_EQ(u.term.dump().find("Custom Printer Control Codes"), std::string::npos);
  EXPECT_EQ(u.cursor(), std::make_pair(11, 73));
}

// A rewrite that fails (here the file size limit stops it, as a full disk would) shows the
// reason in the stop dialog; Enter goes on as if it had been written, and the file is unchanged.
TEST(SetupScreens, AFailedRewriteGoesToTheStopDialog) {
  SetupApp t;
  const std::string before = t.on_file();
  t.keys(std::vector<KeyCode>{key::Enter, key::Del, key::Del, '1', '2', key::ShiftEnter});
  bool shown = false, kept = false;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    if (!shown &&
        term.dump().find("Program Stop  SETUP File System Error (File too large)") != std::string::npos) {
      shown = true;
      term.push_key(key::Enter);
    } else if (shown && !kept) {  // what was typed is still on the screen, to save again or leave
      kept = term.dump().find("addressee (0-66): 12") != std::string::npos;
      term.push_key(key::ShiftEsc);
    }
  };
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  t.call(SETUP);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_TRUE(shown) << t.term.dump();
  EXPECT_TRUE(kept) << t.term.dump();
  EXPECT_NE(t.app.ACTION, ACTION_DONE);
  EXPECT_EQ(t.on_file(), before);
}

}  // namespace
}  // namespace rostella
