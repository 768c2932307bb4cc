// The undo log of bulk runs: tables beside a file's records that the screens never show.
//
//   undo_runs (run, began, what, whole, restored, first_seq): one row a run that wrote the file;
//     `run` is the run's number (higher is newer, the same in every file one run wrote), `began`
//     when it began ("2026-12-25 07:30"), `what` its name, `whole` 1 once it ended having done all
//     it set out to do, `restored` 1 once it was taken back, `first_seq` the seq its first log
//     row got: every row of the run is at or after it.
//   undo_<table> (seq, run, image, recno, after_sum, the record's columns): what each write of a
//     run changed, written in the transaction of the write: "added" (the record as added),
//     "deleted" (as it was before; its fields only, the key columns NULL: a restore builds the
//     keys from the fields, as every write does), "rewritten" (the record as it was, with
//     after_sum the record_sum() of the fields the run left, by which a restore knows whether it
//     was changed since; only the columns the rewrite changed, the others NULL). A log written
//     before after_sum came keeps a rewrite as two rows, "before" and "after" (the record as the
//     run left it), in that order; a restore takes both forms.
//
// The log table has no index beside its seq: a run's rows are found from its first_seq on. A
// log made before first_seq came (with an index on (run, seq)) gets the column, filled from its
// rows, and loses the index at the next run or restore.
//
// The last ten runs are kept; an older run's rows go when a new run begins. Pure SQL texts here;
// IndexedFile writes and reads them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "data/record_schema.hpp"
#include "data/sqlite_codec.hpp"

namespace rostella {

inline constexpr int kUndoRunsKept = 10;

// A 64-bit FNV-1a sum of a record's fields (every byte of each text, each number in eight bytes,
// least significant first): the same on every machine for the same fields.
namespace undo_detail {
inline void sum_bytes(std::uint64_t& h, std::string_view bytes) {
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
}
template <std::size_t N>
void sum_field(std::uint64_t& h, const Text<N>& t) {
  sum_bytes(h, t.view());
}
template <class T, std::size_t N>
void sum_field(std::uint64_t& h, const std::array<T, N>& a) {
  for (const T& t : a) sum_field(h, t);
}
template <class I>
requires std::is_integral_v<I>
void sum_field(std::uint64_t& h, I v) {
  auto u = static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
  for (int i = 0; i < 8; ++i, u >>= 8) {
    h ^= u & 0xFF;
    h *= 0x100000001b3ULL;
  }
}
}  // namespace undo_detail

template <class R>
std::int64_t record_sum(const R& rec) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  RecordSchema<R>::visit(rec, [&](const char*, const auto& field) { undo_detail::sum_field(h, field); });
  return static_cast<std::int64_t>(h);
}

template <class R>
std::string undo_table() {
  return std::string("undo_") + RecordSchema<R>::table;
}

// The record's columns, fields then keys: "F1, F2, ..., K1, K2".
template <class R>
std::string undo_columns(const std::string& prefix = {}) {
  std::string s;
  for (const auto& f : field_names<R>()) s += (s.empty() ? "" : ", ") + prefix + f;
  for (const char* k : RecordSchema<R>::key_columns) s += ", " + prefix + k;
  return s;
}

template <class R>
std::string undo_create_sql() {
  return "CREATE TABLE IF NOT EXISTS undo_runs (run INTEGER PRIMARY KEY, began TEXT NOT NULL, what TEXT NOT "
         "NULL, whole INTEGER NOT NULL DEFAULT 0, restored INTEGER NOT NULL DEFAULT 0, first_seq INTEGER);\n"
         "CREATE TABLE IF NOT EXISTS " +
         undo_table<R>() +
         " (seq INTEGER PRIMARY KEY, run INTEGER NOT NULL, image TEXT NOT NULL, recno INTEGER NOT NULL, "
         "after_sum INTEGER, " +
         undo_columns<R>() + ");\n";
}

// The next seq the log will give.
template <class R>
std::string undo_next_seq_sql() {
  return "(SELECT coalesce(max(seq), 0) + 1 FROM " + undo_table<R>() + ")";
}

// ?1 run: the run's first_seq, once it is entered in the list and the runs it ends are pruned
// (a prune deletes only below the first_seq of every run kept, so every row written after this
// gets a seq at or past it). Kept when it has one already (another batch of the run).
template <class R>
std::string undo_first_seq_sql() {
  return "UPDATE undo_runs SET first_seq = " + undo_next_seq_sql<R>() +
         " WHERE run = ?1 AND first_seq IS NULL";
}

// Drops what is older than the newest kUndoRunsKept runs: their list rows, and the log rows
// before the first of the runs kept.
template <class R>
std::string undo_prune_sql() {
  const std::string kept =
      "(SELECT run FROM undo_runs ORDER BY run DESC LIMIT " + std::to_string(kUndoRunsKept) + ")";
  return "DELETE FROM " + undo_table<R>() +
         " WHERE seq < (SELECT coalesce(min(first_seq), 0) FROM undo_runs WHERE run IN " + kept +
         ");\nDELETE FROM undo_runs WHERE run NOT IN " + kept + ";\n";
}

// A log of a program from before first_seq: the column, filled from the (run, seq) index, and
// the index dropped. A run with no row in this file starts at the next seq.
inline constexpr const char* kUndoProbeFirstSql = "SELECT first_seq FROM undo_runs LIMIT 0";
template <class R>
std::string undo_add_first_sql() {
  const std::string u = undo_table<R>();
  return "ALTER TABLE undo_runs ADD COLUMN first_seq INTEGER;\n"
         "UPDATE undo_runs SET first_seq = coalesce((SELECT min(seq) FROM " +
         u + " u WHERE u.run = undo_runs.run), " + undo_next_seq_sql<R>() + ");\nDROP INDEX IF EXISTS " + u +
         "_run;\n";
}

