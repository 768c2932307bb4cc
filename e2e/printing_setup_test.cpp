// Journeys through the settings and the printed calendars and date reports on the real screen:
// the device and printer type set on Setup 2, a three-month calendar printed to that file from
// the Printing window, a printer code sent from its F7 window ahead of a date report, and the
// labels of a category printed to a PDF file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "e2e_support.hpp"
#include "support/file_bytes.hpp"

namespace rostella::e2e {
namespace {

namespace fs = std::filesystem;
using testing::file_bytes;

std::size_t count(const std::string& s, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

class PrintingJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    init_data(dir.path(), true);
    tmux = std::make_unique<TmuxSession>(dir.path(), rostella_argv());
    ASSERT_TRUE(tmux->wait_for_text("ROSTELLA 1.1")) << tmux->dump();
  }
  void see(const std::string& text) { ASSERT_TRUE(shows(*tmux, text)); }
  void gone(const std::string& text) { ASSERT_TRUE(shows_no_more(*tmux, text)); }
  // Out of the Printing window and the program; the device and printer type Setup 2 stored.
  void leave(const std::string& device, char printer_type) {
    tmux->escape();
    gone("Date/Note Reports");
    ASSERT_TRUE(quits(*tmux));
    const std::string setup = file_bytes(dir.path() / "SETUP.FIL");
    EXPECT_EQ(setup.substr(240, 20), device + std::string(20 - device.size(), ' '));
    EXPECT_EQ(setup[61], printer_type);
  }
  // Utilities, "setup 2": the device and printer type, saved with Shift-Enter.
  void set_device(const std::string& device, const std::string& type) {
    tmux->key("End");  // the last item of the main menu: Utilities
    tmux->key("Enter");
    see("Change categorys");
    tmux->type("2");
    see("Device Name for printed outputs");
    for (int i = 0; i < 20; ++i) tmux->key("DC");
    tmux->type(device);
    tmux->key("Enter");
    tmux->key("DC");
    tmux->type(type);
    see("If using Autodial");
    tmux->key("S-Enter");
    see("Change categorys");
    tmux->escape();
    gone("Change categorys");
  }
  // Main menu, Selection: the month range.
  void set_months(const std::string& from, const std::string& to) {
    tmux->key("Home");
    for (int i = 0; i < 3; ++i) tmux->key("Right");
    tmux->key("Enter");
    see("Starting Month:");
    tmux->keys({"Enter", "Enter"});
    tmux->type(from);
    tmux->type(to);
    tmux->key("S-Enter");
    gone("Starting Month:");
  }
  // Main menu, Selection: the category.
  void set_category(const std::string& code) {
    tmux->key("Home");
    for (int i = 0; i < 3; ++i) tmux->key("Right");
    tmux->key("Enter");
    see("Category:");
    tmux->type(code);
    tmux->key("S-Enter");
    gone("Title (Reports, Labels):");
  }
  void open_printing() {
    tmux->key("Home");
    for (int i = 0; i < 4; ++i) tmux->key("Right");
    tmux->key("Enter");
    see("Date/Note Reports");
  }

  TempDir dir;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(PrintingJourney, ACalendarOfThreeMonthsPrintedToTheFileNamedOnSetup2) {
  set_device("months.txt", "3");
  set_months("03", "05");
  open_printing();
  see("Months:  3 to  5");
  tmux->key("Down");  // "Calendar"
  tmux->key("Enter");
  ASSERT_TRUE(tmux->wait_for([&](const auto&) {
    return count(file_bytes(dir.path() / "MONTHS.TXT"), "\x0c") == 3;
  })) << tmux->dump();
  see("Date/Note Reports");  // back in the Printing window

  // The file, as a text viewer shows it: three pages framed in plain characters.
  const std::string printed = file_bytes(dir.path() / "MONTHS.TXT");
  std::size_t at = 0;
  for (const char* month : {"March 2027", "April 2027", " May 2027 "}) {
    const std::size_t found = printed.find(month, at);
    ASSERT_NE(found, std::string::npos) << month;
    at = found;
  }
  EXPECT_NE(printed.find("|     Sunday      |     Monday      |"), std::string::npos);
  EXPECT_EQ(printed.find('\xC4'), std::string::npos);  // no line-drawing bytes on type 3
  leave("MONTHS.TXT", 3);
  const std::string setup = file_bytes(dir.path() / "SETUP.FIL");
  EXPECT_EQ(setup.substr(69, 2), std::string("\x03\x05"));  // the month range the Selection stored
}

TEST_F(PrintingJourney, AF7CodeGoesOutAheadOfTheDateReport) {
  set_device("report.txt", "1");
  open_printing();
  tmux->key("F7");
  see("Custom Printer Setup Commands");
  tmux->type("<27>E");
  tmux->key("Enter");
  gone("Custom Printer Setup Commands");
  for (int i = 0; i < 5; ++i) tmux->key("Down");  // "daTes only"
  tmux->key("Enter");
  ASSERT_TRUE(tmux->wait_for([&](const auto&) {
    return count(file_bytes(dir.path() / "REPORT.TXT"), "\x0c") >= 1;
  })) << tmux->dump();
  const std::string printed = file_bytes(dir.path() / "REPORT.TXT");
  EXPECT_EQ(printed.substr(0, 21), std::string("\x1b"
                                               "E") +
                                       std::string(18, ' ') + "\r");
  EXPECT_NE(printed.find("DATES"), std::string::npos);
  EXPECT_NE(printed.find("MO/DAY   Event"), std::string::npos);
  leave("REPORT.TXT", 1);
  EXPECT_EQ(file_bytes(dir.path() / "SETUP.FIL").substr(316, 5), "<27>E");  // the code kept for next time
}

TEST_F(PrintingJourney, LabelsOfACategoryAsAPdfFile) {
  set_device("labels.pdf", "2");
  set_category("DOC");
  open_printing();
  for (int i = 0; i < 8; ++i) tmux->key("Down");  // "Labels"
  tmux->key("Enter");
  const fs::path pdf = dir.path() / "LABELS.PDF";  // the device field keeps names in capitals
  ASSERT_TRUE(tmux->wait_for([&](const auto&) { return file_bytes(pdf).ends_with("%%EOF\n"); }))
      << tmux->dump();
  see("Date/Note Reports");  // back in the Printing window

  // A PDF of one sheet: the title label and the category's three names, one label across.
  EXPECT_TRUE(file_bytes(pdf).starts_with("%PDF-"));
  const RunResult info = run({"pdfinfo", pdf.string()});
  EXPECT_TRUE(std::regex_search(info.out, std::regex("\nPages: +1\n"))) << info.out;
  const std::string text = run({"pdftotext", "-layout", pdf.string(), "-"}).out;
  for (const char* line :
       {"Doctors and dentists", "Dr. Helen Baxter", "Dr. Samuel Kim", "Dr. Margaret Thompson", "Denver, CO"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  // The program goes on, and ends as usual.
  leave("LABELS.PDF", 2);
}

}  // namespace
}  // namespace rostella::e2e
