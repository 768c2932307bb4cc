// DATE_DEL: the date deletes and the note deletes of the Utilities window. Deletes, in one run
// and without asking, the dates (NAME_LIST_MODE 1) or notes of the selection's month range and
// year whose mass-delete flag is "Y", of the name chosen with F5 or of the names of the
// selection category. No screen of its own: the result goes into STATUS_MESSAGE.
#include <string>

#include "rules/date_deletes.hpp"
#include "screen/stop_dialog.hpp"
#include "system/catalogue.hpp"

namespace rostella {
namespace {

// Whether the record in the date buffer is one of the run's: tied to the chosen name, or, with
// a selection category, to a name that can be read and carries it. Reads the name into the
// name buffer.
bool candidate(App& app, const DateRecord& d) {
  if (app.RANGE_STATE == RANGE_STOP) return d.DAT_NAMEPTR == app.STOP_NAME_PTR;
  if (app.set.SET_CATEGORY.blank()) return true;
  if (d.DAT_NAMEPTR == 0 || !app.names_file.get(d.DAT_NAMEPTR, app.nam)) return false;
  return INCL_CAT(app);
}

}  // namespace

void DATE_DEL(App& app) {
  const Text<1> kind(app.NAME_LIST_MODE == NAME_LIST_DATE_DELETES ? "D" : "N");
  DatesFile& file = app.dates_file;
  DateRecord& d = app.dat;
  const std::int64_t before = file.committed_writes();
  bool ok = file.begin_batch();
  bool stopped = false;
  for (const DeletePass& pass : delete_passes(app.set.SET_FROM_MONTH, app.set.SET_TO_MONTH,
                                              app.set.SET_FROM_YEAR, app.current_year())) {
    if (!ok || stopped) break;
    DateRecord at;
    at.DAT_KIND = kind;
    at.DAT_MONTH = pass.from_month;
    at.DAT_DAY = "00";
    file.set_position(DateKey::Date, at);
    while (file.next(d)) {
      if (d.DAT_KIND != kind || d.DAT_MONTH.view() > pass.to_month.view()) break;
      if (d.DAT_YEAR != pass.year || !candidate(app, d)) continue;
      ESC_CHEK(app);
      if (app.QUIT_ANSWER == "Y") {
        stopped = true;
        break;
      }
      if (d.DAT_MASSDEL == "Y" && !file.remove()) {
        ok = false;
        break;
      }
    }
    if (file.failed()) ok = false;  // a read that failed is not the end of the pass
  }
  // What was deleted before a failure is committed and stays deleted; the stop dialog and the
  // status say what went wrong, and no count is reported.
  std::string why = ok ? std::string() : file.error_message();
  std::string text = ok ? std::string() : file.error_text();
  if (!file.end_batch() && why.empty()) {
    why = file.error_message();
    text = file.error_text();
  }
  const std::int64_t deleted = file.committed_writes() - before;
  if (!why.empty()) {
    stop_dialog(app.screen, why);
    app.STATUS_MESSAGE = text;
    return;
  }
  app.STATUS_MESSAGE = "Deleted " + std::to_string(deleted) + " record(s)";
}

}  // namespace rostella
