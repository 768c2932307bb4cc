#include "data/indexed_file.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/cp437.hpp"

namespace rostella {
namespace {

// Written into the database header of every data file, so that a foreign SQLite database
// is recognised without SQLite ever opening it for writing.
constexpr std::uint32_t application_id = 0x524F5354;  // "ROST"
constexpr int schema_version = 1;

struct DbClose {
  void operator()(sqlite3* d) const { sqlite3_close_v2(d); }
};
struct StmtFinalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// Resets a statement when a read is done with it, so no read transaction stays open.
struct ResetOnExit {
  sqlite3_stmt* s;
  ~ResetOnExit() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

using Notes = std::array<Text<63>, 8>;

// ---- key bytes -------------------------------------------------------------------------
// Texts: a..z as A..Z, a blank as 0x00 so that it sorts below every other character, bytes
// 0x00..0x1F moved up by one to keep their order. Numbers: 4 bytes big-endian with the sign
// bit flipped, so that byte order is numeric order.

void key_text(std::string& out, std::string_view s, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i) {
    auto b = static_cast<unsigned char>(i < s.size() ? s[i] : ' ');
    if (b == ' ')
      b = 0x00;
    else if (b < 0x20)
      b = static_cast<unsigned char>(b + 1);
    else if (b >= 'a' && b <= 'z')
      b = static_cast<unsigned char>(b - 'a' + 'A');
    out.push_back(static_cast<char>(b));
  }
}

void key_int(std::string& out, std::int32_t v) {
  const std::uint32_t u = static_cast<std::uint32_t>(v) ^ 0x80000000u;
  out.push_back(static_cast<char>(u >> 24));
  out.push_back(static_cast<char>((u >> 16) & 0xFF));
  out.push_back(static_cast<char>((u >> 8) & 0xFF));
  out.push_back(static_cast<char>(u & 0xFF));
}

// ---- field columns -----------------------------------------------------------------------

bool plain_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

std::string clipped_view_utf8(std::string_view bytes) {
  std::size_t n = bytes.size();
  while (n > 0 && bytes[n - 1] == ' ') --n;
  bytes = bytes.substr(0, n);
  return plain_ascii(bytes) ? std::string(bytes) : cp437_to_utf8(bytes);
}

template <std::size_t N>
int bind_field(sqlite3_stmt* s, int i, const Text<N>& t) {
  std::string_view v = t.view();
  std::size_t n = v.size();
  while (n > 0 && v[n - 1] == ' ') --n;
  v = v.substr(0, n);
  if (plain_ascii(v)) return sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  const std::string u = cp437_to_utf8(v);
  return sqlite3_bind_text(s, i, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}
int bind_field(sqlite3_stmt* s, int i, std::uint8_t v) { return sqlite3_bind_int(s, i, v); }
int bind_field(sqlite3_stmt* s, int i, std::int32_t v) { return sqlite3_bind_int(s, i, v); }
int bind_field(sqlite3_stmt* s, int i, const Notes& notes) {
  std::string all;
  std::size_t keep = 0;  // lines up to the last non-blank one
  for (std::size_t l = 0; l < notes.size(); ++l)
    if (!notes[l].blank()) keep = l + 1;
  for (std::size_t l = 0; l < keep; ++l) {
    if (l > 0) all.push_back('\n');
    all += clipped_view_utf8(notes[l].view());
  }
  return sqlite3_bind_text(s, i, all.data(), static_cast<int>(all.size()), SQLITE_TRANSIENT);
}

std::string_view column_text(sqlite3_stmt* s, int c) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s, c))) : std::string_view();
}

// Fills t from UTF-8 column text (cut or padded to the width).
template <std::size_t N>
void set_from_utf8(Text<N>& t, std::string_view u) {
  const std::string converted = plain_ascii(u) ? std::string() : utf8_to_cp437(u).text;
  const std::string_view v = plain_ascii(u) ? u : std::string_view(converted);
  for (std::size_t i = 0; i < N; ++i) t[i] = i < v.size() ? v[i] : ' ';
}

