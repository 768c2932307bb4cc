#include "printing/printing.hpp"

#include "data/day_serial.hpp"

namespace rostella {

namespace {

std::string clip(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string centred(std::string_view text, int width) {
  std::string t = clip(text);
  if (static_cast<int>(t.size()) >= width) return t.substr(0, static_cast<std::size_t>(width));
  const std::size_t left = (static_cast<std::size_t>(width) - t.size()) / 2;
  std::string out(left, ' ');
  out += t;
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

std::string today_picture(App& app) { return long_date(app.today()); }

std::string page_text(App& app, int page) {
  if (app.set.SET_PAGE_NUMBERS == "N") return std::string(8, ' ');
  std::string n = std::to_string(page);
  if (n.size() < 3) n.insert(0, 3 - n.size(), ' ');
  return "Page " + n.substr(n.size() - 3);
}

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

}  // namespace rostella
