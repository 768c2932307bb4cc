// BulkRun: the batches, the Esc poll and the writes of one bulk run.
#include "system/bulk_run.hpp"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "system/dialogs.hpp"

namespace rostella {

template <class R>
BulkRun::Batch& BulkRun::batch_of() {
  if constexpr (std::is_same_v<R, NameRecord>) {
    return names_;
  } else {
    static_assert(std::is_same_v<R, DateRecord>, "a bulk run writes names and dates");
    return dates_;
  }
}

template <class R>
bool BulkRun::fail(const IndexedFile<R>& file) {
  if (!failed_) {
    failed_ = true;
    error_text_ = file.error_text();
    error_message_ = file.error_message();
  }
  return false;
}

// Every change a bulk run makes passes here: the one place to follow what a run changes (a log
// of it, written into the same transaction, belongs here).
template <class R>
bool BulkRun::write(IndexedFile<R>& file, Write what, const R* rec) {
  if (failed_ || finished_) return false;
  Batch& batch = batch_of<R>();
  if (!batch.touched) {
    batch.touched = true;
    batch.committed_before = file.committed_writes();
    if (!file.in_batch()) {
      if (!file.begin_batch(limits_)) return fail(file);
      batch.begun = true;
    }
    const std::int64_t number = undo_run_number();  // sets began_ too
    file.begin_undo_run(number, what_, began_);
  }
  bool ok = false;
  switch (what) {
    case Write::Add:
      ok = file.add(*rec);
      break;
    case Write::Put:
      ok = file.put(*rec);
      break;
    case Write::Remove:
      ok = file.remove();
      break;
  }
  if (!ok) return fail(file);
  ++written_;
  // A waiting key cut the wait for the batch's commit short: the key is answered now, the
  // commit going on meanwhile, before the run's next read of the file waits for that commit.
  // A Y stops the run here (its later writes do nothing, and its next poll says stop).
  if (file.commit_under_way()) static_cast<void>(stop_asked());
  return true;
}

bool BulkRun::add(const NameRecord& rec) {
  return write(app_.names_file, Write::Add, &rec);
}
bool BulkRun::add(const DateRecord& rec) {
  return write(app_.dates_file, Write::Add, &rec);
}
bool BulkRun::put(const NameRecord& rec) {
  return write(app_.names_file, Write::Put, &rec);
}
bool BulkRun::put(const DateRecord& rec) {
  return write(app_.dates_file, Write::Put, &rec);
}
bool BulkRun::remove_name() {
  return write<NameRecord>(app_.names_file, Write::Remove, nullptr);
}
bool BulkRun::remove_date() {
  return write<DateRecord>(app_.dates_file, Write::Remove, nullptr);
}

std::int64_t BulkRun::undo_run_number() {
  if (undo_run_ != 0) return undo_run_;
  // From the clock, in hundredths of a second, so that numbers follow the time of day; past
  // every number either file has seen, so that a clock set back (or a test's fixed clock)
  // never gives one twice.
  const LocalDateTime now = app_.clock.now();
  const std::int64_t by_clock =
      std::int64_t{day_serial(now.year, now.month, now.day)} * 8640000 + now.hundredths;
  undo_run_ = std::max({by_clock, app_.names_file.last_undo_run() + 1, app_.dates_file.last_undo_run() + 1});
  char began[32];
  std::snprintf(began, sizeof began, "%04d-%02d-%02d %02d:%02d", now.year, now.month, now.day,
                static_cast<int>(now.hundredths / 360000), static_cast<int>(now.hundredths / 6000 % 60));
  began_ = began;
  return undo_run_;
}

bool BulkRun::stop_asked() {
  if (stopped_) return true;
  ESC_CHEK(app_);
  if (app_.QUIT_ANSWER != "Y") return false;
  stopped_ = true;
  finish();  // what was done is committed the moment the user stops the run
  return true;
}

template <class R>
bool BulkRun::end(IndexedFile<R>& file, Batch& batch) {
  if (!batch.touched) return true;
  // Marked whole in the transaction of the last batch, so that whole means every write is in.
  const bool logged = file.end_undo_run(!failed_ && !stopped_);
  if (!logged) fail(file);  // said before the batch's end sets the file's error again
  if (!batch.begun || !file.in_batch()) return logged;
  return file.end_batch() && logged ? true : fail(file);
}

bool BulkRun::finish() {
  if (!finished_) {
    finished_ = true;
    // Both batches are ended, whatever the first says; the first failure is the one reported.
    end(app_.names_file, names_);
    end(app_.dates_file, dates_);
  }
  return !failed_;
}

std::int64_t BulkRun::done() const {
  std::int64_t n = 0;
  if (names_.touched) n += app_.names_file.committed_writes() - names_.committed_before;
  if (dates_.touched) n += app_.dates_file.committed_writes() - dates_.committed_before;
  return n;
}

}  // namespace rostella
