/*
 * Works out the page size and matching envelope for printed output, in points. The papersize file
 * is asked first, then the locale, then A4; a named paper takes its measures from paper_named, and
 * other locale sizes are converted from millimetres.
 */
#include "platform/paper_size.hpp"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace rostella {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// Width comes first, so the long side lies across: 684 by 297 points.
constexpr PageSize kEnvelope10{9.5 * 72, 4.125 * 72};                    // #10, 4 1/8 x 9 1/2 in
constexpr PageSize kEnvelopeDL{220 * kPointsPerMm, 110 * kPointsPerMm};  // DL, 110 x 220 mm

PaperSetup iso(double w_mm, double h_mm) {
  return {{w_mm * kPointsPerMm, h_mm * kPointsPerMm}, kEnvelopeDL};
}
PaperSetup inches(double w, double h) {
  return {{w * 72, h * 72}, kEnvelope10};
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The locale's paper, when the locale names one: glibc gives its size in millimetres.
std::optional<PaperSetup> locale_paper() {
  // The empty name reads the locale from the environment into a separate object, leaving the
  // program's own locale as it was.
  locale_t loc = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr));
  if (!loc) return std::nullopt;
  // glibc hands these two numbers back in the pointer itself.
  const auto w = static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_WIDTH, loc)));
  const auto h = static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_HEIGHT, loc)));
  ::freelocale(loc);
  if (w <= 0 || h <= 0) return std::nullopt;
  // Whole millimetres lose the inch sizes: 216 mm would give 612.28 points, not 612, and iso()
  // would pair it with the DL envelope.
  if (w == 216 && h == 279) return paper_named("letter");
  if (w == 216 && h == 356) return paper_named("legal");
  return iso(w, h);
}

}  // namespace

std::optional<PaperSetup> paper_named(std::string_view name) {
  const std::string n = lower_ascii(name);
  if (n == "a4") return iso(210, 297);
  if (n == "a5") return iso(148, 210);
  if (n == "a3") return iso(297, 420);
  if (n == "b5") return iso(176, 250);
  if (n == "letter") return inches(8.5, 11);
  if (n == "legal") return inches(8.5, 14);
  if (n == "executive") return inches(7.25, 10.5);
  return std::nullopt;
}

PaperSetup system_paper(const std::filesystem::path& papersize_file) {
  std::ifstream in(papersize_file);
  std::string line;
  while (in && std::getline(in, line)) {
    const auto from = line.find_first_not_of(" \t\r");
    if (from == std::string::npos || line[from] == '#') continue;
    // A trailing carriage return or further words are cut off, so "a4 x" gives "a4".
    const auto to = line.find_first_of(" \t\r", from);
    if (const auto p =
            paper_named(std::string_view(line).substr(from, to == std::string::npos ? to : to - from)))
      return *p;
    // The first name decides: an unknown one ends the reading, and later lines are not tried.
    break;
  }
  if (const auto p = locale_paper()) return *p;
  // Dereferenced unchecked, so paper_named must keep its "a4" entry.
  return *paper_named("a4");
}

}  // namespace rostella
