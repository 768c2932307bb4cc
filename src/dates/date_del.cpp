// DATE_DEL: the date deletes and the note deletes of the Utilities window. Deletes, in one run
// and without asking, the dates (NAME_LIST_MODE 1) or notes of the selection's month range and
// year whose mass-delete flag is "Y", of the name chosen with F5 or of the names of the
// selection category. No screen of its own: the result goes into STATUS_MESSAGE.
#include <string>

#include "procedures/catalogue.hpp"
#include "rules/date_deletes.hpp"
#include "screen/stop_dialog.hpp"
#include "system/bulk_run.hpp"

namespace rostella {
namespace {

// How often the running count is shown: each time is a screen update.
constexpr std::int64_t kProgressEvery = 256;

// Whether the record in the date buffer is one of the run's: tied to the chosen name, or, with
// a selection category, to a name that can be read and carries it. Reads the name into the
// name buffer.
bool candidate(App& app, const DateRecord& d) {
  if (app.RANGE_STATE == RANGE_STOP) return d.DAT_NAMEPTR == app.STOP_NAME_PTR;
  if (app.set.SET_CATEGORY.blank()) return true;
  if (d.DAT_NAMEPTR == 0 || !app.names_file.get(d.DAT_NAMEPTR, app.nam)) return false;
  return INCL_CAT(app);
}

// One pass of the run over the date key from its starting month: false when the run is to end
// (Esc and Y, a failed delete, a failed read, which `read_failed` then tells).
bool delete_pass(App& app, BulkRun& run, const Text<1>& kind, const DeletePass& pass, bool& read_failed,
                 std::int64_t& shown) {
  DatesFile& file = app.dates_file;
  DateRecord& d = app.dat;
  DateRecord at;
  at.DAT_KIND = kind;
  at.DAT_MONTH = pass.from_month;
  at.DAT_DAY = "00";
  file.set_position(DateKey::Date, at);
  while (file.next(d)) {
    if (d.DAT_KIND != kind || d.DAT_MONTH.view() > pass.to_month.view()) return true;
    if (d.DAT_YEAR != pass.year || !candidate(app, d)) continue;
    if (run.stop_asked()) return false;
    if (d.DAT_MASSDEL != "Y") continue;
    if (!run.remove_date()) return false;
    // Deletes are made a group at a time: the count shown is what is deleted.
    if (app.show_progress && run.written() / kProgressEvery != shown / kProgressEvery) {
      shown = run.written();
      app.show_progress("Working... " + std::to_string(shown));
    }
  }
  read_failed = file.failed();  // a read that failed is no end of the pass
  return !read_failed;
}

}  // namespace

void DATE_DEL(App& app) {
  const Text<1> kind(app.NAME_LIST_MODE == NAME_LIST_DATE_DELETES ? "D" : "N");
  // The run deletes what it reads, right behind its reads: the deletes go to the file a group at
  // a time.
  BulkRun run(app, kind == "D" ? "Date deletes" : "Note deletes",
              BatchLimits{.removes_gathered = StoreSettings::removes_gathered,
                          .gather_seconds = StoreSettings::gather_seconds});
  bool read_failed = false;
  std::int64_t shown = 0;
  for (const DeletePass& pass :
       delete_passes(app.set.SET_FROM_MONTH, app.set.SET_TO_MONTH, app.set.SET_FROM_YEAR, app.current_year()))
    if (!delete_pass(app, run, kind, pass, read_failed, shown)) break;
  run.finish();
  // What was deleted before a failure is committed and stays deleted; the stop dialog and the
  // status say what went wrong, and no count is reported.
  if (read_failed || run.failed()) {
    const std::string why = run.failed() ? run.error_message() : app.dates_file.error_message();
    stop_dialog(app.screen, why);
    app.STATUS_MESSAGE = run.failed() ? run.error_text() : app.dates_file.error_text();
    return;
  }
  app.STATUS_MESSAGE = "Deleted " + std::to_string(run.done()) + " record(s)";
}

}  // namespace rostella
