#include "data/indexed_file.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#include "data/file_identity.hpp"
#include "data/sqlite_codec.hpp"
#include "data/undo_log.hpp"
#include "data/wal_checkpointer.hpp"

namespace rostella {

std::int64_t store_setting(const char* name, std::int64_t fallback) {
  const char* list = std::getenv("ROSTELLA_STORE");
  if (!list) return fallback;
  const std::string_view all(list);
  const std::string_view want(name);
  for (std::size_t at = 0; at <= all.size();) {
    std::size_t end = all.find(',', at);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view item = all.substr(at, end - at);
    at = end + 1;
    if (item.size() <= want.size() || item.substr(0, want.size()) != want || item[want.size()] != '=')
      continue;
    const std::string_view digits = item.substr(want.size() + 1);
    std::int64_t v = 0;
    const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec == std::errc() && p == digits.data() + digits.size() && v >= 0) return v;
  }
  return fallback;
}

namespace {

struct DbClose {
  void operator()(sqlite3* d) const { sqlite3_close_v2(d); }
};
struct StmtFinalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// A statement prepared when it is first used: a run of the program uses few of a file's
// statements (the menu none of the name keys' twelve compound ones), and preparing them all at
// the start was half of start-up. Its SQL is written when first needed too (by make, when sql is
// empty): the texts of a names file's statements are some 20 KB that a start need not build.
struct LazyStmt {
  std::string sql;
  Stmt stmt;
  std::function<std::string()> make;
};

// Resets a statement when a read is done with it, so no read transaction stays open.
struct ResetOnExit {
  sqlite3_stmt* s;
  ~ResetOnExit() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

int exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// Numbers for position_serial(), one sequence for every file, so that no two moves of any file
// (nor of a file closed and opened again) ever share one.
std::uint64_t next_move() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

bool StoreSettings::configure_library() {
  // SQLITE_MISUSE when SQLite has been used already (a test's own connection first): then its
  // default stays, which changes only how fast a write is.
  static const bool configured =
      sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, statement_journal_bytes) == SQLITE_OK;
  return configured;
}

int StoreSettings::open_flags() {
  configure_library();
  return SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
}

std::string StoreSettings::connection_sql() {
  // The WAL is cut back to its limit after each checkpoint, so a bulk run leaves no large file.
  // Temporary data goes to files: a statement journal (deletes, with the count's trigger) stays
  // in memory up to statement_journal_bytes all the same, and a large one (the sort of a key
  // index built after an import's rows: 18 MB of the program's memory at 1,000,000 names when
  // it was kept in memory) is held in the system's cache of the file, not in the program.
  return "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -" +
         std::to_string(cache_kib) +
         "; PRAGMA temp_store = FILE; PRAGMA journal_size_limit = 67108864; PRAGMA mmap_size = " +
         std::to_string(mmap_bytes) +
         "; PRAGMA wal_autocheckpoint = " + std::to_string(autocheckpoint_pages) + ";";
}

// A connection that only reads writes nothing: no journal or commit settings, only the caches,
// and query_only, by which SQLite refuses any write made through it.
std::string StoreSettings::reader_sql() {
  return "PRAGMA query_only = 1; PRAGMA cache_size = -" + std::to_string(cache_kib) +
         "; PRAGMA temp_store = FILE; PRAGMA mmap_size = " + std::to_string(mmap_bytes) + ";";
}

// Fewer, larger checkpoints while a bulk run commits batch after batch, and a somewhat larger
// page cache for the index pages that random key inserts touch (small all the same: it bounds
// the memory of a run over 1,000,000 names).
std::string StoreSettings::batch_sql() {
  return "PRAGMA wal_autocheckpoint = " + std::to_string(batch_autocheckpoint_pages) +
         "; PRAGMA cache_size = -" + std::to_string(batch_cache_kib) + ";";
}

std::string StoreSettings::after_batch_sql() {
  return "PRAGMA wal_autocheckpoint = " + std::to_string(autocheckpoint_pages) + "; PRAGMA cache_size = -" +
         std::to_string(cache_kib) + ";";
}

// ---- the implementation -------------------------------------------------------------------

template <class R>
struct IndexedFile<R>::Impl {
  using T = RecordSchema<R>;
  static constexpr std::size_t nkeys = T::key_columns.size();

  Db db;
  std::filesystem::path path;

  // update rewrites every column, for a change that moves a key.
  LazyStmt by_rowid, insert, update, erase;
  // A change that moves no key sets only the fields it changes, leaving the key columns out
  // (SQLite rewrites the entry of every index whose column an UPDATE sets, even to the same
  // value: in a bulk change of 1,000,000 names, most of its work), and its undo log keeps only
  // their old values. Statements by the set of fields (bit i: the i-th field), prepared when
  // first used; a bulk run uses one or a few.
  struct FieldStmts {
    std::uint64_t fields = 0;
    Stmt update;
  };
  std::vector<FieldStmts> by_fields;
  // What a rewrite changes, for its log row: the fields and keys (bit i: the i-th) that differ
  // from the record as read, and the record it leaves.
  struct Change {
    std::uint64_t fields = 0, keys = 0;
    const R* after = nullptr;
  };
  static constexpr std::size_t kFieldSetsKept = 32;
  std::array<LazyStmt, nkeys> next, prev, next_pos, prev_pos, by_key;
  // The forward reads of some fields (next(buf, fields)), prepared for each set when first used.
  struct PartRead {
    std::uint64_t fields = 0;
    LazyStmt stmt;
  };
  std::array<std::vector<PartRead>, nkeys> next_part;
  std::vector<PartRead> get_part;  // the gets by record number of some fields (get(recno, buf, fields))
  // The transactions' statements and the kept count's: prepared at a read-write open, on first
  // use at a read-only one (which runs none of them, or only the count).
  LazyStmt count, begin, commit, rollback;
  std::array<Stmt, nkeys> count_range;  // prepared when first used
  std::string range_lo, range_hi;       // the keys bound to count_range
  sqlite3_stmt* stream = nullptr;       // the statement a run of reads is stepping, if any
  std::uint64_t moves = next_move();    // position_serial()
  // The record-order scan: its statement, the columns it reads (in field order) and the
  // record it read last.
  Stmt scan;
  std::string scan_sql;
  std::vector<bool> scan_fields;
  std::int64_t scan_rowid = 0;

  Key key{};
  std::string cur_key;  // the position: before every record >= (cur_key, cur_rowid)
  std::int64_t cur_rowid = 0;
  bool at_eof = false;
  bool at_bof = false;
  Seen read;  // the record last read, added or put
  // The write transaction the record last read was read in (0: none); transactions are counted.
  std::uint64_t read_txn = 0;
  std::uint64_t txn_serial = 0;

  bool in_txn = false;
  bool snapshot = false;  // a read transaction held by hold_snapshot()
  bool batching = false;  // false: one commit per write
  BatchLimits limits;
  std::chrono::steady_clock::time_point txn_began;
  int pending = 0;
  std::int64_t pending_bytes = 0;
  std::int64_t committed = 0;
  // A batch's commit that failed while nobody was writing (before a wait for a key): the error
  // the next write of the batch, or end_batch(), reports, so that no loss goes unsaid.
  bool batch_broken = false;
  FileError broken_err = FileError::None;
  std::string broken_text;
  // The batch's checkpoints, made beside it (BatchLimits::wal_bytes); none when its connection
  // could not be had, and the writer then checkpoints at its commits as a single writer does.
  std::unique_ptr<WalCheckpointer> checkpointer;
  std::int64_t wal_frames = 0;  // in the WAL at the last commit of the batch
  // A batch's COMMIT handed to the checkpointer's thread and not yet settled (its wait cut short
  // by a waiting key), and the writes it commits: until settle_commit(), nothing on this thread
  // uses the connection (IndexedFile::fenced()).
  bool commit_handed = false;
  int handed_writes = 0;
  std::int64_t page_size = 4096;
  sqlite3_int64 pages_written_at_begin = 0;  // SQLite's count of pages written, at the transaction's begin

  FileError err = FileError::None;
  std::string err_text;

  // The bulk run whose writes are logged for undo (0: none); entered in the file's list of runs
  // with its first write.
  std::int64_t undo_run = 0;
  std::string undo_what, undo_began;
  bool undo_registered = false;
  Stmt undo_log_added;
  // The log rows of deletes and rewrites (undo_log_write_sql), prepared when first used in a run:
  // a delete's, and a rewrite's by the fields and keys it changed.
  struct LogStmt {
    std::uint64_t fields = 0, keys = 0;
    Stmt insert;
  };
  Stmt undo_log_deleted;
  std::vector<LogStmt> undo_log_rewritten;
  std::array<std::string, nkeys> old_key_buf;  // a rewrite's keys as they were, for its log row
  // The records a batch added and has not logged yet, first and last number: a batch's adds
  // are logged by one statement, before its next write of another kind and before its commit,
  // so the log keeps the order of the writes. Nothing else can add to the file while the
  // batch's transaction holds it, so every record between the two is one of them.
  std::int64_t unlogged_first = 0, unlogged_last = 0;
  Stmt uid_insert, uid_lookup;   // prepared with their first use
  bool uid_table = false;        // the UID table is known to be there
  std::int64_t added_rowid = 0;  // of the last insert, before a log row is written after it
  // The key bytes of the record being written, built into the same buffers for every write.
  std::array<std::string, nkeys> key_buf;

  // The key indexes set aside in this transaction, built again before its commit
  // (BatchLimits::keys_after_adds).
  bool keys_set_aside = false;

  // The deletes gathered (BatchLimits::removes_gathered): record numbers read by the run of
  // reads in the write transaction still open, behind its position, so deleting them later
  // leaves the run as it is. Deleted by erase_gathered, a statement of erase_gathered_size
  // record numbers, and their log rows by log_gathered.
  std::vector<std::int64_t> gathered;
  std::chrono::steady_clock::time_point gathered_since;
  Stmt erase_gathered, log_gathered;
  int erase_gathered_size = 0;

  // After a failed open: closes what was opened, keeping the error and the path.
  bool abandon() {
    const FileError e = err;
    std::string text = std::move(err_text);
    std::filesystem::path p = std::move(path);
    *this = Impl{};
    path = std::move(p);
    err = e;
    err_text = std::move(text);
    return false;
  }

  bool ok() {
    err = FileError::None;
    err_text.clear();
    return true;
  }
  bool fail(FileError e, std::string detail = {}) {
    err = e;
    err_text = file_error_text(e);
    if (!detail.empty()) err_text += " (" + detail + ")";
    return false;
  }
  // SQLite's words for a failure with code rc: the connection's message while it still belongs
  // to the call that failed, else the code's own text (never "not an error").
  std::string sqlite_text(int rc) const {
    if (db && sqlite3_extended_errcode(db.get()) == rc) return sqlite3_errmsg(db.get());
    return sqlite3_errstr(rc);
  }
  bool fail_sqlite(int rc) { return fail_sqlite(rc, sqlite_text(rc)); }
  bool fail_sqlite(int rc, const std::string& text) {
    const int primary = rc & 0xFF;
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
      return fail(FileError::DuplicateKey);
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH)
      return fail(FileError::AccessDenied, sqlite3_errstr(rc));
    if (primary == SQLITE_NOTADB) return fail(FileError::NotOurFile);
    return fail(FileError::Storage, text);
  }

