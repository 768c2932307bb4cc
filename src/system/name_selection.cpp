#include "system/name_selection.hpp"

#include <algorithm>
#include <array>

#include "data/name_keys.hpp"
#include "rules/scan_text.hpp"
#include "rules/selection_rules.hpp"
#include "system/modes.hpp"

namespace rostella {

namespace {

NameKey key_of_order(std::uint8_t order) {
  switch (order) {
    case ITER_ZIP_ORDER:
      return NameKey::Zip;
    case ITER_COMPANY_ORDER:
      return NameKey::Comp;
    default:
      return NameKey::Name;
  }
}

bool has_start(std::uint8_t range_state) {
  return range_state == RANGE_START || range_state == RANGE_START_STOP;
}
bool has_stop(std::uint8_t range_state) {
  return range_state == RANGE_STOP || range_state == RANGE_START_STOP;
}

bool yes(const Text<1>& flag) {
  return flag == "Y";
}

void report_end(SelectionVariables& v) {
  v.iteration.done = true;
  v.ITER_DONE = 1;
}

// What a pass reads: the fields its caller asked for and those the selection tests, or all.
FieldSet fields_of_pass(const SettingsRecord& settings, const SelectionVariables& v, NameKey key) {
  if (v.pass_fields.is_all() || v.SCAN_ON == 1) return FieldSet::all();
  using F = FieldSet;
  static const F own = F::of<NameRecord>({"NAM_NOLAST", "NAM_NOCOMP", "NAM_CHANGED"});
  static const F of_key[] = {F::of<NameRecord>({"NAM_LAST", "NAM_FIRST"}),
                             F::of<NameRecord>({"NAM_COMPANY", "NAM_LAST"}),
                             F::of<NameRecord>({"NAM_ZIP", "NAM_LAST"})};
  F fields = v.pass_fields | own | of_key[static_cast<std::size_t>(key)];
  if (!settings.SET_CATEGORY.blank()) fields = fields | category_fields();
  return fields;
}

// Positions the file where the pass stands: before the first name, or before (key, recno) of
// the anchor record (the Start name at the start of a pass, else just after the name last read).
void place(NamesFile& file, SelectionVariables::NameIteration& it) {
  if (it.from_first)
    file.set_before_first(it.key);
  else
    file.set_position_at(it.key, it.anchor, it.anchor_recno);
  it.file_serial = file.position_serial();
  // A pass that reads in part reads into a blank record, so a field it does not read is blank
  // in every name it delivers, never a field of another name.
  if (!it.fields.is_all()) it.anchor = NameRecord{};
}

// Notes that the pass read record recno; false when it had read it already.
bool first_reading(SelectionVariables::NameIteration& it, std::int32_t recno) {
  const auto i = static_cast<std::size_t>(recno);
  if (i >= it.read.size()) it.read.resize(std::max(i + 1, it.read.size() * 2));
  if (it.read[i]) return false;
  it.read[i] = true;
  return true;
}

}  // namespace

bool passes_scan(const SelectionVariables& v, const NameRecord& nam) {
  if (v.SCAN_ON != 1) return true;
  const ScanPlaces places{yes(v.SCAN_IN_NAME),    yes(v.SCAN_IN_COMPANY), yes(v.SCAN_IN_ADDRESS),
                          yes(v.SCAN_IN_CITY),    yes(v.SCAN_IN_STATE),   yes(v.SCAN_IN_ZIP),
                          yes(v.SCAN_IN_COUNTRY), yes(v.SCAN_IN_CATS)};
  const std::array<Text<15>, 6> terms{v.SCAN_TERM1, v.SCAN_TERM2, v.SCAN_TERM3,
                                      v.SCAN_TERM4, v.SCAN_TERM5, v.SCAN_TERM6};
  return scan_text_passes(scan_search_text(nam, places), terms);
}

bool passes_selection(const SettingsRecord& settings, const SelectionVariables& v, const NameRecord& nam) {
  return in_selection(settings, nam) && nam.NAM_CHANGED > v.SCAN_AFTER && passes_scan(v, nam);
}

bool select_next_name(DataFiles& files, NameRecord& nam, SelectionVariables& v,
                      const std::function<bool()>& go_on) {
  SelectionVariables::NameIteration& it = v.iteration;
  NamesFile& file = files.names_file;

  if (v.ITER_ORDER != ITER_GO_ON) {
    it.start_of_pass = true;
    it.start_position = file.record_number();
    it.key = key_of_order(v.ITER_ORDER);
    it.fields = fields_of_pass(files.set, v, it.key);
    v.pass_fields = FieldSet::all();
    // The zip key, like every key, is kept current by every write of a name, so a pass in zip
    // order finds it in order without rebuilding it first.
    it.from_first = true;
    it.anchor_recno = 0;
    it.last_recno = 0;
    it.read.clear();
    if (has_start(v.RANGE_STATE)) {
      // Before the Start name itself, so that equal keys ahead of it are passed over and the
      // first read returns it. Its key is the stored one (with the key substitutions).
      NameRecord stored;
      if (it.start_position == 0 || !file.get(it.start_position, stored)) {
        stored = nam;
        fix_keys(stored);
      }
      it.anchor = stored;
      it.anchor_recno = it.start_position;
      it.from_first = false;
    }
    place(file, it);
    v.ITER_ORDER = ITER_GO_ON;
    v.ITER_DONE = 0;
    it.done = false;
  } else if (it.done) {
    report_end(v);
    return true;
  } else if (file.position_serial() != it.file_serial || file.current_key() != it.key) {
    // The names file was read, written or positioned since the last call: find the place again.
    // The delete or rewrite of the name just delivered, in the batch it was read in, leaves the
    // file's run of reads going on from there (a bulk run), and no new seek is needed.
    place(file, it);
  }

  for (int passed_over = 0;; ++passed_over) {
    // The Stop name is the last name considered. Until the first read of the pass the buffer
    // may hold a name from before the pass, so the test waits for that read.
    if (has_stop(v.RANGE_STATE) && !it.start_of_pass && it.last_recno == v.STOP_NAME_PTR) {
      report_end(v);
      return true;
    }
    if (go_on && passed_over > 0 && passed_over % 64 == 0 && !go_on()) {
      report_end(v);
      return true;
    }
    // The record as stored (key copies and all) is the anchor the pass goes on from.
    if (!file.next(it.anchor, it.fields)) {
      report_end(v);
      return !file.failed();
    }
    it.last_recno = file.record_number();
    it.file_serial = file.position_serial();
    it.anchor_recno = it.last_recno + 1;
    it.from_first = false;
    it.start_of_pass = false;
    if (!first_reading(it, it.last_recno)) continue;

    nam = it.anchor;
    undo_substitutions(nam);
    if (!passes_selection(files.set, v, nam)) continue;
    v.ITER_DONE = 0;
    return true;
  }
}

void resume_selection_at(SelectionVariables& v, const NameRecord& stored, std::int32_t recno) {
  SelectionVariables::NameIteration& it = v.iteration;
  it.from_first = false;
  it.anchor = stored;
  it.anchor_recno = recno;
  it.done = false;
  it.file_serial = 0;  // no serial of the file's: the next step positions the file there
  // From there it is a pass of its own: names it met before are met again.
  it.read.clear();
}

}  // namespace rostella
