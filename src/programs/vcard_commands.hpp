// `rostella export vcard` and `rostella import vcard`: the names as vCards, in one file (or on
// standard output) or in a folder of one card a name named by its UID (a vdir, as vdirsyncer
// carries to and from a CardDAV server and khard reads), and cards read back into names.
//
// - Export writes every name in name order as a vCard 4.0 (rules/vcard_names.hpp), with its
//   stable UID (kept in NAMES.FIL, given on first export). Into a vdir, a file is rewritten only
//   when its card changed, and the file of a name deleted since the last export is removed.
// - Import reads vCard 4.0 and 3.0; a card whose UID belongs to a name here changes that name
//   (a change made on a phone comes back as a change, not a second name), any other card is
//   added as a new name with its UID. CATEGORIES go to the codes whose description or code they
//   match; the rest are reported. A card is checked as a line of IMPORT.FIL is (no last name nor
//   company, an address that does not fit the label: skipped, reported); the writes go through
//   one bulk run, which `rostella restore` can take back.
#pragma once

#include <filesystem>
#include <ostream>

#include "system/app.hpp"

namespace rostella {

// file empty: standard output (out). vdir not empty: that folder instead of a file.
int export_vcard(App& app, const std::filesystem::path& file, const std::filesystem::path& vdir,
                 std::ostream& out, std::ostream& err);
int import_vcard(App& app, const std::filesystem::path& file, const std::filesystem::path& vdir,
                 std::ostream& out, std::ostream& err);

}  // namespace rostella
