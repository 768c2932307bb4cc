/* The floor the indexed store is measured against: plain SQLite, in C, doing the same work on
 * the same file with the same connection settings, so that the benchmarks can print each of
 * their figures beside what SQLite itself takes. SETTINGS is the SQL the store runs on every
 * connection (StoreSettings::connection_sql(), with batch_sql() for a bulk writer), handed over
 * by the benchmark, so the floor never has settings of its own. The benchmarks run it; by hand:
 *
 *   sqlite_floor fill FILE ROWS SETTINGS SECONDS MAX_ROWS
 *       inserts the rows of ROWS (written by bench_data_store, read into memory first) into the
 *       table of FILE, committing when the transaction is SECONDS old or holds MAX_ROWS rows,
 *       whichever comes first, as the store's batches do (0 0: one transaction), and closes it
 *       (which checkpoints the WAL); prints the seconds and the number of commits.
 *   sqlite_floor pages FILE PROBES COLUMN SETTINGS COLUMNS
 *       for each probe of PROBES (a key's bytes and a record number), reads the 12 records from
 *       there in the key order of COLUMN, every column of COLUMNS (the select list the store
 *       reads a record with) taken from every row; then the 12 before it, backwards. After one
 *       untimed pass over the probes, each plain form of the keyset read is timed: the row
 *       value (COLUMN, rowid) >= (?, ?); the two-branch OR, COLUMN >= ? AND (COLUMN > ? OR
 *       rowid >= ?); the two branches as a UNION ALL; and two statements, the rest of the
 *       probe's key, then the keys after it. Prints this pass's best form's microseconds per
 *       page forwards and backwards and their names, then every form's figures (name=next/prev;
 *       bench_data_store takes the form best over all its rounds).
 *   sqlite_floor exec FILE SETTINGS WARM SQL
 *       runs the statement WARM untimed (a read of what SQL will touch; "" for none), then SQL
 *       in one transaction (BEGIN IMMEDIATE ... COMMIT) and closes the file (which checkpoints
 *       the WAL); prints the seconds and the rows SQL changed.
 *   sqlite_floor walk FILE SETTINGS WARM SELECT WRITE
 *       as exec, but row by row: steps SELECT (the record numbers of the rows to write, in the
 *       order it gives, a key's order) and runs WRITE for each with its record number bound as
 *       ?1, all in one transaction; prints the seconds and the rows WRITE changed.
 */
#include <sqlite3.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void die(sqlite3* db, const char* what) {
  fprintf(stderr, "sqlite_floor: %s: %s\n", what, db ? sqlite3_errmsg(db) : "failed");
  exit(1);
}

/* A whole file in memory. */
static unsigned char* slurp(const char* path, size_t* size) {
  FILE* f = fopen(path, "rb");
  if (!f) die(NULL, path);
  fseek(f, 0, SEEK_END);
  *size = (size_t)ftell(f);
  fseek(f, 0, SEEK_SET);
  unsigned char* b = malloc(*size ? *size : 1);
  if (!b || fread(b, 1, *size, f) != *size) die(NULL, path);
  fclose(f);
  return b;
}

static uint32_t u32(const unsigned char** p) {
  uint32_t v;
  memcpy(&v, *p, 4);
  *p += 4;
  return v;
}

/* Opened as the store opens its files (StoreSettings::open_flags()): read and write, without
 * SQLite's own mutex, which would otherwise be taken and released around every column read. */
static sqlite3* open_db(const char* path, const char* settings) {
  sqlite3* db = NULL;
  if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, NULL) != SQLITE_OK)
    die(db, path);
  if (sqlite3_exec(db, settings, NULL, NULL, NULL) != SQLITE_OK) die(db, "settings");
  return db;
}

/* ROWS: u32 column count, each column name (u32 length, bytes); then rows, each value a type
 * byte ('t' text, 'b' blob, 'i' integer) and a u32 length and its bytes (an integer: 8 bytes). */