  std::size_t ki(Key k) const { return static_cast<std::size_t>(k); }

  Stmt prepare(const std::string& sql, int& rc) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v3(db.get(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    return Stmt(s);
  }

  // The prepared statement of s, prepared now if it was not; on failure nullptr, and the error
  // is the file's.
  sqlite3_stmt* use(LazyStmt& s) {
    if (!s.stmt) {
      if (s.sql.empty() && s.make) s.sql = s.make();
      int rc = SQLITE_OK;
      s.stmt = prepare(s.sql, rc);
      if (rc != SQLITE_OK) {
        s.stmt.reset();
        fail_sqlite(rc);
        return nullptr;
      }
    }
    return s.stmt.get();
  }

  // Prepares the statements of the transactions (at a read-write open), and writes out the
  // others' SQL for use(); SQLITE_OK, or the first failure's code (and its text in failure_text:
  // the statements after it would overwrite the connection's message).
  int prepare_all(std::string& failure_text, bool writable) {
    const std::string t = T::table;
    int first_failure = SQLITE_OK;
    bool good = true;
    auto now = [&](Stmt& s, const std::string& sql) {
      int rc = SQLITE_OK;
      s = prepare(sql, rc);
      if (rc != SQLITE_OK && good) {
        good = false;
        first_failure = rc;
        failure_text = sqlite_text(rc);
      }
    };
    auto p = [](LazyStmt& s, std::string sql) {
      s.sql = std::move(sql);
      s.stmt.reset();
      s.make = nullptr;
    };
    // A statement whose SQL make writes when the statement is first used.
    auto later = [](LazyStmt& s, std::function<std::string()> make) {
      s.sql.clear();
      s.stmt.reset();
      s.make = std::move(make);
    };
    later(by_rowid, [] {
      return "SELECT rowid, x''" + field_list<R>() + " FROM " + std::string(T::table) + " WHERE rowid = ?1";
    });
    later(insert, [] { return insert_sql(); });
    later(update, [] { return update_sql(); });
    by_fields.clear();
    p(erase, "DELETE FROM " + t + " WHERE rowid = ?1");
    p(begin, "BEGIN IMMEDIATE");
    p(commit, "COMMIT");
    p(rollback, "ROLLBACK");
    p(count, "SELECT n FROM " + count_table<R>());
    if (writable) {
      for (LazyStmt* s : {&begin, &commit, &rollback}) now(s->stmt, s->sql);
    }
    get_part.clear();
    for (std::size_t i = 0; i < nkeys && good; ++i) {
      const Key key_i = static_cast<Key>(i);
      later(next[i], [i, key_i] { return two_branch(i, read_columns(key_i), true); });
      later(prev[i], [i, key_i] { return two_branch(i, read_columns(key_i), false); });
      later(next_pos[i], [i] { return two_branch(i, "rowid, " + std::string(T::key_columns[i]), true); });
      later(prev_pos[i], [i] { return two_branch(i, "rowid, " + std::string(T::key_columns[i]), false); });
      next_part[i].clear();
      later(by_key[i], [i, key_i] {
        return "SELECT " + read_columns(key_i) + " FROM " + std::string(T::table) + " WHERE " +
               T::key_columns[i] + " = ?1 ORDER BY rowid LIMIT 1";
      });
    }
    return first_failure;
  }

  // The insert of a record with its keys. The kept count's trigger makes every insert a
  // statement that could fail halfway, which SQLite guards with a statement journal of each page
  // it touches (three times the cost of the insert itself). Where no constraint can fail in
  // earnest (no unique key), OR ROLLBACK lets SQLite do without it; a unique key's refusal must
  // not roll back a whole batch.
  static std::string insert_sql() {
    std::string cols, vals;
    for (const auto& f : field_names<R>()) {
      cols += (cols.empty() ? "" : ", ") + f;
      vals += vals.empty() ? "?" : ", ?";
    }
    for (const char* k : T::key_columns) {
      cols += std::string(", ") + k;
      vals += ", ?";
    }
    const bool unique_key =
        std::find(T::key_unique.begin(), T::key_unique.end(), true) != T::key_unique.end();
    return std::string(unique_key ? "INSERT INTO " : "INSERT OR ROLLBACK INTO ") + T::table + " (" + cols +
           ") VALUES (" + vals + ")";
  }
  // The rewrite of every field and key of a record.
  static std::string update_sql() {
    std::string set;
    for (const auto& f : field_names<R>()) set += (set.empty() ? "" : ", ") + f + " = ?";
    for (const char* k : T::key_columns) set += std::string(", ") + k + " = ?";
    return update_verb() + T::table + " SET " + set + " WHERE rowid = ?";
  }

  // Whether the file has the table with every column: SQLITE_OK, SQLITE_ERROR for a table or
  // column that is not there, or the failure to read the schema. Looked up in the schema SQLite
  // has read, without a statement compiled for it (sqlite3_table_column_metadata: SQLite built
  // with its column metadata, as Debian's libsqlite3 is).
  int check_columns(std::string& failure_text) {
    auto has = [&](const char* column) {
      return sqlite3_table_column_metadata(db.get(), "main", T::table, column, nullptr, nullptr, nullptr,
                                           nullptr, nullptr);
    };
    int rc = has("rowid");
    for (const auto& f : field_names<R>())
      if (rc == SQLITE_OK) rc = has(f.c_str());
    for (const char* k : T::key_columns)
      if (rc == SQLITE_OK) rc = has(k);
    if (rc != SQLITE_OK) failure_text = sqlite_text(rc);
    return rc;
  }

  // Keyset streams in two branches: the rest of the current key's duplicates, then the keys
  // after it. One exact seek each; a row-value comparison would seek on the key alone and walk
  // every duplicate before the position.
  static std::string two_branch(std::size_t key, const std::string& cols, bool forward) {
    const std::string k = T::key_columns[key];
    const std::string sel = "SELECT " + cols + " FROM " + std::string(T::table);
    if (forward)
      return "SELECT * FROM (" + sel + " WHERE " + k + " = ?1 AND rowid >= ?2 ORDER BY rowid)" +
             " UNION ALL SELECT * FROM (" + sel + " WHERE " + k + " > ?1 ORDER BY " + k + ", rowid)";
    return "SELECT * FROM (" + sel + " WHERE " + k + " = ?1 AND rowid < ?2 ORDER BY rowid DESC)" +
           " UNION ALL SELECT * FROM (" + sel + " WHERE " + k + " < ?1 ORDER BY " + k + " DESC, rowid DESC)";
  }

  // ", a, b, ...": the columns of `fields`, in field order, for a select list that reads them.
  static std::string field_columns(FieldSet fields) {
    std::string cols;
    std::size_t i = 0;
    R probe{};
    T::visit(probe, [&](const char* name, const auto&) {
      if (fields.has(i++)) cols += std::string(", ") + name;
    });
    return cols;
  }

  // The forward read of key k taking only `fields`.
  LazyStmt& part_read(std::size_t k, FieldSet fields) {
    for (PartRead& r : next_part[k])
      if (r.fields == fields.bits()) return r.stmt;
    const std::string cols = "rowid, " + std::string(T::key_columns[k]) + field_columns(fields);
    next_part[k].push_back({fields.bits(), {two_branch(k, cols, true), nullptr}});
    return next_part[k].back().stmt;
  }
  // The get by record number taking only `fields`.
  LazyStmt& part_get(FieldSet fields) {
    for (PartRead& r : get_part)
      if (r.fields == fields.bits()) return r.stmt;
    get_part.push_back({fields.bits(),
                        {"SELECT rowid, x''" + field_columns(fields) + " FROM " + std::string(T::table) +
                             " WHERE rowid = ?1",
                         nullptr}});
    return get_part.back().stmt;
  }

  void read_row(sqlite3_stmt* s, R& buf) {
    int c = 2;
    T::visit(buf, [&](const char*, auto& field) { read_field(s, c++, field); });
  }
  void read_row(sqlite3_stmt* s, R& buf, FieldSet fields) {
    int c = 2;
    std::size_t i = 0;
    T::visit(buf, [&](const char*, auto& field) {
      if (fields.has(i++)) read_field(s, c++, field);
    });
  }

  // Copied in place: a Seen built first and then assigned would copy the record twice a row.
  void note_read(std::int64_t rowid, const R& buf) {
    read.recno = static_cast<std::int32_t>(rowid);
    read.stored = buf;
    read.whole = true;
    read_txn = in_txn ? txn_serial : 0;
  }
  // A read in part keeps nothing of the record: no write may be checked against it.
  void note_part_read(std::int64_t rowid) {
    read.recno = static_cast<std::int32_t>(rowid);
    read.whole = false;
    read_txn = 0;
  }

  // Binds every field of buf (and its keys) to s, which is stepped before buf or the key
  // buffers change: the plain texts and the keys are bound where they are, not copied.
  int bind_record(sqlite3_stmt* s, const R& buf, bool with_keys = true) {
    int i = 1;
    int rc = SQLITE_OK;
    T::visit(buf, [&](const char*, const auto& field) {
      const int r = bind_field(s, i++, field);
      if (r != SQLITE_OK) rc = r;
    });
    for (std::size_t k = 0; with_keys && k < nkeys; ++k) {
      std::string& kb = key_buf[k];
      T::key_into(kb, static_cast<Key>(k), buf);
      const int r = sqlite3_bind_blob(s, i++, kb.data(), static_cast<int>(kb.size()), SQLITE_STATIC);
      if (r != SQLITE_OK) rc = r;
    }
    return rc;
  }

  // The undo log's trigger makes a rewrite a statement that writes two tables, which SQLite guards
  // with a statement journal unless no constraint can fail halfway: as for the insert, OR
  // ROLLBACK where no unique key can refuse a rewrite.
  static std::string update_verb() {
    const bool unique_key =
        std::find(T::key_unique.begin(), T::key_unique.end(), true) != T::key_unique.end();
    return unique_key ? "UPDATE " : "UPDATE OR ROLLBACK ";
  }

  // The fields in which a and b differ, a bit each (bit i: the i-th field in column order).
  static std::uint64_t changed_fields(const R& a, const R& b) {
    static_assert(std::is_standard_layout_v<R>, "a field is found in b at its place in a");
    std::uint64_t fields = 0;
    int i = 0;
    const char* base_a = reinterpret_cast<const char*>(&a);
    const char* base_b = reinterpret_cast<const char*>(&b);
    T::visit(a, [&](const char*, const auto& field) {
      using F = std::decay_t<decltype(field)>;
      const F& other = *reinterpret_cast<const F*>(base_b + (reinterpret_cast<const char*>(&field) - base_a));
      if (!(field == other)) fields |= std::uint64_t{1} << i;
      ++i;
    });
    return fields;
  }
  static std::uint64_t every_field() {
    static const std::size_t n = field_names<R>().size();
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  }

  // The statement of a change of these fields; nullptr (and the error) when it cannot be
  // prepared.
  FieldStmts* field_stmts(std::uint64_t fields) {
    for (FieldStmts& f : by_fields)
      if (f.fields == fields) return &f;
    if (by_fields.size() >= kFieldSetsKept) by_fields.clear();
    std::string set;
    int i = 0;
    for (const auto& name : field_names<R>()) {
      if (fields >> i++ & 1) set += (set.empty() ? "" : ", ") + name + " = ?";
    }
    int rc = SQLITE_OK;
    Stmt update_stmt = prepare(update_verb() + T::table + " SET " + set + " WHERE rowid = ?", rc);
    if (rc != SQLITE_OK) {
      fail_sqlite(rc);
      return nullptr;
    }
    by_fields.push_back({fields, std::move(update_stmt)});
    return &by_fields.back();
  }

  // Binds the fields of the set, in column order, from parameter `first` on.
  int bind_fields(sqlite3_stmt* s, const R& buf, std::uint64_t fields, int first = 1) {
    int i = 0, param = first;
    int rc = SQLITE_OK;
    T::visit(buf, [&](const char*, const auto& field) {
      if (fields >> i++ & 1) {
        const int r = bind_field(s, param++, field);
        if (r != SQLITE_OK) rc = r;
      }
    });
    return rc;
  }

  // Copied: the position moves on while the stream runs.
  void bind_position(sqlite3_stmt* s) {
    if (cur_key.empty())
      sqlite3_bind_zeroblob(s, 1, 0);
    else
      sqlite3_bind_blob(s, 1, cur_key.data(), static_cast<int>(cur_key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, cur_rowid);
  }

  // Ends the run of reads: the stream's statement is reset, which ends its read transaction,
  // so no snapshot is held (the WAL can be checkpointed) and the next read sees every commit.
  void end_stream() {
    // What is gathered is deleted before the run of reads it was read by ends; a failure is the
    // batch's, said by its next write or its end.
    if (!gathered.empty() && !delete_gathered(false)) break_batch();
    moves = next_move();
    if (!stream) return;
    sqlite3_reset(stream);
    sqlite3_clear_bindings(stream);
    stream = nullptr;
  }

  void set(Key k, std::string key_bytes, std::int64_t rowid) {
    end_stream();
    key = k;
    cur_key = std::move(key_bytes);
    cur_rowid = rowid;
    at_eof = at_bof = false;
  }

  // One step from the position; fills buf when given. 1 = read, 0 = none, -1 = error.
  // Consecutive steps in one direction step one statement, started at the position; any
  // other step, positioning, get or write ends it first (end_stream()).
  int step(bool forward, R* buf, FieldSet fields = FieldSet::all()) {
    LazyStmt& stmt = !buf              ? (forward ? next_pos : prev_pos)[ki(key)]
                     : fields.is_all() ? (forward ? next : prev)[ki(key)]
                                       : part_read(ki(key), fields);
    sqlite3_stmt* s = use(stmt);
    if (!s) {
      end_stream();
      return -1;
    }
    if (stream != s) {
      end_stream();
      bind_position(s);
      stream = s;
    }
    moves = next_move();
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) {
      end_stream();
      return 0;
    }
    if (rc != SQLITE_ROW) {
      fail_sqlite(rc);
      end_stream();
      return -1;
    }
    const std::int64_t rowid = sqlite3_column_int64(s, 0);
    const auto* kp = static_cast<const char*>(sqlite3_column_blob(s, 1));
    cur_key.assign(kp ? kp : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
    cur_rowid = forward ? rowid + 1 : rowid;
    if (buf && fields.is_all()) {
      read_row(s, *buf);
      note_read(rowid, *buf);
    } else if (buf) {
      read_row(s, *buf, fields);
      note_part_read(rowid);
    }
    return 1;
  }

  // A get: on failure no record counts as read, so a put or delete after it cannot land on
  // whatever was read before.
  bool read_one(sqlite3_stmt* s, R& buf, FieldSet fields = FieldSet::all()) {
    end_stream();
    ResetOnExit reset{s};
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) read = {};
    if (rc == SQLITE_DONE) return fail(FileError::RecordNotFound);
    if (rc != SQLITE_ROW) return fail_sqlite(rc);
    if (fields.is_all()) {
      read_row(s, buf);
      note_read(sqlite3_column_int64(s, 0), buf);
    } else {
      read_row(s, buf, fields);
      note_part_read(sqlite3_column_int64(s, 0));
    }
    return ok();
  }

  // Reads the one row of a bound count statement: the count, or -1 (and the error).
  std::int64_t read_count(sqlite3_stmt* s) {
    ResetOnExit reset{s};
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
      fail_sqlite(rc);
      return -1;
    }
    ok();
    return sqlite3_column_int64(s, 0);
  }

