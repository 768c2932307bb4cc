#include "rules/vcard_names.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "data/day_serial.hpp"
#include "platform/cp437.hpp"

namespace rostella {
namespace {

// A field as UTF-8, without its trailing blanks.
template <std::size_t N>
std::string utf8(const Text<N>& t) {
  return cp437_to_utf8(t.clipped());
}

// UTF-8 from outside as code page 437: the character itself, else its nearest letter, else "?";
// a line break as a blank.
std::string cp437_of(std::string_view utf8_text) {
  std::string out;
  for (std::size_t pos = 0; pos < utf8_text.size();) {
    const std::optional<char32_t> c = decode_utf8(utf8_text, pos);
    if (!c) {
      out += '?';
    } else if (*c < 0x20 || *c == 0x7F) {
      // a control character (a line break inside a value, a tab) is no part of a field
    } else if (const std::optional<unsigned char> b = cp437_nearest(*c)) {
      out += static_cast<char>(*b);
    } else {
      out += '?';
    }
  }
  // Blanks that the control characters stood between go at the ends.
  const std::size_t a = out.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : out.substr(a, out.find_last_not_of(' ') - a + 1);
}

// A text from outside without control characters (a CR, a NUL), blanks at its ends trimmed.
std::string printable(std::string_view s);

std::string trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

std::string printable(std::string_view s) {
  std::string out;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  return trim(out);
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string component(const std::vector<std::vector<std::string>>& c, std::size_t i, std::size_t j = 0) {
  return i < c.size() && j < c[i].size() ? c[i][j] : std::string();
}

bool contains_word(const DateRecord& d, std::initializer_list<const char*> words) {
  const std::string text = lower(d.DAT_LINE1.str() + " " + d.DAT_LINE2.str());
  for (const char* w : words)
    if (text.find(w) != std::string::npos) return true;
  return false;
}

}  // namespace

// A telephone value without a tel: URI's dressing; its extension apart (";ext=12", " x12",
// " ext. 12").
void split_extension(std::string value, std::string& number, std::string& ext) {
  if (value.rfind("tel:", 0) == 0) value = value.substr(4);
  ext.clear();
  if (const std::size_t e = value.find(";ext="); e != std::string::npos) {
    ext = value.substr(e + 5);
    ext = ext.substr(0, ext.find(';'));  // a tel: URI's other parameters follow
    value = value.substr(0, e);
    if (ext.size() > 4 || ext.find(' ') != std::string::npos) ext.clear();  // no extension a field holds
  } else {
    const std::string l = lower(value);
    // The mark that stands last: "ext. x12" is an extension "12" after a number ending "ext.".
    std::size_t best = std::string::npos, best_len = 0;
    for (const char* mark : {" ext. ", " ext ", " x"}) {
      const std::size_t at = l.rfind(mark);
      if (at == std::string::npos || at == 0 || (best != std::string::npos && at <= best)) continue;
      const std::string rest = trim(value.substr(at + std::string_view(mark).size()));
      // An extension is a word of at most the field's four characters ("12", "12a").
      if (!rest.empty() && rest.size() <= 4 && rest.find(' ') == std::string::npos) {
        best = at;
        best_len = std::string_view(mark).size();
      }
    }
    if (best != std::string::npos) {
      ext = trim(value.substr(best + best_len));
      value = value.substr(0, best);
    }
  }
  number = trim(value);
}

std::string card_date(const DateRecord& d, int current_year) {
  const int mm = two_digit_value(d.DAT_MONTH), dd = two_digit_value(d.DAT_DAY);
  if (mm < 1 || dd < 1) return {};
  char buf[48];
  if (d.DAT_YEAR.blank())
    std::snprintf(buf, sizeof buf, "--%02d%02d", mm, dd);
  else
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", full_year(d.DAT_YEAR, current_year), mm, dd);
  return buf;
}

bool is_birthday(const DateRecord& d) {
  return contains_word(d, {"birthday", "bday", "b-day", "born"});
}
bool is_anniversary(const DateRecord& d) {
  return contains_word(d, {"anniv", "wedding"});
}

std::string card_of_name(const NameRecord& nam, const CardExtras& extras) {
  std::string out;
  out.reserve(512);
  out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
  auto line = [&](const std::string& l) {
    if (l.size() <= 75) {  // most lines: no folding to do
      out += l;
      out += "\r\n";
    } else {
      out += vcard_fold(l);
    }
  };
  const bool company_only = nam.NAM_LAST.blank();
  if (!extras.uid.empty()) line("UID:" + extras.uid);
  if (company_only) {
    line("KIND:org");
    line("FN:" + vcard_escape(utf8(nam.NAM_COMPANY)));
    line("N:;;;;");
  } else {
    const std::string first = utf8(nam.NAM_FIRST), last = utf8(nam.NAM_LAST);
    line("FN:" + vcard_escape(first.empty() ? last : first + " " + last));
    line("N:" + vcard_escape(last) + ";" + vcard_escape(first) + ";;" + vcard_escape(utf8(nam.NAM_TITLE)) +
         ";");
  }
  if (!nam.NAM_COMPANY.blank()) line("ORG:" + vcard_escape(utf8(nam.NAM_COMPANY)));
  std::string street = vcard_escape(utf8(nam.NAM_ADDR1));
  if (!nam.NAM_ADDR2.blank()) street += "," + vcard_escape(utf8(nam.NAM_ADDR2));
  if (!street.empty() || !nam.NAM_CITY.blank() || !nam.NAM_STATE.blank() || !nam.NAM_ZIP.blank() ||
      !nam.NAM_COUNTRY.blank())
    line("ADR:;;" + street + ";" + vcard_escape(utf8(nam.NAM_CITY)) + ";" +
         vcard_escape(utf8(nam.NAM_STATE)) + ";" + vcard_escape(utf8(nam.NAM_ZIP)) + ";" +
         vcard_escape(utf8(nam.NAM_COUNTRY)));
  auto tel = [&](const char* type, const Text<15>& number, const std::string& ext) {
    if (number.blank()) return;
    line(std::string("TEL;TYPE=") + type + ";VALUE=text:" + vcard_escape(utf8(number)) +
         (ext.empty() ? "" : " x" + vcard_escape(ext)));
  };
  tel("work", nam.NAM_WORK, utf8(nam.NAM_EXT));
  tel("home", nam.NAM_HOME, {});
  tel("fax", nam.NAM_FAX, {});
  tel("voice", nam.NAM_OTHER, {});
  if (!extras.categories.empty()) {
    std::string cats;
    for (const std::string& c : extras.categories) cats += (cats.empty() ? "" : ",") + vcard_escape(c);
    line("CATEGORIES:" + cats);
  }
  if (!extras.bday.empty()) line("BDAY:" + extras.bday);
  if (!extras.anniversary.empty()) line("ANNIVERSARY:" + extras.anniversary);
  if (nam.NAM_CHANGED > 0) {
    const YearMonthDay d = date_from_serial(nam.NAM_CHANGED);
    char rev[64];
    std::snprintf(rev, sizeof rev, "REV:%04d%02d%02dT000000Z", d.year, d.month, d.day);
    line(rev);
  }
  return out + "END:VCARD\r\n";
}

CardName name_of_card(const Vcard& card) {
  CardName r;
  NameRecord& n = r.nam;
  std::string last, first, title, company;
  if (const VcardProperty* p = card.first("N")) {
    const auto c = vcard_components(p->value);
    last = printable(component(c, 0));
    first = printable(component(c, 1));
    title = printable(component(c, 3));
  }
  // ORG's parts are the organisation and its units, split by ";" alone: a comma is the name's.
  if (const VcardProperty* p = card.first("ORG")) {
    std::string_view v = p->value;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (v[i] == '\\')
        ++i;
      else if (v[i] == ';')
        v = v.substr(0, i);
    }
    company = printable(vcard_unescape(v));
  }
  if (last.empty() && first.empty()) {
    // No N (or an empty one): the formatted name stands for the person, unless it is the
    // company's own name.
    const VcardProperty* fn = card.first("FN");
    const std::string formatted = fn ? printable(vcard_unescape(fn->value)) : std::string();
    const VcardProperty* kind = card.first("KIND");
    const bool org = (kind && lower(kind->value) == "org") || (!company.empty() && formatted == company);
    if (!formatted.empty() && !org) {
      const std::size_t sp = formatted.rfind(' ');
      last = sp == std::string::npos ? formatted : formatted.substr(sp + 1);
      first = sp == std::string::npos ? std::string() : trim(formatted.substr(0, sp));
    } else if (company.empty()) {
      company = formatted;
    }
  }
  // As the fields will hold them (a no-break space alone is no name).
  last = cp437_of(last);
  first = cp437_of(first);
  title = cp437_of(title);
  company = cp437_of(company);
  // A person known by one name only ("N:;Cher;;;") is filed under it: a name without a last
  // name is the program's company-only name.
  if (last.empty() && !first.empty()) std::swap(last, first);
  if (last.empty() && company.empty()) {
    r.error = "no name (N, FN or ORG)";
    return r;
  }
  n.NAM_LAST = last;
  n.NAM_FIRST = first;
  // A title belongs to a person: a company alone has none.
  n.NAM_TITLE = last.empty() && first.empty() ? std::string() : title;
  n.NAM_COMPANY = company;