template <std::size_t N>
void read_field(sqlite3_stmt* s, int c, Text<N>& t) {
  set_from_utf8(t, column_text(s, c));
}
void read_field(sqlite3_stmt* s, int c, std::uint8_t& v) { v = static_cast<std::uint8_t>(sqlite3_column_int(s, c)); }
void read_field(sqlite3_stmt* s, int c, std::int32_t& v) { v = sqlite3_column_int(s, c); }
void read_field(sqlite3_stmt* s, int c, Notes& notes) {
  const std::string_view all = column_text(s, c);
  for (auto& l : notes) l.clear();
  std::size_t start = 0;
  for (std::size_t l = 0; l < notes.size() && start <= all.size(); ++l) {
    std::size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = all.substr(start, end - start);
    set_from_utf8(notes[l], line);
    start = end + 1;
  }
}

template <class T>
const char* sql_type() {
  if constexpr (std::is_integral_v<T>)
    return "INTEGER NOT NULL DEFAULT 0";
  else
    return "TEXT NOT NULL DEFAULT ''";
}

// ---- the three record kinds --------------------------------------------------------------

template <class R>
struct Traits;

template <>
struct Traits<NameRecord> {
  static constexpr const char* table = "names";
  static constexpr std::array<const char*, 3> key_columns = {"NAM_NAMEKEY", "NAM_COMPKEY", "NAM_ZIPKEY"};
  static constexpr std::array<std::size_t, 3> key_sizes = {20, 20, 15};
  static constexpr std::array<bool, 3> key_unique = {false, false, false};

  template <class Rec, class F>
  static void visit(Rec& r, F&& f) {
    f("NAM_TITLE", r.NAM_TITLE);
    f("NAM_FIRST", r.NAM_FIRST);
    f("NAM_LAST", r.NAM_LAST);
    f("NAM_NOLAST", r.NAM_NOLAST);
    f("NAM_COMPANY", r.NAM_COMPANY);
    f("NAM_NOCOMP", r.NAM_NOCOMP);
    f("NAM_ADDR1", r.NAM_ADDR1);
    f("NAM_ADDR2", r.NAM_ADDR2);
    f("NAM_CITY", r.NAM_CITY);
    f("NAM_STATE", r.NAM_STATE);
    f("NAM_ZIP", r.NAM_ZIP);
    f("NAM_COUNTRY", r.NAM_COUNTRY);
    f("NAM_HOME", r.NAM_HOME);
    f("NAM_WORK", r.NAM_WORK);
    f("NAM_FAX", r.NAM_FAX);
    f("NAM_OTHER", r.NAM_OTHER);
    f("NAM_EXT", r.NAM_EXT);
    static constexpr const char* cats[] = {"NAM_CATS1", "NAM_CATS2", "NAM_CATS3", "NAM_CATS4",
                                           "NAM_CATS5", "NAM_CATS6", "NAM_CATS7", "NAM_CATS8"};
    for (std::size_t i = 0; i < 8; ++i) f(cats[i], r.NAM_CATS[i]);
    f("NAM_CHANGED", r.NAM_CHANGED);
  }

  static std::string key(NameKey k, const NameRecord& r) {
    std::string out;
    switch (k) {
      case NameKey::Name:
        key_text(out, r.NAM_LAST.view(), 15);
        key_text(out, r.NAM_FIRST.view(), 5);
        break;
      case NameKey::Comp:
        key_text(out, r.NAM_COMPANY.view(), 15);
        key_text(out, r.NAM_LAST.view(), 5);
        break;
      case NameKey::Zip:
        key_text(out, r.NAM_ZIP.view(), 10);
        key_text(out, r.NAM_LAST.view(), 5);
        break;
    }
    return out;
  }
};

template <>
struct Traits<CatRecord> {
  static constexpr const char* table = "cats";
  static constexpr std::array<const char*, 1> key_columns = {"CAT_CODEKEY"};
  static constexpr std::array<std::size_t, 1> key_sizes = {4};
  static constexpr std::array<bool, 1> key_unique = {true};

  template <class Rec, class F>
  static void visit(Rec& r, F&& f) {
    f("CAT_CODE", r.CAT_CODE);
    f("CAT_DESC", r.CAT_DESC);
  }

  static std::string key(CatKey, const CatRecord& r) {
    std::string out;
    key_text(out, r.CAT_CODE.view(), 4);
    return out;
  }
};

template <>
struct Traits<DateRecord> {
  static constexpr const char* table = "dates";
  static constexpr std::array<const char*, 2> key_columns = {"DAT_NAMEKEY", "DAT_DATEKEY"};
  static constexpr std::array<std::size_t, 2> key_sizes = {15, 11};
  static constexpr std::array<bool, 2> key_unique = {false, false};

