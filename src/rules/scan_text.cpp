/*
 * Builds one upper-cased string from the flagged parts of a name and tests it for the scan terms.
 * Since the parts touch, a term can match across a join: "ANN" and "LEE" give "ANNLEE", which
 * contains "NL". Terms are not upper-cased here, so one with a..z letters cannot match text from
 * scan_search_text().
 */
#include "rules/scan_text.hpp"

namespace rostella {

namespace {

void append_piece(std::string& text, std::string_view piece) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  for (char c : piece) {
    if (text.size() >= 255) return;
    text.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
}

// An empty search string is found in every text, so a blank term has to be refused before find().
bool occurs(std::string_view text, const Text<15>& term) {
  const std::string t = term.clipped();
  return !t.empty() && text.find(t) != std::string_view::npos;
}

}  // namespace

std::string scan_search_text(const NameRecord& nam, const ScanPlaces& places) {
  std::string text;
  if (places.name) {
    append_piece(text, nam.NAM_FIRST.clipped());
    append_piece(text, nam.NAM_LAST.view());
  }
  if (places.company) append_piece(text, nam.NAM_COMPANY.view());
  if (places.address) {
    append_piece(text, nam.NAM_ADDR1.clipped());
    append_piece(text, nam.NAM_ADDR2.clipped());
  }
  if (places.city) append_piece(text, nam.NAM_CITY.view());
  if (places.state) append_piece(text, nam.NAM_STATE.view());
  if (places.zip) append_piece(text, nam.NAM_ZIP.view());
  if (places.country) append_piece(text, nam.NAM_COUNTRY.view());
  if (places.cats)
    for (const Text<4>& c : nam.NAM_CATS) append_piece(text, c.view());
  return text;
}

bool scan_text_passes(std::string_view text, const std::array<Text<15>, 6>& terms) {
  // The clipped view serves only the blank test; the terms are searched in the text as passed.
  std::string_view clipped = text;
  while (!clipped.empty() && clipped.back() == ' ') clipped.remove_suffix(1);
  if (clipped.empty()) return false;
  const bool first =
      occurs(text, terms[0]) || occurs(text, terms[1]) || occurs(text, terms[2]) || occurs(text, terms[3]);
  if (!first) return false;
  if (terms[4].blank() && terms[5].blank()) return true;
  return occurs(text, terms[4]) || occurs(text, terms[5]);
}

}  // namespace rostella
