// Printed outputs as PDF: the device name ending in ".pdf", the pages read back with pdftotext
// (poppler-utils; the words with their boxes, so that the columns can be checked exactly) and
// pdfinfo, against the text lines of the byte stream a printer would get:
// labels on a sheet, compressed print, envelopes on the LaserJet (landscape), a report with a
// page break and calendars with their frames; the page count against the ejects; the device
// errors (appending refused, a full disk).
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "procedures/catalogue.hpp"
#include "screen/device_error.hpp"
#include "screen/stop_dialog.hpp"
#include "support/cups_scheduler.hpp"
#include "support/expected_output.hpp"
#include "support/file_bytes.hpp"
#include "support/run_program.hpp"
#include "support/test_app.hpp"
#include "system/output_job.hpp"

namespace rostella::testing {
namespace {

using Lines = std::vector<std::string>;

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\f')) s.pop_back();
  return s;
}

// Lines without their trailing blanks, without the blank lines above and below the text, and
// without the indent they all share (the page's left edge).
Lines trimmed(Lines lines) {
  for (std::string& l : lines) l = rtrim(l);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  std::size_t indent = std::string::npos;
  for (const std::string& l : lines)
    if (!l.empty()) indent = std::min(indent, l.find_first_not_of(' '));
  for (std::string& l : lines)
    if (!l.empty()) l.erase(0, indent);
  return lines;
}

// The text lines of a byte stream, page by page (a page ends at each FF), in UTF-8: LF ends a
// line, CR goes back to its start (a blank prints nothing over what is there), Esc and the byte
// after it (the dot-matrix codes) and every other control byte print nothing.
std::vector<Lines> stream_pages(const std::string& bytes) {
  std::vector<Lines> pages(1);
  std::string line;
  std::size_t col = 0;
  auto end_line = [&] {
    pages.back().push_back(cp437_to_utf8(line));
    line.clear();
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\n') {
      end_line();
    } else if (b == '\f') {
      end_line();
      pages.emplace_back();
    } else if (b == '\r') {
      col = 0;
    } else if (b == 27) {
      // Esc and its code: one byte (the dot-matrix codes), or for the LaserJet's (a sign from
      // "!" to "/" after Esc) up to the capital letter that ends it.
      ++i;
      if (i < bytes.size() && bytes[i] >= '!' && bytes[i] <= '/')
        while (i < bytes.size() && !(bytes[i] >= 'A' && bytes[i] <= 'Z')) ++i;
    } else if (b >= 0x20) {
      if (line.size() <= col) line.resize(col + 1, ' ');
      if (b != ' ') line[col] = static_cast<char>(b);
      ++col;
    }
  }
  end_line();
  if (trimmed(pages.back()).empty()) pages.pop_back();
  return pages;
}

int page_count(const std::filesystem::path& pdf) {
  const RunResult r = run_program({"pdfinfo", pdf.string()});
  std::smatch m;
  if (r.status != 0 || !std::regex_search(r.out, m, std::regex("Pages:\\s+(\\d+)"))) return -1;
  return std::stoi(m[1]);
}

// Page n's size in points, as pdfinfo gives it.
std::pair<double, double> page_size(const std::filesystem::path& pdf, int n) {
  const RunResult r =
      run_program({"pdfinfo", "-f", std::to_string(n), "-l", std::to_string(n), pdf.string()});
  std::smatch m;
  if (!std::regex_search(r.out, m, std::regex("size:\\s+([0-9.]+) x ([0-9.]+) pts"))) return {0, 0};
  return {std::stod(m[1]), std::stod(m[2])};
}

std::string unescaped(std::string s) {
  for (const auto& [from, to] :
       {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}})
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
      s.replace(at, std::strlen(from), to);
  return s;
}

