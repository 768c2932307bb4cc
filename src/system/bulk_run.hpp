// BulkRun: one run of a bulk operation (a change of categories in the selected names, a mass add
// or delete of names, dates or notes, an import): the batches of the files it writes, its Esc
// poll between records, and the one place every write of the run goes through.
//
// - The first write to a file begins that file's batch with the run's limits (by default the
//   data layer's: a commit when the transaction is old or large enough); finish() ends every
//   batch begun, committing what is done. The destructor finishes a run not finished (a
//   ProgramStop thrown by the stop dialog too).
// - Every add, put and remove of the run goes through add(), put(), remove_name() and
//   remove_date() here, each passing write(), and nowhere else, so that what a run changes is
//   seen in one place.
// - stop_asked() is the poll between records (ESC_CHEK): true when the user answered Y. Its
//   question, like every wait for a key, commits the batches first, so what was done is on the
//   disk and no write lock is held while the user answers. A Y finishes the run (and the
//   caller stops). A write whose batch commit a waiting key cut short (the commit going on
//   beside the run) polls at once, so that the key is answered before the commit ends.
// - A failed write stops the run: it returns false, failed() is set, error_text() is the file's
//   own text and error_message() the same after the file's short name; no later write of the
//   run is made. A batch commit that fails (at finish() or before a question) fails the run too.
// - Every write is also kept in the undo log of the file it changes (IndexedFile's undo run),
//   in the same transaction, under the run's name `what` and one run number for both files,
//   so that `rostella restore` can take the run back. A run that ends by finish() without a
//   failure or a stop is marked whole; any other lists as stopped part way.
// - written() counts the writes made (the running count a screen shows; a delete the file has
//   gathered, BatchLimits::removes_gathered, only once it is made); done() is
//   how many of them are committed, which after finish() is what the run did: a failure that
//   took the uncommitted rest of a batch with it is not counted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "data/indexed_file.hpp"
#include "system/app.hpp"

namespace rostella {

class BulkRun {
 public:
  // `what` names the run in the undo log's list ("Name deletes", "Import", ...); `limits` are
  // the batches' (a run that only adds, an import, says so: BatchLimits::keys_after_adds).
  // A wait of a batch for its checkpoint or its commit ends when a key is waiting, so that Esc
  // is answered.
  BulkRun(App& app, std::string_view what, BatchLimits limits = {})
      : app_(app), what_(what), limits_(std::move(limits)) {
    if (!limits_.key_waiting) limits_.key_waiting = [this] { return app_.screen.key_waiting(); };
  }
  ~BulkRun() { finish(); }
  BulkRun(const BulkRun&) = delete;
  BulkRun& operator=(const BulkRun&) = delete;

  // The writes of the run, on the App's names file (a NameRecord) or dates file (a DateRecord).
  // put() and remove_...() act on the record that file read last, as IndexedFile's do.
  bool add(const NameRecord& rec);
  bool add(const DateRecord& rec);
  bool put(const NameRecord& rec);
  bool put(const DateRecord& rec);
  bool remove_name();
  bool remove_date();

  // Esc between records: true when the user asked to stop ("Quit this? Y/N" answered Y).
  bool stop_asked();

  // Ends the batches begun, committing what is done; false (and failed()) when a commit failed.
  // Later calls do nothing and say the same.
  bool finish();

  bool failed() const { return failed_; }
  const std::string& error_text() const { return error_text_; }
  const std::string& error_message() const { return error_message_; }

  std::int64_t written() const {
    return written_ - app_.names_file.gathered_removes() - app_.dates_file.gathered_removes();
  }
  std::int64_t done() const;

 private:
  enum class Write { Add, Put, Remove };

  // What the run did to one file: whether it wrote to it, whether it began the file's batch
  // (not when the file was in one already), and the file's committed writes before the run's
  // first write.
  struct Batch {
    bool touched = false;
    bool begun = false;
    std::int64_t committed_before = 0;
  };

  template <class R>
  bool write(IndexedFile<R>& file, Write what, const R* rec);
  template <class R>
  Batch& batch_of();
  template <class R>
  bool fail(const IndexedFile<R>& file);
  template <class R>
  bool end(IndexedFile<R>& file, Batch& batch);

  // The run's number in the undo log: later than every run either file has kept.
  std::int64_t undo_run_number();

  App& app_;
  std::string what_;
  BatchLimits limits_;
  std::int64_t undo_run_ = 0;
  std::string began_;
  bool stopped_ = false;
  Batch names_, dates_;
  std::int64_t written_ = 0;
  bool failed_ = false;
  bool finished_ = false;
  std::string error_text_, error_message_;
};

}  // namespace rostella
