// IndexedFile: the indexed record files NAMES.FIL, CATS.FIL and DATES.FIL, each an SQLite
// database with one table (a column per field, the record number as rowid, one key column per
// key). Positioned reads in key order, get by key or record number, add / put / delete, count,
// key rebuild, batched commits. Every operation leaves an error code (0 = success) and a text.
//
// Position model: after a positioning the file stands *between* records; next() reads the
// record after that point and moves past it, previous() reads the one before it and moves back
// over it (so next() then previous() reads the same record twice). get(), add(), put() and
// remove() leave the position alone; a record deleted or added is seen (or not) by the next
// read as its key says.
//
// End of file is not an error. A read that finds no further record returns false with
// error() == EndOfFile (and eof() / bof() set); a read that fails returns false with another
// error, eof() and bof() unchanged, and error_text() in SQLite's own words, as in
// "File System Error (database disk image is malformed)". So a loop is
//
//   while (f.next(buf)) ...;
//   if (f.failed()) stop_dialog(f.error_message());   // "NAMES File System Error (...)"
//
// count() returns -1 when it fails, never a count of 0.
//
// Another program may change the file at any time (a second ROSTELLA on the same folder,
// sqlite3). A put or remove therefore goes through only if the stored record is still the one
// that was read: inside the write's transaction the stored fields are compared with what the
// read found, and when they differ nothing is written and the call fails with
// ChangedElsewhere ("Record changed elsewhere") or DeletedElsewhere ("Record deleted
// elsewhere"). put(buf) and remove() check against the file's last read (or add); a form that
// reads other records of the same file while it is open keeps seen() from the read it edits
// and passes it to put(buf, seen) / remove(seen). After a refusal, get(seen.recno, buf) reads
// the record as it now is (a DeletedElsewhere get fails with RecordNotFound).
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_error.hpp"
#include "data/record_schema.hpp"
#include "data/records.hpp"

namespace rostella {

// A value of the environment variable ROSTELLA_STORE, a list of name=value ("cache_kib=8192,
// mmap_bytes=0"), or fallback when it names none (or a value that is not a number >= 0). It lets
// the benchmarks compare other connection settings in the same program.
std::int64_t store_setting(const char* name, std::int64_t fallback);

// The connection settings of every file: the page cache, the cache of a bulk writer, the
// memory map. The SQL texts below are the one place they are applied: the store runs them, and
// the benchmarks' SQLite floors run the same texts, so a floor always has the program's settings.
// The values are read once, at start.
// The caches are small and there is no memory map, so that the program stays small however
// large the files are: a pass over every name goes through the system's own cache of the file
// (a read a page), and a file that another program cuts short during a long read is an error
// of that read (with a map it was a SIGBUS). docs/benchmarks.md ("Memory after use") has the
// figures of the choice.
struct StoreSettings {
  static inline const int cache_kib = static_cast<int>(store_setting("cache_kib", 4 * 1024));
  static inline const int batch_cache_kib = static_cast<int>(store_setting("batch_cache_kib", 6 * 1024));
  static inline const std::int64_t mmap_bytes = store_setting("mmap_bytes", 0);
  static inline const int batch_autocheckpoint_pages =
      static_cast<int>(store_setting("batch_autocheckpoint_pages", 16384));
  // A batch's bounds on the WAL and on the pages a transaction writes (BatchLimits).
  static inline const std::int64_t batch_written_kib = store_setting("batch_written_kib", 0);
  static inline const std::int64_t batch_wal_kib = store_setting("batch_wal_kib", 64 * 1024);
  // How many deletes a run that asks for it gathers into one statement (BatchLimits).
  static inline const int removes_gathered = static_cast<int>(store_setting("removes_gathered", 4096));
  static inline const double gather_seconds = static_cast<double>(store_setting("gather_ms", 50)) / 1000;
  // The page cache while a batch builds the key indexes it set aside (an import into a nearly
  // empty file): SQLite's sort of the keys takes about as much again.
  static inline const int index_build_cache_kib =
      static_cast<int>(store_setting("index_build_cache_kib", 2 * 1024));
  static constexpr int autocheckpoint_pages = 1000;  // SQLite's own default
  // Whether the main menu gives the page caches' memory back each time it is back on screen
  // (DataFiles::release_memory()).
  static inline const bool release_at_menu = store_setting("release_at_menu", 1) != 0;
  // How much of one statement's journal SQLite keeps in memory before it moves to a temporary
  // file. A write that fires the kept count's trigger (every delete) journals the pages it
  // touches, a few dozen KiB; past SQLite's own 64 KiB (some delete passed it early in nearly
  // every batch of a date delete run over 1,000,000 dates) the journal became a file, and every
  // later statement of that transaction wrote its pages there, a system call each: the run took
  // twice as long. Bounded, so that a statement of many rows still spills, and at most 128 KiB - 1:
  // SQLite moves the memory to the file a bound's worth at a time, and its file layer writes no
  // more than that at once (a larger bound makes the move fail as a full disk).
  static inline const int statement_journal_bytes =
      static_cast<int>(std::min<std::int64_t>(store_setting("statement_journal_bytes", 120 * 1024), 131071));

