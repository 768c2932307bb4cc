// How record fields live in SQLite columns: texts as UTF-8 without their trailing blanks (so
// `sqlite3 NAMES.FIL` shows readable text), numbers as integers, the eight note lines as one
// text joined by '\n'; and the table of a record kind, written from its schema.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/record_schema.hpp"
#include "data/text.hpp"

namespace rostella {

using NoteLines = std::array<Text<63>, 8>;

// Binds field values to parameter i of s; SQLite's result code. A text of plain ASCII is bound
// where it is, without a copy: the field must stay as it is until s has been stepped.
int bind_text_field(sqlite3_stmt* s, int i, std::string_view cp437);
template <std::size_t N>
int bind_field(sqlite3_stmt* s, int i, const Text<N>& t) {
  return bind_text_field(s, i, t.view());
}
int bind_field(sqlite3_stmt* s, int i, std::uint8_t v);
int bind_field(sqlite3_stmt* s, int i, std::int32_t v);
int bind_field(sqlite3_stmt* s, int i, const NoteLines& notes);

// Reads column c of the current row of s into a field (texts cut or padded to their width; a
// character code page 437 lacks reads as '?').
void read_text_field(sqlite3_stmt* s, int c, char* out, std::size_t width);
template <std::size_t N>
void read_field(sqlite3_stmt* s, int c, Text<N>& t) {
  read_text_field(s, c, t.data(), N);
}
void read_field(sqlite3_stmt* s, int c, std::uint8_t& v);
void read_field(sqlite3_stmt* s, int c, std::int32_t& v);
void read_field(sqlite3_stmt* s, int c, NoteLines& notes);

// The column names of R's fields, in column order.
template <class R>
std::vector<std::string> field_names() {
  std::vector<std::string> names;
  R r;
  RecordSchema<R>::visit(r, [&](const char* n, auto&) { names.emplace_back(n); });
  return names;
}

// ", F1, F2, ..." for a SELECT list.
template <class R>
std::string field_list() {
  std::string s;
  for (const auto& n : field_names<R>()) s += ", " + n;
  return s;
}

// The kept number of records: a one-row table <table>_count that triggers keep current in the
// transaction of every insert and delete, whoever makes it (a second ROSTELLA, sqlite3), so it
// is right after a crash and after changes by hand, and no count ever reads a whole index.
// A file of version 1 gets it when opened (and becomes version 2).
//
// The delete's trigger says OR ROLLBACK (its NOT NULL can never fail: n - 1 of a number): with
// the default ABORT, SQLite keeps a statement journal of every page a delete statement touches,
// so that it could undo that statement alone, and a statement that deletes many rows spills that
// journal into a temporary file a page a system call. A file whose trigger is older gets this one
// when opened for writing (remove_trigger_current_sql); both read and count alike.
template <class R>
std::string count_table() {
  return std::string(RecordSchema<R>::table) + "_count";
}
template <class R>
std::string count_remove_trigger_name() {
  return std::string(RecordSchema<R>::table) + "_counted_remove";
}
template <class R>
std::string count_remove_trigger_sql() {
  const std::string t = RecordSchema<R>::table;
  return "CREATE TRIGGER " + count_remove_trigger_name<R>() + " AFTER DELETE ON " + t +
         " BEGIN UPDATE OR ROLLBACK " + count_table<R>() + " SET n = n - 1; END;\n";
}
template <class R>
std::string count_sql() {
  const std::string t = RecordSchema<R>::table;
  const std::string c = count_table<R>();
  return "CREATE TABLE " + c + " (n INTEGER NOT NULL);\n" + "INSERT INTO " + c +
         " (n) SELECT count(*) FROM " + t + ";\n" + "CREATE TRIGGER " + t + "_counted_add AFTER INSERT ON " +
         t + " BEGIN UPDATE " + c + " SET n = n + 1; END;\n" + count_remove_trigger_sql<R>();
}
// The delete's trigger of an older file replaced, in one transaction.
template <class R>
std::string remove_trigger_current_sql() {
  return "BEGIN IMMEDIATE;\nDROP TRIGGER IF EXISTS " + count_remove_trigger_name<R>() + ";\n" +
         count_remove_trigger_sql<R>() + "COMMIT;";
}

// The index of key i, as SQLite stores its text, and its name.
template <class R>
std::string key_index_name(std::size_t i) {
  return std::string(RecordSchema<R>::table) + "_" + RecordSchema<R>::key_columns[i];
}
template <class R>
std::string key_index_sql(std::size_t i) {
  using S = RecordSchema<R>;
  return std::string(S::key_unique[i] ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + key_index_name<R>(i) +
         " ON " + S::table + "(" + S::key_columns[i] + ")";
}

// The table and key indexes of a new file of R. An index entry holds the record number after
// the key, so an index on the key alone orders duplicates by record number and serves the seek
// on (key, record number) as an index on both would.
template <class R>
std::string create_sql() {
  using S = RecordSchema<R>;
  std::string sql = std::string("CREATE TABLE ") + S::table + " (\n  rowid INTEGER PRIMARY KEY AUTOINCREMENT";
  R r;
  S::visit(r, [&](const char* n, auto& field) {
    using F = std::remove_cvref_t<decltype(field)>;
    sql += std::string(",\n  ") + n +
           (std::is_integral_v<F> ? " INTEGER NOT NULL DEFAULT 0" : " TEXT NOT NULL DEFAULT ''");
  });
  for (const char* k : S::key_columns) sql += std::string(",\n  ") + k + " BLOB NOT NULL";
  sql += "\n);\n";
  for (std::size_t i = 0; i < S::key_columns.size(); ++i) sql += key_index_sql<R>(i) + ";\n";
  return sql + count_sql<R>();
}

}  // namespace rostella
