// What each printer type makes of a byte stream: the runs of text on each page, where they stand
// (points from the page's top left corner), at which pitch and line spacing; where pages end.
#include "rules/printed_pages.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rules/printer_codes.hpp"

namespace rostella {
namespace {

// A run of text in the units the tests think in: the reader reports cell width and line height in
// points, and pages_of turns them into characters and lines per inch.
struct Placed {
  double x;    // points from the left edge of the paper
  double top;  // the top of the line, points from the top of the paper
  double cpi;
  double lpi;
  std::string text;
};

// A copy of what the reader hands to its callback, kept so that pages can be compared after the
// reader is gone.
struct Page {
  PageSize size;
  std::vector<Placed> runs;
};

// The result of paper_named is dereferenced unchecked, so the name has to be one it knows.
const PaperSetup kA4 = *paper_named("a4");
const PaperSetup kLetter = *paper_named("letter");

// Feeds the pieces one after another to a single reader, so state such as pitch or a half-read
// code carries over from piece to piece, and collects the pages in the order they end.
std::vector<Page> pages_of(std::uint8_t type, const std::vector<std::string>& pieces,
                           const PaperSetup& paper = kA4) {
  std::vector<Page> out;
  PageReader reader(type, paper, [&](const PrintedPage& p) {
    // A pitch is 72 points divided by the cell width: a cell of 7.2 points is 10 cpi, a line of 12
    // points is 6 lpi.
    Page page{p.size, {}};
    for (const TextRun& r : p.runs)
      page.runs.push_back(Placed{r.x, r.line_top, 72 / r.cell, 72 / r.line, r.text});
    out.push_back(page);
  });
  for (const std::string& piece : pieces) reader.feed(piece);
  // Brings out a last page that no form feed ended; without it most cases here would yield no
  // page.
  reader.finish();
  // The reader's own page count has to agree with the number of callbacks.
  EXPECT_EQ(reader.pages(), out.size());
  return out;
}
std::vector<Page> pages_of(std::uint8_t type, const std::string& bytes, const PaperSetup& paper = kA4) {
  return pages_of(type, std::vector<std::string>{bytes}, paper);
}

// Positions come from divisions such as 72 / 16.66, so they are compared within a hundredth of a
// point.
bool near(double a, double b) {
  return std::abs(a - b) < 0.01;
}

// The size assertion guards the indexing below. Being fatal, it leaves only this helper, and the
// calling test goes on with its next check.
void expect_runs(const Page& page, const std::vector<Placed>& want, const std::string& what) {
  ASSERT_EQ(page.runs.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Placed& g = page.runs[i];
    const Placed& w = want[i];
    EXPECT_TRUE(near(g.x, w.x) && near(g.top, w.top) && near(g.cpi, w.cpi) && near(g.lpi, w.lpi))
        << what << ": run " << i << " \"" << g.text << "\" at " << g.x << "," << g.top << " " << g.cpi
        << " cpi " << g.lpi << " lpi; want " << w.x << "," << w.top << " " << w.cpi << " cpi " << w.lpi
        << " lpi";
    EXPECT_EQ(g.text, w.text) << what << ": run " << i;
  }
}

// Column n (from 0) of 10 cpi and of compressed print; line n (from 0) at 6 and 8 lines per inch.
double col(double n, double cpi = 10) {
  // Column 2 lies 14.4 points from the margin at 10 cpi but about 8.64 points at 16.66 cpi, so the
  // pitch of the text before a run decides where the run starts.
  return kPageLeft + n * 72 / cpi;
}
// At 6 lines per inch a line is 72 / 6 = 12 points high.
double line6(int n) {
  return kPageTop + n * 12;
}
constexpr double kSqueezed = kCompressedPitch;
// A std::string rather than a literal, so that + can join it to the literals in the tables.
const std::string kEsc = "\x1b";

TEST(PageReader, PositionsPitchAndLineSpacingOfEachType) {
  // Literals are split after a hex escape when the next character is a hex digit, since "\x0fAB"
  // would be read as one escape. A line feed uses the spacing in force when it arrives: after Esc
  // 0 it moves 9 points, after Esc 2 another 12, which puts B at 21. In "  Dr. Kim    x" the name
  // fills columns 2 to 8 and four blanks follow, so x stands in column 13.
  struct Case {
    const char* what;
    std::uint8_t type;
    std::string bytes;
    std::vector<Placed> runs;
  } cases[] = {
      {"LF moves down, CR back to the margin",
       1,
       "\n\rAB\n\rC",
       {{col(0), line6(1), 10, 6, "AB"}, {col(0), line6(2), 10, 6, "C"}}},
      {"LF alone keeps the column",
       1,
       "AB\nC",
       {{col(0), line6(0), 10, 6, "AB"}, {col(2), line6(1), 10, 6, "C"}}},
      {"a blank between words stays in the run, wider gaps part it",
       3,
       "  Dr. Kim    x",
       {{col(2), line6(0), 10, 6, "Dr. Kim"}, {col(13), line6(0), 10, 6, "x"}}},
      {"15 and 18 around compressed print (ASCII dot matrix)",
       3,
       "\x0f"
       "AB\x12"
       "C",
       {{col(0), line6(0), kSqueezed, 6, "AB"}, {col(2, kSqueezed), line6(0), 10, 6, "C"}}},
      {"Esc 15 and Esc 18 (IBM dot matrix)",
       1,
       kEsc +
           "\x0f"
           "AB" +
           kEsc +
           "\x12"
           "C",
       {{col(0), line6(0), kSqueezed, 6, "AB"}, {col(2, kSqueezed), line6(0), 10, 6, "C"}}},
      {"the LaserJet prints 15 and 18 as nothing",
       2,
       "\x0f"
       "AB\x12",
       {{col(0), line6(0), 10, 6, "AB"}}},
      {"custom codes: the dot-matrix codes",
       4,
       "\x0f"
       "A",
       {{col(0), line6(0), kSqueezed, 6, "A"}}},
      {"Esc 0 and Esc 2: 8 and 6 lines per inch",
       3,
       kEsc + "0\nA" + kEsc + "2\nB",
       {{col(1 - 1), kPageTop + 9, 10, 8, "A"}, {col(1), kPageTop + 21, 10, 6, "B"}}},
      {"the LaserJet's lines per inch", 2, kEsc + "&l8D\nA", {{col(0), kPageTop + 9, 10, 8, "A"}}},
      {"Esc 0 is not a LaserJet code", 2, kEsc + "0\nA", {{col(0), line6(1), 10, 6, "A"}}},
      {"the LaserJet's pitch, on every type (laser labels)",
       1,
       kEsc + "(s16.66HAB" + kEsc + "(s10HC",
       {{col(0), line6(0), 16.66, 6, "AB"}, {col(2, 16.66), line6(0), 10, 6, "C"}}},
      {"a control line of the program moves nothing",
       2,
       kEsc + "(s16.66H           \r" + kEsc + "&l6D" + "\n\rX",
       {{col(0), line6(1), 16.66, 6, "X"}}},
      {"the symbol set codes are read and print nothing",
       2,
       kEsc + "(10U" + kEsc + "(8UA",
       {{col(0), line6(0), 10, 6, "A"}}},
      {"other control bytes are dropped",
       1,
       "A\x07\x08\x09\x7f"
       "B",
       {{col(0), line6(0), 10, 6, "AB"}}},
      {"an unknown Esc code prints nothing", 1, kEsc + "EA", {{col(0), line6(0), 10, 6, "A"}}},
      {"code page 437 bytes are kept",
       1,
       "\xDA\xC4\xBF \x82t\xE9",
       {{col(0), line6(0), 10, 6, "\xDA\xC4\xBF \x82t\xE9"}}},
      {"what lies past the right edge is not printed",
       1,
       std::string(100, 'X'),
       {{col(0), line6(0), 10, 6, std::string(80, 'X')}}},
  };
  for (const Case& c : cases) {
    const std::vector<Page> pages = pages_of(c.type, c.bytes);
    // Every case must yield exactly one page, which also makes pages[0] valid.
    ASSERT_EQ(pages.size(), 1u) << c.what;
    EXPECT_EQ(pages[0].size, kA4.paper) << c.what;
    expect_runs(pages[0], c.runs, c.what);
  }
}

TEST(PageReader, ACodeCutBetweenTwoPiecesIsReadAsWhole) {
  // Holds codes with and without parameters, two settings chained in one code by the lower-case d,
  // single control bytes, a turn of the page and a form feed, so the cuts fall inside many kinds
  // of code.
  const std::string bytes = kEsc + "(s16.66HA" + kEsc +
                            "&l8d1OB\x0f"
                            "C" +
                            kEsc + "0\nD" + kEsc + "&l0O\fE";
  // Types 1 and 2 read different codes, Esc 0 for instance only on type 1, so the same bytes take
  // different paths.
  for (const std::uint8_t type : {1, 2}) {
    const std::vector<Page> whole = pages_of(type, bytes);
    // Tries every cut that leaves both pieces non-empty; the uncut stream is the reference.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      const std::vector<Page> split = pages_of(type, {bytes.substr(0, cut), bytes.substr(cut)});
      ASSERT_EQ(split.size(), whole.size()) << "cut at " << cut;
      for (std::size_t p = 0; p < whole.size(); ++p) {
        EXPECT_EQ(split[p].size, whole[p].size) << "cut at " << cut;
        expect_runs(split[p], whole[p].runs, "cut at " + std::to_string(cut));
      }
    }
  }
}

TEST(PageReader, PagesEndWhereThePrinterEjectsThem) {
  struct Case {
    const char* what;
    std::string bytes;
    PaperSetup paper;
    std::vector<std::size_t> runs_per_page;
  } cases[] = {
      {"a form feed ends each page", "A\f\r\rB\f\r\r", kA4, {1, 1}},
      {"the last page comes out without a form feed", "A\f\r\rB", kA4, {1, 1}},
      {"a form feed on an empty page feeds a blank sheet", "\f\f", kA4, {0, 0}},
      {"nothing printed after the last form feed: no page",
       "A\f\r\r"
       "\x12                   \r",
       kA4,
       {1}},
      {"nothing printed at all: no page", "   \r\n\r", kA4, {}},
  };
  for (const Case& c : cases) {
    const std::vector<Page> pages = pages_of(1, c.bytes, c.paper);
    // Only the number of runs per page matters here; a 0 stands for a blank sheet that was still
    // ejected.
    std::vector<std::size_t> got;
    for (const Page& p : pages) got.push_back(p.runs.size());
    EXPECT_EQ(got, c.runs_per_page) << c.what;
  }

  // Continuous lines: A4 holds 64 lines at 6 lines per inch between its margins, Letter 60; the
  // next line goes to the top of a new page.
  std::string lines;
  // Seventy lines overflow one page of either paper but not two: A4 takes 64 and leaves 6, Letter
  // takes 60 and leaves 10.
  for (int i = 0; i < 70; ++i) lines += "L\n\r";
  for (const auto& [paper, first] : {std::pair{kA4, 64u}, std::pair{kLetter, 60u}}) {
    const std::vector<Page> pages = pages_of(1, lines, paper);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].runs.size(), first);
    EXPECT_TRUE(near(pages[0].runs.back().top, line6(static_cast<int>(first) - 1)));
    EXPECT_EQ(pages[1].runs.size(), 70 - first);
    EXPECT_TRUE(near(pages[1].runs.front().top, kPageTop));
  }
}

