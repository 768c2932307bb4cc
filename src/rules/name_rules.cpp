/*
 * Derives from a name record what lists, labels and forms show of it, and moves its key fields in
 * and out of a buffer. name_line builds the one-line name, whose list-style form name_row takes as
 * input to choose a row's columns; ditto_marked then works on a page of first columns. name_keys
 * captures a row's keys and load_keys restores them, while load_locator fills key positions from
 * typed text. The two checks return the first refusal that applies.
 */
#include "rules/name_rules.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace rostella {

namespace {

// A name line is put together in a buffer on the stack: labels build one for every name, and
// its pieces (at most title, first and last name, 53 characters) never need the heap.
class Joined {
 public:
  Joined& operator<<(std::string_view s) {
    // Text past the 64 bytes is cut rather than written beyond the buffer.
    const std::size_t n = std::min(s.size(), buf_.size() - size_);
    std::copy_n(s.data(), n, buf_.data() + size_);
    size_ += n;
    return *this;
  }
  Joined& operator<<(char c) { return *this << std::string_view(&c, 1); }
  std::string_view view() const { return {buf_.data(), size_}; }

 private:
  std::array<char, 64> buf_;
  std::size_t size_ = 0;
};

std::string_view clipped_view(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The first-name part of "John and Mary", "John & Mary" or "John, Paul and Mary": the text
// before the first " and " (else " & "), or before a comma that comes earlier than it.
std::string_view first_name_part(const Text<20>& first) {
  // Only the search uses this lower-cased copy; it has the field's length, so a position found in
  // it fits the original text.
  std::array<char, Text<20>::size> low;
  std::transform(first.view().begin(), first.view().end(), low.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  const std::string_view l(low.data(), low.size());
  std::size_t p = l.find(" and ");
  if (p == std::string_view::npos) p = l.find(" & ");
  if (p == std::string_view::npos) return clipped_view(first.view());
  // In "John, Paul and Mary" the comma at 4 comes before " and " at 10, which leaves John. A comma
  // without a separator does not get this far.
  const std::size_t c = l.find(',');
  if (c != std::string_view::npos && c < p) p = c;
  // A part cut before position 1 is empty: the separator opened the field.
  return clipped_view(first.view().substr(0, p));
}

}  // namespace

Text<33> name_line(const NameRecord& nam, std::uint8_t layout_code) {
  const bool list_layout = list_style(layout_code);
  const bool no_title = nam.NAM_TITLE.blank();
  const bool no_first = nam.NAM_FIRST.blank();
  const std::string_view title = clipped_view(nam.NAM_TITLE.view());
  const std::string_view last = clipped_view(nam.NAM_LAST.view());
  Joined line;
  if (no_title && no_first) {
    line << nam.NAM_LAST.view();
  } else if (no_first) {
    if (list_layout)
      line << last << ", (" << title << ")";
    else
      line << title << ' ' << nam.NAM_LAST.view();
  } else if (no_title || list_layout) {
    if (list_layout)
      line << last << ", " << nam.NAM_FIRST.view();
    else
      line << clipped_view(nam.NAM_FIRST.view()) << ' ' << nam.NAM_LAST.view();
  } else {
    const std::string_view part = first_name_part(nam.NAM_FIRST);
    // Two blanks join the pieces, so a sum of 31 gives 33 characters, the width of the result;
    // from 32 on the first name shrinks to its initial, as in "Mr J. Smith".
    if (last.size() + part.size() + title.size() < 32)
      line << title << ' ' << part << ' ' << nam.NAM_LAST.view();
    else
      line << title << ' ' << nam.NAM_FIRST[0] << ". " << nam.NAM_LAST.view();
  }
  return Text<33>(line.view());
}

FieldSet name_line_fields() {
  return FieldSet::of<NameRecord>({"NAM_TITLE", "NAM_FIRST", "NAM_LAST"});
}

const OrderTexts& order_texts(NameOrder order) {
  static const OrderTexts by_name{"Name Order", "By Company", "Company Only", "Name", "Company/Address"};
  static const OrderTexts by_company{"Company Order", "By Name", "No Company", "Company", "Name/Address"};
  return order == NameOrder::Name ? by_name : by_company;
}

NameRow name_row(const NameRecord& nam, const Text<33>& line, NameOrder order) {
  NameRow row;
  const bool no_line = line.blank();
  if (order == NameOrder::Name) {
    if (no_line) {
      // Without a name the company moves into column 1 and the address into column 2; the marker
      // flags the swap.
      row.marker = "*";
      row.column1 = nam.NAM_COMPANY;
      row.column2 = nam.NAM_ADDR1;
    } else {
      row.column1 = line;
      row.column2 = nam.NAM_COMPANY.blank() ? Text<21>(nam.NAM_ADDR1) : Text<21>(nam.NAM_COMPANY);
    }
  } else {
    if (nam.NAM_COMPANY.blank()) {
      row.marker = "*";
      row.column1 = line;
      row.column2 = nam.NAM_ADDR1;
    } else {
      row.column1 = nam.NAM_COMPANY;
      row.column2 = no_line ? Text<21>(nam.NAM_ADDR1) : Text<21>(line);
    }
  }
  row.city = nam.NAM_CITY;
  row.state = nam.NAM_STATE;
  // A country, when given, takes the place of the zip.
  row.zip_or_country = nam.NAM_COUNTRY.blank() ? Text<11>(nam.NAM_ZIP) : Text<11>(nam.NAM_COUNTRY);
  return row;
}

NameKeys name_keys(const NameRecord& stored, std::int32_t recno) {
  NameKeys k;
  k.recno = recno;
  const Text<19> last = stored.NAM_LAST.upper();
  // sub takes a start counted from 1 and a length, so "Richardson" splits into RICHA and RDSON;
  // characters 16 to 19 are in no key.
  k.last1 = last.sub(1, 5);
  k.last6 = last.sub(6, 10);
  k.first1 = stored.NAM_FIRST.upper().sub(1, 5);
  k.comp1 = stored.NAM_COMPANY.upper().sub(1, 15);
  return k;
}

NameKeys stored_keys(const NameRecord& stored) {
  NameKeys k;
  k.last1 = stored.NAM_LAST.sub(1, 5);
  k.last6 = stored.NAM_LAST.sub(6, 10);
  k.first1 = stored.NAM_FIRST.sub(1, 5);
  k.comp1 = stored.NAM_COMPANY.sub(1, 15);
  return k;
}

// Characters outside the key positions keep what the buffer held.
void load_keys(NameRecord& nam, const NameKeys& keys) {
  nam.NAM_LAST.set_sub(1, 5, keys.last1.view());
  nam.NAM_LAST.set_sub(6, 10, keys.last6.view());
  nam.NAM_FIRST.set_sub(1, 5, keys.first1.view());
  nam.NAM_COMPANY.set_sub(1, 15, keys.comp1.view());
}

void load_locator(NameRecord& nam, std::string_view locator, NameOrder order) {
  // Filled to 15 characters, so a short locator such as SMITH also blanks positions 6 to 15 left
  // by an earlier name.
  const Text<15> typed(locator);
  if (order == NameOrder::Name) {
    nam.NAM_LAST.set_sub(1, 5, typed.sub(1, 5));
    nam.NAM_LAST.set_sub(6, 10, typed.sub(6, 10));
    nam.NAM_FIRST.set_sub(1, 5, "");
  } else {
    nam.NAM_COMPANY.set_sub(1, 15, typed.view());
    nam.NAM_LAST.set_sub(1, 5, "");
  }
}

std::vector<Text<21>> ditto_marked(const std::vector<Text<21>>& texts) {
  std::vector<Text<21>> shown(texts);
  // Compares the real texts, not the shown ones: of three equal rows, the third would differ from
  // a mark in the second.
  for (std::size_t i = 1; i < texts.size(); ++i)
    if (texts[i] == texts[i - 1]) shown[i] = kDittoMark;
  return shown;
}

std::optional<std::string_view> check_last_name(const NameRecord& nam) {
  // A blank field also starts with a blank, so it is left to the next test.
  if (!nam.NAM_LAST.blank() && nam.NAM_LAST[0] == ' ') return "Leading spaces not allowed";
  if (nam.NAM_LAST.blank() && !(nam.NAM_TITLE.blank() && nam.NAM_FIRST.blank()))
    return "Need LAST if TITLE or FIRST";
  return std::nullopt;
}

std::optional<std::string_view> check_company(const NameRecord& nam) {
  if (nam.NAM_LAST.blank() && nam.NAM_COMPANY.blank()) return "NAME or COMPANY required";
  if (!nam.NAM_COMPANY.blank() && nam.NAM_COMPANY[0] == ' ') return "Leading spaces not allowed";
  return std::nullopt;
}

}  // namespace rostella
