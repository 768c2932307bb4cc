// Printing through the real spooler: a CUPS scheduler of the test's own (its own folder,
// socket and queue, the system's /etc/cups untouched), the device set to PRN, a category chosen
// on the Selection screen and labels printed from the Printing window of the real program; the
// bytes that reach the queue's file are compared with labels written out by hand. The program
// runs under a translated locale (German), where the spooler's own programs answer in German.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e_support.hpp"
#include "support/cups_scheduler.hpp"
#include "support/file_bytes.hpp"

namespace rostella::e2e {
namespace {

std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}
// A label line of format 2: LF CR, the text blank-filled to 79, CR; a blank line after each row.
std::string line(const std::string& text) {
  return "\n\r" + pad(text, 79) + "\r";
}
const std::string kRowEnd = line("");

TEST(SpoolerJourney, LabelsForACategoryThroughTheSpooler) {
  testing::CupsScheduler cups;
  const auto queue = cups.add_queue("office", /*make_default=*/true);

  TempDir dir;
  init_data(dir.path(), /*sample=*/true);
  {
    // The device for printed outputs: PRN (SET_DEVICE, 20 characters at byte 240 of SETUP.FIL).
    std::fstream setup(dir.path() / "SETUP.FIL", std::ios::in | std::ios::out | std::ios::binary);
    setup.seekp(240);
    setup.write(pad("PRN", 20).data(), 20);
  }
  TmuxSession::Options o;
  o.env = {"CUPS_SERVER=" + cups.socket().string(), "LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8", "LANGUAGE=de"};
  TmuxSession tmux(dir.path(), rostella_argv(), o);
  ASSERT_TRUE(tmux.wait_for_text("ROSTELLA 1.1")) << tmux.dump();

  // Selection: the category DOC.
  tmux.keys({"Right", "Right", "Right", "Enter"});
  ASSERT_TRUE(tmux.wait_for_text("Category:")) << tmux.dump();
  tmux.type("DOC");
  tmux.key("S-Enter");
  ASSERT_TRUE(tmux.wait_for([](const auto& s) { return !contains(s, "Title (Reports, Labels):"); }))
      << tmux.dump();

  // Printing, "Labels".
  tmux.keys({"Right", "Enter"});
  ASSERT_TRUE(tmux.wait_for_text("Doctors and dentists")) << tmux.dump();
  for (int i = 0; i < 8; ++i) tmux.key("Down");
  tmux.key("Enter");

  const std::string expected =
      line("") + line("Doctors and dentists") + line("") + line("MAR  5,2027") + line("") + kRowEnd +
      line("Dr. Helen Baxter") + line("Lakeside Medical Group") + line("2200 Shore Drive") +
      line("Suite 310") + line("Madison, WI  53703-2211") + kRowEnd + line("") + line("Dr. Samuel Kim") +
      line("Riverside Dental") + line("48 River Road") + line("Hartford, CT  06103") + kRowEnd + line("") +
      line("Dr. Margaret Thompson") + line("City Animal Hospital") + line("77 Bark Lane") +
      line("Denver, CO  80202") + kRowEnd;
  EXPECT_EQ(testing::CupsScheduler::received(queue, expected), expected);
  // Back at the Printing window, which is ready for the next output; then the program ends as
  // usual, the selection kept in SETUP.FIL.
  ASSERT_TRUE(shows(tmux, "Special Forms"));
  tmux.escape();
  ASSERT_TRUE(shows_no_more(tmux, "Special Forms"));
  ASSERT_TRUE(quits(tmux));
  EXPECT_EQ(testing::file_bytes(dir.path() / "SETUP.FIL").substr(0, 4), "DOC ");
}

}  // namespace
}  // namespace rostella::e2e
