// The output job: page breaks with header and footer, control lines, appending twice, a device
// that cannot be opened, the default printer instead of a missing one (through a private CUPS
// scheduler), write errors and the Retry / Ignore / End prompt, the quit poll.
#include "system/output_job.hpp"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "screen/device_error.hpp"
#include "screen/stop_dialog.hpp"
#include "support/cups_scheduler.hpp"
#include "support/file_bytes.hpp"
#include "support/test_app.hpp"

namespace rostella::testing {
namespace {

std::string file_of(const TestApp& t, const char* name) {
  return file_bytes(t.dir / name);
}

bool screen_shows(const HeadlessTerminal& term, const std::string& text) {
  return term.dump().find(text) != std::string::npos;
}

LineGroup line(const std::string& text) {
  return LineBuilder().text(text).eol().build();
}

TEST(OutputJob, PageBreaksWriteTheFooterBelowThePageAndTheNextHeader) {
  TestApp t;
  App& app = t.app;
  app.set.SET_DEVICE = "PAGED.PRN";
  OutputJob job(app);
  OutputJob::Layout layout;
  layout.page_length = 3;
  layout.header = [](App& a) { return LineBuilder().text("H").number(a.REPORT_PAGE, 2).eol().eol().build(); };
  layout.footer = [](App&) { return LineBuilder().text("F").lf().cr().ff().cr().cr().build(); };
  ASSERT_TRUE(job.open(layout));
  EXPECT_EQ(app.REPORT_PAGE, 1);
  job.print(line("a"));                                              // 1 line
  job.print(LineBuilder().text("b").eol().text("c").eol().build());  // 2 lines: 3, fits
  job.print(line("d"));                                              // would be 4: page 2
  job.control(
      "\x1b"
      "E");  // no line feed: never breaks a page
  job.close();
  const std::string expected =
      "H 1\n\r\n\r"
      "a\n\r"
      "b\n\rc\n\r"
      "\r"           // the footer: CR, then the missing lines (none) ...
      "F\n\r\f\r\r"  // ... and the footer group
      "H 2\n\r\n\r"
      "d\n\r"
      "\x1b"
      "E"
      "                  \r"
      "\r\n\n"  // at the end: CR and the two lines missing up to the page length
      "F\n\r\f\r\r";
  EXPECT_EQ(file_of(t, "PAGED.PRN"), expected);
  EXPECT_EQ(app.REPORT_PAGE, 2);
  EXPECT_EQ(app.REPORT_LINE, 1);
}

TEST(OutputJob, TwoOutputsToPlusFileAreOneAfterTheOther) {
  TestApp t;
  t.app.set.SET_DEVICE = "+ TWICE.PRN";
  for (const char* text : {"first", "second"}) {
    OutputJob job(t.app);
    ASSERT_TRUE(job.open());
    job.print(line(text));
    job.close();
  }
  EXPECT_EQ(file_of(t, "TWICE.PRN"), "first\n\rsecond\n\r");
}

TEST(OutputJob, ADeviceNothingCanTakeShowsWhyAndWritesNothing) {
  CupsScheduler cups;  // no queue: no default printer to fall back on
  TestApp t;
  t.app.set.SET_DEVICE = "NAMES.FIL";
  const std::string before = file_of(t, "NAMES.FIL");
  t.term.push_key(key::Enter);  // the stop dialog: go on
  OutputJob job(t.app);
  EXPECT_FALSE(job.open());
  EXPECT_TRUE(screen_shows(t.term, "Program Stop  NAMES.FIL is a file of the program's own"));
  job.print(line("lost?"));
  job.close();
  EXPECT_FALSE(job.is_open());
  EXPECT_EQ(file_of(t, "NAMES.FIL"), before);

  t.app.set.SET_DEVICE = "LPT3";
  t.term.push_key(key::Esc);  // Esc in the stop dialog ends the program
  OutputJob job2(t.app);
  EXPECT_THROW(job2.open(), ProgramStop);
}

TEST(OutputJob, AMissingPrinterGoesToTheDefaultAndSaysSo) {
  CupsScheduler cups;
  const auto out = cups.add_queue("desk", true);
  TestApp t;
  t.app.set.SET_DEVICE = "LPT2";
  t.term.push_key('x');  // the notice waits for a key
  OutputJob job(t.app);
  ASSERT_TRUE(job.open());
  job.print(line("to the default"));
  job.close();
  EXPECT_TRUE(screen_shows(t.term, "LPT2 not available: printed on the default printer"));
  EXPECT_EQ(CupsScheduler::received(out, "to the default\n\r"), "to the default\n\r");
}

TEST(OutputJob, WriteErrorsAskRetryIgnoreOrEnd) {
  TestApp t;
  t.app.set.SET_DEVICE = "/dev/full";
  t.term.push_keys({'x', 'r', 'i'});  // a wrong key beeps; Retry fails again; Ignore goes on
  {
    OutputJob job(t.app);
    ASSERT_TRUE(job.open());
    job.print(line("a"));
    job.close();  // the lines go out in blocks: at the latest when the job ends
  }
  EXPECT_TRUE(screen_shows(t.term, "Device error on /dev/full"));
  EXPECT_TRUE(screen_shows(t.term, "No space left on device"));
  EXPECT_TRUE(screen_shows(t.term, std::string(kDeviceErrorPrompt)));
  EXPECT_EQ(t.term.beeps(), 1);

  // End ends the program, and the job is dropped without asking again.
  t.term.push_key('e');
  EXPECT_THROW(
      {
        OutputJob job(t.app);
        job.open();
        job.print(std::string(100000, 'x'));  // more than a block: written at once
      },
      ProgramStop);
}

// The prompt takes every key, Esc too: after an Ignore the next quit poll asks at once, so a
// long output on a full disk can be stopped without a prompt for each block.
TEST(OutputJob, AnIgnoredWriteErrorAsksQuitAtTheNextPoll) {
  TestApp t;
  t.app.set.SET_DEVICE = "/dev/full";
  OutputJob job(t.app);
  ASSERT_TRUE(job.open());
  t.term.push_keys({key::Esc, 'i', 'n'});  // Esc only beeps at the prompt; No goes on
  job.print(std::string(100000, 'x'));
  EXPECT_FALSE(job.quit_requested());
  EXPECT_TRUE(screen_shows(t.term, "Quit this? Y/N"));
  EXPECT_EQ(t.term.beeps(), 1);
  EXPECT_FALSE(job.quit_requested());  // no refusal since: no question, no key waiting

  t.term.push_keys({'i', 'y'});
  job.print(std::string(100000, 'x'));
  EXPECT_TRUE(job.quit_requested());
  job.print(line("a"));
  t.term.push_keys({'i'});  // what is still buffered is refused when the job ends, and let go
  job.close();

  t.app.set.SET_DEVICE = "Q.PRN";  // the next output on the same job asks nothing of its own
  ASSERT_TRUE(job.open());
  EXPECT_FALSE(job.quit_requested());
}

TEST(OutputJob, ComPortsAreTheSerialDevicesOfTheDataFolder) {
  TestApp t;
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  std::filesystem::create_symlink(name, t.dir / "COM3");
  t.app.set.SET_DEVICE = "COM3";
  OutputJob job(t.app);
  ASSERT_TRUE(job.open());
  job.print(line("to the port"));
  job.close();
  std::string got;
  char buf[64];
  while (got.size() < 13) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    ASSERT_GT(n, 0);
    got.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, "to the port\n\r");  // raw: the LF is not turned into CR LF
  ::close(slave);
  ::close(master);
}

TEST(OutputJob, TheQuitPoll) {
  TestApp t;
  t.app.set.SET_DEVICE = "Q.PRN";
  OutputJob job(t.app);
  ASSERT_TRUE(job.open());
  EXPECT_FALSE(job.quit_requested());  // no key waiting
  t.term.push_keys({'a'});
  EXPECT_FALSE(job.quit_requested());  // another key is swallowed
  t.term.push_keys({key::Esc, 'n'});
  EXPECT_FALSE(job.quit_requested());
  t.term.push_keys({key::Esc, 'y'});
  EXPECT_TRUE(job.quit_requested());
}

}  // namespace
}  // namespace rostella::testing