  bool run(sqlite3_stmt* s) {
    ResetOnExit reset{s};
    const int rc = sqlite3_step(s);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? true : fail_sqlite(rc);
  }
  bool run(LazyStmt& s) {
    sqlite3_stmt* p = use(s);
    return p && run(p);
  }

  // The file's format version (PRAGMA user_version).
  int read_user_version(int& version) {
    int rc = SQLITE_OK;
    Stmt s = prepare("PRAGMA user_version", rc);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) return rc;
    version = sqlite3_column_int(s.get(), 0);
    return SQLITE_OK;
  }

  // Prepares the read of the kept count; a file of version 1 gets its count first, in one
  // transaction (the one time its records are counted).
  bool prepare_count() {
    int rc = SQLITE_OK;
    count.stmt = prepare(count.sql, rc);
    if (rc == SQLITE_OK) return true;
    if ((rc & 0xFF) != SQLITE_ERROR) return fail_sqlite(rc);
    const std::string sql = "BEGIN IMMEDIATE;\n" + count_sql<R>() + "PRAGMA user_version = 2;\nCOMMIT;";
    rc = exec(db.get(), sql);
    if (rc != SQLITE_OK) {
      fail_sqlite(rc);
      roll_back();
      return false;
    }
    count.stmt = prepare(count.sql, rc);
    return rc == SQLITE_OK ? true : fail_sqlite(rc);
  }

  // A failure of the batch that no caller is there to hear: the error its next write (or
  // end_batch()) reports. The first one stands.
  void break_batch() {
    if (batch_broken) return;
    batch_broken = true;
    broken_err = err;
    broken_text = err_text;
  }

  bool gathering(const Seen& seen) const {
    return batching && limits.removes_gathered > 1 && stream != nullptr && seen.recno == read.recno &&
           !batch_broken && (undo_run == 0 || undo_registered) && unlogged_first == 0 &&
           read_in_this_txn(seen);
  }

  // The statements of a group of gathered deletes, of erase_gathered_size record numbers (the
  // unused ones NULL, which match none): its delete, and while an undo run is on, its log rows
  // (the log's table is there by then).
  std::string gathered_list(int size) const {
    std::string list = "?2";
    for (int i = 3; i <= size + 1; ++i) list += ", ?" + std::to_string(i);
    return list;
  }
  bool prepare_gathered(int n) {
    int rc = SQLITE_OK;
    if (!erase_gathered || erase_gathered_size < n) {
      log_gathered.reset();
      erase_gathered_size = std::max(n, limits.removes_gathered);
      erase_gathered = prepare("DELETE FROM " + std::string(T::table) + " WHERE rowid IN (" +
                                   gathered_list(erase_gathered_size) + ")",
                               rc);
    }
    if (rc == SQLITE_OK && undo_run != 0 && !log_gathered)
      log_gathered = prepare(undo_log_deleted_sql<R>(gathered_list(erase_gathered_size)), rc);
    if (rc == SQLITE_OK) return true;
    erase_gathered.reset();
    log_gathered.reset();
    return fail_sqlite(rc);
  }

  // One group of deletes in the batch's transaction: while an undo run is on, their log rows
  // first (the records as stored: read in this transaction, so as read), then the delete, a
  // write like any other (its count, a commit by the batch's bounds). When the delete fails and
  // the transaction stays, its log rows go again.
  bool delete_group(const std::int64_t* ids, int n, bool may_hand_off) {
    if (!prepare_gathered(n)) return false;
    sqlite3_stmt* del = erase_gathered.get();
    // A write refused before its statement (a broken batch) is logged by nothing.
    sqlite3_stmt* log = undo_run != 0 && !batch_broken && !snapshot ? log_gathered.get() : nullptr;
    for (int i = 0; i < erase_gathered_size; ++i) {
      for (sqlite3_stmt* st : {del, log}) {
        if (!st) continue;
        if (i < n)
          sqlite3_bind_int64(st, i + 2, ids[i]);
        else
          sqlite3_bind_null(st, i + 2);
      }
    }
    std::int64_t first_log = 0, last_log = 0;
    if (log) {
      sqlite3_bind_int64(log, 1, undo_run);
      if (!run(log)) {
        roll_back();
        return false;
      }
      last_log = sqlite3_last_insert_rowid(db.get());
      first_log = last_log - sqlite3_changes(db.get()) + 1;
    }
    if (write(del, nullptr, true, nullptr, n, may_hand_off)) return true;
    if (log && !sqlite3_get_autocommit(db.get()))
      exec(db.get(), "DELETE FROM " + undo_table<R>() + " WHERE seq BETWEEN " + std::to_string(first_log) +
                         " AND " + std::to_string(last_log));
    return false;
  }

  // Deletes what is gathered. may_hand_off: as write()'s (only when the caller returns right
  // after). A group whose delete failed and left the transaction open undid only itself: its
  // records are deleted one by one, so that those before the one that fails are deleted, as they
  // would have been one at a time, and the failure is that record's own.
  bool delete_gathered(bool may_hand_off) {
    if (gathered.empty()) return true;
    std::vector<std::int64_t> group;
    group.swap(gathered);
    const int n = static_cast<int>(group.size());
    if (delete_group(group.data(), n, may_hand_off)) return true;
    if (n == 1 || sqlite3_get_autocommit(db.get())) return false;
    for (const std::int64_t& recno : group)
      if (!delete_group(&recno, 1, false)) return false;
    return true;
  }

  // A file whose kept count's delete trigger is older than count_sql()'s gets the new one. A
  // file that cannot be written now (another program's transaction) keeps its own: it counts
  // the same, only a delete of many rows costs more.
  void make_remove_trigger_current() {
    int rc = SQLITE_OK;
    Stmt q = prepare("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = '" +
                         count_remove_trigger_name<R>() + "'",
                     rc);
    if (rc != SQLITE_OK || sqlite3_step(q.get()) != SQLITE_ROW) return;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
    if (!text || std::string_view(text).find("OR ROLLBACK") != std::string_view::npos) return;
    q.reset();
    if (exec(db.get(), remove_trigger_current_sql<R>()) != SQLITE_OK) roll_back();
  }

  // The file's error and its text kept as they are across what is done meanwhile (a commit
  // settled or made on the side): the last operation's outcome stays the caller's.
  struct KeptError {
    explicit KeptError(Impl& impl) : m(impl), e(impl.err), text(impl.err_text) {}
    ~KeptError() {
      m.err = e;
      m.err_text = std::move(text);
    }
    KeptError(const KeptError&) = delete;
    KeptError& operator=(const KeptError&) = delete;
    Impl& m;
    FileError e;
    std::string text;
  };

  bool report_broken_batch() {
    batch_broken = false;
    err = broken_err;
    err_text = std::move(broken_text);
    return false;
  }

  // Ends the write transaction without its writes. SQLite may have rolled it back already (a
  // failed COMMIT on a full disk does); either way the error of the failure stands.
  void roll_back() {
    // Prepared here if it was not (a read-only file, which never holds a write transaction),
    // without a word: the error of the failure stands.
    if (!sqlite3_get_autocommit(db.get())) {
      if (!rollback.stmt) {
        int rc = SQLITE_OK;
        rollback.stmt = prepare(rollback.sql, rc);
      }
      if (rollback.stmt) {
        sqlite3_step(rollback.stmt.get());
        sqlite3_reset(rollback.stmt.get());
      }
    }
    unlogged_first = unlogged_last = 0;
    gathered.clear();        // read in the transaction that is gone
    keys_set_aside = false;  // the rollback brought them back
    in_txn = false;
    pending = 0;
    pending_bytes = 0;
  }

  // A keys_after_adds batch's transaction whose first write is an add: the key indexes are
  // dropped when the file is nearly empty. false (the transaction to be rolled back) on a failure.
  bool set_keys_aside() {
    // A unique key refuses a duplicate at its add; built afterwards, it would refuse the batch.
    if (std::find(T::key_unique.begin(), T::key_unique.end(), true) != T::key_unique.end()) return true;
    sqlite3_stmt* c = use(count);
    const std::int64_t n = c ? read_count(c) : -1;
    if (n < 0) return false;
    if (n > BatchLimits::kNearlyEmpty) return true;
    std::string sql;
    for (std::size_t i = 0; i < nkeys; ++i) sql += "DROP INDEX " + key_index_name<R>(i) + ";\n";
    if (const int rc = exec(db.get(), sql); rc != SQLITE_OK) return fail_sqlite(rc);
    keys_set_aside = true;
    return true;
  }

  // The key indexes set aside built again, in the transaction.
  bool build_keys_set_aside() {
    if (!keys_set_aside) return true;
    keys_set_aside = false;
    std::string sql;
    for (std::size_t i = 0; i < nkeys; ++i) sql += key_index_sql<R>(i) + ";\n";
    // SQLite sizes the sort of an index build by the page cache, and the batch's cache is full
    // of the rows just added: the build runs with a small cache, so that the memory of an
    // import stays within the batch's bound.
    exec(db.get(), "PRAGMA cache_size = -" + std::to_string(StoreSettings::index_build_cache_kib));
    const int rc = exec(db.get(), sql);
    exec(db.get(), "PRAGMA cache_size = -" + std::to_string(StoreSettings::batch_cache_kib));
    return rc == SQLITE_OK ? true : fail_sqlite(rc);
  }

  // Commits the write transaction. hand_off: a batch's commit, made on the checkpointer's thread
  // while this one waits for it, a waiting key (BatchLimits::key_waiting) cutting the wait short;
  // the commit then goes on beside the program (commit_handed) and settle_commit() takes its
  // result. true then means handed over, never committed: committed_writes() counts a write
  // only once its commit has returned.
  bool commit_now(bool hand_off = false) {
    end_stream();  // deletes what is gathered
    if (!in_txn) return true;
    if (!log_unlogged_adds() || !build_keys_set_aside()) {
      roll_back();
      return false;
    }
    if (hand_off && checkpointer && limits.key_waiting) {
      sqlite3_stmt* c = use(commit);
      if (!c) {
        roll_back();
        return false;
      }
      checkpointer->hand_commit(c);
      commit_handed = true;
      handed_writes = pending;
      in_txn = false;
      pending = 0;
      pending_bytes = 0;
      int rc = SQLITE_OK;
      std::string text;
      if (!checkpointer->wait_commit(limits.key_waiting, rc, text)) return true;
      return settle_commit(rc, text, false);
    }
    if (!run(commit)) {
      roll_back();
      return false;
    }
    in_txn = false;
    committed += pending;
    pending = 0;
    pending_bytes = 0;
    return true;
  }

  // The end of a commit handed over, waited for without a limit when it has not ended: its
  // writes counted when it committed; when it failed, the transaction rolled back (SQLite may
  // have done so already) and false, with the commit's error as the file's. A commit settled
  // after its write returned also breaks the batch with that error, which the batch's next
  // write or end_batch() reports, so that the run learns of it.
  void settle_commit() {
    if (!commit_handed) return;
    int rc = SQLITE_OK;
    std::string text;
    checkpointer->wait_commit(nullptr, rc, text);
    settle_commit(rc, text, true);
  }
  bool settle_commit(int rc, const std::string& text, bool after_write) {
    commit_handed = false;
    const int writes = std::exchange(handed_writes, 0);
    if (rc == SQLITE_DONE) {
      committed += writes;
      return true;
    }
    fail_sqlite(rc, text);
    roll_back();
    if (after_write) break_batch();
    return false;
  }

  // Whether expected is the record last read, read inside the write transaction still open: then
  // it is stored as read, since no other connection can write while this one holds the
  // transaction (a bulk run deleting or rewriting what it reads saves reading it twice).
  bool read_in_this_txn(const Seen& expected) const {
    return in_txn && read_txn == txn_serial && expected.recno == read.recno && expected.stored == read.stored;
  }

  // Record recno as stored into buf: false when there is none, or when the read failed (rc its
  // code, else SQLITE_OK).
  bool read_stored(std::int64_t recno, R& buf, int& rc) {
    sqlite3_stmt* s = use(by_rowid);
    if (!s) {
      rc = SQLITE_ERROR;
      return false;
    }
    ResetOnExit reset{s};
    sqlite3_bind_int64(s, 1, recno);
    const int step = sqlite3_step(s);
    rc = step == SQLITE_ROW || step == SQLITE_DONE ? SQLITE_OK : step;
    if (step != SQLITE_ROW) return false;
    read_row(s, buf);
    return true;
  }

  // Inside the write transaction: is record expected.recno still stored as expected.stored?
  bool still_as_read(const Seen& expected) {
    sqlite3_stmt* s = use(by_rowid);
    if (!s) return false;
    ResetOnExit reset{s};
    sqlite3_bind_int64(s, 1, expected.recno);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return fail(FileError::DeletedElsewhere);
    if (rc != SQLITE_ROW) return fail_sqlite(rc);
    R now;
    read_row(s, now);
    return now == expected.stored ? true : fail(FileError::ChangedElsewhere);
  }

  // Enters the undo run in the file's list, in the transaction of its first write, making the
  // log's tables on first use and dropping runs older than the last ten (data/undo_log.hpp).
  bool register_undo_run() {
    int rc = exec(db.get(), undo_create_sql<R>());
    if (rc != SQLITE_OK) return fail_sqlite(rc);
    if (!undo_log_current()) return false;
    Stmt add_run = prepare("INSERT OR IGNORE INTO undo_runs (run, began, what) VALUES (?1, ?2, ?3)", rc);
    if (rc != SQLITE_OK) return fail_sqlite(rc);
    sqlite3_bind_int64(add_run.get(), 1, undo_run);
    sqlite3_bind_text(add_run.get(), 2, undo_began.data(), static_cast<int>(undo_began.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(add_run.get(), 3, undo_what.data(), static_cast<int>(undo_what.size()),
                      SQLITE_TRANSIENT);
    if (!run(add_run.get())) return false;
    rc = exec(db.get(), undo_prune_sql<R>());
    if (rc != SQLITE_OK) return fail_sqlite(rc);
    Stmt first = prepare(undo_first_seq_sql<R>(), rc);
    if (rc != SQLITE_OK) return fail_sqlite(rc);
    sqlite3_bind_int64(first.get(), 1, undo_run);
    if (!run(first.get())) return false;
    undo_log_added = prepare(undo_log_added_sql<R>(), rc);
    if (rc != SQLITE_OK) return fail_sqlite(rc);
    undo_registered = true;
    return true;
  }

  // The log's tables as this program writes them, given what they lack when a program from
  // before made them (after_sum; first_seq, in place of the index on (run, seq)); false (and the
  // error) when that fails. A file without a log is left as it is.
  bool undo_log_current() {
    int rc = SQLITE_OK;
    Stmt probe = prepare("SELECT seq FROM " + undo_table<R>() + " LIMIT 0", rc);
    if (rc != SQLITE_OK) return true;  // no log at all
    probe = prepare(undo_probe_sum_sql<R>(), rc);
    if (rc != SQLITE_OK && (rc = exec(db.get(), undo_add_sum_sql<R>())) != SQLITE_OK) return fail_sqlite(rc);
    probe = prepare(kUndoProbeFirstSql, rc);
    if (rc != SQLITE_OK && (rc = exec(db.get(), undo_add_first_sql<R>())) != SQLITE_OK)
      return fail_sqlite(rc);
    return true;
  }

  // The batch's adds not logged yet into the log, in its transaction.
  bool log_unlogged_adds() {
    if (unlogged_first == 0) return true;
    sqlite3_stmt* l = undo_log_added.get();
    sqlite3_bind_int64(l, 1, undo_run);
    sqlite3_bind_int64(l, 2, unlogged_first);
    sqlite3_bind_int64(l, 3, unlogged_last);
    unlogged_first = unlogged_last = 0;
    return run(l);
  }

  // The log row of a delete (rewrite null) or a rewrite of the record expected, as it was before
  // the write, in the write's transaction; false (and the error) when it cannot be written.
  bool log_write(const Seen& expected, const Change* rewrite) {
    sqlite3_stmt* l = nullptr;
    std::uint64_t fields = every_field(), keys = 0;
    int rc = SQLITE_OK;
    if (!rewrite) {
      if (!undo_log_deleted) undo_log_deleted = prepare(undo_log_write_sql<R>("deleted", fields, 0), rc);
      l = undo_log_deleted.get();
    } else {
      fields = rewrite->fields;
      keys = rewrite->keys;
      for (LogStmt& e : undo_log_rewritten)
        if (e.fields == fields && e.keys == keys) l = e.insert.get();
      if (!l) {
        if (undo_log_rewritten.size() >= kFieldSetsKept) undo_log_rewritten.clear();
        Stmt st = prepare(undo_log_write_sql<R>("rewritten", fields, keys), rc);
        l = st.get();
        if (l) undo_log_rewritten.push_back({fields, keys, std::move(st)});
      }
    }
    if (rc != SQLITE_OK || !l) return fail_sqlite(rc != SQLITE_OK ? rc : SQLITE_ERROR);
    sqlite3_bind_int64(l, 1, undo_run);
    sqlite3_bind_int64(l, 2, expected.recno);
    if (rewrite)
      sqlite3_bind_int64(l, 3, record_sum(*rewrite->after));
    else
      sqlite3_bind_null(l, 3);
    rc = bind_fields(l, expected.stored, fields, 4);
    int param = 4 + std::popcount(fields);
    for (std::size_t k = 0; k < nkeys && rc == SQLITE_OK; ++k) {
      if (!(keys >> k & 1)) continue;
      std::string& kb = old_key_buf[k];
      T::key_into(kb, static_cast<Key>(k), expected.stored);
      rc = sqlite3_bind_blob(l, param++, kb.data(), static_cast<int>(kb.size()), SQLITE_STATIC);
    }
    if (rc != SQLITE_OK) {
      sqlite3_clear_bindings(l);
      return fail_sqlite(rc);
    }
    const bool logged = run(l);
    sqlite3_clear_bindings(l);
    return logged;
  }

  // Runs one write statement (already bound) inside the write transaction; with expected, only
  // if that record is still stored as it was read (else nothing of this write is done). While
  // an undo run is on, a delete or rewrite is followed by its log row (log_write(), the record
  // as expected has it) in the same transaction: a log row that cannot be written takes the
  // transaction back with the write, so no write stays unlogged.
  // keep_reads: the write deletes the record the run of reads stands on, or rewrites it with
  // every key as it was, inside the write transaction the run was read in; the run goes on past
  // it without a new seek (a bulk delete or change walking a key). Any other write ends the run
  // first.
  // rewrite: for a rewrite, what it changed (into the log); a write of the erase statement is a
  // delete.
  // writes: how many records the statement writes (the gathered deletes, logged before it).
  // may_hand_off: whether a commit by the batch's bounds may be handed over (not when the caller
  // goes on using the connection after the write).
  bool write(sqlite3_stmt* s, const Seen* expected = nullptr, bool keep_reads = false,
             const Change* rewrite = nullptr, int writes = 1, bool may_hand_off = true) {
    if (!keep_reads)
      end_stream();
    else if (!gathered.empty() && s != erase_gathered.get() && !delete_gathered(false))
      break_batch();
    if (snapshot) {
      sqlite3_clear_bindings(s);
      return fail(FileError::Storage, "a read snapshot is held");
    }
    if (batch_broken) {
      sqlite3_clear_bindings(s);
      return report_broken_batch();
    }
    if (!in_txn) {
      wal_start_over();
      if (!run(begin)) {
        sqlite3_clear_bindings(s);
        return false;
      }
      in_txn = true;
      ++txn_serial;
      txn_began = std::chrono::steady_clock::now();
      pages_written_at_begin = pages_written();
      if (batching && limits.keys_after_adds && s == insert.stmt.get() && !set_keys_aside()) {
        sqlite3_clear_bindings(s);
        roll_back();
        return false;
      }
    }
    if (expected && !read_in_this_txn(*expected) && !still_as_read(*expected)) {
      sqlite3_clear_bindings(s);
      if (!batching || sqlite3_get_autocommit(db.get())) roll_back();
      return false;
    }
    const bool adding = s == insert.stmt.get();
    if (undo_run != 0 && !undo_registered && !register_undo_run()) {
      sqlite3_clear_bindings(s);
      if (!batching || sqlite3_get_autocommit(db.get())) roll_back();
      return false;
    }
    if (undo_run != 0 && !adding && !log_unlogged_adds()) {
      sqlite3_clear_bindings(s);
      roll_back();
      return false;
    }
    int rc;
    {
      ResetOnExit reset{s};
      rc = sqlite3_step(s);
    }
    if (rc != SQLITE_DONE) {
      fail_sqlite(rc);
      // A single write, or a failure that ended the transaction: nothing stays pending.
      if (!batching || sqlite3_get_autocommit(db.get())) roll_back();
      return false;
    }
    const bool deleting = s == erase.stmt.get();
    if (undo_run != 0 && expected && (deleting || rewrite) && !log_write(*expected, rewrite)) {
      roll_back();
      return false;
    }
    // The record as added; an add whose log cannot follow it is not kept (nor, then, the batch
    // it was part of). In a batch, adds are logged together (log_unlogged_adds()).
    if (adding) {
      added_rowid = sqlite3_last_insert_rowid(db.get());
      if (undo_run != 0) {
        if (unlogged_first == 0) unlogged_first = added_rowid;
        unlogged_last = added_rowid;
        if (!batching && !log_unlogged_adds()) {
          roll_back();
          return false;
        }
      }
    }
    pending += writes;
    pending_bytes += static_cast<std::int64_t>(sizeof(R)) * writes;
    if (!batching || (limits.writes > 0 && pending >= limits.writes) || pending_bytes >= limits.bytes ||
        (limits.written_bytes > 0 && !keys_set_aside &&
         (pages_written() - pages_written_at_begin) * page_size >= limits.written_bytes) ||
        std::chrono::steady_clock::now() - txn_began >= std::chrono::duration<double>(limits.seconds))
      return commit_now(batching && may_hand_off);
    return true;
  }

  // The pages this connection has written into the WAL since it opened (spilled from its cache
  // or committed).
  sqlite3_int64 pages_written() {
    int now = 0, highest = 0;
    sqlite3_db_status(db.get(), SQLITE_DBSTATUS_CACHE_WRITE, &now, &highest, 0);
    return now;
  }

  // After each commit of a batch: the frames now in the WAL, checkpointed beside the run when
  // they are past the batch's mark.
  static int on_commit(void* impl, sqlite3*, const char*, int frames) {
    auto* m = static_cast<Impl*>(impl);
    m->wal_frames = frames;
    if (frames * m->page_size >= m->limits.wal_bytes) m->checkpointer->committed();
    return SQLITE_OK;
  }

  // Before a batch's transaction begins: once the WAL is past the batch's mark, the checkpoint
  // of the last commit is waited for, so that this transaction begins with the whole WAL in the
  // file and SQLite starts the WAL over at its first write.
  void wal_start_over() {
    if (!batching || !checkpointer || wal_frames * page_size < limits.wal_bytes) return;
    if (checkpointer->wait(limits.key_waiting)) wal_frames = 0;
  }

  // The batch's checkpoints moved to the checkpointer (the writer's own, at its commits, off).
  void start_checkpoints() {
    int rc = SQLITE_OK;
    Stmt ps = prepare("PRAGMA page_size", rc);
    if (rc == SQLITE_OK && sqlite3_step(ps.get()) == SQLITE_ROW)
      page_size = sqlite3_column_int64(ps.get(), 0);
    wal_frames = 0;
    stop_checkpoints();
    checkpointer = std::make_unique<WalCheckpointer>();
    if (checkpointer->start(path))
      sqlite3_wal_hook(db.get(), &Impl::on_commit, this);
    else
      checkpointer.reset();
  }

  // The writer's own checkpoints at its commits back (the WAL hook they use replaces ours).
  void stop_checkpoints() {
    if (!checkpointer) return;
    checkpointer.reset();  // waits for a checkpoint under way, ends the thread
    sqlite3_wal_autocheckpoint(db.get(), StoreSettings::autocheckpoint_pages);
  }
};

template <class R>
IndexedFile<R>::IndexedFile() : impl_(std::make_unique<Impl>()) {}

template <class R>
IndexedFile<R>::~IndexedFile() {
  if (impl_) close();
}

template <class R>
IndexedFile<R>::IndexedFile(IndexedFile&&) noexcept = default;

template <class R>
IndexedFile<R>& IndexedFile<R>::operator=(IndexedFile&& other) noexcept {
  if (this != &other) {
    if (impl_) close();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

template <class R>
bool IndexedFile<R>::create(const std::filesystem::path& path, std::string& error_text) {
  std::error_code ec;
  if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) {
    error_text = path.string() + " already exists";
    return false;
  }
  // Built under a temporary name and linked into place, so that a failure leaves nothing and
  // a file that appeared meanwhile is never overwritten.
  const std::filesystem::path tmp = path.string() + ".new." + std::to_string(::getpid());
  std::filesystem::remove(tmp, ec);
  bool good = false;
  {
    sqlite3* raw = nullptr;
    StoreSettings::configure_library();
    const int rc = sqlite3_open_v2(tmp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
      error_text = tmp.string() + ": " + (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
    } else {
      const std::string sql =
          "PRAGMA application_id = " + std::to_string(static_cast<std::int32_t>(data_file_application_id)) +
          ";\nPRAGMA user_version = " + std::to_string(data_file_schema_version) +
          ";\nPRAGMA journal_mode = WAL;\nPRAGMA synchronous = FULL;\nBEGIN;\n" + create_sql<R>() +
          "COMMIT;\n";
      if (exec(db.get(), sql) == SQLITE_OK) {
        good = true;
      } else {
        error_text = path.string() + ": " + sqlite3_errmsg(db.get());
      }
    }
  }  // closing the last connection folds the WAL into the file and removes it
  if (good) {
    if (::link(tmp.c_str(), path.c_str()) != 0) {
      if (errno == EEXIST || std::filesystem::exists(path, ec)) {
        error_text = path.string() + " already exists";
        good = false;
      } else {
        std::filesystem::rename(tmp, path, ec);
        if (ec) {
          error_text = path.string() + ": " + ec.message();
          good = false;
        }
      }
    }
  }
  std::filesystem::remove(tmp, ec);
  std::filesystem::remove(tmp.string() + "-wal", ec);
  std::filesystem::remove(tmp.string() + "-shm", ec);
  return good;
}

// Every use of the file's connection passes here: a batch's commit still under way on the
// checkpointer's thread is waited for first, and its failure becomes the batch's (its next
// write or end_batch() reports it), the last operation's outcome staying as it was.
template <class R>
typename IndexedFile<R>::Impl& IndexedFile<R>::fenced() {
  Impl& m = *impl_;
  if (m.commit_handed) {
    const typename Impl::KeptError kept(m);
    m.settle_commit();
  }
  return m;
}

template <class R>
bool IndexedFile<R>::commit_under_way() const {
  return impl_->commit_handed;
}

template <class R>
bool IndexedFile<R>::open(const std::filesystem::path& path, OpenMode mode) {
  close();
  Impl& m = fenced();
  m.path = path;
  const bool writable = mode == OpenMode::ReadWrite;
  if (const FileError e = check_file_identity(path, writable); e != FileError::None) return m.fail(e);
  sqlite3* raw = nullptr;
  // Read-only, the connection is still opened for writing and made query-only: only such a
  // connection, the last to close, checkpoints the WAL and removes it with the shared-memory
  // file, so that a command leaves the folder as it found it.
  int rc = sqlite3_open_v2(path.c_str(), &raw, StoreSettings::open_flags(), nullptr);
  m.db.reset(raw);
  if (rc != SQLITE_OK) {
    m.fail_sqlite(rc);
    return m.abandon();
  }
  sqlite3_extended_result_codes(m.db.get(), 1);
  sqlite3_busy_timeout(m.db.get(), 5000);
  if (writable && sqlite3_db_readonly(m.db.get(), "main") == 1) {
    m.db.reset();
    return m.fail(FileError::AccessDenied);
  }
  // A newer program's file is left as it is: this one cannot know what its format promises.
  // Read through SQLite, so that a version still in the journal counts.
  {
    int version = 0;
    rc = m.read_user_version(version);
    if (rc != SQLITE_OK) {
      m.fail_sqlite(rc);
      return m.abandon();
    }
    if (version > data_file_schema_version) {
      m.fail(FileError::NewerVersion);
      return m.abandon();
    }
  }
  // The right table with the right columns. One that is not there means the file is not ours;
  // any other failure (a folder that cannot be written, a locked file) is said as it is.
  std::string failure_text;
  rc = m.check_columns(failure_text);
  if (rc == SQLITE_OK) rc = m.prepare_all(failure_text, writable);
  if (rc != SQLITE_OK) {
    if ((rc & 0xFF) == SQLITE_ERROR)
      m.fail(FileError::NotOurFile);
    else
      m.fail_sqlite(rc, failure_text);
    return m.abandon();
  }
  rc = exec(m.db.get(), writable ? StoreSettings::connection_sql() : StoreSettings::reader_sql());
  if (rc != SQLITE_OK) {
    m.fail_sqlite(rc);
    return m.abandon();
  }
  if (writable && !m.prepare_count()) return m.abandon();
  if (writable) m.make_remove_trigger_current();
  m.set(Key{}, {}, 0);
  m.read = {};
  return m.ok();
}

template <class R>
void IndexedFile<R>::close() {
  Impl& m = fenced();
  if (!m.db) return;
  release_snapshot();
  m.commit_now();
  m.stop_checkpoints();  // before the file's own connection closes, the last to
  const std::filesystem::path p = m.path;
  m = Impl{};  // sqlite3_close_v2 waits for the statements, which are finalized right after
  m.path = p;
}

template <class R>
bool IndexedFile<R>::is_open() const {
  return impl_->db != nullptr;
}

template <class R>
const std::filesystem::path& IndexedFile<R>::path() const {
  return impl_->path;
}

template <class R>
void IndexedFile<R>::set_before_first(Key k) {
  Impl& m = fenced();
  m.set(k, {}, 0);
  m.ok();
}

template <class R>
void IndexedFile<R>::set_after_last(Key k) {
  // Longer than any key and all 0xFF: above every stored key.
  Impl& m = fenced();
  m.set(k, std::string(Impl::T::key_sizes[m.ki(k)] + 1, '\xFF'), 0);
  m.ok();
}

template <class R>
void IndexedFile<R>::set_position(Key k, const R& buf) {
  Impl& m = fenced();
  m.set(k, record_key(k, buf), 0);
  m.ok();
}

template <class R>
void IndexedFile<R>::set_position_at(Key k, const R& buf, std::int32_t recno) {
  Impl& m = fenced();
  m.set(k, record_key(k, buf), recno);
  m.ok();
}

template <class R>
typename IndexedFile<R>::Key IndexedFile<R>::current_key() const {
  return impl_->key;
}

template <class R>
std::uint64_t IndexedFile<R>::position_serial() const {
  return impl_->moves;
}

template <class R>
bool IndexedFile<R>::next(R& buf) {
  return next(buf, FieldSet::all());
}

template <class R>
bool IndexedFile<R>::next(R& buf, FieldSet fields) {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  const int r = m.step(true, &buf, fields);
  if (r < 0) return false;
  if (r == 0) {
    m.at_eof = true;
    return m.fail(FileError::EndOfFile);
  }
  m.at_bof = false;
  return m.ok();
}

template <class R>
bool IndexedFile<R>::previous(R& buf) {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  const int r = m.step(false, &buf);
  if (r < 0) return false;
  if (r == 0) {
    m.at_bof = true;
    return m.fail(FileError::EndOfFile);
  }
  m.at_eof = false;
  return m.ok();
}

template <class R>
bool IndexedFile<R>::start_record_scan(const std::vector<std::string>& columns) {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  m.end_stream();
  std::string cols;
  std::vector<bool> fields;
  std::size_t found = 0;
  R probe{};
  Impl::T::visit(probe, [&](const char* name, const auto&) {
    const bool wanted = std::find(columns.begin(), columns.end(), name) != columns.end();
    fields.push_back(wanted);
    if (!wanted) return;
    cols += std::string(", ") + name;
    ++found;
  });
  if (found != columns.size()) return m.fail(FileError::Storage, "no such column");
  const std::string sql =
      "SELECT rowid" + cols + " FROM " + std::string(Impl::T::table) + " WHERE rowid > ?1 ORDER BY rowid";
  if (sql != m.scan_sql) {
    int rc = SQLITE_OK;
    m.scan = m.prepare(sql, rc);
    if (rc != SQLITE_OK) {
      m.scan_sql.clear();
      return m.fail_sqlite(rc);
    }
    m.scan_sql = sql;
  }
  m.scan_fields = std::move(fields);
  m.scan_rowid = 0;
  return m.ok();
}

template <class R>
bool IndexedFile<R>::next_in_record_order(R& buf) {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  sqlite3_stmt* s = m.scan.get();
  if (!s) return m.fail(FileError::NoCurrentRecord);
  if (m.stream != s) {
    m.end_stream();
    sqlite3_bind_int64(s, 1, m.scan_rowid);
    m.stream = s;
  }
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) {
    m.end_stream();
    return m.fail(FileError::EndOfFile);
  }
  if (rc != SQLITE_ROW) {
    m.fail_sqlite(rc);
    m.end_stream();
    return false;
  }
  m.scan_rowid = sqlite3_column_int64(s, 0);
  int c = 1;
  std::size_t i = 0;
  Impl::T::visit(buf, [&](const char*, auto& field) {
    if (m.scan_fields[i++]) read_field(s, c++, field);
  });
  return m.ok();
}

template <class R>
bool IndexedFile<R>::backup_to(const std::filesystem::path& dest) {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  if (!m.commit_now()) return false;
  std::error_code ec;
  if (std::filesystem::symlink_status(dest, ec).type() != std::filesystem::file_type::not_found)
    return m.fail(FileError::Storage, dest.string() + " already exists");
  // Copied under a temporary name and linked into place, as a new file is made, so that a
  // failure leaves nothing and a file that appeared meanwhile is never overwritten.
  const std::filesystem::path tmp = dest.string() + ".new." + std::to_string(::getpid());
  std::filesystem::remove(tmp, ec);
  std::string failure;
  {
    sqlite3* raw = nullptr;
    StoreSettings::configure_library();
    int rc = sqlite3_open_v2(tmp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db out(raw);
    if (rc != SQLITE_OK) {
      failure = tmp.string() + ": " + (out ? sqlite3_errmsg(out.get()) : sqlite3_errstr(rc));
    } else {
      sqlite3_backup* b = sqlite3_backup_init(out.get(), "main", m.db.get(), "main");
      if (!b) {
        failure = sqlite3_errmsg(out.get());
      } else {
        // All pages in one step: one read snapshot of the source, so the copy is of one moment.
        // A writer holding the source's lock is waited for by the connection's busy timeout.
        do {
          rc = sqlite3_backup_step(b, -1);
          if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(10);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
          failure = sqlite3_errmsg(out.get());
        else if (exec(out.get(), "PRAGMA journal_mode = WAL;") != SQLITE_OK)
          failure = sqlite3_errmsg(out.get());
      }
    }
  }  // closing folds the copy's WAL into it and removes it
  if (failure.empty() && ::link(tmp.c_str(), dest.c_str()) != 0)
    failure = dest.string() + ": " + std::string(std::strerror(errno));
  std::filesystem::remove(tmp, ec);
  std::filesystem::remove(tmp.string() + "-wal", ec);
  std::filesystem::remove(tmp.string() + "-shm", ec);
  if (!failure.empty()) return m.fail(FileError::Storage, failure);
  return m.ok();
}

template <class R>
void IndexedFile<R>::begin_undo_run(std::int64_t run, std::string_view what, std::string_view began) {
  Impl& m = fenced();
  // Deletes gathered and adds of a run not ended stay that run's; a failure is the batch's, said
  // at its next write.
  if (!m.delete_gathered(false)) m.break_batch();
  if (m.in_txn && !m.log_unlogged_adds() && !m.batch_broken) {
    m.break_batch();
    m.roll_back();
  }
  m.undo_run = run;
  m.undo_what = what;
  m.undo_began = began;
  m.undo_registered = false;
}

template <class R>
bool IndexedFile<R>::end_undo_run(bool whole) {
  Impl& m = fenced();
  // The run's last deletes and adds into the log while it is still the run's. What the run did
  // before a failed delete stays, to be committed; adds whose log failed do not.
  if (!m.delete_gathered(false)) {
    m.undo_run = 0;
    m.undo_registered = false;
    return false;
  }
  if (m.in_txn && !m.log_unlogged_adds()) {
    m.roll_back();
    m.undo_run = 0;
    m.undo_registered = false;
    return false;
  }
  const bool registered = m.undo_registered;
  const std::int64_t run = m.undo_run;
  m.undo_run = 0;
  m.undo_registered = false;
  m.undo_log_added.reset();
  m.undo_log_deleted.reset();
  m.undo_log_rewritten.clear();
  // A batch broken by a failure that no write has reported yet (a gathered delete made at the
  // end of the reads, a commit made beside the program) did not do all of the run.
  if (m.batch_broken) whole = false;
  if (!registered || !whole) return m.ok();
  // In the transaction of the run's last batch when one is open, else on its own.
  int rc = SQLITE_OK;
  Stmt mark = m.prepare("UPDATE undo_runs SET whole = 1 WHERE run = ?1", rc);
  if (rc != SQLITE_OK) return m.fail_sqlite(rc);
  sqlite3_bind_int64(mark.get(), 1, run);
  return m.run(mark.get()) ? m.ok() : false;
}

template <class R>
std::vector<typename IndexedFile<R>::UndoRun> IndexedFile<R>::undo_runs() {
  Impl& m = fenced();
  std::vector<UndoRun> out;
  if (!m.db) {
    m.fail(FileError::NotOpen);
    return out;
  }
  m.end_stream();
  if (!m.undo_log_current()) return out;
  int rc = SQLITE_OK;
  Stmt q = m.prepare("SELECT r.run, r.began, r.what, r.whole, r.restored, (SELECT count(*) FROM " +
                         undo_table<R>() +
                         " u WHERE u.seq >= r.first_seq AND u.run = r.run AND u.image <> 'before') FROM "
                         "undo_runs r ORDER BY "
                         "r.run DESC",
                     rc);
  if (rc != SQLITE_OK) {  // no log yet: no table
    m.ok();
    return out;
  }
  ResetOnExit reset{q.get()};
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    UndoRun u;
    u.run = sqlite3_column_int64(q.get(), 0);
    u.began = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
    u.what = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 2));
    u.whole = sqlite3_column_int(q.get(), 3) != 0;
    u.restored = sqlite3_column_int(q.get(), 4) != 0;
    u.records = sqlite3_column_int64(q.get(), 5);
    out.push_back(std::move(u));
  }
  if (rc != SQLITE_DONE)
    m.fail_sqlite(rc);
  else
    m.ok();
  return out;
}

template <class R>
std::int64_t IndexedFile<R>::last_undo_run() {
  Impl& m = fenced();
  if (!m.db) return 0;
  m.end_stream();
  int rc = SQLITE_OK;
  Stmt q = m.prepare("SELECT max(run) FROM undo_runs", rc);
  if (rc != SQLITE_OK) return 0;  // no log yet
  ResetOnExit reset{q.get()};
  return sqlite3_step(q.get()) == SQLITE_ROW ? sqlite3_column_int64(q.get(), 0) : 0;
}

template <class R>
bool IndexedFile<R>::restore_run(std::int64_t run, UndoResult& result) {
  Impl& m = fenced();
  result = {};
  if (!m.db) return m.fail(FileError::NotOpen);
  if (!m.commit_now()) return false;
  if (!m.undo_log_current()) return false;
  int rc = SQLITE_OK;
  auto prepared = [&](const std::string& sql) {
    Stmt st = rc == SQLITE_OK ? m.prepare(sql, rc) : Stmt();
    return st;
  };
  Stmt rows = prepared("SELECT seq, image, recno, after_sum FROM " + undo_table<R>() +
                       " WHERE seq >= (SELECT first_seq FROM undo_runs WHERE run = ?1) AND run = ?1 ORDER BY "
                       "seq DESC");
  Stmt logged = prepared(undo_logged_sql<R>());
  Stmt same = prepared(undo_same_sql<R>());
  Stmt exists = prepared(undo_exists_sql<R>());
  Stmt insert_back = prepared(undo_insert_sql<R>());
  Stmt update_back = prepared(undo_update_sql<R>());
  Stmt remove_added = prepared("DELETE FROM " + std::string(Impl::T::table) + " WHERE rowid = ?1");
  Stmt mark = prepared("UPDATE undo_runs SET restored = 1 WHERE run = ?1");
  if (rc != SQLITE_OK) return m.fail_sqlite(rc);

  auto one = [&](Stmt& st, std::int64_t a, std::int64_t b = 0) {
    ResetOnExit reset{st.get()};
    sqlite3_bind_int64(st.get(), 1, a);
    if (sqlite3_bind_parameter_count(st.get()) > 1) sqlite3_bind_int64(st.get(), 2, b);
    rc = sqlite3_step(st.get());
    const std::int64_t v = rc == SQLITE_ROW ? sqlite3_column_int64(st.get(), 0) : 0;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    return v;
  };
  // A deleted record back under its number, its keys built from the logged fields.
  auto insert_logged = [&](std::int64_t seq) {
    R rec;
    std::int64_t recno_back = 0;
    {
      ResetOnExit reset{logged.get()};
      sqlite3_bind_int64(logged.get(), 1, seq);
      rc = sqlite3_step(logged.get());
      if (rc != SQLITE_ROW) return;
      m.read_row(logged.get(), rec);
      recno_back = sqlite3_column_int64(logged.get(), 0);
    }
    ResetOnExit reset{insert_back.get()};
    rc = m.bind_record(insert_back.get(), rec);
    if (rc == SQLITE_OK)
      rc = sqlite3_bind_int64(insert_back.get(), sqlite3_bind_parameter_count(insert_back.get()), recno_back);
    if (rc == SQLITE_OK) rc = sqlite3_step(insert_back.get());
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  };
  if (!m.run(m.begin)) return false;
  m.in_txn = true;
  bool good = true;
  {
    ResetOnExit reset{rows.get()};
    sqlite3_bind_int64(rows.get(), 1, run);
    std::int64_t after_seq = 0;  // a rewrite's "after", waiting for its "before" (the row ahead)
    while (good && (rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
      const std::int64_t seq = sqlite3_column_int64(rows.get(), 0);
      const std::string image = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 1));
      const std::int64_t recno = sqlite3_column_int64(rows.get(), 2);
      rc = SQLITE_OK;
      if (image == "after") {
        after_seq = seq;
        continue;
      }
      bool back = false;
      if (image == "rewritten") {
        // Taken back when the record is still as the run left it.
        R now;
        if (m.read_stored(recno, now, rc) && record_sum(now) == sqlite3_column_int64(rows.get(), 3)) {
          one(update_back, seq, recno);
          back = true;
        }
      } else if (image == "before") {
        if (after_seq != 0 && one(same, after_seq) == 1) {
          one(update_back, seq, recno);
          back = true;
        }
        after_seq = 0;
      } else if (image == "added") {
        if (one(same, seq) == 1) {
          one(remove_added, recno);
          back = true;
        }
      } else if (image == "deleted") {
        if (one(exists, recno) == 0 && rc == SQLITE_OK) {
          insert_logged(seq);
          back = true;
        }
      }
      if (rc != SQLITE_OK) {
        good = false;
        break;
      }
      ++(back ? result.restored : result.changed_since);
    }
    if (good && rc != SQLITE_DONE && rc != SQLITE_OK) good = false;
  }
  if (good) one(mark, run);
  if (!good || rc != SQLITE_OK) {
    m.fail_sqlite(rc);
    m.roll_back();
    result = {};
    return false;
  }
  return m.commit_now() ? m.ok() : false;
}