static int fill(const char* path, const char* rows_path, const char* settings, double seconds,
                long max_rows) {
  size_t size;
  unsigned char* all = slurp(rows_path, &size);
  const unsigned char* p = all;
  const unsigned char* end = all + size;
  const uint32_t ncols = u32(&p);
  char sql[4096] = "INSERT INTO names (";
  for (uint32_t c = 0; c < ncols; ++c) {
    const uint32_t n = u32(&p);
    if (c) strcat(sql, ", ");
    strncat(sql, (const char*)p, n);
    p += n;
  }
  strcat(sql, ") VALUES (");
  for (uint32_t c = 0; c < ncols; ++c) strcat(sql, c ? ", ?" : "?");
  strcat(sql, ")");

  sqlite3* db = open_db(path, settings);
  sqlite3_stmt* s = NULL;
  if (sqlite3_prepare_v2(db, sql, -1, &s, NULL) != SQLITE_OK) die(db, "prepare");
  const int batched = seconds > 0 || max_rows > 0;
  long commits = 0, in_txn = 0;
  const double t0 = now();
  double began = t0;
  if (sqlite3_exec(db, "BEGIN", NULL, NULL, NULL) != SQLITE_OK) die(db, "begin");
  while (p < end) {
    for (uint32_t c = 1; c <= ncols; ++c) {
      const unsigned char type = *p++;
      const uint32_t n = u32(&p);
      if (type == 't')
        sqlite3_bind_text(s, (int)c, (const char*)p, (int)n, SQLITE_STATIC);
      else if (type == 'b')
        sqlite3_bind_blob(s, (int)c, p, (int)n, SQLITE_STATIC);
      else {
        int64_t v;
        memcpy(&v, p, 8);
        sqlite3_bind_int64(s, (int)c, v);
      }
      p += n;
    }
    if (sqlite3_step(s) != SQLITE_DONE) die(db, "insert");
    sqlite3_reset(s);
    ++in_txn;
    if (batched && ((max_rows > 0 && in_txn >= max_rows) || (seconds > 0 && now() - began >= seconds))) {
      if (sqlite3_exec(db, "COMMIT; BEGIN", NULL, NULL, NULL) != SQLITE_OK) die(db, "commit");
      ++commits;
      in_txn = 0;
      began = now();
    }
  }
  if (sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) != SQLITE_OK) die(db, "commit");
  ++commits;
  sqlite3_finalize(s);
  sqlite3_close(db); /* the checkpoint of the WAL into the file is part of the work */
  const double t = now() - t0;
  free(all);
  printf("%.6f %ld\n", t, commits);
  return 0;
}

/* Steps s to its end or up to want rows, taking every column of every row, as a list that shows
 * them would; the rows read. */
static int read_rows(sqlite3* db, sqlite3_stmt* s, int want) {
  int rc = SQLITE_DONE, got = 0;
  const int ncols = sqlite3_column_count(s);
  while (got < want && (rc = sqlite3_step(s)) == SQLITE_ROW) {
    for (int c = 0; c < ncols; ++c) {
      if (sqlite3_column_type(s, c) == SQLITE_INTEGER)
        (void)sqlite3_column_int64(s, c);
      else
        (void)sqlite3_column_blob(s, c), (void)sqlite3_column_bytes(s, c);
    }
    ++got;
  }
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) die(db, "step");
  sqlite3_reset(s);
  return got;
}

enum { FORMS = 4, PAGE = 12 };
static const char* const form_names[FORMS] = {"row-values", "or", "union-all", "two-statements"};

/* The statements of one form in one direction: first, and for two statements the second
 * (the keys after the probe's, its LIMIT bound as ?3). */
struct Form {
  sqlite3_stmt* first;
  sqlite3_stmt* rest;
};

static sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = NULL;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, NULL) != SQLITE_OK) die(db, sql);
  return s;
}

