#include "rules/name_rules.hpp"

#include <algorithm>

namespace rostella {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The first-name part of "John and Mary", "John & Mary" or "John, Paul and Mary": the text
// before the first " and " (else " & "), or before a comma that comes earlier than it.
std::string first_name_part(const Text<20>& first) {
  const std::string low = lower(first.view());
  std::size_t p = low.find(" and ");
  if (p == std::string::npos) p = low.find(" & ");
  if (p == std::string::npos) return first.clipped();
  const std::size_t c = low.find(',');
  if (c != std::string::npos && c < p) p = c;
  // A part cut before position 1 is empty: the separator opened the field.
  Text<20> part(first.view().substr(0, p));
  return part.clipped();
}

}  // namespace

Text<33> name_line(const NameRecord& nam, std::uint8_t layout_code) {
  const bool list_layout = list_style(layout_code);
  const bool no_title = nam.NAM_TITLE.blank();
  const bool no_first = nam.NAM_FIRST.blank();
  std::string line;
  if (no_title && no_first) {
    line = nam.NAM_LAST.str();
  } else if (no_first) {
    line = list_layout ? nam.NAM_LAST.clipped() + ", (" + nam.NAM_TITLE.clipped() + ")"
                       : nam.NAM_TITLE.clipped() + " " + nam.NAM_LAST.str();
  } else if (no_title) {
    line = list_layout ? nam.NAM_LAST.clipped() + ", " + nam.NAM_FIRST.str()
                       : nam.NAM_FIRST.clipped() + " " + nam.NAM_LAST.str();
  } else if (list_layout) {
    line = nam.NAM_LAST.clipped() + ", " + nam.NAM_FIRST.str();
  } else {
    const std::string part = first_name_part(nam.NAM_FIRST);
    const std::string title = nam.NAM_TITLE.clipped();
    if (nam.NAM_LAST.clipped_length() + part.size() + title.size() < 32)
      line = title + " " + part + " " + nam.NAM_LAST.str();
    else
      line = title + " " + nam.NAM_FIRST[0] + ". " + nam.NAM_LAST.str();
  }
  return Text<33>(line);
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
  row.zip_or_country = nam.NAM_COUNTRY.blank() ? Text<11>(nam.NAM_ZIP) : Text<11>(nam.NAM_COUNTRY);
  return row;
}

NameKeys name_keys(const NameRecord& stored, std::int32_t recno) {
  NameKeys k;
  k.recno = recno;
  const Text<19> last = stored.NAM_LAST.upper();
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

void load_keys(NameRecord& nam, const NameKeys& keys) {
  nam.NAM_LAST.set_sub(1, 5, keys.last1.view());
  nam.NAM_LAST.set_sub(6, 10, keys.last6.view());
  nam.NAM_FIRST.set_sub(1, 5, keys.first1.view());
  nam.NAM_COMPANY.set_sub(1, 15, keys.comp1.view());
}

void load_locator(NameRecord& nam, std::string_view locator, NameOrder order) {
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
  for (std::size_t i = 1; i < texts.size(); ++i)
    if (texts[i] == texts[i - 1]) shown[i] = kDittoMark;
  return shown;
}

std::optional<std::string_view> check_last_name(const NameRecord& nam) {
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