template <class R>
struct UidTable {
  static std::string name() { return std::string("uids_") + RecordSchema<R>::table; }
  static std::string create() {
    return "CREATE TABLE IF NOT EXISTS " + name() +
           " (recno INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, href TEXT NOT NULL DEFAULT '')";
  }
};

template <class R>
bool IndexedFile<R>::ensure_uids() {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  if (m.snapshot) return m.fail(FileError::Storage, "a read snapshot is held");
  if (!m.commit_now()) return false;
  // A version 4 UUID from SQLite's random source: the version nibble 4, the variant 8..b.
  const std::string uuid =
      "'urn:uuid:' || lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' || "
      "substr(lower(hex(randomblob(2))), 2) || '-' || substr('89ab', 1 + abs(random() % 4), 1) || "
      "substr(lower(hex(randomblob(2))), 2) || '-' || lower(hex(randomblob(6)))";
  const std::string t = Impl::T::table;
  const std::string sql = "BEGIN IMMEDIATE; " + UidTable<R>::create() + "; INSERT INTO " +
                          UidTable<R>::name() + " (recno, uid) SELECT rowid, " + uuid + " FROM " + t +
                          " WHERE rowid NOT IN (SELECT recno FROM " + UidTable<R>::name() + "); COMMIT;";
  if (const int rc = exec(m.db.get(), sql); rc != SQLITE_OK) {
    m.fail_sqlite(rc);
    exec(m.db.get(), "ROLLBACK");
    return false;
  }
  return m.ok();
}

