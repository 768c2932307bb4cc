// The undo log of bulk runs: tables beside a file's records that the screens never show.
//
//   undo_runs (run, began, what, whole, restored): one row a run that wrote the file; `run` is the
//     run's number (higher is newer, the same in every file one run wrote), `began` when it began
//     ("2026-12-25 07:30"), `what` its name, `whole` 1 once it ended having done all it set out
//     to do, `restored` 1 once it was taken back.
//   undo_<table> (seq, run, image, recno, the record's columns): what each write of a run
//     changed, written in the transaction of the write: "added" (the record as added),
//     "deleted" (as it was before), "before" and "after" (a rewrite: the record as it was and as
//     the run left it, in that order).
//
// The last ten runs are kept; an older run's rows go when a new run begins. Pure SQL texts here;
// IndexedFile writes and reads them.
#pragma once

#include <string>

#include "data/record_schema.hpp"
#include "data/sqlite_codec.hpp"

namespace rostella {

inline constexpr int kUndoRunsKept = 10;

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
         "NULL, "
         "whole INTEGER NOT NULL DEFAULT 0, restored INTEGER NOT NULL DEFAULT 0);\n"
         "CREATE TABLE IF NOT EXISTS " +
         undo_table<R>() +
         " (seq INTEGER PRIMARY KEY, run INTEGER NOT NULL, image TEXT NOT NULL, recno INTEGER NOT NULL, " +
         undo_columns<R>() + ");\nCREATE INDEX IF NOT EXISTS " + undo_table<R>() + "_run ON " +
         undo_table<R>() + " (run, seq);\n";
}

// Drops what is older than the newest kUndoRunsKept runs.
template <class R>
std::string undo_prune_sql() {
  const std::string kept =
      "(SELECT run FROM undo_runs ORDER BY run DESC LIMIT " + std::to_string(kUndoRunsKept) + ")";
  return "DELETE FROM " + undo_table<R>() + " WHERE run NOT IN " + kept +
         ";\nDELETE FROM undo_runs WHERE run NOT IN " + kept + ";\n";
}

// ?1 run, ?2 image, ?3 record number: the record as it is stored now goes into the log.
template <class R>
std::string undo_log_sql() {
  return "INSERT INTO " + undo_table<R>() + " (run, image, recno, " + undo_columns<R>() +
         ") SELECT ?1, ?2, rowid, " + undo_columns<R>() + " FROM " + RecordSchema<R>::table +
         " WHERE rowid = ?3";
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

// ?1 seq: the logged record back under its own record number.
template <class R>
std::string undo_insert_sql() {
  return "INSERT INTO " + std::string(RecordSchema<R>::table) + " (rowid, " + undo_columns<R>() +
         ") SELECT recno, " + undo_columns<R>() + " FROM " + undo_table<R>() + " WHERE seq = ?1";
}

// ?1 seq, ?2 record number: the stored record rewritten to the logged one.
template <class R>
std::string undo_update_sql() {
  return "UPDATE " + std::string(RecordSchema<R>::table) + " SET (" + undo_columns<R>() + ") = (SELECT " +
         undo_columns<R>() + " FROM " + undo_table<R>() + " WHERE seq = ?1) WHERE rowid = ?2";
}

}  // namespace rostella