  // SQLite's settings for the whole process (the statement journal's bound), made once before
  // its first connection, the only time SQLite takes them. Every open of a file calls it, and
  // open_flags() does too, so that a connection opened elsewhere with our flags (the
  // benchmarks' floors) has them as well. false when SQLite was in use before the first call
  // (its defaults then stay).
  static bool configure_library();

  // The flags every file is opened with (sqlite3_open_v2): read and write, and without SQLite's
  // own mutex, since one thread uses a connection.
  static int open_flags();
  // What every connection runs once its file is open (WAL, durable commits, page cache, memory
  // map, temporary tables in memory, the WAL cut back after each checkpoint).
  static std::string connection_sql();
  // What a connection that only reads runs instead (query-only: every write refused; the page
  // cache, the memory map, temporary tables in memory).
  static std::string reader_sql();
  // What begin_batch() changes for a bulk writer, and what end_batch() puts back.
  static std::string batch_sql();
  static std::string after_batch_sql();
};

// When a bulk writer's batch is committed: when its transaction is `seconds` old or holds
// `bytes` of records, whichever comes first (and every `writes` writes, when not 0). A commit
// costs about the index pages the batch touched, so a batch of random keys into a large file
// must be large for its commit not to rewrite most of an index (docs/benchmarks.md has the
// figures); the time bounds what a kill loses.
//
// keys_after_adds: the batch adds records and little else (an import). A transaction of it whose
// first write is an add into a nearly empty file (kNearlyEmpty records or fewer) builds the key
// indexes after its rows, in the same transaction, before its commit: SQLite sorts each key
// once instead of placing every row in three indexes (the sort spills to a temporary file
// past StoreSettings::index_build_cache_kib). No other connection ever sees the file without
// its indexes; a read by key in the batch meanwhile scans the table.
//
// wal_bytes: while a batch runs, the writer's connection runs no checkpoint. A commit that leaves
// the WAL at least that long has it checkpointed by a connection and a thread of their own
// (data/wal_checkpointer.hpp), and the writer's next transaction waits for that checkpoint, so
// that SQLite starts the WAL over at its first write (the WAL stays under about wal_bytes and
// one transaction's pages). key_waiting, when given, cuts that wait short when it says a key is
// waiting, so that a bulk run answers it at once (the checkpoint goes on, and the WAL starts
// over at a later transaction). With key_waiting, the batch's commits are made on that thread as
// well, the writer waiting for each in the same way: a waiting key ends the wait with the commit
// under way (commit_under_way()), and the file's next operation waits for it.
//
// written_bytes (0: no such bound): a transaction is committed as well once it has written that
// much of its pages into the WAL (the pages the small page cache spills while the batch runs;
// not in a transaction that set its keys aside, whose commit builds them). A commit's time goes
// with the pages its transaction left in the WAL: a bound makes commits short, but in a walk
// that dirties pages all over a large file it multiplies the pages written and checkpointed
// (docs/benchmarks.md, "Bulk runs on the names": the name runs 1.5-2 times as long at 16-48 MiB),
// so it is a setting (ROSTELLA_STORE=batch_written_kib=...), off by default.
//
// removes_gathered (0 or 1: none): a batch whose run of reads deletes what it reads (the date
// deletes) has the deletes of the records it read in the batch's own transaction gathered, up to
// that many or for gather_seconds, and made by one statement: a statement a record sets up and
// closes the table's cursors and its triggers' frames each time, most of such a run's work. The
// first delete of each transaction is made at once (the records read before it are checked
// against the file). What is gathered is deleted before anything else is done with the file: a
// write, a commit (by the bounds, commit_batch(), end_batch(), close()), the end of the run of
// reads (end_reads(), a positioning, a get, a count), a new or ended undo run; a record is counted
// (committed_writes(), gathered_removes()) only once it is deleted. A failure of that delete is
// the next write's or end_batch()'s, as a failed commit_batch() is; what the batch did before it
// is still committed.
struct BatchLimits {
  double seconds = 5.0;
  std::int64_t bytes = std::int64_t{64} << 20;
  std::int64_t written_bytes = StoreSettings::batch_written_kib * std::int64_t{1024};
  std::int64_t wal_bytes = StoreSettings::batch_wal_kib * std::int64_t{1024};
  int writes = 0;
  bool keys_after_adds = false;
  int removes_gathered = 0;
  double gather_seconds = 0.05;
  std::function<bool()> key_waiting;
  static constexpr std::int64_t kNearlyEmpty = 1000;
};

// How a file is opened. ReadWrite: for the screens and every command that may write, with every
// check at open (the file's identity, its version, one statement over every column). ReadOnly:
// for a command that only reads: a query-only connection (a reader of the WAL like any other, so
// it sees every commit and is safe beside the screens; the last to close still removes the
// WAL), the same checks of the file, and no statement prepared before its first use; every
// write fails with AccessDenied.
enum class OpenMode { ReadWrite, ReadOnly };

template <class R>
class IndexedFile {
 public:
  using Record = R;
  using Key = typename RecordSchema<R>::Key;