  // The first address: work before the others where the card says.
  const VcardProperty* adr = nullptr;
  for (const VcardProperty& p : card.properties)
    if (p.name == "ADR" && (!adr || (p.has_param("TYPE", "work") && !adr->has_param("TYPE", "work"))))
      adr = &p;
  if (adr) {
    const auto c = vcard_components(adr->value);
    std::vector<std::string> street;
    for (std::size_t j = 0; j < (c.size() > 2 ? c[2].size() : 0); ++j) {
      std::string s = c[2][j];
      for (std::size_t nl; (nl = s.find('\n')) != std::string::npos; s = s.substr(nl + 1))
        if (!printable(s.substr(0, nl)).empty()) street.push_back(printable(s.substr(0, nl)));
      if (!printable(s).empty()) street.push_back(printable(s));
    }
    const std::string extended = printable(component(c, 1));
    const std::string pobox = printable(component(c, 0));
    if (street.empty() && !pobox.empty()) street.push_back("PO Box " + pobox);
    if (street.size() < 2 && !extended.empty()) street.push_back(extended);
    if (!street.empty()) n.NAM_ADDR1 = cp437_of(street[0]);
    if (street.size() > 1) n.NAM_ADDR2 = cp437_of(street[1]);
    n.NAM_CITY = cp437_of(printable(component(c, 3)));
    n.NAM_STATE = cp437_of(printable(component(c, 4)));
    n.NAM_ZIP = cp437_of(printable(component(c, 5)));
    n.NAM_COUNTRY = cp437_of(printable(component(c, 6)));
  }

