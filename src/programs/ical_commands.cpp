/*
 * Turns dates and notes into iCalendar events and journal entries and back, through libical, which
 * is loaded at run time. component_of builds a component, with X-ROSTELLA properties for what the
 * standard ones cannot hold, and record_of reads it back; the two must be changed together. Export
 * walks the dates file into one calendar or into one file for each record; import finds records
 * again by their UID and writes through a BulkRun. ical().error has to be tested before any other
 * member of ical() is used, and the public functions below begin with that test.
 */
#include "programs/ical_commands.hpp"

#include <libical/ical.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/day_serial.hpp"
#include "data/name_keys.hpp"
#include "platform/cp437.hpp"
#include "platform/shared_library.hpp"
#include "programs/command_line.hpp"
#include "programs/vdir.hpp"
#include "rules/layout_code.hpp"
#include "rules/name_rules.hpp"
#include "system/bulk_run.hpp"

namespace rostella {
namespace {

namespace fs = std::filesystem;

// The functions of libical the commands use, loaded when an iCalendar command runs.
// clang-format off
#define ICAL_FUNCTIONS(F)               \
  F(icalcomponent_add_component)        \
  F(icalcomponent_add_property)         \
  F(icalcomponent_as_ical_string_r)     \
  F(icalcomponent_free)                 \
  F(icalcomponent_get_description)      \
  F(icalcomponent_get_dtstart)          \
  F(icalcomponent_get_first_component)  \
  F(icalcomponent_get_first_property)   \
  F(icalcomponent_get_next_component)   \
  F(icalcomponent_get_next_property)    \
  F(icalcomponent_get_summary)          \
  F(icalcomponent_get_uid)              \
  F(icalcomponent_isa)                  \
  F(icalcomponent_new)                  \
  F(icalparser_parse_string)            \
  F(icalproperty_get_x)                 \
  F(icalproperty_get_x_name)            \
  F(icalproperty_new_description)       \
  F(icalproperty_new_dtstamp)           \
  F(icalproperty_new_dtstart)           \
  F(icalproperty_new_prodid)            \
  F(icalproperty_new_rrule)             \
  F(icalproperty_new_summary)           \
  F(icalproperty_new_transp)            \
  F(icalproperty_new_uid)               \
  F(icalproperty_new_version)           \
  F(icalproperty_new_x)                 \
  F(icalproperty_set_x_name)            \
  F(icalrecurrencetype_from_string)     \
  F(icaltime_current_time_with_zone)    \
  F(icaltime_is_null_time)              \
  F(icaltime_null_date)                 \
  F(icaltimezone_get_utc_timezone)
// clang-format on
ROSTELLA_LIBRARY(Ical, ical, "libical.so.3", ICAL_FUNCTIONS)

constexpr const char* kProductId = "-//ROSTELLA//ROSTELLA 1.1//EN";

// Frees a component together with everything added to it. A component that has been added to a
// calendar belongs to that calendar, so only the outermost one may be held in a Component; holding
// a child as well would free it twice.
struct ComponentDeleter {
  void operator()(icalcomponent* c) const { ical().icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

template <std::size_t N>
std::string utf8(const Text<N>& t) {
  return cp437_to_utf8(t.clipped());
}

// UTF-8 from outside as code page 437 (the character itself, else its nearest letter, else "?").
std::string cp437_of(std::string_view s) {
  // Line ends and tabs become blanks so that the result fits a single field line. Bytes that do
  // not decode give "?", and the loop relies on decode_utf8 to move `pos` forward.
  std::string out;
  for (std::size_t pos = 0; pos < s.size();) {
    const std::optional<char32_t> c = decode_utf8(s, pos);
    if (c && (*c == '\n' || *c == '\r' || *c == '\t'))
      out += ' ';
    else if (const std::optional<unsigned char> b = c ? cp437_nearest(*c) : std::nullopt)
      out += static_cast<char>(*b);
    else
      out += '?';
  }
  return out;
}

// The value and the name of an X property are set in two steps, since icalproperty_new_x takes the
// value alone. Once added, the property belongs to the component.
void add_x(icalcomponent* c, const char* name, const std::string& value) {
  icalproperty* p = ical().icalproperty_new_x(value.c_str());
  ical().icalproperty_set_x_name(p, name);
  ical().icalcomponent_add_property(c, p);
}

// Returns the first X property of that exact name. `present` tells a property with an empty value
// from a missing one, which both give an empty string. libical keeps the place of such a walk in
// the component itself, so this must not be called inside another property walk over the same
// component.
std::string x_value(icalcomponent* c, const char* name, bool* present = nullptr) {
  if (present) *present = false;
  for (icalproperty* p = ical().icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
       p = ical().icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
    const char* n = ical().icalproperty_get_x_name(p);
    if (n && std::strcmp(n, name) == 0) {
      if (present) *present = true;
      const char* v = ical().icalproperty_get_x(p);
      return v ? v : "";
    }
  }
  return {};
}

// Joins the two lines with one blank, or gives the one that is filled without it. lines_from makes
// the same join to see whether a summary is still the stored one, so the two must agree.
std::string summary_of(const DateRecord& d) {
  std::string s = utf8(d.DAT_LINE1);
  const std::string two = utf8(d.DAT_LINE2);
  if (!two.empty()) s += (s.empty() ? "" : " ") + two;
  return s;
}

// The component of one date or note.
icalcomponent* component_of(const DateRecord& d, const std::string& uid, const std::string& name,
                            const std::string& name_uid, int current_year, icaltimetype stamp) {
  // The kind decides the component: "N" becomes a journal entry with a time, everything else an
  // all-day event that repeats yearly. The result belongs to nobody until the caller adds it to a
  // calendar.
  const bool note = d.DAT_KIND == "N";
  icalcomponent* c = ical().icalcomponent_new(note ? ICAL_VJOURNAL_COMPONENT : ICAL_VEVENT_COMPONENT);
  ical().icalcomponent_add_property(c, ical().icalproperty_new_uid(uid.c_str()));
  ical().icalcomponent_add_property(c, ical().icalproperty_new_dtstamp(stamp));
  // A blank year is a date of no particular year. It still needs a start, so it takes the current
  // year and is marked X-ROSTELLA-YEARLY below; without the mark, import would store that year in
  // the record.
  const bool yearly = d.DAT_YEAR.blank();
  int year = yearly ? current_year : full_year(d.DAT_YEAR, current_year);
  // A yearly 02/29 starts in a leap year, so that it is not taken for March 1.
  const int mm = two_digit_value(d.DAT_MONTH), dd = two_digit_value(d.DAT_DAY);
  // With 2026 as the current year this steps back over 2025 to 2024.
  if (yearly && mm == 2 && dd == 29)
    while (!is_leap_year(year)) --year;
  // A day past its month's end falls on the days after it, as everywhere in the program.
  const YearMonthDay on = date_from_serial(day_serial(year, mm, dd));
  // The null date is marked as a date without a time, which is what makes an event all-day; a note
  // clears that mark to carry its hour.
  icaltimetype start = ical().icaltime_null_date();
  start.year = on.year;
  start.month = on.month;
  start.day = on.day;
  if (note) {
    start.is_date = 0;
    // DAT_TIME counts hundredths of a second from midnight: 4950000 is 13 hours of 360000 and 45
    // minutes of 6000, so 13:45:00. Odd hundredths are lost, as iCalendar times end at the second.
    start.hour = d.DAT_TIME / 360000;
    start.minute = d.DAT_TIME / 6000 % 60;
    start.second = d.DAT_TIME / 100 % 60;
  }
  ical().icalcomponent_add_property(c, ical().icalproperty_new_dtstart(start));
  if (!note) {
    // The rule is set for dates with a year as well: that year is then the first of the series.
    ical().icalcomponent_add_property(
        c, ical().icalproperty_new_rrule(ical().icalrecurrencetype_from_string("FREQ=YEARLY")));
    ical().icalcomponent_add_property(c, ical().icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
  }
  ical().icalcomponent_add_property(c, ical().icalproperty_new_summary(summary_of(d).c_str()));
  // An event carries the tied name as its description, for people to read; the tie itself travels
  // as the name's UID below. A note carries its own text instead.
  std::string description = name;
  if (note) {
    // Blank lines before the first text are left out, those between are kept and those at the end
    // are removed: the lines "", "Call", "", "Paid", "" give "Call", an empty line and "Paid".
    std::string text;
    for (const auto& l : d.DAT_NOTES)
      if (!l.blank() || !text.empty()) text += (text.empty() ? "" : "\n") + utf8(l);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    description = text;
  }
  if (!description.empty())
    ical().icalcomponent_add_property(c, ical().icalproperty_new_description(description.c_str()));
  // The summary alone does not tell where the first line ended, so both lines are also kept apart
  // for lines_from.
  add_x(c, "X-ROSTELLA-LINE1", utf8(d.DAT_LINE1));
  add_x(c, "X-ROSTELLA-LINE2", utf8(d.DAT_LINE2));
  if (yearly) add_x(c, "X-ROSTELLA-YEARLY", "TRUE");
  if (d.DAT_MASSDEL == "Y") add_x(c, "X-ROSTELLA-MASS-ADDED", "TRUE");  // the date deletes' mark
  // A day that no month has (02/30) starts on the day it falls on; the record keeps its own.
  if (on.month != mm || on.day != dd) add_x(c, "X-ROSTELLA-MONTH-DAY", d.DAT_MONTH.str() + d.DAT_DAY.str());
  // The UID is used because a record number means nothing in another data folder.
  if (!name_uid.empty()) add_x(c, "X-ROSTELLA-NAME", name_uid);
  return c;
}

// An empty calendar with the two properties the iCalendar standard requires of each calendar, the
// version and the product.
Component calendar() {
  Component cal(ical().icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
  ical().icalcomponent_add_property(cal.get(), ical().icalproperty_new_version("2.0"));
  ical().icalcomponent_add_property(cal.get(), ical().icalproperty_new_prodid(kProductId));
  return cal;
}

// libical's text with its own line ends made CR LF throughout.
std::string text_of(icalcomponent* c) {
  // The _r form returns memory that the caller owns and must give back with free. A line feed gets
  // a carriage return only if none stands before it, so line ends that are already complete are
  // not doubled.
  char* s = ical().icalcomponent_as_ical_string_r(c);
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (*p == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
    out += *p;
  }
  free(s);
  return out;
}

// A two-line description back from its summary: the lines as stored when the summary is still
// theirs, else the summary cut into the two widths at a blank where one falls.
void lines_from(icalcomponent* c, DateRecord& d) {
  // A summary edited in another program no longer matches the stored lines, and then the summary
  // counts. The comparison is made in UTF-8, before anything is reduced to code page 437.
  const char* s = ical().icalcomponent_get_summary(c);
  const std::string summary = s ? s : "";
  bool present = false;
  const std::string one = x_value(c, "X-ROSTELLA-LINE1", &present);
  const std::string two = x_value(c, "X-ROSTELLA-LINE2");
  if (present && summary == (two.empty() ? one : one.empty() ? two : one + " " + two)) {
    d.DAT_LINE1 = cp437_of(one);
    d.DAT_LINE2 = cp437_of(two);
    return;
  }
  // Converted before it is cut, so that the widths count characters and not UTF-8 bytes.
  const std::string text = cp437_of(summary);
  // The search for a blank starts at index 16, one past the width, so a first line of exactly 16
  // characters is kept whole. "Dentist appointment" has its last usable blank at 7 and gives
  // "Dentist" and "appointment".
  std::size_t cut = text.size() <= Text<16>::size ? text.size() : text.rfind(' ', Text<16>::size);
  // With no blank in reach, or just one at the very start, the text is cut hard at the width. An
  // empty summary ends here with a cut of 0 and two empty lines.
  if (cut == std::string::npos || cut == 0) cut = std::min(text.size(), Text<16>::size);
  d.DAT_LINE1 = text.substr(0, cut);
  d.DAT_LINE2 = cut < text.size() ? text.substr(text[cut] == ' ' ? cut + 1 : cut) : std::string();
}

// A UID as kept: without control characters (a stray CR of a broken line) or blanks at its ends.
std::string uid_text(const char* raw) {
  // A missing UID (null) gives an empty string. The cast to unsigned keeps the bytes of UTF-8
  // characters, which would be negative as plain char and fail the comparison. The UIDs of records
  // and of tied names both pass through here on reading, so they are compared in one form.
  std::string out;
  for (const char* p = raw ? raw : ""; *p; ++p)
    if (static_cast<unsigned char>(*p) >= 0x20 && *p != 0x7F) out += *p;
  const std::size_t a = out.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : out.substr(a, out.find_last_not_of(' ') - a + 1);
}

// Whether a start is a day a date can be on: a month 1 to 12, a day 1 to 31 (libical passes
// "20263135" through as it stands).
bool usable_start(const icaltimetype& start) {
  // read_ical_items and import_ical ask this before they call record_of, which puts month and day
  // into two-digit fields unchecked. A day such as 02/31 passes, since the records may hold days
  // that their month does not have.
  return !ical().icaltime_is_null_time(start) && start.month >= 1 && start.month <= 12 && start.day >= 1 &&
         start.day <= 31 && start.year >= 1;
}

// The date or note of an event or journal entry (the tied name's UID apart); kind, month, day
// and year from its start, the two lines, a note's time and text.
DateRecord record_of(icalcomponent* c, std::string& name_uid) {
  // The reverse of component_of. DAT_NAMEPTR and DAT_CHANGED are left for the caller, because
  // finding the tied name needs the names file; its UID is handed out in `name_uid`.
  const bool note = ical().icalcomponent_isa(c) == ICAL_VJOURNAL_COMPONENT;
  const icaltimetype start = ical().icalcomponent_get_dtstart(c);
  DateRecord d;
  d.DAT_KIND = note ? "N" : "D";
  d.DAT_MONTH = two_digits(start.month);
  d.DAT_DAY = two_digits(start.day);
  // The record's own day that no month has (02/30), while the start is still the day it falls
  // on: a start moved elsewhere (in another program) is the date.
  if (const std::string md = x_value(c, "X-ROSTELLA-MONTH-DAY"); md.size() == 4) {
    // With "0230" and a start on 03/02/2026 the day still falls on the start, so the record gets
    // 02/30 back. If the event was moved to 03/05, the two differ and 03/05 stands.
    const int mm = two_digit_value(Text<2>(md.substr(0, 2))), dd = two_digit_value(Text<2>(md.substr(2, 2)));
    const YearMonthDay falls = date_from_serial(day_serial(start.year, mm, dd));
    if (mm >= 1 && mm <= 12 && dd >= 1 && dd <= 31 && falls.month == start.month && falls.day == start.day) {
      d.DAT_MONTH = md.substr(0, 2);
      d.DAT_DAY = md.substr(2, 2);
    }
  }
  // Only the presence of the mark counts, not its value. An event from another program lacks it,
  // so its start year is stored, in two digits.
  bool yearly = false;
  x_value(c, "X-ROSTELLA-YEARLY", &yearly);
  if (!yearly) d.DAT_YEAR = two_digit_year(start.year);
  // The reverse of the division in component_of: 13:45:00 gives 4950000.
  if (note) d.DAT_TIME = ((start.hour * 60 + start.minute) * 60 + start.second) * 100;
  lines_from(c, d);
  bool mass_added = false;
  x_value(c, "X-ROSTELLA-MASS-ADDED", &mass_added);
  d.DAT_MASSDEL = mass_added ? "Y" : "N";
  if (note) {
    const char* desc = ical().icalcomponent_get_description(c);
    std::string rest = desc ? desc : "";
    // Each line of the description fills one line of the note. Lines beyond the last field are
    // dropped, and fields without a line are set empty.
    for (auto& line : d.DAT_NOTES) {
      const std::size_t nl = rest.find('\n');
      line = cp437_of(rest.substr(0, nl));
      rest = nl == std::string::npos ? std::string() : rest.substr(nl + 1);
    }
  }
  name_uid = uid_text(x_value(c, "X-ROSTELLA-NAME").c_str());
  return d;
}

// Whether two texts of one record's file say the same (the writing time and the order and form
// of the lines aside: a server may store them otherwise).
bool same_record(const std::string& a, const std::string& b) {
  // Both texts are parsed and compared as records. A yearly date's start year is no part of its
  // record, so a new year alone does not make its file differ. A text that does not parse, or that
  // holds no event or journal entry, counts as different, and export then writes the file anew.
  Component ca(ical().icalparser_parse_string(a.c_str())), cb(ical().icalparser_parse_string(b.c_str()));
  if (!ca || !cb) return false;
  auto first = [](icalcomponent* cal) {
    icalcomponent* c = ical().icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT);
    return c ? c : ical().icalcomponent_get_first_component(cal, ICAL_VJOURNAL_COMPONENT);
  };
  icalcomponent* x = first(ca.get());
  icalcomponent* y = first(cb.get());
  if (!x || !y) return false;
  // The UID is no field of the record, so it is compared separately.
  const char* ux = ical().icalcomponent_get_uid(x);
  const char* uy = ical().icalcomponent_get_uid(y);
  if (!ux || !uy || std::strcmp(ux, uy) != 0) return false;
  std::string nx, ny;
  // The summaries are also compared as they stand, because different UTF-8 texts can become the
  // same once reduced to code page 437.
  return record_of(x, nx) == record_of(y, ny) && nx == ny && ical().icalcomponent_get_summary(x) &&
         ical().icalcomponent_get_summary(y) &&
         std::strcmp(ical().icalcomponent_get_summary(x), ical().icalcomponent_get_summary(y)) == 0;
}

}  // namespace

// Reads the events and journal entries of a text in memory, without touching the data files.
// Entries with no usable start are left out silently, so an empty list with a true result is
// possible.
bool read_ical_items(std::string_view text, std::vector<IcalItem>& items, std::string& error) {
  items.clear();
  if (!ical().error.empty()) {
    error = ical().error;
    return false;
  }
  const std::string whole(text.substr(0, text.find('\0')));  // libical reads a C string
  Component cal(ical().icalparser_parse_string(whole.c_str()));
  if (!cal) {
    error = "not an iCalendar file";
    return false;
  }
  // These pointers belong to `cal` and are valid only while it lives, so the records are taken
  // from them before the function returns.
  std::vector<icalcomponent*> found;
  const icalcomponent_kind top = ical().icalcomponent_isa(cal.get());
  // The text may be a bare event or journal entry with no calendar around it; the parser then
  // returns that component itself. Inside a calendar, the events come first and the journal
  // entries after them, whatever their order in the text.
  if (top == ICAL_VEVENT_COMPONENT || top == ICAL_VJOURNAL_COMPONENT) found.push_back(cal.get());
  for (icalcomponent_kind kind : {ICAL_VEVENT_COMPONENT, ICAL_VJOURNAL_COMPONENT})
    for (icalcomponent* c = ical().icalcomponent_get_first_component(cal.get(), kind); c;
         c = ical().icalcomponent_get_next_component(cal.get(), kind))
      found.push_back(c);
  for (icalcomponent* c : found) {
    const icaltimetype start = ical().icalcomponent_get_dtstart(c);
    if (!usable_start(start)) continue;
    IcalItem item;
    item.record = record_of(c, item.name_uid);
    item.uid = uid_text(ical().icalcomponent_get_uid(c));
    items.push_back(std::move(item));
  }
  return true;
}

// Gives a calendar of this one item, or an empty string when libical could not be loaded. No name
// text is passed, so an event gets no description here; the tie to its name is still written as a
// UID.
std::string ical_text_of(const IcalItem& item, int current_year) {
  if (!ical().error.empty()) return {};
  Component cal = calendar();
  const icaltimetype stamp = ical().icaltime_current_time_with_zone(ical().icaltimezone_get_utc_timezone());
  ical().icalcomponent_add_component(
      cal.get(), component_of(item.record, item.uid, {}, item.name_uid, current_year, stamp));
  return text_of(cal.get());
}

// Makes sure that every record has a UID, then walks the dates in date order. Without a folder the
// components gather in one calendar, which is written at the end; with a folder each record is
// compared with its own file and written at once, and the files of records that are gone are
// removed last.
int export_ical(App& app, const fs::path& file, const fs::path& vdir, std::ostream& out, std::ostream& err) {
  if (!ical().error.empty()) {
    err << "rostella: export: " << ical().error << "\n";
    return kExitFailed;
  }
  DatesFile& dates = app.dates_file;
  // Has to come before uids() is read below, so that the maps cover records which had no UID yet.
  // Because of this, an export may write to the data files.
  if (!dates.ensure_uids() || !app.names_file.ensure_uids()) {
    err << "rostella: export: " << (dates.failed() ? dates.error_message() : app.names_file.error_message())
        << "\n";
    return kExitFailed;
  }
  std::map<std::int32_t, DatesFile::Uid> uid_of;
  for (DatesFile::Uid& u : dates.uids()) uid_of[u.recno] = std::move(u);
  std::map<std::int32_t, std::string> name_uid;
  for (NamesFile::Uid& u : app.names_file.uids()) name_uid[u.recno] = std::move(u.uid);
  const int year = app.current_year();
  // Taken once, so that all components of one export carry the same stamp.
  icaltimetype stamp = ical().icaltime_current_time_with_zone(ical().icaltimezone_get_utc_timezone());

  std::string error;
  if (!vdir.empty() && !make_vdir(vdir, error)) {
    err << "rostella: export: " << error << "\n";
    return kExitFailed;
  }
  Component whole = calendar();
  std::int64_t written = 0, rewritten = 0;
  // The name lines already made, by record number: a name tied to many dates is read once. A name
  // that cannot be read is remembered too, as an empty line.
  std::map<std::int32_t, std::string> name_line_of;
  DateRecord d;
  dates.set_before_first(DateKey::Date);
  std::set<std::int32_t> present;  // the records on file, for the files of those gone
  while (dates.next(d)) {
    const std::int32_t recno = dates.record_number();
    present.insert(recno);
    std::string name;
    if (d.DAT_NAMEPTR != 0) {
      auto it = name_line_of.find(d.DAT_NAMEPTR);
      if (it == name_line_of.end()) {
        NameRecord n;
        std::string line;
        if (app.names_file.get(d.DAT_NAMEPTR, n)) {
          undo_substitutions(n);
          line =
              n.NAM_LAST.blank() ? utf8(n.NAM_COMPANY) : cp437_to_utf8(name_line(n, LAYOUT_SCREEN).clipped());
        }
        it = name_line_of.emplace(d.DAT_NAMEPTR, line).first;
      }
      name = it->second;
    }
    const std::string nuid =
        d.DAT_NAMEPTR != 0 && name_uid.count(d.DAT_NAMEPTR) ? name_uid[d.DAT_NAMEPTR] : "";
    // The component is a bare pointer here and must go into a calendar on either path below, which
    // then frees it.
    icalcomponent* c = component_of(d, uid_of[recno].uid, name, nuid, year, stamp);
    ++written;
    if (vdir.empty()) {
      ical().icalcomponent_add_component(whole.get(), c);
      continue;
    }
    Component one = calendar();
    ical().icalcomponent_add_component(one.get(), c);
    // The UID and the href kept with it go in together, so that the file name can follow from what
    // is already known of the record.
    const fs::path target = vdir / vdir_href(uid_of[recno].uid, uid_of[recno].href, ".ics");
    const std::string text = text_of(one.get());
    // same_record decides whether a file already there says the same; such a file is left alone
    // and not counted as written, which spares a sync program needless changes.
    const VdirWrite w = write_if_changed(target, text, same_record, error);
    if (w == VdirWrite::Failed) {
      err << "rostella: export: " << error << "\n";
      return kExitFailed;
    }
    if (w == VdirWrite::Written) ++rewritten;
  }
  // A failed read ends the walk just as the end of the file does. It must be caught before
  // remove_gone_files: `present` would lack the records not reached, and their files would be
  // taken for those of deleted records.
  if (dates.failed()) {
    err << "rostella: export: " << dates.error_message() << "\n";
    return kExitFailed;
  }
  if (vdir.empty()) {
    const std::string text = text_of(whole.get());
    // On standard output the calendar goes out without the count line, which would otherwise
    // become part of the data.
    if (file.empty()) {
      out << text;
      return out ? kExitDone : kExitFailed;
    }
    if (!write_whole_file(file, text, error)) {
      err << "rostella: export: " << error << "\n";
      return kExitFailed;
    }
    out << "Exported " << written << " date(s) and note(s) to " << file.string() << "\n";
    return kExitDone;
  }
  const std::int64_t removed = remove_gone_files(dates, uid_of, present, vdir, ".ics");
  out << "Exported " << written << " date(s) and note(s) to " << vdir.string() << ": " << rewritten
      << " file(s) written, " << removed << " removed\n";
  return kExitDone;
}

// Reads one file or each file of a folder, and for each entry adds a record, changes the one with
// the same UID or leaves it as it is. The writes go through one BulkRun, so that the import can be
// taken back as a single run.
int import_ical(App& app, const fs::path& file, const fs::path& vdir, std::ostream& out, std::ostream& err) {
  if (!ical().error.empty()) {
    err << "rostella: import: " << ical().error << "\n";
    return kExitFailed;
  }
  std::vector<VdirSource> sources;
  std::string listing_error;
  if (!vdir_sources(file, vdir, ".ics", sources, listing_error)) {
    err << "rostella: import: " << listing_error << "\n";
    return kExitFailed;
  }
  DatesFile& dates = app.dates_file;
  BulkRun run(app, "Import iCalendar");
  std::int64_t added = 0, changed = 0, unchanged = 0, skipped = 0;
  for (const VdirSource& src : sources) {
    std::string text;
    // When a single file was asked for, an unreadable one is the failure of the whole command, and
    // nothing has been written yet. In a folder the others can still be imported, so it is counted
    // as skipped.
    if (!read_whole_file(src.path, text)) {
      err << "rostella: import: " << src.path.string() << ": cannot be read\n";
      if (vdir.empty()) return kExitFailed;
      ++skipped;
      continue;
    }
    Component cal(ical().icalparser_parse_string(text.c_str()));
    if (!cal) {
      err << "rostella: " << src.path.string() << ": not an iCalendar file, skipped\n";
      ++skipped;
      continue;
    }
    // The pointers belong to `cal`, which lives until the end of this round. As in
    // read_ical_items, a bare entry without a calendar is taken too.
    std::vector<icalcomponent*> items;
    if (ical().icalcomponent_isa(cal.get()) == ICAL_VEVENT_COMPONENT ||
        ical().icalcomponent_isa(cal.get()) == ICAL_VJOURNAL_COMPONENT)
      items.push_back(cal.get());
    for (icalcomponent_kind kind : {ICAL_VEVENT_COMPONENT, ICAL_VJOURNAL_COMPONENT})
      for (icalcomponent* c = ical().icalcomponent_get_first_component(cal.get(), kind); c;
           c = ical().icalcomponent_get_next_component(cal.get(), kind))
        items.push_back(c);
    for (icalcomponent* c : items) {
      const icaltimetype start = ical().icalcomponent_get_dtstart(c);
      const std::string uid = uid_text(ical().icalcomponent_get_uid(c));
      const std::string what = src.path.string() + (uid.empty() ? "" : " (" + uid + ")");
      if (!usable_start(start)) {
        err << "rostella: " << what << ": no start date it can be on, skipped\n";
        ++skipped;
        continue;
      }
      std::string name_uid;
      DateRecord d = record_of(c, name_uid);
      // A tie is looked up by UID in this folder's names; an entry without one is tied to no name.
      d.DAT_NAMEPTR = name_uid.empty() ? 0 : app.names_file.recno_of_uid(name_uid);
      d.DAT_CHANGED = app.today();
      // An entry without a UID cannot be found again, so it is added as a new record.
      const std::int32_t known = uid.empty() ? 0 : dates.recno_of_uid(uid);
      DateRecord stored;
      if (known != 0 && dates.get(known, stored)) {
        // The date of change is made equal first, since it is today's in the new record and would
        // make each entry look changed. If the rest is the same, nothing is written: importing the
        // same file twice leaves the records alone.
        DateRecord was = stored;
        was.DAT_CHANGED = d.DAT_CHANGED;
        if (was == d) {
          ++unchanged;
          continue;
        }
        // put is given no record number: it follows the get above, which read the record to be
        // changed, so no other read of the dates file may come between them. The break leaves only
        // the inner loop; the test after that loop ends the outer one.
        if (!run.put(d)) break;
        ++changed;
        // A source without an href leaves the one on file as it is.
        if (!src.href.empty() && !dates.set_uid(known, uid, src.href)) break;
        continue;
      }
      if (!run.add(d)) break;
      ++added;
      // record_number() is that of the record just added, so the UID must be set before the file
      // moves to another record.
      if (!uid.empty() && !dates.set_uid(dates.record_number(), uid, src.href)) break;
    }
    if (run.failed() || dates.failed()) break;
  }
  // Reached after a failure too, so the run is finished in either case before the outcome is
  // reported. The message comes from the run if it failed, else from the dates file, where a
  // set_uid may have gone wrong.
  if (!run.finish() || dates.failed()) {
    err << "rostella: import: " << (run.failed() ? run.error_message() : dates.error_message()) << "\n";
    return kExitFailed;
  }
  out << "Imported " << added << " date(s) and note(s), changed " << changed << ", unchanged " << unchanged
      << ", skipped " << skipped << "\n";
  return kExitDone;
}

}  // namespace rostella