  IndexedFile();
  ~IndexedFile();  // commits an open batch, then closes
  IndexedFile(const IndexedFile&) = delete;
  IndexedFile& operator=(const IndexedFile&) = delete;
  IndexedFile(IndexedFile&&) noexcept;
  IndexedFile& operator=(IndexedFile&&) noexcept;

  // Creates a new empty file of this kind; fails (and writes nothing) when path exists.
  [[nodiscard]] static bool create(const std::filesystem::path& path, std::string& error_text);

  // Opens an existing file. Never creates one: a missing file, a file that is not one of ours
  // of this kind, or one that cannot be read and written fails, and nothing is written to it.
  // ReadOnly: see OpenMode.
  [[nodiscard]] bool open(const std::filesystem::path& path, OpenMode mode = OpenMode::ReadWrite);
  void close();
  bool is_open() const;
  const std::filesystem::path& path() const;

  // Positioning in a key.
  void set_before_first(Key k);                                   // before the first record
  void set_after_last(Key k);                                     // after the last record
  void set_position(Key k, const R& buf);                         // before the first key >= buf's
  void set_position_at(Key k, const R& buf, std::int32_t recno);  // before (buf's key, recno)
  Key current_key() const;
  // Changes with every read, positioning and end of a run of reads (and so with every write but
  // the delete or rewrite of the record just read that lets the run go on): while it is the
  // same, the file stands where a pass that noted it left it, whatever record_number() says.
  std::uint64_t position_serial() const;

  // Reads in the order of the last positioning. false at the end (eof()) / beginning (bof());
  // the buffer is then unchanged and the error is EndOfFile. eof() and bof() tell what the last
  // read found, they do not look ahead: a loop tests the result of next() itself, so that the
  // last record is never taken twice.
  [[nodiscard]] bool next(R& buf);
  [[nodiscard]] bool previous(R& buf);
  // next() taking only `fields` (the other fields of buf keep their values), for a pass that
  // only reads: the columns it does not use are not decoded, and nothing of the record is kept
  // to check a write against. It is the record last read for record_number(), but seen() has
  // none of its fields (whole is false), and a put or remove of it fails with NoCurrentRecord
  // until it is read whole. The same run of reads as next()'s, for one set of fields.
  [[nodiscard]] bool next(R& buf, FieldSet fields);
  bool eof() const;
  bool bof() const;

  // A run of next() (or previous()) calls steps one SQLite statement, which holds a read
  // snapshot of the file while it runs. Positioning, a get, a write, a turn of direction and
  // end_reads() end the run, and the next read starts from the position again, seeing every
  // commit made meanwhile; only the delete of the record just read, in a batch whose transaction
  // the run was read in, lets the run go on. The program calls end_reads() on every file
  // before it waits for a key, so a list never holds a snapshot (nor keeps the WAL from being
  // checkpointed) while the user thinks.
  void end_reads();