// Page n's text lines as pdftotext finds the words on it (-bbox: each word with its box): a
// word's column is its distance from the page's left edge in its own characters' width, its
// line its distance from the first line in lines of `spacing` points (0: one line after the
// other, the blank ones left out). So the columns are the characters' own, whatever the pitch.
Lines pdf_page(const std::filesystem::path& pdf, int n, double spacing) {
  const RunResult r = run_program(
      {"pdftotext", "-bbox", "-f", std::to_string(n), "-l", std::to_string(n), pdf.string(), "-"});
  EXPECT_EQ(r.status, 0);
  const std::regex word(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>");
  std::vector<std::vector<std::string>> grid;  // the lines, a character (UTF-8) a cell
  std::vector<double> tops;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), word); it != std::sregex_iterator(); ++it) {
    const double x0 = std::stod((*it)[1]), y = std::stod((*it)[2]), x1 = std::stod((*it)[3]);
    std::vector<std::string> chars;
    const std::string text = unescaped((*it)[4]);
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t from = pos;
      decode_utf8(text, pos);
      chars.push_back(text.substr(from, pos - from));
    }
    std::size_t line = 0;
    if (spacing > 0) {
      if (tops.empty()) tops.push_back(y);
      line = static_cast<std::size_t>(std::lround((y - tops[0]) / spacing));
    } else {
      line = static_cast<std::size_t>(
          std::find_if(tops.begin(), tops.end(), [&](double t) { return std::abs(t - y) < 0.5; }) -
          tops.begin());
      if (line == tops.size()) tops.push_back(y);
    }
    const double cell = (x1 - x0) / static_cast<double>(chars.size());
    const auto col = static_cast<std::size_t>(std::lround((x0 - 18) / cell));
    if (grid.size() <= line) grid.resize(line + 1);
    if (grid[line].size() < col + chars.size()) grid[line].resize(col + chars.size(), " ");
    std::copy(chars.begin(), chars.end(), grid[line].begin() + static_cast<std::ptrdiff_t>(col));
  }
  Lines out;
  for (const auto& cells : grid) {
    std::string l;
    for (const std::string& c : cells) l += c;
    out.push_back(l);
  }
  return out;
}

Lines without_blank_lines(Lines lines) {
  std::erase_if(lines, [](const std::string& l) { return rtrim(l).empty(); });
  return lines;
}

bool is_pdf(const std::filesystem::path& p) {
  return file_bytes(p).starts_with("%PDF-");
}

constexpr double k6lpi = 12;  // points a line

std::string cols(const std::vector<std::pair<std::size_t, std::string>>& at) {
  std::string s;
  for (const auto& [col, text] : at) {
    s.resize(col, ' ');
    s += text;
  }
  return s;
}

struct PdfApp : TestApp {
  PdfApp() : TestApp(Data::Sample) {
    app.set.SET_DEVICE = "OUT.PDF";
    app.set.SET_CATEGORY = "DOC";  // three names: Baxter, Kim, Thompson
    app.set.SET_LABEL_SEQ = 1;
    app.set.SET_OCR_FORMAT = "N";
    app.LABEL_MODE = PRINT_SELECTION;
    app.ENVELOPE_MODE = PRINT_SELECTION;
  }
  std::filesystem::path pdf() const { return dir / "OUT.PDF"; }
  // The same output once more as the printer's bytes.
  template <class F>
  std::string raw(F&& procedure) {
    app.set.SET_DEVICE = "OUT.PRN";
    call(procedure);
    app.set.SET_DEVICE = "OUT.PDF";
    return file_bytes(dir / "OUT.PRN");
  }
};

