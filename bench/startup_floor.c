/* The floor of start-up: the least a program must do to show the main menu on the data files of
 * the current folder, in plain C and SQLite. bench_startup_pty runs it beside the program, on the
 * same pseudo-terminal and folder:
 *
 *   startup_floor SCREEN SETTINGS
 *
 * takes the terminal (raw mode), opens NAMES.FIL, CATS.FIL and DATES.FIL read-write with the
 * connection settings SETTINGS (the store's PRAGMAs, as one SQL text), reads each file's kept
 * count, reads SETUP.FIL, writes the bytes of SCREEN (the menu as the program drew it, captured
 * by bench_startup_pty) to the terminal in one write, and waits for a key.
 */
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

static void die(const char* what, const char* why) {
  fprintf(stderr, "startup_floor: %s: %s\n", what, why);
  exit(1);
}

static sqlite3_int64 kept_count(const char* file, const char* table, const char* settings) {
  sqlite3* db = NULL;
  if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, NULL) != SQLITE_OK)
    die(file, sqlite3_errmsg(db));
  sqlite3_busy_timeout(db, 5000);
  if (sqlite3_exec(db, settings, NULL, NULL, NULL) != SQLITE_OK) die(file, sqlite3_errmsg(db));
  char sql[64];
  snprintf(sql, sizeof sql, "SELECT n FROM %s_count", table);
  sqlite3_stmt* s = NULL;
  if (sqlite3_prepare_v2(db, sql, -1, &s, NULL) != SQLITE_OK || sqlite3_step(s) != SQLITE_ROW)
    die(file, sqlite3_errmsg(db));
  const sqlite3_int64 n = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  /* Left open, as the program keeps its files open while the menu waits. */
  return n;
}

static size_t read_file(const char* path, char* buf, size_t size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) die(path, "cannot open");
  size_t got = 0;
  ssize_t n;
  while (got < size && (n = read(fd, buf + got, size - got)) > 0) got += (size_t)n;
  close(fd);
  return got;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: startup_floor SCREEN SETTINGS\n");
    return 2;
  }
  static char screen[64 * 1024];
  const size_t screen_size = read_file(argv[1], screen, sizeof screen);

  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) die("/dev/tty", "cannot open");
  struct termios t;
  if (tcgetattr(tty, &t) != 0) die("/dev/tty", "not a terminal");
  cfmakeraw(&t);
  tcsetattr(tty, TCSANOW, &t);

  sqlite3_int64 counts = kept_count("NAMES.FIL", "names", argv[2]);
  counts += kept_count("CATS.FIL", "cats", argv[2]);
  counts += kept_count("DATES.FIL", "dates", argv[2]);
  static char setup[4096];
  if (read_file("SETUP.FIL", setup, sizeof setup) == 0) die("SETUP.FIL", "empty");
  if (counts < 0) die("the kept counts", "below 0");

  if (write(tty, screen, screen_size) != (ssize_t)screen_size) die("/dev/tty", "write failed");
  char key;
  return read(tty, &key, 1) == 1 ? 0 : 1;
}
