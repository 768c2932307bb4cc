// What the printing procedures share and only they use: the texts every report header and
// label shows (the title centred, the date picture, the page text), the heading and the page end
// of the name reports, the lines of a note, and a name's sorting letter and phone lines.
#pragma once

#include <string>
#include <vector>

#include "data/text.hpp"
#include "rules/line_group.hpp"
#include "system/app.hpp"

namespace rostella {

// Today in the 11-character date picture: "DEC 24,2026", "JAN  5,1995".
std::string today_picture(App& app);

// "Page" and the number in three positions ("Page   1"), or 8 blanks without page numbers.
std::string page_text(App& app, int page);

// What a name report (phone and address lists, the name reports) shows under its title:
// "Category:" and the category's description when the selection has one, and its order, which
// Setup 1's report sequence chooses.
struct NameReportHeading {
  bool company_order = false;
  std::string category_label, description, order;
};
NameReportHeading name_report_heading(App& app);

// The end of a name report's page: LF CR, then the eject FF CR CR.
const LineGroup& report_eject();

// How many lines of a date's note a report prints: up to its last line with text, the blank
// lines before that kept.
int note_lines(const DateRecord& d);

// The letter a name sorts under: of the company in company order (of the last name for a name
// without company), of the last name in name order (of the company for a name without one).
char sorting_letter(const NameRecord& nam, bool company_order);

// The work number with its extension: "(W) 555-1234 x12" with prefix "(W) ".
std::string work_phone(const NameRecord& nam);

// The name's phone lines that are not blank, each prefix + kind + number: "(W) ...",
// "(H) ...", "(F) ...", "(O) ...".
std::vector<std::string> phone_lines(const NameRecord& nam, std::string_view prefix);

// The fields sorting_letter(), work_phone() and phone_lines() read.
FieldSet phone_fields();

}  // namespace rostella