TEST(PdfOutput, ALabelSheetIsOnePageOfLabelsThreeAcross) {
  PdfApp t;
  t.app.set.SET_LABEL_FORMAT = 7;  // laser, 3 across, 16.66 characters per inch
  t.app.set.SET_PRINTER_TYPE = 2;
  std::ofstream(t.pdf()) << std::string(100000, 'x');  // a longer file there before is emptied
  t.call(PRT_LBLS);
  ASSERT_TRUE(is_pdf(t.pdf()));
  EXPECT_TRUE(file_bytes(t.pdf()).ends_with("%%EOF\n"));
  EXPECT_EQ(page_count(t.pdf()), 1);
  const Lines want = {
      "Dr. Helen Baxter",
      cols({{0, "Lakeside Medical Group"}, {45, "Dr. Samuel Kim"}, {90, "Dr. Margaret Thompson"}}),
      cols({{0, "2200 Shore Drive"}, {45, "Riverside Dental"}, {90, "City Animal Hospital"}}),
      cols({{0, "Suite 310"}, {45, "48 River Road"}, {90, "77 Bark Lane"}}),
      cols({{0, "Madison, WI  53703-2211"}, {45, "Hartford, CT  06103"}, {90, "Denver, CO  80202"}}),
  };
  EXPECT_EQ(trimmed(pdf_page(t.pdf(), 1, k6lpi)), want);
  // ... which are the text lines the printer would get.
  const std::vector<Lines> printed = stream_pages(t.raw(PRT_LBLS));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(trimmed(printed[0]), want);

  // Appending is refused for a PDF, with the reason; nothing is written.
  t.app.set.SET_DEVICE = "+LABELS.PDF";
  t.term.push_key(key::Enter);  // the stop dialog: go on
  t.call(PRT_LBLS);
  EXPECT_NE(t.term.dump().find("+LABELS.PDF: a PDF file cannot be appended to"), std::string::npos)
      << t.term.dump();
  EXPECT_FALSE(std::filesystem::exists(t.dir / "LABELS.PDF"));
}

TEST(PdfOutput, CompressedPrintHoldsTheWiderLines) {
  // Format 6: three across in 132 columns, compressed print. On the ASCII dot matrix the third
  // label fits on the page; the LaserJet has no compressed print for it, and the third label
  // lies past the page's edge.
  for (const std::uint8_t type : {3, 2}) {
    PdfApp t;
    t.app.set.SET_LABEL_FORMAT = 6;
    t.app.set.SET_PRINTER_TYPE = type;
    t.call(PRT_LBLS);
    const Lines page = trimmed(pdf_page(t.pdf(), 1, k6lpi));
    const std::string row =
        cols({{0, "Lakeside Medical Group"}, {49, "Dr. Samuel Kim"}, {98, "Dr. Margaret Thompson"}});
    const bool whole_row = std::find(page.begin(), page.end(), row) != page.end();
    EXPECT_EQ(whole_row, type == 3) << "type " << int(type);
    const bool third = std::any_of(page.begin(), page.end(), [](const std::string& l) {
      return l.find("Margaret Thompson") != std::string::npos;
    });
    EXPECT_EQ(third, type == 3) << "type " << int(type);
  }
}

TEST(PdfOutput, LaserJetEnvelopesAreLandscapePagesOneEach) {
  PdfApp t;
  SettingsRecord& s = t.app.set;
  s.SET_PRINTER_TYPE = 2;
  s.SET_ENV_LINES = 24;  // 7 lines between the two blocks
  s.SET_ENV_LEFT = 40;
  s.SET_ENV_GAP = 0;
  s.SET_ENV_RETURN = "Y";
  s.SET_ENV_RET_LEFT = 2;
  s.SET_RETURN_ADDR[0] = "Ann Sender";
  s.SET_RETURN_ADDR[1] = "1 Main Street";
  s.SET_RETURN_ADDR[2] = "Springfield, IL  62701";
  for (int i = 3; i < 5; ++i) s.SET_RETURN_ADDR[i] = "";
  t.call(ENVELOPE);
  ASSERT_EQ(page_count(t.pdf()), 3);
  for (int n = 1; n <= 3; ++n) {
    const auto [w, h] = page_size(t.pdf(), n);
    EXPECT_GT(w, h) << "page " << n;
    EXPECT_LT(w, 700) << "page " << n;  // an envelope, not a sheet turned
  }
  const Lines want = {
      "Ann Sender",
      "1 Main Street",
      "Springfield, IL  62701",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",  // the return block's two blank lines, then 7
      cols({{38, "Dr. Helen Baxter"}}),
      cols({{38, "Lakeside Medical Group"}}),
      cols({{38, "2200 Shore Drive"}}),
      cols({{38, "Suite 310"}}),
      cols({{38, "Madison, WI  53703-2211"}}),
  };
  EXPECT_EQ(trimmed(pdf_page(t.pdf(), 1, k6lpi)), want);
  EXPECT_EQ(trimmed(stream_pages(t.raw(ENVELOPE))[0]), want);
}