  template <class Rec, class F>
  static void visit(Rec& r, F&& f) {
    f("DAT_NAMEPTR", r.DAT_NAMEPTR);
    f("DAT_KIND", r.DAT_KIND);
    f("DAT_MONTH", r.DAT_MONTH);
    f("DAT_DAY", r.DAT_DAY);
    f("DAT_TIME", r.DAT_TIME);
    f("DAT_YEAR", r.DAT_YEAR);
    f("DAT_SPARE", r.DAT_SPARE);
    f("DAT_LINE1", r.DAT_LINE1);
    f("DAT_LINE2", r.DAT_LINE2);
    f("DAT_MASSDEL", r.DAT_MASSDEL);
    f("DAT_CHANGED", r.DAT_CHANGED);
    f("DAT_NOTES", r.DAT_NOTES);
  }

  static std::string key(DateKey k, const DateRecord& r) {
    std::string out;
    if (k == DateKey::Name) key_int(out, r.DAT_NAMEPTR);
    key_text(out, r.DAT_KIND.view(), 1);
    key_text(out, r.DAT_MONTH.view(), 2);
    key_text(out, r.DAT_DAY.view(), 2);
    key_text(out, r.DAT_YEAR.view(), 2);
    key_int(out, r.DAT_TIME);
    return out;
  }
};

template <class R>
std::vector<std::string> field_names() {
  std::vector<std::string> names;
  R r;
  Traits<R>::visit(r, [&](const char* n, auto&) { names.emplace_back(n); });
  return names;
}

template <class R>
std::string field_list() {
  std::string s;
  for (const auto& n : field_names<R>()) s += ", " + n;
  return s;
}

template <class R>
std::string create_sql() {
  using T = Traits<R>;
  std::string sql = std::string("CREATE TABLE ") + T::table + " (\n  rowid INTEGER PRIMARY KEY AUTOINCREMENT";
  R r;
  T::visit(r, [&](const char* n, auto& field) {
    using F = std::remove_cvref_t<decltype(field)>;
    sql += std::string(",\n  ") + n + " " + sql_type<F>();
  });
  for (const char* k : T::key_columns) sql += std::string(",\n  ") + k + " BLOB NOT NULL";
  sql += "\n);\n";
  for (std::size_t i = 0; i < T::key_columns.size(); ++i) {
    const std::string k = T::key_columns[i];
    if (T::key_unique[i])
      sql += "CREATE UNIQUE INDEX " + std::string(T::table) + "_" + k + " ON " + T::table + "(" + k + ");\n";
    else
      sql += "CREATE INDEX " + std::string(T::table) + "_" + k + " ON " + T::table + "(" + k + ", rowid);\n";
  }
  return sql;
}

int exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// Reads the first 100 bytes of a file: the SQLite header, where our application id lives.
enum class HeaderCheck { Ours, Foreign, Unreadable };
HeaderCheck check_header(const std::filesystem::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return HeaderCheck::Unreadable;
  unsigned char h[100];
  std::size_t got = 0;
  bool read_error = false;
  while (got < sizeof h) {
    const ssize_t n = ::read(fd, h + got, sizeof h - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read_error = errno != EISDIR;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (read_error) return HeaderCheck::Unreadable;
  if (got < sizeof h) return HeaderCheck::Foreign;
  if (std::memcmp(h, "SQLite format 3", 16) != 0) return HeaderCheck::Foreign;
  const std::uint32_t id = (std::uint32_t{h[68]} << 24) | (std::uint32_t{h[69]} << 16) | (std::uint32_t{h[70]} << 8) | h[71];
  return id == application_id ? HeaderCheck::Ours : HeaderCheck::Foreign;
}

}  // namespace

// ---- the implementation -------------------------------------------------------------------

template <class R>
struct IndexedFile<R>::Impl {
  using T = Traits<R>;
  static constexpr std::size_t nkeys = T::key_columns.size();

  Db db;
  std::filesystem::path path;

  Stmt by_rowid, insert, update, erase, count, begin, commit, rollback;
  std::array<Stmt, nkeys> next, prev, next_pos, prev_pos, by_key;

  Key key{};
  std::string cur_key;  // the position: before every record >= (cur_key, cur_rowid)
  std::int64_t cur_rowid = 0;
  bool at_eof = false;
  bool at_bof = false;
  std::int32_t last = 0;

  bool in_txn = false;
  int batch_every = 0;  // 0: one commit per write
  int pending = 0;
  std::int64_t committed = 0;

  FileError err = FileError::None;
  std::string err_text;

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
  bool fail_sqlite(int rc) {
    const int primary = rc & 0xFF;
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) return fail(FileError::DuplicateKey);
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH)
      return fail(FileError::AccessDenied, sqlite3_errstr(rc));
    if (primary == SQLITE_NOTADB) return fail(FileError::NotOurFile);
    return fail(FileError::Storage, db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
  }

  std::size_t ki(Key k) const { return static_cast<std::size_t>(k); }

  Stmt prepare(const std::string& sql, int& rc) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v3(db.get(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    return Stmt(s);
  }

  // Prepares every statement; SQLITE_OK, or the first failure's code.
  int prepare_all() {
    const std::string t = T::table;
    const std::string fields = field_list<R>();
    std::string insert_cols, insert_vals, update_set;
    int n = 0;
    for (const auto& f : field_names<R>()) {
      insert_cols += (n ? ", " : "") + f;
      insert_vals += n ? ", ?" : "?";
      update_set += (n ? ", " : "") + f + " = ?";
      ++n;
    }
    for (const char* k : T::key_columns) {
      insert_cols += std::string(", ") + k;
      insert_vals += ", ?";
      update_set += std::string(", ") + k + " = ?";
    }
    int first_failure = SQLITE_OK;
    bool good = true;
    auto p = [&](Stmt& s, const std::string& sql) {
      int rc = SQLITE_OK;
      s = prepare(sql, rc);
      if (rc != SQLITE_OK && good) {
        good = false;
        first_failure = rc;
      }
    };
    p(by_rowid, "SELECT rowid, x''" + fields + " FROM " + t + " WHERE rowid = ?1");
    p(insert, "INSERT INTO " + t + " (" + insert_cols + ") VALUES (" + insert_vals + ")");
    p(update, "UPDATE " + t + " SET " + update_set + " WHERE rowid = ?");
    p(erase, "DELETE FROM " + t + " WHERE rowid = ?1");
    p(count, "SELECT count(*) FROM " + t);
    p(begin, "BEGIN IMMEDIATE");
    p(commit, "COMMIT");
    p(rollback, "ROLLBACK");
    for (std::size_t i = 0; i < nkeys && good; ++i) {
      const std::string k = T::key_columns[i];
      // Keyset reads in two branches: the rest of the current key's duplicates, then the next
      // key. One seek each; a row-value comparison would walk every duplicate instead.
      auto two_branch = [&](const std::string& cols, bool forward) {
        const std::string sel = "SELECT " + cols + " FROM " + t;
        if (forward)
          return "SELECT * FROM (" + sel + " WHERE " + k + " = ?1 AND rowid >= ?2 ORDER BY rowid LIMIT 1)" +
                 " UNION ALL SELECT * FROM (" + sel + " WHERE " + k + " > ?1 ORDER BY " + k +
                 ", rowid LIMIT 1) LIMIT 1";
        return "SELECT * FROM (" + sel + " WHERE " + k + " = ?1 AND rowid < ?2 ORDER BY rowid DESC LIMIT 1)" +
               " UNION ALL SELECT * FROM (" + sel + " WHERE " + k + " < ?1 ORDER BY " + k +
               " DESC, rowid DESC LIMIT 1) LIMIT 1";
      };
      p(next[i], two_branch("rowid, " + k + fields, true));
      p(prev[i], two_branch("rowid, " + k + fields, false));
      p(next_pos[i], two_branch("rowid, " + k, true));
      p(prev_pos[i], two_branch("rowid, " + k, false));
      p(by_key[i], "SELECT rowid, " + k + fields + " FROM " + t + " WHERE " + k + " = ?1 ORDER BY rowid LIMIT 1");
    }
    return first_failure;
  }

  void read_row(sqlite3_stmt* s, R& buf) {
    int c = 2;
    T::visit(buf, [&](const char*, auto& field) { read_field(s, c++, field); });
  }

  int bind_record(sqlite3_stmt* s, const R& buf) {
    int i = 1;
    int rc = SQLITE_OK;
    T::visit(buf, [&](const char*, const auto& field) {
      const int r = bind_field(s, i++, field);
      if (r != SQLITE_OK) rc = r;
    });
    for (std::size_t k = 0; k < nkeys; ++k) {
      const std::string kb = T::key(static_cast<Key>(k), buf);
      const int r = sqlite3_bind_blob(s, i++, kb.data(), static_cast<int>(kb.size()), SQLITE_TRANSIENT);
      if (r != SQLITE_OK) rc = r;
    }
    return rc;
  }

  void bind_position(sqlite3_stmt* s) {
    if (cur_key.empty())
      sqlite3_bind_zeroblob(s, 1, 0);
    else
      sqlite3_bind_blob(s, 1, cur_key.data(), static_cast<int>(cur_key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, cur_rowid);
  }

  void set(Key k, std::string key_bytes, std::int64_t rowid) {
    key = k;
    cur_key = std::move(key_bytes);
    cur_rowid = rowid;
    at_eof = at_bof = false;
  }

  // One step from the position; fills buf when given. 1 = read, 0 = none, -1 = error.
  int step(bool forward, R* buf) {
    sqlite3_stmt* s = buf ? (forward ? next : prev)[ki(key)].get() : (forward ? next_pos : prev_pos)[ki(key)].get();
    ResetOnExit reset{s};
    bind_position(s);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return 0;
    if (rc != SQLITE_ROW) {
      fail_sqlite(rc);
      return -1;
    }
    const std::int64_t rowid = sqlite3_column_int64(s, 0);
    const auto* kp = static_cast<const char*>(sqlite3_column_blob(s, 1));
    cur_key.assign(kp ? kp : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
    cur_rowid = forward ? rowid + 1 : rowid;
    if (buf) {
      read_row(s, *buf);
      last = static_cast<std::int32_t>(rowid);
    }
    return 1;
  }

  // A get: on failure no record counts as read, so a put or delete after it cannot land on
  // whatever was read before.
  bool read_one(sqlite3_stmt* s, R& buf) {
    ResetOnExit reset{s};
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) last = 0;
    if (rc == SQLITE_DONE) return fail(FileError::RecordNotFound);
    if (rc != SQLITE_ROW) return fail_sqlite(rc);
    read_row(s, buf);
    last = static_cast<std::int32_t>(sqlite3_column_int64(s, 0));
    return ok();
  }

  bool run(sqlite3_stmt* s) {
    ResetOnExit reset{s};
    const int rc = sqlite3_step(s);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? true : fail_sqlite(rc);
  }

  bool commit_now() {
    if (!in_txn) return true;
    if (!run(commit.get())) {
      run(rollback.get());
      in_txn = false;
      pending = 0;
      return false;
    }
    in_txn = false;
    committed += pending;
    pending = 0;
    return true;
  }

  // Runs one write statement (already bound) inside the write transaction.
  bool write(sqlite3_stmt* s) {
    if (!in_txn) {
      if (!run(begin.get())) return false;
      in_txn = true;
    }
    int rc;
    {
      ResetOnExit reset{s};
      rc = sqlite3_step(s);
    }
    if (rc != SQLITE_DONE) {
      fail_sqlite(rc);
      if (batch_every == 0 || sqlite3_get_autocommit(db.get())) {
        // A single write, or a failure that ended the transaction: nothing stays pending.
        if (!sqlite3_get_autocommit(db.get())) run(rollback.get());
        in_txn = false;
        pending = 0;
      }
      return false;
    }
    ++pending;
    if (batch_every == 0 || pending >= batch_every) return commit_now();
    return true;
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
    const int rc = sqlite3_open_v2(tmp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
      error_text = tmp.string() + ": " + (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
    } else {
      const std::string sql = "PRAGMA application_id = " + std::to_string(static_cast<std::int32_t>(application_id)) +
                              ";\nPRAGMA user_version = " + std::to_string(schema_version) +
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
      if (errno == EEXIST) {
        error_text = path.string() + " already exists";
        good = false;
      } else if (std::filesystem::exists(path, ec)) {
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

template <class R>
bool IndexedFile<R>::open(const std::filesystem::path& path) {
  close();
  Impl& m = *impl_;
  m.path = path;
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  if (st.type() == std::filesystem::file_type::not_found) return m.fail(FileError::FileNotFound);
  if (st.type() != std::filesystem::file_type::regular) return m.fail(FileError::NotOurFile);
  if (::access(path.c_str(), R_OK | W_OK) != 0) return m.fail(FileError::AccessDenied);
  switch (check_header(path)) {
    case HeaderCheck::Ours: break;
    case HeaderCheck::Foreign: return m.fail(FileError::NotOurFile);
    case HeaderCheck::Unreadable: return m.fail(FileError::AccessDenied);
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  m.db.reset(raw);
  if (rc != SQLITE_OK) {
    m.fail_sqlite(rc);
    m.db.reset();
    return false;
  }
  sqlite3_extended_result_codes(m.db.get(), 1);
  sqlite3_busy_timeout(m.db.get(), 5000);
  if (sqlite3_db_readonly(m.db.get(), "main") == 1) {
    m.db.reset();
    return m.fail(FileError::AccessDenied);
  }
  // The right table with the right columns: every statement must prepare. A statement that
  // cannot (no such table or column) means the file is not ours; any other failure (a folder
  // that cannot be written, a locked file) is said as it is.
  rc = m.prepare_all();
  if (rc != SQLITE_OK) {
    const bool foreign = (rc & 0xFF) == SQLITE_ERROR;
    m.fail_sqlite(rc);
    const FileError e = m.err;
    const std::string text = m.err_text;
    m = Impl{};
    m.path = path;
    if (foreign) return m.fail(FileError::NotOurFile);
    m.err = e;
    m.err_text = text;
    return false;
  }
  rc = exec(m.db.get(), "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -32768;");
  if (rc != SQLITE_OK) {
    m.fail_sqlite(rc);
    m = Impl{};
    m.path = path;
    return m.fail(FileError::Storage);
  }
  m.set(Key{}, {}, 0);
  m.last = 0;
  return m.ok();
}

template <class R>
void IndexedFile<R>::close() {
  Impl& m = *impl_;
  if (!m.db) return;
  m.commit_now();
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
  impl_->set(k, {}, 0);
  impl_->ok();
}

template <class R>
void IndexedFile<R>::set_after_last(Key k) {
  // Longer than any key and all 0xFF: above every stored key.
  impl_->set(k, std::string(Impl::T::key_sizes[impl_->ki(k)] + 1, '\xFF'), 0);
  impl_->ok();
}

template <class R>
void IndexedFile<R>::set_position(Key k, const R& buf) {
  impl_->set(k, Impl::T::key(k, buf), 0);
  impl_->ok();
}

template <class R>
void IndexedFile<R>::set_position_at(Key k, const R& buf, std::int32_t recno) {
  impl_->set(k, Impl::T::key(k, buf), recno);
  impl_->ok();
}

template <class R>
typename IndexedFile<R>::Key IndexedFile<R>::current_key() const {
  return impl_->key;
}

template <class R>
bool IndexedFile<R>::next(R& buf) {
  Impl& m = *impl_;
  if (!m.db) return m.fail(FileError::NotOpen);
  const int r = m.step(true, &buf);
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
  Impl& m = *impl_;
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
bool IndexedFile<R>::eof() const {
  return impl_->at_eof;
}

template <class R>
bool IndexedFile<R>::bof() const {
  return impl_->at_bof;
}

template <class R>
int IndexedFile<R>::skip(int n) {
  Impl& m = *impl_;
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
  Impl& m = *impl_;
  if (!m.db) return m.fail(FileError::NotOpen);
  sqlite3_stmt* s = m.by_key[m.ki(k)].get();
  const std::string kb = Impl::T::key(k, buf);
  sqlite3_bind_blob(s, 1, kb.data(), static_cast<int>(kb.size()), SQLITE_STATIC);
  return m.read_one(s, buf);
}

template <class R>
bool IndexedFile<R>::get(std::int32_t recno, R& buf) {
  Impl& m = *impl_;
  if (!m.db) return m.fail(FileError::NotOpen);
  sqlite3_stmt* s = m.by_rowid.get();
  sqlite3_bind_int64(s, 1, recno);
  return m.read_one(s, buf);
}

template <class R>
std::int32_t IndexedFile<R>::record_number() const {
  return impl_->last;
}

template <class R>
bool IndexedFile<R>::add(const R& buf) {
  Impl& m = *impl_;
  if (!m.db) return m.fail(FileError::NotOpen);
  sqlite3_stmt* s = m.insert.get();
  if (const int rc = m.bind_record(s, buf); rc != SQLITE_OK) {
    sqlite3_clear_bindings(s);
    return m.fail_sqlite(rc);
  }
  if (!m.write(s)) return false;
  m.last = static_cast<std::int32_t>(sqlite3_last_insert_rowid(m.db.get()));
  return m.ok();
}

template <class R>
bool IndexedFile<R>::put(const R& buf) {
  Impl& m = *impl_;
  if (!m.db) return m.fail(FileError::NotOpen);
  if (m.last == 0) return m.fail(FileError::NoCurrentRecord);
  sqlite3_stmt* s = m.update.get();
  if (const int rc = m.bind_record(s, buf); rc != SQLITE_OK) {
    sqlite3_clear_bindings(s);
    return m.fail_sqlite(rc);
  }
  sqlite3_bind_int64(s, sqlite3_bind_parameter_count(s), m.last);
  if (!m.write(s)) return false;
  if (sqlite3_changes(m.db.get()) != 1) return m.fail(FileError::RecordNotFound);
  return m.ok();
}

template <class R>
bool IndexedFile<R>::remove() {
  Impl& m = *impl_;
  if (!m.db) return m.fail(FileError::NotOpen);
  if (m.last == 0) return m.fail(FileError::NoCurrentRecord);
  sqlite3_stmt* s = m.erase.get();
  sqlite3_bind_int64(s, 1, m.last);
  if (!m.write(s)) return false;
  if (sqlite3_changes(m.db.get()) != 1) return m.fail(FileError::RecordNotFound);
  m.last = 0;
  return m.ok();
}

template <class R>
std::int64_t IndexedFile<R>::count() {
  Impl& m = *impl_;
  if (!m.db) {
    m.fail(FileError::NotOpen);
    return 0;
  }
  sqlite3_stmt* s = m.count.get();
  ResetOnExit reset{s};
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW) {
    m.fail_sqlite(rc);
    return 0;
  }
  m.ok();
  return sqlite3_column_int64(s, 0);
}

template <class R>
bool IndexedFile<R>::build_key(Key k) {
  Impl& m = *impl_;
  if (!m.db) return m.fail(FileError::NotOpen);
  if (!m.commit_now()) return false;
  const std::string t = Impl::T::table;
  const std::string col = Impl::T::key_columns[m.ki(k)];
  int rc = SQLITE_OK;
  Stmt all = m.prepare("SELECT rowid, " + col + field_list<R>() + " FROM " + t, rc);
  if (rc != SQLITE_OK) return m.fail_sqlite(rc);
  Stmt upd = m.prepare("UPDATE " + t + " SET " + col + " = ?1 WHERE rowid = ?2", rc);
  if (rc != SQLITE_OK) return m.fail_sqlite(rc);
  if (!m.run(m.begin.get())) return false;
  R buf;
  while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
    m.read_row(all.get(), buf);
    const std::string kb = Impl::T::key(k, buf);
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
  all.reset();
  if (rc != SQLITE_DONE) {
    m.fail_sqlite(rc);
    m.run(m.rollback.get());
    return false;
  }
  if (!m.run(m.commit.get())) {
    m.run(m.rollback.get());
    return false;
  }
  return m.ok();
}

template <class R>
bool IndexedFile<R>::begin_batch(int commit_every) {
  Impl& m = *impl_;
  if (!m.db) return m.fail(FileError::NotOpen);
  m.batch_every = commit_every < 1 ? 1 : commit_every;
  // Fewer, larger checkpoints while a bulk run commits batch after batch, and a page cache
  // that holds the indexes of a large file, so that random key inserts do not spill.
  sqlite3_wal_autocheckpoint(m.db.get(), 16384);
  exec(m.db.get(), "PRAGMA cache_size = -262144");
  return m.ok();
}

template <class R>
bool IndexedFile<R>::end_batch() {
  Impl& m = *impl_;
  m.batch_every = 0;
  if (!m.db) return m.fail(FileError::NotOpen);
  const bool committed = m.commit_now();
  sqlite3_wal_autocheckpoint(m.db.get(), 1000);
  exec(m.db.get(), "PRAGMA cache_size = -32768");
  return committed ? m.ok() : false;
}

template <class R>
bool IndexedFile<R>::in_batch() const {
  return impl_->batch_every > 0;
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
std::string IndexedFile<R>::key_bytes(Key k, const R& buf) {
  return Impl::T::key(k, buf);
}

template class IndexedFile<NameRecord>;
template class IndexedFile<CatRecord>;
template class IndexedFile<DateRecord>;

}  // namespace rostella
