/* The floor the indexed store is measured against: plain SQLite, in C, doing the same work on
 * the same file with the same connection settings, so that bench_data_store can print each of
 * its figures beside what SQLite itself takes. bench_data_store runs it; by hand:
 *
 *   sqlite_floor fill FILE ROWS CACHE_KIB MMAP
 *       inserts the rows of ROWS (written by bench_data_store) into the table of FILE in one
 *       transaction and closes it (which checkpoints the WAL); prints the seconds.
 *   sqlite_floor pages FILE PROBES COLUMN CACHE_KIB MMAP
 *       for each probe of PROBES (a key's bytes and a record number), one reused statement
 *       reads the 12 records from there in the key order of COLUMN (the row-value keyset
 *       (key, rowid) > (?, ?), LIMIT 12), every column of every row taken; then the 12 before
 *       it, backwards. Prints the microseconds per page, forwards and backwards.
 *   sqlite_floor exec FILE CACHE_KIB MMAP AUTOCHECKPOINT SQL
 *       runs the statement SQL in one transaction (BEGIN IMMEDIATE ... COMMIT) and closes the
 *       file (which checkpoints the WAL), with the WAL checkpointed every AUTOCHECKPOINT pages
 *       meanwhile; prints the seconds and the rows SQL changed.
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

static sqlite3* open_db(const char* path, const char* cache_kib, const char* mmap) {
  sqlite3* db = NULL;
  if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK) die(db, path);
  char sql[256];
  snprintf(
      sql, sizeof sql,
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -%s; PRAGMA mmap_size = %s;",
      cache_kib, mmap);
  if (sqlite3_exec(db, sql, NULL, NULL, NULL) != SQLITE_OK) die(db, "settings");
  return db;
}

/* ROWS: u32 column count, each column name (u32 length, bytes); then rows, each value a type
 * byte ('t' text, 'b' blob, 'i' integer) and a u32 length and its bytes (an integer: 8 bytes). */
static int fill(const char* path, const char* rows_path, const char* cache_kib, const char* mmap) {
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

  sqlite3* db = open_db(path, cache_kib, mmap);
  sqlite3_stmt* s = NULL;
  if (sqlite3_prepare_v2(db, sql, -1, &s, NULL) != SQLITE_OK) die(db, "prepare");
  const double t0 = now();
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
  }
  if (sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) != SQLITE_OK) die(db, "commit");
  sqlite3_finalize(s);
  sqlite3_close(db); /* the checkpoint of the WAL into the file is part of the work */
  const double t = now() - t0;
  free(all);
  printf("%.6f\n", t);
  return 0;
}

/* Steps one page of s and takes every column of every row, as a list that shows them would. */
static void read_page(sqlite3* db, sqlite3_stmt* s) {
  int rc;
  const int ncols = sqlite3_column_count(s);
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    for (int c = 0; c < ncols; ++c) {
      if (sqlite3_column_type(s, c) == SQLITE_INTEGER)
        (void)sqlite3_column_int64(s, c);
      else
        (void)sqlite3_column_bytes(s, c), (void)sqlite3_column_blob(s, c);
    }
  }
  if (rc != SQLITE_DONE) die(db, "step");
  sqlite3_reset(s);
}

/* PROBES: u32 length and the key's bytes, then an i64 record number, for each probe. */
static int pages(const char* path, const char* probes_path, const char* col, const char* cache_kib,
                 const char* mmap) {
  size_t size;
  unsigned char* all = slurp(probes_path, &size);
  sqlite3* db = open_db(path, cache_kib, mmap);
  char sql[1024];
  sqlite3_stmt* fwd = NULL;
  sqlite3_stmt* back = NULL;
  snprintf(sql, sizeof sql, "SELECT * FROM names WHERE (%s, rowid) >= (?1, ?2) ORDER BY %s, rowid LIMIT 12",
           col, col);
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &fwd, NULL) != SQLITE_OK) die(db, "prepare");
  snprintf(sql, sizeof sql,
           "SELECT * FROM names WHERE (%s, rowid) < (?1, ?2) ORDER BY %s DESC, rowid DESC LIMIT 12", col,
           col);
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &back, NULL) != SQLITE_OK)
    die(db, "prepare");
  double us[2];
  for (int dir = 0; dir < 2; ++dir) {
    sqlite3_stmt* s = dir == 0 ? fwd : back;
    int n = 0;
    const double t0 = now();
    for (const unsigned char* p = all; p < all + size; ++n) {
      const uint32_t len = u32(&p);
      sqlite3_bind_blob(s, 1, p, (int)len, SQLITE_STATIC);
      p += len;
      int64_t recno;
      memcpy(&recno, p, 8);
      p += 8;
      sqlite3_bind_int64(s, 2, recno);
      read_page(db, s);
    }
    us[dir] = (now() - t0) * 1e6 / (n ? n : 1);
  }
  printf("%.3f %.3f\n", us[0], us[1]);
  sqlite3_finalize(fwd);
  sqlite3_finalize(back);
  sqlite3_close(db);
  free(all);
  return 0;
}

static int exec_one(const char* path, const char* cache_kib, const char* mmap, const char* autocheckpoint,
                    const char* sql) {
  sqlite3* db = open_db(path, cache_kib, mmap);
  sqlite3_wal_autocheckpoint(db, atoi(autocheckpoint));
  const double t0 = now();
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", NULL, NULL, NULL) != SQLITE_OK) die(db, "begin");
  if (sqlite3_exec(db, sql, NULL, NULL, NULL) != SQLITE_OK) die(db, sql);
  const long long changed = (long long)sqlite3_changes64(db);
  if (sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) != SQLITE_OK) die(db, "commit");
  sqlite3_close(db); /* the checkpoint of the WAL into the file is part of the work */
  printf("%.6f %lld\n", now() - t0, changed);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 6 && strcmp(argv[1], "fill") == 0) return fill(argv[2], argv[3], argv[4], argv[5]);
  if (argc == 7 && strcmp(argv[1], "pages") == 0) return pages(argv[2], argv[3], argv[4], argv[5], argv[6]);
  if (argc == 7 && strcmp(argv[1], "exec") == 0) return exec_one(argv[2], argv[3], argv[4], argv[5], argv[6]);
  fprintf(stderr,
          "usage: sqlite_floor fill FILE ROWS CACHE_KIB MMAP | pages FILE PROBES COLUMN CACHE_KIB MMAP\n"
          "       | exec FILE CACHE_KIB MMAP AUTOCHECKPOINT SQL\n");
  return 2;
}
