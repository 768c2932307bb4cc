/*
 * Derives header texts from the App's settings, and sorting letters, phone texts and note lengths
 * from the record passed in. Nothing here prints: callers such as NameReport place the results in
 * their own lines.
 */
#include "printing/printing.hpp"

#include "data/day_serial.hpp"
#include "procedures/catalogue.hpp"

namespace rostella {

namespace {

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string today_picture(App& app) {
  return long_date(app.today());
}

// Eight characters either way, so the header's columns hold: 1234 keeps its last three digits and
// gives "Page 234".
std::string page_text(App& app, int page) {
  if (app.set.SET_PAGE_NUMBERS == "N") return std::string(8, ' ');
  std::string n = std::to_string(page);
  if (n.size() < 3) n.insert(0, 3 - n.size(), ' ');
  return "Page " + n.substr(n.size() - 3);
}

NameReportHeading name_report_heading(App& app) {
  NameReportHeading h;
  h.company_order = app.set.SET_REPORT_SEQ == 2;
  h.category_label = app.set.SET_CATEGORY.blank() ? "" : "Category:";
  h.description = CAT_LKUP(app);
  h.order = h.company_order ? "Company Order" : "Name Order";
  return h;
}

const LineGroup& report_eject() {
  static const LineGroup eject = LineBuilder().lf().cr().ff().cr().cr().build();
  return eject;
}

int note_lines(const DateRecord& d) {
  int n = 0;
  for (std::size_t i = 0; i < d.DAT_NOTES.size(); ++i)
    if (!d.DAT_NOTES[i].blank()) n = static_cast<int>(i) + 1;
  return n;
}

// The flags decide, not the text: in company order a nonzero NAM_NOCOMP selects the last name.
// Upper case keeps "de" and "De" under one letter.
char sorting_letter(const NameRecord& nam, bool company_order) {
  const bool from_company = company_order ? nam.NAM_NOCOMP == 0 : nam.NAM_NOLAST != 0;
  return upper(from_company ? nam.NAM_COMPANY[0] : nam.NAM_LAST[0]);
}

std::string work_phone(const NameRecord& nam) {
  std::string w = nam.NAM_WORK.clipped();
  if (!nam.NAM_EXT.blank()) w += " x" + nam.NAM_EXT.str();
  return w;
}

std::vector<std::string> phone_lines(const NameRecord& nam, std::string_view prefix) {
  std::vector<std::string> lines;
  const std::string p(prefix);
  if (!nam.NAM_WORK.blank()) lines.push_back(p + "(W) " + work_phone(nam));
  if (!nam.NAM_HOME.blank()) lines.push_back(p + "(H) " + nam.NAM_HOME.clipped());
  if (!nam.NAM_FAX.blank()) lines.push_back(p + "(F) " + nam.NAM_FAX.clipped());
  if (!nam.NAM_OTHER.blank()) lines.push_back(p + "(O) " + nam.NAM_OTHER.clipped());
  return lines;
}

// A field newly read by those helpers must be added here too, since PRT_REPT puts this set into
// pass_fields.
FieldSet phone_fields() {
  return FieldSet::of<NameRecord>({"NAM_LAST", "NAM_NOLAST", "NAM_COMPANY", "NAM_NOCOMP", "NAM_HOME",
                                   "NAM_WORK", "NAM_EXT", "NAM_FAX", "NAM_OTHER"});
}

}  // namespace rostella