  // Reads every record in record-number order, for counts over the whole file, taking only the
  // fields of the columns named (the other fields of buf keep their values), so a count reads
  // what it counts and no more. start_record_scan() goes back before the first record and fails
  // for a column that is not the file's; next_in_record_order() is false at the end (EndOfFile).
  // The scan is a run of reads like next()'s (end_reads() ends it, and it then goes on after
  // the record it read last); the position in a key and the record last read (record_number(),
  // seen()) are left alone, so a write never lands on a record read only in part.
  [[nodiscard]] bool start_record_scan(const std::vector<std::string>& columns);
  [[nodiscard]] bool next_in_record_order(R& buf);

  // One read snapshot for a run of reads that mixes gets and streams (a command that reads many
  // records and ends): every read from hold_snapshot() to release_snapshot() sees the file as
  // it was at the first, without a read transaction of its own each. No write may be made
  // meanwhile (it fails); every wait for a key releases it (DataFiles::before_wait()).
  bool hold_snapshot();
  void release_snapshot();
  bool holds_snapshot() const;

  // Moves the position over n records (n < 0: backwards) without reading them into a buffer.
  // Returns how many were passed; fewer than |n| sets eof() / bof() and EndOfFile.
  int skip(int n);

  // The first record (lowest record number) whose key k equals the key fields of buf.
  [[nodiscard]] bool get(Key k, R& buf);
  // The record with this record number.
  [[nodiscard]] bool get(std::int32_t recno, R& buf);
  // The same taking only `fields`, as next(buf, fields) does (a record read in part: no put or
  // remove goes by it), for a command that shows a few fields of each record it looks up.
  [[nodiscard]] bool get(std::int32_t recno, R& buf, FieldSet fields);

  // The record number of the record last read (or added); 0 before any.
  std::int32_t record_number() const;

  // A record as it was read: its number and its fields as stored. recno 0: nothing read.
  struct Seen {
    std::int32_t recno = 0;
    R stored{};
    bool whole = true;  // false: read in part (stored is not the record); no write may rely on it
  };
  // The record last read (or added or put), as stored.
  const Seen& seen() const;

  // Adds buf as a new record; record_number() is its number afterwards (never reused).
  [[nodiscard]] bool add(const R& buf);
  // Rewrites the record last read (or added) from buf, if it is still stored as read.
  [[nodiscard]] bool put(const R& buf);
  // Rewrites record seen.recno from buf, if it is still stored as seen; it becomes the record
  // last read.
  [[nodiscard]] bool put(const R& buf, const Seen& seen);
  // Deletes the record last read (or added), if it is still stored as read; record_number() is
  // 0 afterwards.
  [[nodiscard]] bool remove();
  // Deletes record seen.recno, if it is still stored as seen.
  [[nodiscard]] bool remove(const Seen& seen);

  // The number of records; -1 (and the error) when it cannot be had.
  std::int64_t count();
  // The number of records whose key k is at or after from's and before to's (from the key fields
  // of the two buffers), counted without reading them; -1 (and the error) when it cannot be had.
  // The position is left alone.
  std::int64_t count_between(Key k, const R& from, const R& to);

  // Rebuilds key k from the whole file (NAM_ZIPKEY before a pass in zip order). Every key is
  // also kept current on every write, so this is a repair, never a requirement.
  [[nodiscard]] bool build_key(Key k);

  static void clear(R& buf) { buf = R{}; }

  // ---- Stable UIDs for other programs (vCard, iCalendar; a table the screens never show) ----
  // Each UID kept with the record it belongs to and the name of the file it was last read from
  // or written to in a folder of one file a record (href; empty: none yet).
  struct Uid {
    std::int32_t recno = 0;
    std::string uid;
    std::string href;
  };
  // Gives every record that has none a new random UID ("urn:uuid:" and a version 4 UUID), in
  // one statement.
  bool ensure_uids();
  // Every UID kept, by record number (whether or not the record is still there).
  std::vector<Uid> uids();
  // The record a UID belongs to; 0 for none.
  std::int32_t recno_of_uid(std::string_view uid);
  // Ties uid (and href) to recno, in the transaction of a batch when one is open.
  bool set_uid(std::int32_t recno, std::string_view uid, std::string_view href);
  bool forget_uid(std::string_view uid);

  // ---- The undo log of bulk runs (data/undo_log.hpp has its tables) ----
  // From begin_undo_run() to end_undo_run(), every add, put and remove also keeps, in its own
  // transaction, what it changed, under the run's number `run` (higher is newer). The run is
  // entered in the file's list (began, what) with its first write; runs older than the last ten
  // are dropped then. end_undo_run(true) marks it whole (it did all it set out to do); a run
  // never ended so (stopped with Esc, failed, killed) lists as stopped part way.
  void begin_undo_run(std::int64_t run, std::string_view what, std::string_view began);
  [[nodiscard]] bool end_undo_run(bool whole);