// A log of a program from before after_sum gets the column (NULL in its rows).
template <class R>
std::string undo_probe_sum_sql() {
  return "SELECT after_sum FROM " + undo_table<R>() + " LIMIT 0";
}
template <class R>
std::string undo_add_sum_sql() {
  return "ALTER TABLE " + undo_table<R>() + " ADD COLUMN after_sum INTEGER";
}

// ?1 run, ?2 first, ?3 last record number: the stored records of those numbers into the log as
// "added", in record-number order (the adds of a batch, logged at once).
template <class R>
std::string undo_log_added_sql() {
  return "INSERT OR ROLLBACK INTO " + undo_table<R>() + " (run, image, recno, " + undo_columns<R>() +
         ") SELECT ?1, 'added', rowid, " + undo_columns<R>() + " FROM " + RecordSchema<R>::table +
         " WHERE rowid BETWEEN ?2 AND ?3 ORDER BY rowid";
}

// The log row of one delete or rewrite, written by the store right after the write's own
// statement, in its transaction (a log row that cannot follow its write takes the transaction
// back): ?1 run, ?2 record number, ?3 after_sum (a rewrite's; NULL for a delete), then the
// fields of `fields` (bit i: the i-th field) and the keys of `keys` (bit k: the k-th key column)
// as the record was before the write, bound from the record the write was checked against, so
// that no value is read back from the row. A delete keeps every field and no key; a rewrite the
// fields and keys it changed (the others NULL).
template <class R>
std::string undo_log_write_sql(const char* image, std::uint64_t fields, std::uint64_t keys) {
  std::string cols, vals;
  int i = 0;
  for (const auto& f : field_names<R>()) {
    if (fields >> i++ & 1) {
      cols += ", " + f;
      vals += ", ?";
    }
  }
  i = 0;
  for (const char* k : RecordSchema<R>::key_columns) {
    if (keys >> i++ & 1) {
      cols += std::string(", ") + k;
      vals += ", ?";
    }
  }
  return "INSERT OR ROLLBACK INTO " + undo_table<R>() + " (run, image, recno, after_sum" + cols +
         ") VALUES (?1, '" + image + "', ?2, ?3" + vals + ")";
}

// The log rows of a group of deletes, from the stored records (read in the transaction of the
// deletes, so as the run read them): ?1 run, then `list`'s record numbers ("?2, ?3, ..."; a NULL
// matches none), in record-number order. The same rows as undo_log_write_sql's for a delete.
template <class R>
std::string undo_log_deleted_sql(const std::string& list) {
  std::string cols;
  for (const auto& f : field_names<R>()) cols += ", " + f;
  return "INSERT OR ROLLBACK INTO " + undo_table<R>() + " (run, image, recno, after_sum" + cols +
         ") SELECT ?1, 'deleted', rowid, NULL" + cols + " FROM " + RecordSchema<R>::table +
         " WHERE rowid IN (" + list + ") ORDER BY rowid";
}

// ?1 seq: 1 when the stored record of the logged record number is as the log row has it.
template <class R>
std::string undo_same_sql() {
  const std::string t = RecordSchema<R>::table;
  std::string sql =
      "SELECT count(*) FROM " + t + " r JOIN " + undo_table<R>() + " u ON r.rowid = u.recno WHERE u.seq = ?1";
  for (const auto& f : field_names<R>()) sql += " AND r." + f + " IS u." + f;
  return sql;
}

// ?1 record number: 1 when a record of that number is stored.
template <class R>
std::string undo_exists_sql() {
  return "SELECT count(*) FROM " + std::string(RecordSchema<R>::table) + " WHERE rowid = ?1";
}

// ?1 seq: the record number and fields of a logged record, as IndexedFile reads a stored one
// (the record number, a column it does not read, the fields).
template <class R>
std::string undo_logged_sql() {
  return "SELECT recno, x''" + field_list<R>() + " FROM " + undo_table<R>() + " WHERE seq = ?1";
}

// The fields and keys of a record, then its record number: a deleted record back under its own
// number, its keys built from its fields.
template <class R>
std::string undo_insert_sql() {
  std::string vals;
  for (std::size_t i = 0; i < field_names<R>().size() + RecordSchema<R>::key_columns.size(); ++i)
    vals += "?, ";
  return "INSERT INTO " + std::string(RecordSchema<R>::table) + " (" + undo_columns<R>() +
         ", rowid) VALUES (" + vals + "?)";
}

// ?1 seq, ?2 record number: the stored record rewritten to the logged one; a column the log
// holds no value for (NULL) stays as it is.
template <class R>
std::string undo_update_sql() {
  const std::string t = RecordSchema<R>::table;
  std::string logged;
  auto keep_unlogged = [&](const std::string& col) {
    logged += (logged.empty() ? "coalesce(u." : ", coalesce(u.") + col + ", " + t + "." + col + ")";
  };
  for (const auto& f : field_names<R>()) keep_unlogged(f);
  for (const char* k : RecordSchema<R>::key_columns) keep_unlogged(k);
  return "UPDATE " + t + " SET (" + undo_columns<R>() + ") = (SELECT " + logged + " FROM " + undo_table<R>() +
         " u WHERE u.seq = ?1) WHERE rowid = ?2";
}

}  // namespace rostella