// A printed file laid out by hand, as the printer gets it, through the PDF device.
std::filesystem::path printed_as_pdf(TestApp& t, const std::string& bytes, std::uint8_t type) {
  t.app.set.SET_DEVICE = "HAND.PDF";
  t.app.set.SET_PRINTER_TYPE = type;
  OutputJob job(t.app);
  EXPECT_TRUE(job.open());
  job.print(bytes);
  job.close();
  return t.dir / "HAND.PDF";
}

std::size_t ejects(const std::string& bytes) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\f'));
}

TEST(PdfOutput, AReportPageByPageWithAPageForEachEject) {
  TestApp t;
  const std::string bytes = expected_output("date_report_two_pages.prn");
  const std::filesystem::path pdf = printed_as_pdf(t, bytes, 1);
  const std::vector<Lines> printed = stream_pages(bytes);
  ASSERT_EQ(printed.size(), 2u);
  ASSERT_EQ(page_count(pdf), static_cast<int>(ejects(bytes)));
  for (int n = 1; n <= 2; ++n)
    EXPECT_EQ(trimmed(pdf_page(pdf, n, k6lpi)), trimmed(printed[n - 1])) << "page " << n;
}

TEST(PdfOutput, CalendarsWithTheirFrames) {
  // Type 1 frames in line-drawing characters, type 3 in "*", "-" and "|"; the grid in compressed
  // print below a heading in normal print, so the words are compared, not the columns.
  for (const int type : {1, 3}) {
    TestApp t;
    const std::string bytes = expected_output("calendar_2026_08_type" + std::to_string(type) + ".prn");
    const std::filesystem::path pdf = printed_as_pdf(t, bytes, static_cast<std::uint8_t>(type));
    const std::vector<Lines> printed = stream_pages(bytes);
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_EQ(page_count(pdf), static_cast<int>(ejects(bytes)));
    const Lines got = trimmed(pdf_page(pdf, 1, 0));
    EXPECT_EQ(got, trimmed(without_blank_lines(printed[0]))) << "type " << type;
    const std::string frames = type == 1 ? "┌┬┐├┼┤└┴┘│─" : "*-|";
    std::string all;
    for (const std::string& l : got) all += l;
    for (std::size_t i = 0; i < frames.size();) {
      std::size_t pos = i;
      std::string ch;
      append_utf8(ch, *decode_utf8(frames, pos));
      EXPECT_NE(all.find(ch), std::string::npos) << "type " << type << ": " << ch;
      i = pos;
    }
  }
}

TEST(PdfOutput, TheTextIsRealTextInTheLineDrawingFont) {
  TestApp t;
  const std::filesystem::path pdf = printed_as_pdf(t, "\n\r\xDA\xC4\xBF caf\x82\f\r\r", 1);
  const RunResult fonts = run_program({"pdffonts", pdf.string()});
  EXPECT_NE(fonts.out.find("DejaVuSansMono"), std::string::npos) << fonts.out;
  EXPECT_EQ(trimmed(pdf_page(pdf, 1, k6lpi)), Lines{"┌─┐ café"});
}

// The document format of every job the scheduler has had, oldest first, as it gives them.
std::vector<std::string> job_formats() {
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  std::vector<std::string> out;
  for (int i = n - 1; i >= 0; --i) out.push_back(jobs[i].format ? jobs[i].format : "");
  cupsFreeJobs(n, jobs);
  return out;
}