  struct UndoRun {
    std::int64_t run = 0;
    std::string began, what;
    std::int64_t records = 0;  // records added, rewritten or deleted
    bool whole = false;
    bool restored = false;
  };
  // The runs the file keeps, newest first; none when the file has no log.
  std::vector<UndoRun> undo_runs();
  // The highest run number the file has seen; 0 for none.
  std::int64_t last_undo_run();

  // Takes run `run` back in one transaction: each record it deleted comes back under its own
  // record number, each it rewrote gets its old fields, each it added is removed; a record
  // changed since the run (or gone) is left as it is and counted in changed_since. The run is
  // then marked restored. false (nothing changed) on a failure.
  struct UndoResult {
    std::int64_t restored = 0;
    std::int64_t changed_since = 0;
  };
  [[nodiscard]] bool restore_run(std::int64_t run, UndoResult& result);

  // A consistent copy of the whole file, as committed, into the new file dest (SQLite's online
  // backup: correct while other programs write the file; what this connection has not yet
  // committed is committed first). Fails, writing nothing, when dest exists; a failure half-way
  // leaves no dest behind.
  [[nodiscard]] bool backup_to(const std::filesystem::path& dest);

  // Batched commits for bulk writers: from begin_batch() on, writes share one transaction,
  // committed by time and size (BatchLimits); end_batch() commits what is done and returns to
  // one commit per write. A batch still open when the file is closed is committed.
  // committed_writes() counts writes whose commit has returned (durable: synchronous=FULL).
  [[nodiscard]] bool begin_batch(BatchLimits limits = {});
  // The same, committing at least every `writes` writes as well.
  [[nodiscard]] bool begin_batch(int writes) { return begin_batch(BatchLimits{.writes = writes}); }
  [[nodiscard]] bool end_batch();
  bool in_batch() const;
  // Commits the batch's writes so far, the batch staying open: the program calls it before every
  // wait for a key, so a bulk run stopped for a question (Esc) has its work on the disk and holds
  // no write lock while the user answers. A failure of that commit is reported by the batch's
  // next write (or end_batch()).
  void commit_batch();
  std::int64_t committed_writes() const;
  // A batch's commit goes on beside the program when a waiting key cut the wait for it short
  // (BatchLimits::key_waiting): true from then until the next call on the file, which waits for
  // it first (a failure of it is the batch's, reported by its next write or end_batch()), so
  // that the caller can answer the key meanwhile. It touches nothing of the file.
  bool commit_under_way() const;
  // The deletes gathered and not made yet (BatchLimits::removes_gathered).
  std::int64_t gathered_removes() const;

  // Gives the memory of the page cache back (SQLite's pages of this file that no read holds,
  // and the pages of a memory map, when there is one); what is read later comes again from the
  // file, through the system's own cache of it.
  void release_memory();

  int error_code() const { return static_cast<int>(error()); }
  FileError error() const;
  const std::string& error_text() const;
  // The last operation failed for a reason other than reaching the end (or beginning) of the
  // file: what a list must stop on instead of taking it for the end of the list.
  bool failed() const { return error() != FileError::None && error() != FileError::EndOfFile; }
  // The file's short name ("NAMES" for NAMES.FIL), as start-up and the stop dialog say it.
  std::string short_name() const;
  // The short name, a blank and the error text: "NAMES File System Error (disk I/O error)".
  std::string error_message() const;

  // The bytes stored in key k's column for buf (components cut, padded, letters upper-cased,
  // blanks lowest). Keys compare as these bytes do.
  static std::string key_bytes(Key k, const R& buf);
  // The columns a read in key k's order takes, as a SELECT lists them ("rowid, <key>, <every
  // field>"): what next(), previous() and get() read a record with.
  static std::string read_columns(Key k);

  struct Impl;

 private:
  // impl_ after the wait for a commit under way: what every operation that may use the
  // connection goes through (only the accessors of plain state read impl_ itself).
  Impl& fenced();
  std::unique_ptr<Impl> impl_;
};

using NamesFile = IndexedFile<NameRecord>;
using CatsFile = IndexedFile<CatRecord>;
using DatesFile = IndexedFile<DateRecord>;

extern template class IndexedFile<NameRecord>;
extern template class IndexedFile<CatRecord>;
extern template class IndexedFile<DateRecord>;

}  // namespace rostella
