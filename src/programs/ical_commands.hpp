// `rostella export ical` and `rostella import ical`: the dates and notes as iCalendar (RFC 5545,
// through libical), in one file (or on standard output) or in a folder of one file a record
// named by its UID (a vdir, as vdirsyncer carries to and from a CalDAV server and khal reads).
//
// - A date is an all-day event repeating every year (the program shows every date every year),
//   starting in its own year where the year is known, else in the current one; its summary is
//   the two description lines, its description the tied name. A note is a journal entry at its
//   date and time, its text the description. Each keeps a stable UID (a table of DATES.FIL),
//   the tied name's vCard UID (X-ROSTELLA-NAME) and the two lines as they are stored
//   (X-ROSTELLA-LINE1, -LINE2; X-ROSTELLA-YEARLY for a date without a year; X-ROSTELLA-MASS-ADDED
//   for one the mass date add made), so that a file read
//   back gives the same records.
// - Into a vdir, a file is rewritten only when its record changed; the file of a record deleted
//   since the last export is removed.
// - Import: an event or journal entry whose UID belongs to a record here changes it, any other is
//   added; the writes go through one bulk run, which `rostella restore` can take back.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "system/app.hpp"

namespace rostella {

// The records of an iCalendar text as the import reads them (a date or note, its UID, the tied
// name's UID), and one written back as the export writes it; for the fuzz target's property and
// its corpus. false (and why) when libical cannot be loaded or the text is no calendar.
struct IcalItem {
  DateRecord record;
  std::string uid, name_uid;
};
bool read_ical_items(std::string_view text, std::vector<IcalItem>& items, std::string& error);
std::string ical_text_of(const IcalItem& item, int current_year);

int export_ical(App& app, const std::filesystem::path& file, const std::filesystem::path& vdir,
                std::ostream& out, std::ostream& err);
int import_ical(App& app, const std::filesystem::path& file, const std::filesystem::path& vdir,
                std::ostream& out, std::ostream& err);

}  // namespace rostella