TEST(PdfOutput, PdfIsAnOrdinaryJobForTheDefaultPrinter) {
  struct Case {
    const char* device;
    const char* notice;  // what the program says when the output is done
  } cases[] = {
      {"pdf", nullptr},
      // A PDF file that cannot be written goes to the default printer, as a PDF.
      {"NO-SUCH-FOLDER/L.PDF", "NO-SUCH-FOLDER/L.PDF not available: printed on the default printer"},
  };
  for (const Case& c : cases) {
    CupsScheduler cups;
    const std::filesystem::path queue = cups.add_queue("office", /*make_default=*/true);
    PdfApp t;
    t.app.set.SET_DEVICE = c.device;
    t.app.set.SET_LABEL_FORMAT = 7;
    t.app.set.SET_PRINTER_TYPE = 2;
    t.call(PRT_LBLS, /*must_finish=*/!c.notice);  // a notice waits for a key
    if (c.notice) {
      EXPECT_NE(t.term.dump().find(c.notice), std::string::npos) << t.term.dump();
    }
    CupsScheduler::wait_idle();
    const std::string job = file_bytes(queue);
    EXPECT_TRUE(job.starts_with("%PDF-")) << c.device;
    EXPECT_TRUE(job.ends_with("%%EOF\n")) << c.device;
    EXPECT_EQ(job_formats(), std::vector<std::string>{"application/pdf"}) << c.device;
    std::ofstream(t.dir / "JOB.PDF", std::ios::binary) << job;
    EXPECT_EQ(page_count(t.dir / "JOB.PDF"), 1) << c.device;
  }
}

TEST(PdfOutput, PdfWithoutADefaultPrinterShowsWhyAndPrintsNothing) {
  CupsScheduler cups;
  const std::filesystem::path queue = cups.add_queue("office");  // not the default
  PdfApp t;
  t.app.set.SET_DEVICE = "PDF";
  t.term.push_key(key::Enter);  // the stop dialog: go on
  t.call(PRT_LBLS);
  EXPECT_NE(t.term.dump().find("PDF not available: there is no default printer"), std::string::npos)
      << t.term.dump();
  CupsScheduler::wait_idle();
  EXPECT_EQ(file_bytes(queue), "");
}

TEST(PdfOutput, AFullDiskAsksRetryIgnoreOrEnd) {
  TestApp t;
  std::filesystem::create_symlink("/dev/full", t.dir / "FULL.PDF");
  t.app.set.SET_DEVICE = "FULL.PDF";
  t.term.push_keys({'r', 'i'});  // Retry fails again; Ignore goes on
  {
    OutputJob job(t.app);
    ASSERT_TRUE(job.open());
    job.print(std::string("A page\f\r\r"));
    job.close();
  }
  const std::string screen = t.term.dump();
  EXPECT_NE(screen.find("Device error on"), std::string::npos) << screen;
  EXPECT_NE(screen.find("No space left on device"), std::string::npos) << screen;
  EXPECT_NE(screen.find(std::string(kDeviceErrorPrompt)), std::string::npos) << screen;
}

// End at the prompt ends the program while pages of the job may still be waiting to be drawn:
// the job is dropped at once, never finished or waited for.
TEST(PdfOutput, EndOnAFullDiskDropsTheJobWithPagesStillToDraw) {
  TestApp t;
  std::filesystem::create_symlink("/dev/full", t.dir / "FULL.PDF");
  t.app.set.SET_DEVICE = "FULL.PDF";
  std::string pages;
  for (int page = 0; page < 200; ++page) {
    for (int line = 0; line < 30; ++line) pages += "A line of text\r\n";
    pages += '\f';
  }
  t.term.push_key('e');
  EXPECT_THROW(
      {
        OutputJob job(t.app);
        ASSERT_TRUE(job.open());
        job.print(pages);  // more than a block: written at once
      },
      ProgramStop);
  EXPECT_NE(t.term.dump().find("No space left on device"), std::string::npos) << t.term.dump();
}

}  // namespace
}  // namespace rostella::testing