template <class R>
std::vector<typename IndexedFile<R>::Uid> IndexedFile<R>::uids() {
  Impl& m = fenced();
  std::vector<Uid> out;
  if (!m.db) return out;
  m.end_stream();
  int rc = SQLITE_OK;
  Stmt q = m.prepare("SELECT recno, uid, href FROM " + UidTable<R>::name() + " ORDER BY recno", rc);
  if (rc != SQLITE_OK) return out;  // no table: no UID kept yet
  ResetOnExit reset{q.get()};
  while (sqlite3_step(q.get()) == SQLITE_ROW)
    out.push_back({static_cast<std::int32_t>(sqlite3_column_int64(q.get(), 0)),
                   reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1)),
                   reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 2))});
  return out;
}

template <class R>
std::int32_t IndexedFile<R>::recno_of_uid(std::string_view uid) {
  Impl& m = fenced();
  if (!m.db) return 0;
  m.end_stream();
  if (!m.uid_lookup) {
    int rc = SQLITE_OK;
    m.uid_lookup = m.prepare("SELECT recno FROM " + UidTable<R>::name() + " WHERE uid = ?1", rc);
    if (rc != SQLITE_OK) return 0;  // no table: no UID kept yet
  }
  sqlite3_stmt* q = m.uid_lookup.get();
  ResetOnExit reset{q};
  sqlite3_bind_text(q, 1, uid.data(), static_cast<int>(uid.size()), SQLITE_TRANSIENT);
  return sqlite3_step(q) == SQLITE_ROW ? static_cast<std::int32_t>(sqlite3_column_int64(q, 0)) : 0;
}