static struct Form make_form(sqlite3* db, int form, int forward, const char* k, const char* cols) {
  char sql[4096];
  const char* ge = forward ? ">=" : "<";
  const char* gt = forward ? ">" : "<";
  const char* le = forward ? ">=" : "<=";
  const char* desc = forward ? "" : " DESC";
  struct Form f = {NULL, NULL};
  switch (form) {
    case 0:
      snprintf(sql, sizeof sql,
               "SELECT %s FROM names WHERE (%s, rowid) %s (?1, ?2) ORDER BY %s%s, rowid%s LIMIT 12", cols, k,
               ge, k, desc, desc);
      break;
    case 1:
      snprintf(
          sql, sizeof sql,
          "SELECT %s FROM names WHERE %s %s ?1 AND (%s %s ?1 OR rowid %s ?2) ORDER BY %s%s, rowid%s LIMIT 12",
          cols, k, le, k, gt, ge, k, desc, desc);
      break;
    case 2:
      snprintf(
          sql, sizeof sql,
          "SELECT * FROM (SELECT %s FROM names WHERE %s = ?1 AND rowid %s ?2 ORDER BY rowid%s) UNION ALL "
          "SELECT * FROM (SELECT %s FROM names WHERE %s %s ?1 ORDER BY %s%s, rowid%s) LIMIT 12",
          cols, k, ge, desc, cols, k, gt, k, desc, desc);
      break;
    default:
      snprintf(sql, sizeof sql,
               "SELECT %s FROM names WHERE %s = ?1 AND rowid %s ?2 ORDER BY rowid%s LIMIT 12", cols, k, ge,
               desc);
      f.rest = NULL;
      f.first = prepare(db, sql);
      snprintf(sql, sizeof sql, "SELECT %s FROM names WHERE %s %s ?1 ORDER BY %s%s, rowid%s LIMIT ?3", cols,
               k, gt, k, desc, desc);
      f.rest = prepare(db, sql);
      return f;
  }
  f.first = prepare(db, sql);
  return f;
}

/* One page of f from the probe (key bytes, record number). */
static void read_page(sqlite3* db, struct Form* f, const unsigned char* key, int len, int64_t recno) {
  sqlite3_bind_blob(f->first, 1, key, len, SQLITE_STATIC);
  sqlite3_bind_int64(f->first, 2, recno);
  const int got = read_rows(db, f->first, PAGE);
  if (f->rest && got < PAGE) {
    sqlite3_bind_blob(f->rest, 1, key, len, SQLITE_STATIC);
    sqlite3_bind_int64(f->rest, 3, PAGE - got);
    read_rows(db, f->rest, PAGE - got);
  }
}

/* Every probe of all..end through f; microseconds per page. */
static double pass(sqlite3* db, struct Form* f, const unsigned char* all, size_t size) {
  int n = 0;
  const double t0 = now();
  for (const unsigned char* p = all; p < all + size; ++n) {
    const uint32_t len = u32(&p);
    const unsigned char* key = p;
    p += len;
    int64_t recno;
    memcpy(&recno, p, 8);
    p += 8;
    read_page(db, f, key, (int)len, recno);
  }
  return (now() - t0) * 1e6 / (n ? n : 1);
}

/* PROBES: u32 length and the key's bytes, then an i64 record number, for each probe. */
static int pages(const char* path, const char* probes_path, const char* col, const char* settings,
                 const char* cols) {
  size_t size;
  unsigned char* all = slurp(probes_path, &size);
  sqlite3* db = open_db(path, settings);
  struct Form forms[2][FORMS];
  for (int dir = 0; dir < 2; ++dir)
    for (int f = 0; f < FORMS; ++f) forms[dir][f] = make_form(db, f, dir == 0, col, cols);
  for (int dir = 0; dir < 2; ++dir) (void)pass(db, &forms[dir][0], all, size); /* untimed: warm */
  double us[2][FORMS];
  for (int f = 0; f < FORMS; ++f)
    for (int dir = 0; dir < 2; ++dir) us[dir][f] = pass(db, &forms[dir][f], all, size);
  int best[2] = {0, 0};
  for (int dir = 0; dir < 2; ++dir)
    for (int f = 1; f < FORMS; ++f)
      if (us[dir][f] < us[dir][best[dir]]) best[dir] = f;
  printf("%.3f %.3f %s %s", us[0][best[0]], us[1][best[1]], form_names[best[0]], form_names[best[1]]);
  for (int f = 0; f < FORMS; ++f) printf(" %s=%.1f/%.1f", form_names[f], us[0][f], us[1][f]);
  printf("\n");
  for (int dir = 0; dir < 2; ++dir)
    for (int f = 0; f < FORMS; ++f) {
      sqlite3_finalize(forms[dir][f].first);
      sqlite3_finalize(forms[dir][f].rest);
    }
  sqlite3_close(db);
  free(all);
  return 0;
}

