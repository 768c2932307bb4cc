// IO_SUB: the name iterator every bulk operation takes its names from. Each call leaves the
// next name of the selection in the name buffer (ITER_DONE 0) or reports the end (ITER_DONE 1,
// STATUS_MESSAGE cleared), honouring the Start/Stop names of the name list, the selection
// category, the changed-after date and the scan definition, in the key ITER_ORDER chose.
#include "data/name_keys.hpp"
#include "rules/scan_text.hpp"
#include "screen/stop_dialog.hpp"
#include "system/catalogue.hpp"

namespace rostella {

namespace {

NameKey key_of_order(std::uint8_t order) {
  switch (order) {
    case ITER_ZIP_ORDER: return NameKey::Zip;
    case ITER_COMPANY_ORDER: return NameKey::Comp;
    default: return NameKey::Name;
  }
}

bool has_start(std::uint8_t range_state) { return range_state == RANGE_START || range_state == RANGE_START_STOP; }
bool has_stop(std::uint8_t range_state) { return range_state == RANGE_STOP || range_state == RANGE_START_STOP; }

bool yes(const Text<1>& flag) { return flag == "Y"; }

bool passes_scan(const App& app) {
  if (app.SCAN_ON != 1) return true;
  const ScanPlaces places{yes(app.SCAN_IN_NAME),  yes(app.SCAN_IN_COMPANY), yes(app.SCAN_IN_ADDRESS),
                          yes(app.SCAN_IN_CITY),  yes(app.SCAN_IN_STATE),   yes(app.SCAN_IN_ZIP),
                          yes(app.SCAN_IN_COUNTRY), yes(app.SCAN_IN_CATS)};
  const std::array<Text<15>, 6> terms{app.SCAN_TERM1, app.SCAN_TERM2, app.SCAN_TERM3,
                                      app.SCAN_TERM4, app.SCAN_TERM5, app.SCAN_TERM6};
  return scan_text_passes(scan_search_text(app.nam, places), terms);
}

void report_end(App& app) {
  app.iteration.done = true;
  app.ITER_DONE = 1;
  app.STATUS_MESSAGE.clear();
}

// Positions the file where the pass stands: before the first name, or before (key, recno) of
// the anchor record (the Start name at the start of a pass, else just after the name last read).
void place(App& app) {
  App::NameIteration& it = app.iteration;
  if (it.from_first)
    app.names_file.set_before_first(it.key);
  else
    app.names_file.set_position_at(it.key, it.anchor, it.anchor_recno);
  it.file_recno = app.names_file.record_number();
}

}  // namespace

void IO_SUB(App& app) {
  App::NameIteration& it = app.iteration;
  NamesFile& file = app.names_file;

  if (app.ITER_ORDER != ITER_GO_ON) {
    it.start_of_pass = true;
    it.start_position = file.record_number();
    it.key = key_of_order(app.ITER_ORDER);
    // The zip key, like every key, is kept current by every write of a name, so a pass in zip
    // order finds it in order without rebuilding it first.
    it.from_first = true;
    it.anchor_recno = 0;
    it.last_recno = 0;
    if (has_start(app.RANGE_STATE)) {
      // Before the Start name itself, so that equal keys ahead of it are passed over and the
      // first read returns it. Its key is the stored one (with the key substitutions).
      NameRecord stored;
      if (it.start_position == 0 || !file.get(it.start_position, stored)) {
        stored = app.nam;
        fix_keys(stored);
      }
      it.anchor = stored;
      it.anchor_recno = it.start_position;
      it.from_first = false;
    }
    place(app);
    app.ITER_ORDER = ITER_GO_ON;
    app.ITER_DONE = 0;
    it.done = false;
  } else if (it.done) {
    report_end(app);
    return;
  } else if (file.record_number() != it.file_recno || file.current_key() != it.key) {
    // The names file was read, written or positioned since the last call: find the place again.
    place(app);
  }

  for (;;) {
    // The Stop name is the last name considered. Until the first read of the pass the buffer
    // may hold a name from before the pass, so the test waits for that read.
    if (has_stop(app.RANGE_STATE) && !it.start_of_pass && it.last_recno == app.STOP_NAME_PTR) {
      report_end(app);
      return;
    }
    // The record as stored (key copies and all) is the anchor the pass goes on from.
    if (!file.next(it.anchor)) {
      stop_if_failed(app.screen, file);
      report_end(app);
      return;
    }
    it.last_recno = file.record_number();
    it.file_recno = it.last_recno;
    it.anchor_recno = it.last_recno + 1;
    it.from_first = false;
    it.start_of_pass = false;

    app.nam = it.anchor;
    undo_substitutions(app.nam);
    if (!INCL_CAT(app)) continue;
    if (!(app.nam.NAM_CHANGED > app.SCAN_AFTER)) continue;
    if (!passes_scan(app)) continue;
    app.ITER_DONE = 0;
    return;
  }
}

}  // namespace rostella