TEST(PageReader, TheLaserJetLandscapeCodeTurnsTheEnvelopePage) {
  // The envelope job: landscape, one envelope ending with its sheet eject, portrait again.
  const std::string job =
      kEsc + "&l1O      \r" + "\n\r" + std::string(40, ' ') + "Dr. Kim\n\r\r\f\r\r" + kEsc + "&l0O      \r";
  for (const PaperSetup& paper : {kA4, kLetter}) {
    const std::vector<Page> pages = pages_of(2, job, paper);
    // The turns at the start and end of the job meet a page without print and eject nothing; the
    // form feed alone produces the page.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].size, paper.envelope);
    EXPECT_GT(pages[0].size.width, pages[0].size.height);
    expect_runs(pages[0], {{col(40), line6(1), 10, 6, "Dr. Kim"}}, "envelope");
  }
  // A turn with print on the page ends the page; Esc E (reset) ends it too and sets 10 cpi.
  const std::vector<Page> pages = pages_of(2, "A" + kEsc + "&l1OB" + kEsc + "(s16.66HC" + kEsc + "ED");
  // A is printed upright, the turn ejects it, B and C share the landscape page, and Esc E ejects
  // that one before D.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].size, kA4.paper);
  EXPECT_EQ(pages[1].size, kA4.envelope);
  EXPECT_EQ(pages[2].size, kA4.paper);
  // C starts one 10 cpi cell after B, because B was printed before the pitch changed; the change
  // also parts the two runs.
  expect_runs(pages[1], {{col(0), line6(0), 10, 6, "B"}, {col(1), line6(0), 16.66, 6, "C"}}, "turned");
  expect_runs(pages[2], {{col(0), line6(0), 10, 6, "D"}}, "reset");
}

}  // namespace
}  // namespace rostella