/* Runs WARM untimed to its end: what the timed work will read is in the caches. */
static void warm_up(sqlite3* db, const char* warm) {
  if (!*warm) return;
  sqlite3_stmt* w = prepare(db, warm);
  while (sqlite3_step(w) == SQLITE_ROW) {
  }
  sqlite3_finalize(w);
}

static int exec_one(const char* path, const char* settings, const char* warm, const char* sql) {
  sqlite3* db = open_db(path, settings);
  warm_up(db, warm);
  const double t0 = now();
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", NULL, NULL, NULL) != SQLITE_OK) die(db, "begin");
  if (sqlite3_exec(db, sql, NULL, NULL, NULL) != SQLITE_OK) die(db, sql);
  const long long changed = (long long)sqlite3_changes64(db);
  if (sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) != SQLITE_OK) die(db, "commit");
  sqlite3_close(db); /* the checkpoint of the WAL into the file is part of the work */
  printf("%.6f %lld\n", now() - t0, changed);
  return 0;
}

static int walk(const char* path, const char* settings, const char* warm, const char* select_sql,
                const char* write_sql) {
  sqlite3* db = open_db(path, settings);
  warm_up(db, warm);
  sqlite3_stmt* sel = prepare(db, select_sql);
  sqlite3_stmt* wr = prepare(db, write_sql);
  long long changed = 0;
  const double t0 = now();
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", NULL, NULL, NULL) != SQLITE_OK) die(db, "begin");
  int rc;
  while ((rc = sqlite3_step(sel)) == SQLITE_ROW) {
    sqlite3_bind_int64(wr, 1, sqlite3_column_int64(sel, 0));
    if (sqlite3_step(wr) != SQLITE_DONE) die(db, write_sql);
    sqlite3_reset(wr);
    changed += sqlite3_changes64(db);
  }
  if (rc != SQLITE_DONE) die(db, select_sql);
  sqlite3_finalize(sel);
  sqlite3_finalize(wr);
  if (sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) != SQLITE_OK) die(db, "commit");
  sqlite3_close(db); /* the checkpoint of the WAL into the file is part of the work */
  printf("%.6f %lld\n", now() - t0, changed);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 7 && strcmp(argv[1], "fill") == 0)
    return fill(argv[2], argv[3], argv[4], atof(argv[5]), atol(argv[6]));
  if (argc == 7 && strcmp(argv[1], "pages") == 0) return pages(argv[2], argv[3], argv[4], argv[5], argv[6]);
  if (argc == 6 && strcmp(argv[1], "exec") == 0) return exec_one(argv[2], argv[3], argv[4], argv[5]);
  if (argc == 7 && strcmp(argv[1], "walk") == 0) return walk(argv[2], argv[3], argv[4], argv[5], argv[6]);
  fprintf(stderr,
          "usage: sqlite_floor fill FILE ROWS SETTINGS SECONDS MAX_ROWS\n"
          "       | pages FILE PROBES COLUMN SETTINGS COLUMNS | exec FILE SETTINGS WARM SQL\n"
          "       | walk FILE SETTINGS WARM SELECT WRITE\n");
  return 2;
}