  // Telephones by type: fax, home, work; a number without a type is the work number while that
  // is free; any other (voice, cell, ...), and one the fields have no room for, goes to "other"
  // while that is free.
  for (const VcardProperty& p : card.properties) {
    if (p.name != "TEL") continue;
    const std::string value = printable(vcard_unescape(p.value));
    Text<15>* slot = nullptr;
    if (p.has_param("TYPE", "fax"))
      slot = &n.NAM_FAX;
    else if (p.has_param("TYPE", "home"))
      slot = &n.NAM_HOME;
    else if (p.has_param("TYPE", "work") || std::none_of(p.params.begin(), p.params.end(),
                                                         [](const auto& kv) { return kv.first == "TYPE"; }))
      slot = &n.NAM_WORK;
    if (!slot || !slot->blank()) slot = &n.NAM_OTHER;
    if (!slot->blank()) continue;
    // Only the work number has an extension of its own; another keeps its text whole.
    std::string number, ext;
    if (slot == &n.NAM_WORK)
      split_extension(value, number, ext);
    else
      number = trim(value.rfind("tel:", 0) == 0 ? value.substr(4) : value);
    if (number.empty()) continue;
    *slot = cp437_of(number);
    if (slot == &n.NAM_WORK && !ext.empty()) n.NAM_EXT = cp437_of(ext);
  }

  for (const VcardProperty& p : card.properties) {
    if (p.name != "CATEGORIES") continue;
    for (const auto& comp : vcard_components(p.value))
      for (const std::string& c : comp)
        if (!printable(c).empty()) r.extras.categories.push_back(printable(c));
  }
  if (const VcardProperty* p = card.first("UID")) r.extras.uid = printable(p->value);
  if (const VcardProperty* p = card.first("BDAY")) r.extras.bday = trim(p->value);
  if (const VcardProperty* p = card.first("ANNIVERSARY")) r.extras.anniversary = trim(p->value);
  return r;
}

}  // namespace rostella