template <class R>
bool IndexedFile<R>::set_uid(std::int32_t recno, std::string_view uid, std::string_view href) {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  if (m.snapshot) return m.fail(FileError::Storage, "a read snapshot is held");
  m.end_stream();
  int rc = SQLITE_OK;
  if (!m.uid_table) {
    // In the transaction of a batch when one is open, so that a record and its UID come together.
    rc = exec(m.db.get(), UidTable<R>::create());
    if (rc != SQLITE_OK) return m.fail_sqlite(rc);
    m.uid_table = true;
  }
  if (!m.uid_insert) {
    // A UID that moves to another record leaves the old one.
    m.uid_insert = m.prepare(
        "INSERT OR REPLACE INTO " + UidTable<R>::name() + " (recno, uid, href) VALUES (?1, ?2, ?3)", rc);
    if (rc != SQLITE_OK) return m.fail_sqlite(rc);
  }
  sqlite3_stmt* q = m.uid_insert.get();
  sqlite3_bind_int64(q, 1, recno);
  sqlite3_bind_text(q, 2, uid.data(), static_cast<int>(uid.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(q, 3, href.data(), static_cast<int>(href.size()), SQLITE_TRANSIENT);
  return m.run(q) ? m.ok() : false;
}

template <class R>
bool IndexedFile<R>::forget_uid(std::string_view uid) {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  m.end_stream();
  int rc = SQLITE_OK;
  Stmt q = m.prepare("DELETE FROM " + UidTable<R>::name() + " WHERE uid = ?1", rc);
  if (rc != SQLITE_OK) return m.ok();
  sqlite3_bind_text(q.get(), 1, uid.data(), static_cast<int>(uid.size()), SQLITE_TRANSIENT);
  return m.run(q.get()) ? m.ok() : false;
}

template <class R>
bool IndexedFile<R>::hold_snapshot() {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  if (m.snapshot) return m.ok();
  if (!m.commit_now()) return false;
  // A deferred transaction takes its read lock with the first read and keeps it to the end.
  if (const int rc = exec(m.db.get(), "BEGIN DEFERRED"); rc != SQLITE_OK) return m.fail_sqlite(rc);
  m.snapshot = true;
  return m.ok();
}

template <class R>
void IndexedFile<R>::release_snapshot() {
  Impl& m = fenced();
  if (!m.db || !m.snapshot) return;
  m.end_stream();
  exec(m.db.get(), "COMMIT");
  m.snapshot = false;
}

template <class R>
bool IndexedFile<R>::holds_snapshot() const {
  return impl_->snapshot;
}

template <class R>
void IndexedFile<R>::end_reads() {
  fenced().end_stream();
}

template <class R>
void IndexedFile<R>::commit_batch() {
  Impl& m = fenced();
  if (!m.db || !m.batching || !m.in_txn) return;
  const typename Impl::KeptError kept(m);
  // A batch broken by a failed delete of what was gathered still commits what it did before.
  if (!m.commit_now()) m.break_batch();
}

template <class R>
bool IndexedFile<R>::eof() const {
  return impl_->at_eof;
}

template <class R>
bool IndexedFile<R>::bof() const {
  return impl_->at_bof;
}

template <class R>
int IndexedFile<R>::skip(int n) {
  Impl& m = fenced();
  if (!m.db) {
    m.fail(FileError::NotOpen);
    return 0;
  }
  const bool forward = n > 0;
  const int want = forward ? n : -n;
  int done = 0;
  while (done < want) {
    const int r = m.step(forward, nullptr);
    if (r < 0) return done;
    if (r == 0) {
      (forward ? m.at_eof : m.at_bof) = true;
      m.fail(FileError::EndOfFile);
      return done;
    }
    ++done;
  }
  if (done > 0) (forward ? m.at_bof : m.at_eof) = false;
  m.ok();
  return done;
}

template <class R>
bool IndexedFile<R>::get(Key k, R& buf) {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  sqlite3_stmt* s = m.use(m.by_key[m.ki(k)]);
  if (!s) {
    m.read = {};
    return false;
  }
  const std::string kb = record_key(k, buf);
  sqlite3_bind_blob(s, 1, kb.data(), static_cast<int>(kb.size()), SQLITE_STATIC);
  return m.read_one(s, buf);
}

template <class R>
bool IndexedFile<R>::get(std::int32_t recno, R& buf) {
  return get(recno, buf, FieldSet::all());
}

template <class R>
bool IndexedFile<R>::get(std::int32_t recno, R& buf, FieldSet fields) {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  sqlite3_stmt* s = m.use(fields.is_all() ? m.by_rowid : m.part_get(fields));
  if (!s) {
    m.read = {};
    return false;
  }
  sqlite3_bind_int64(s, 1, recno);
  return m.read_one(s, buf, fields);
}

template <class R>
std::int32_t IndexedFile<R>::record_number() const {
  return impl_->read.recno;
}

template <class R>
const typename IndexedFile<R>::Seen& IndexedFile<R>::seen() const {
  return impl_->read;
}

template <class R>
bool IndexedFile<R>::add(const R& buf) {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  sqlite3_stmt* s = m.use(m.insert);
  if (!s) return false;
  if (const int rc = m.bind_record(s, buf); rc != SQLITE_OK) {
    sqlite3_clear_bindings(s);
    return m.fail_sqlite(rc);
  }
  if (!m.write(s)) return false;
  m.read = {static_cast<std::int32_t>(m.added_rowid), buf};
  m.read_txn = 0;
  return m.ok();
}

template <class R>
bool IndexedFile<R>::put(const R& buf) {
  const Seen read = fenced().read;
  return put(buf, read);
}

template <class R>
bool IndexedFile<R>::put(const R& buf, const Seen& seen) {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  // A record read in part is no record to check a write against.
  if (seen.recno == 0 || !seen.whole) return m.fail(FileError::NoCurrentRecord);
  typename Impl::Change change{Impl::changed_fields(buf, seen.stored), 0, &buf};
  for (std::size_t k = 0; k < Impl::nkeys; ++k) {  // into kept buffers: no allocation a rewrite
    Impl::T::key_into(m.key_buf[k], static_cast<Key>(k), buf);
    Impl::T::key_into(m.old_key_buf[k], static_cast<Key>(k), seen.stored);
    if (m.key_buf[k] != m.old_key_buf[k]) change.keys |= std::uint64_t{1} << k;
  }
  const bool keys_move = change.keys != 0;
  // A change that moves no key: the fields it changes (every field when it changes none, so that
  // the write still happens as asked).
  typename Impl::FieldStmts* fields = nullptr;
  sqlite3_stmt* s = nullptr;
  int rc = SQLITE_OK;
  if (keys_move) {
    s = m.use(m.update);
    if (s) rc = m.bind_record(s, buf);
  } else {
    const std::uint64_t changed = change.fields != 0 ? change.fields : Impl::every_field();
    fields = m.field_stmts(changed);
    s = fields ? fields->update.get() : nullptr;
    if (s) rc = m.bind_fields(s, buf, changed);
  }
  if (!s) return false;
  if (rc != SQLITE_OK) {
    sqlite3_clear_bindings(s);
    return m.fail_sqlite(rc);
  }
  sqlite3_bind_int64(s, sqlite3_bind_parameter_count(s), seen.recno);
  // Rewriting the record a run of reads stands on, with every key as it was, changes no entry of
  // the key the run walks: the run goes on past it without a new seek (a bulk change walking the
  // names). A rewrite that moves a key ends the run, and the next read seeks from the position.
  const bool on_the_run = !keys_move && m.in_txn && m.stream != nullptr && seen.recno == m.read.recno;
  if (!m.write(s, &seen, on_the_run, &change)) return false;
  m.read = {seen.recno, buf};
  m.read_txn = 0;
  return m.ok();
}

template <class R>
bool IndexedFile<R>::remove() {
  const Seen read = fenced().read;
  return remove(read);
}

template <class R>
bool IndexedFile<R>::remove(const Seen& seen) {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  // A record read in part is no record to check a write against.
  if (seen.recno == 0 || !seen.whole) return m.fail(FileError::NoCurrentRecord);
  // The record the run of reads stands on, read in the batch's transaction: its delete waits with
  // the others gathered (BatchLimits::removes_gathered).
  if (m.gathering(seen)) {
    const auto now = std::chrono::steady_clock::now();
    if (m.gathered.empty()) m.gathered_since = now;
    m.gathered.push_back(seen.recno);
    m.read = {};
    if (static_cast<int>(m.gathered.size()) < m.limits.removes_gathered &&
        now - m.gathered_since < std::chrono::duration<double>(m.limits.gather_seconds))
      return m.ok();
    return m.delete_gathered(true) ? m.ok() : false;
  }
  sqlite3_stmt* s = m.use(m.erase);
  if (!s) return false;
  sqlite3_bind_int64(s, 1, seen.recno);
  // A record already passed cannot come back to the run, so deleting it leaves the run whole.
  const bool on_the_run = m.in_txn && m.stream != nullptr && seen.recno == m.read.recno;
  if (!m.write(s, &seen, on_the_run)) return false;
  if (m.read.recno == seen.recno) m.read = {};
  return m.ok();
}

template <class R>
std::int64_t IndexedFile<R>::count() {
  Impl& m = fenced();
  if (!m.db) {
    m.fail(FileError::NotOpen);
    return 0;
  }
  m.end_stream();
  sqlite3_stmt* s = m.use(m.count);
  return s ? m.read_count(s) : -1;
}

template <class R>
std::int64_t IndexedFile<R>::count_between(Key k, const R& from, const R& to) {
  Impl& m = fenced();
  if (!m.db) {
    m.fail(FileError::NotOpen);
    return -1;
  }
  m.end_stream();
  // Counted on the key's index alone: the records between the two keys are not read.
  Stmt& stmt = m.count_range[m.ki(k)];
  if (!stmt) {
    const std::string col = Impl::T::key_columns[m.ki(k)];
    int rc = SQLITE_OK;
    stmt = m.prepare("SELECT count(*) FROM " + std::string(Impl::T::table) + " WHERE " + col + " >= ?1 AND " +
                         col + " < ?2",
                     rc);
    if (rc != SQLITE_OK) {
      m.fail_sqlite(rc);
      return -1;
    }
  }
  sqlite3_stmt* s = stmt.get();
  // Into kept buffers: a bulk run asks once a record (the name delete's dates check).
  std::string& lo = m.range_lo;
  std::string& hi = m.range_hi;
  Impl::T::key_into(lo, k, from);
  Impl::T::key_into(hi, k, to);
  sqlite3_bind_blob(s, 1, lo.data(), static_cast<int>(lo.size()), SQLITE_STATIC);
  sqlite3_bind_blob(s, 2, hi.data(), static_cast<int>(hi.size()), SQLITE_STATIC);
  return m.read_count(s);
}

template <class R>
bool IndexedFile<R>::build_key(Key k) {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  if (!m.commit_now()) return false;  // ends the stream too
  const std::string t = Impl::T::table;
  const std::string col = Impl::T::key_columns[m.ki(k)];
  int rc = SQLITE_OK;
  Stmt all = m.prepare("SELECT rowid, " + col + field_list<R>() + " FROM " + t, rc);
  if (rc != SQLITE_OK) return m.fail_sqlite(rc);
  Stmt upd = m.prepare("UPDATE " + t + " SET " + col + " = ?1 WHERE rowid = ?2", rc);
  if (rc != SQLITE_OK) return m.fail_sqlite(rc);
  if (!m.run(m.begin)) return false;
  R buf;
  while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
    m.read_row(all.get(), buf);
    const std::string kb = record_key(k, buf);
    const auto* old = static_cast<const char*>(sqlite3_column_blob(all.get(), 1));
    const auto old_size = static_cast<std::size_t>(sqlite3_column_bytes(all.get(), 1));
    if (old_size == kb.size() && old && std::memcmp(old, kb.data(), kb.size()) == 0) continue;
    sqlite3_bind_blob(upd.get(), 1, kb.data(), static_cast<int>(kb.size()), SQLITE_STATIC);
    sqlite3_bind_int64(upd.get(), 2, sqlite3_column_int64(all.get(), 0));
    const int u = sqlite3_step(upd.get());
    sqlite3_reset(upd.get());
    if (u != SQLITE_DONE) {
      rc = u;
      break;
    }
  }
  if (rc != SQLITE_DONE) {
    m.fail_sqlite(rc);
    all.reset();
    m.roll_back();
    return false;
  }
  all.reset();
  if (!m.run(m.commit)) {
    m.roll_back();
    return false;
  }
  return m.ok();
}

template <class R>
bool IndexedFile<R>::begin_batch(BatchLimits limits) {
  Impl& m = fenced();
  if (!m.db) return m.fail(FileError::NotOpen);
  m.batching = true;
  m.limits = std::move(limits);
  exec(m.db.get(), StoreSettings::batch_sql());
  m.start_checkpoints();
  return m.ok();
}

template <class R>
bool IndexedFile<R>::end_batch() {
  Impl& m = fenced();
  if (!m.db) {
    m.batching = false;
    return m.fail(FileError::NotOpen);
  }
  // What is gathered is deleted while the batch is still one; what was done before a failure
  // of that is committed, and the failure is said.
  bool committed = m.commit_now();
  m.batching = false;
  if (m.batch_broken) committed = m.report_broken_batch();
  m.stop_checkpoints();
  exec(m.db.get(), StoreSettings::after_batch_sql());
  return committed ? m.ok() : false;
}

template <class R>
void IndexedFile<R>::release_memory() {
  Impl& m = fenced();
  if (!m.db) return;
  sqlite3_db_release_memory(m.db.get());
  // A memory map's pages stay resident while it is mapped: it is mapped again, empty.
  if (StoreSettings::mmap_bytes > 0)
    exec(m.db.get(),
         "PRAGMA mmap_size = 0; PRAGMA mmap_size = " + std::to_string(StoreSettings::mmap_bytes) + ";");
}

template <class R>
bool IndexedFile<R>::in_batch() const {
  return impl_->batching;
}

template <class R>
std::int64_t IndexedFile<R>::gathered_removes() const {
  return static_cast<std::int64_t>(impl_->gathered.size());
}

template <class R>
std::int64_t IndexedFile<R>::committed_writes() const {
  return impl_->committed;
}

template <class R>
FileError IndexedFile<R>::error() const {
  return impl_->err;
}

template <class R>
const std::string& IndexedFile<R>::error_text() const {
  return impl_->err_text;
}

template <class R>
std::string IndexedFile<R>::short_name() const {
  return impl_->path.stem().string();
}

template <class R>
std::string IndexedFile<R>::error_message() const {
  return short_name() + " " + impl_->err_text;
}

template <class R>
std::string IndexedFile<R>::key_bytes(Key k, const R& buf) {
  return record_key(k, buf);
}

template <class R>
std::string IndexedFile<R>::read_columns(Key k) {
  return std::string("rowid, ") + Impl::T::key_columns[static_cast<std::size_t>(k)] + field_list<R>();
}

template class IndexedFile<NameRecord>;
template class IndexedFile<CatRecord>;
template class IndexedFile<DateRecord>;

}  // namespace rostella
