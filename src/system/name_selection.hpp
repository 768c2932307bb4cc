// The name selection: the selected names one at a time, in the key order ITER_ORDER chose,
// narrowed by the Start/Stop names of the name list, the selection category, the changed-after
// date and the scan definition. It works on the data files and the work variables below alone,
// with no screen, so that a screen, a bulk run and a command without a terminal select names
// through the same code. IO_SUB is this selection as the screens call it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "data/data_files.hpp"
#include "data/record_schema.hpp"
#include "data/records.hpp"
#include "data/text.hpp"

namespace rostella {

// The work variables that choose and narrow the selected names (the App's, under their names),
// and what the selection keeps between its calls.
struct SelectionVariables {
  std::uint8_t ITER_ORDER = 0;  // ITER_GO_ON, or the key of a new pass (modes.hpp)
  std::uint8_t ITER_DONE = 0;   // 1 once no further name qualifies
  std::uint8_t RANGE_STATE = 0;
  std::int32_t STOP_NAME_PTR = 0;
  std::int32_t SCAN_AFTER = 0;
  std::uint8_t SCAN_ON = 0;
  Text<15> SCAN_TERM1;
  Text<15> SCAN_TERM2;
  Text<15> SCAN_TERM3;
  Text<15> SCAN_TERM4;
  Text<15> SCAN_TERM5;
  Text<15> SCAN_TERM6;
  Text<1> SCAN_IN_NAME;
  Text<1> SCAN_IN_COMPANY;
  Text<1> SCAN_IN_ADDRESS;
  Text<1> SCAN_IN_CITY;
  Text<1> SCAN_IN_STATE;
  Text<1> SCAN_IN_ZIP;
  Text<1> SCAN_IN_COUNTRY;
  Text<1> SCAN_IN_CATS;
  // The fields the next pass reads: every field, unless a caller that only reads (a printed
  // output, an export) names the ones it uses just before it starts its pass (never earlier: a
  // caller that then starts none would leave them to the next). The start of the pass
  // takes them, with what the selection itself reads (the key's fields, the categories, the
  // changed date, every field for a scan), and sets them back to every field, so a pass that
  // writes what it reads reads whole records.
  FieldSet pass_fields = FieldSet::all();

  // The pass: the start-of-pass flag and start position, the key of the pass, and the record it
  // read last (its stored key fields), so the pass finds its place again when the names file
  // was read or written in between.
  struct NameIteration {
    bool start_of_pass = false;
    bool done = true;
    std::int32_t start_position = 0;
    NameKey key = NameKey::Name;
    FieldSet fields = FieldSet::all();  // what each read of the pass takes
    std::int32_t last_recno = 0;        // the name the pass read last (0: none yet)
    bool from_first = true;             // the pass goes on from the first name of the key,
    NameRecord anchor;                  // else before (anchor's key, anchor_recno); the read buffer
    std::int32_t anchor_recno = 0;
    std::uint64_t file_serial = 0;  // the file's position_serial() when the pass left it
    // The names the pass has read, by record number: a name that a write of the caller moved
    // further on in the key is met there again, and passed over.
    std::vector<bool> read;
  } iteration;
};

// The name passes the scan definition (every name does while SCAN_ON is not 1).
bool passes_scan(const SelectionVariables& v, const NameRecord& nam);

// The name belongs to the selection: the category of the settings, the changed-after date and
// the scan. The range is the pass's.
bool passes_selection(const SettingsRecord& settings, const SelectionVariables& v, const NameRecord& nam);

// One step of the pass: with ITER_ORDER not ITER_GO_ON a new pass starts (ITER_ORDER is set
// back to ITER_GO_ON; with a Start name marked, `nam` holds it). Leaves the next name of the
// selection in `nam` with ITER_DONE 0, or sets ITER_DONE 1 at the end; calling again after the
// end reports the end again. False when the names file failed on a read (the pass has ended):
// files.names_file has the error.
// go_on, when given, is asked after every 64 names in a row that the selection passed over (so
// a pass that finds few names asks it every few milliseconds): false ends the pass at once, as
// its end does. The screens poll for Esc there.
bool select_next_name(DataFiles& files, NameRecord& nam, SelectionVariables& v,
                      const std::function<bool()>& go_on = {});

// The pass goes on, in its key, from before the name with the key fields of `stored` (as
// stored, key copies and all) and the record number recno: a list that shows the selected names
// builds a page from a name of its choosing (the name just changed, a row read again).
void resume_selection_at(SelectionVariables& v, const NameRecord& stored, std::int32_t recno);

}  // namespace rostella
