// The merge, export and import files: their bytes for a few names written by hand from the
// formats, export then import into a new folder, the import's skips and messages, and the
// failures (a full file system, a read-only folder, a full names file, a kill part way).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "data/name_keys.hpp"
#include "procedures/catalogue.hpp"
#include "support/file_bytes.hpp"
#include "support/page_limit.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::file_bytes;
using testing::PageLimit;
using testing::TestApp;

constexpr std::int32_t kChanged = 80000;  // any day: the iterator delivers names changed after day 0

void add(App& app, NameRecord r) {
  if (r.NAM_CHANGED == 0) r.NAM_CHANGED = kChanged;
  fix_keys(r);
  ASSERT_TRUE(app.names_file.add(r)) << app.names_file.error_text();
}

// Three names, in name order: a company without a last name, accented letters (code page 437
// bytes here), and a five-line block with commas, a telephone number and two categories.
void add_fixture(App& app) {
  NameRecord acme;
  acme.NAM_COMPANY = "Acme Widgets";
  acme.NAM_ADDR1 = "1 Main St";
  acme.NAM_CITY = "Boston";
  acme.NAM_STATE = "MA";
  acme.NAM_ZIP = "02101";
  add(app, acme);

  NameRecord zoe;
  zoe.NAM_FIRST = "Zo\x89";    // Zoë
  zoe.NAM_LAST = "M\x81ller";  // Müller
  zoe.NAM_CITY = "Z\x81rich";  // Zürich
  zoe.NAM_COUNTRY = "Switzerland";
  zoe.NAM_CATS[0] = "FRND";
  add(app, zoe);

  NameRecord smith;
  smith.NAM_TITLE = "Mr";
  smith.NAM_FIRST = "John";
  smith.NAM_LAST = "Smith";
  smith.NAM_COMPANY = "Smith, Jones & Co";
  smith.NAM_ADDR1 = "12 High St.";
  smith.NAM_ADDR2 = "Suite 4";
  smith.NAM_CITY = "Springfield";
  smith.NAM_STATE = "IL";
  smith.NAM_ZIP = "62701";
  smith.NAM_HOME = "555-1234";
  smith.NAM_CATS[0] = "A";
  smith.NAM_CATS[1] = "VIP";
  add(app, smith);
}

void put_file(const std::filesystem::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary);
  out << s;
}

std::vector<NameRecord> stored_names(App& app) {
  std::vector<NameRecord> out;
  NameRecord r;
  app.names_file.set_before_first(NameKey::Name);
  while (app.names_file.next(r)) out.push_back(r);
  return out;
}

std::size_t entries(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

const std::string kExported =
    "\"\",\"\",\"\",\"Acme Widgets\",\"1 Main "
    "St\",\"\",\"Boston\",\"MA\",\"02101\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
    "\"\",\"Zo\xC3\xAB\",\"M\xC3\xBCller\",\"\",\"\",\"\",\"Z\xC3\xBCrich\",\"\",\"\",\"Switzerland\",\"\","
    "\"\",\"\",\"\",\"\","
    "\"FRND\"\r\n"
    "\"Mr\",\"John\",\"Smith\",\"Smith, Jones & Co\",\"12 High St.\",\"Suite "
    "4\",\"Springfield\",\"IL\",\"62701\",\"\","
    "\"555-1234\",\"\",\"\",\"\",\"\",\"A   VIP\"\r\n";

TEST(Export, WritesTheSelectedNamesInNameOrder) {
  TestApp t;
  add_fixture(t.app);
  put_file(t.dir / "EXPORT.FIL", "an older export\r\n");
  t.call(EXPORT);
  EXPECT_EQ(t.app.STATUS_MESSAGE, "EXPORT.FIL created");
  EXPECT_EQ(file_bytes(t.dir / "EXPORT.FIL"), kExported);

  // The selection category narrows it.
  t.app.set.SET_CATEGORY = "FRND";
  t.call(EXPORT);
  EXPECT_EQ(file_bytes(t.dir / "EXPORT.FIL"),
            "\"\",\"Zo\xC3\xAB\",\"M\xC3\xBCller\",\"\",\"\",\"\",\"Z\xC3\xBCrich\",\"\",\"\","
            "\"Switzerland\",\"\",\"\",\"\",\"\","
            "\"\",\"FRND\"\r\n");
}

// Export, the file copied as IMPORT.FIL into a new folder, import: the same names (the company
// without last name one again), dated today.
TEST(Export, ImportedIntoANewFolderGivesTheSameNames) {
  TestApp from;
  add_fixture(from.app);
  from.call(EXPORT);
  TestApp to;
  std::filesystem::copy_file(from.dir / "EXPORT.FIL", to.dir / "IMPORT.FIL");
  to.call(IMPORT);
  EXPECT_EQ(to.app.STATUS_MESSAGE, "Imported 3 Name(s)");

  std::vector<NameRecord> expected = stored_names(from.app);
  for (NameRecord& r : expected) r.NAM_CHANGED = to.app.today();
  EXPECT_EQ(stored_names(to.app), expected);
  EXPECT_EQ(expected[0].NAM_NOLAST, 1);  // Acme's last name is its company's copy again
}

TEST(MailMerge, FiveLinesANameAndTheSalutationAsSixth) {
  TestApp t;
  add_fixture(t.app);
  t.app.set.SET_MRG_SALUT = "Y";
  t.app.set.SET_DEF_SALUT.clear();
  t.app.set.SET_SALUT_OVERRIDE = "N";
  t.call(MAIL_MRG);
  EXPECT_EQ(t.app.STATUS_MESSAGE, "MERGE.FIL has 3 Name(s)");
  EXPECT_EQ(file_bytes(t.dir / "MERGE.FIL"),
            // the company-only name: its block starts with the company; no title: the default
            "\r\nAcme Widgets\r\n1 Main St\r\nBoston, MA  02101\r\n\r\nSir or Madam:\r\n"
            "\r\nZo\xC3\xAB M\xC3\xBCller\r\nZ\xC3\xBCrich\r\nSwitzerland\r\n\r\nSir or Madam:\r\n"
            // five lines and the salutation: none empty
            "Mr John Smith\r\nSmith, Jones & Co\r\n12 High St.\r\nSuite 4\r\nSpringfield, IL  62701\r\nMr "
            "Smith:\r\n");

  t.app.set.SET_MRG_SALUT = "N";
  t.app.set.SET_DEF_SALUT = "Dear Friend";
  t.app.set.SET_CATEGORY = "A";
  t.call(MAIL_MRG);
  EXPECT_EQ(t.app.STATUS_MESSAGE, "MERGE.FIL has 1 Name(s)");
  EXPECT_EQ(file_bytes(t.dir / "MERGE.FIL"),
            "Mr John Smith\r\nSmith, Jones & Co\r\n12 High St.\r\nSuite 4\r\nSpringfield, IL  62701\r\n");

  // No name selected: an empty file, and the count says so.
  t.app.set.SET_CATEGORY = "NONE";
  t.call(MAIL_MRG);
  EXPECT_EQ(t.app.STATUS_MESSAGE, "MERGE.FIL has 0 Name(s)");
  EXPECT_EQ(file_bytes(t.dir / "MERGE.FIL"), "");
  EXPECT_TRUE(std::filesystem::exists(t.dir / "MERGE.FIL"));
}

// A 33-character value is written whole; the salutation of a long title and last name too.
TEST(MailMerge, FullWidthValuesAreWrittenWhole) {
  TestApp t;
  NameRecord n;
  n.NAM_TITLE = "Prof. Dr. Dr";
  n.NAM_LAST = "Abcdefghijklmnopqrs";
  n.NAM_ADDR1 = "123456789 123456789 123456789 123";
  add(t.app, n);
  t.app.set.SET_MRG_SALUT = "Y";
  t.call(MAIL_MRG);
  EXPECT_EQ(file_bytes(t.dir / "MERGE.FIL"),
            "\r\nProf. Dr. Dr Abcdefghijklmnopqrs\r\n123456789 123456789 123456789 123\r\n"
            "\r\n\r\nProf. Dr. Dr Abcdefghijklmnopqrs:\r\n");
}

// An export that cannot be written whole (the file size limit stops it, as a full disk would)
// says why and keeps the EXPORT.FIL it would have replaced; so does a merge.
TEST(Export, AFailedWriteKeepsTheOldFileAndSaysWhy) {
  TestApp t;
  ASSERT_TRUE(t.app.names_file.begin_batch());
  for (int i = 0; i < 300; ++i) {
    NameRecord n;
    n.NAM_LAST = "Name " + std::to_string(i);
    n.NAM_ADDR1 = std::string(33, 'x');
    add(t.app, n);
  }
  ASSERT_TRUE(t.app.names_file.end_batch());
  put_file(t.dir / "EXPORT.FIL", "the old export\r\n");
  put_file(t.dir / "MERGE.FIL", "the old merge\r\n");
  const std::size_t files = entries(t.dir.path());
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 4000;  // the data files are larger already and are only read
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  t.call(EXPORT);
  const std::string export_status = t.app.STATUS_MESSAGE.clipped();
  t.call(MAIL_MRG);
  const std::string merge_status = t.app.STATUS_MESSAGE.clipped();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_EQ(export_status, "File too large");
  EXPECT_EQ(merge_status, "File too large");
  EXPECT_EQ(file_bytes(t.dir / "EXPORT.FIL"), "the old export\r\n");
  EXPECT_EQ(file_bytes(t.dir / "MERGE.FIL"), "the old merge\r\n");
  EXPECT_EQ(entries(t.dir.path()), files);
}

// Stopped with Esc and Y before the first name: the file holds what was written (nothing), and
// the message says it stopped, not that the file was created.
TEST(Export, StoppedWithEscSaysSo) {
  TestApp t;
  add_fixture(t.app);
  put_file(t.dir / "EXPORT.FIL", "the old export\r\n");
  t.term.push_keys({key::Esc, 'Y'});
  t.call(EXPORT);
  EXPECT_EQ(t.app.STATUS_MESSAGE, "Stopped after 0 Name(s)");
  EXPECT_EQ(file_bytes(t.dir / "EXPORT.FIL"), "");
  t.term.push_keys({key::Esc, 'Y'});
  t.call(MAIL_MRG);
  EXPECT_EQ(t.app.STATUS_MESSAGE, "Stopped after 0 Name(s)");
  t.term.push_keys({key::Esc, 'N'});
  t.call(EXPORT);
  EXPECT_EQ(t.app.STATUS_MESSAGE, "EXPORT.FIL created");
  EXPECT_EQ(file_bytes(t.dir / "EXPORT.FIL"), kExported);
}

// From the Utilities window: a scan narrows the export to the names it finds, and is gone after
// it; the status field shows the result.
TEST(Export, FromTheUtilitiesWindowWithAScan) {
  TestApp t;
  add_fixture(t.app);
  t.app.SCAN_ON = 1;
  t.app.SCAN_IN_NAME = "Y";
  t.app.SCAN_TERM1 = "SMITH";
  t.term.push_key('E');
  t.call(UTL_MENU, false);
  EXPECT_NE(t.term.row_text(2).find("EXPORT.FIL created"), std::string::npos) << t.term.dump();
  EXPECT_EQ(t.term.row_text(2).find("Scan Names"), std::string::npos) << t.term.dump();
  EXPECT_EQ(t.app.SCAN_ON, 0);
  EXPECT_EQ(file_bytes(t.dir / "EXPORT.FIL"), kExported.substr(kExported.find("\"Mr\"")));
}

// --- import ---

struct Imported {
  std::string status;
  std::vector<NameRecord> names;
};

Imported import_file(const std::string& bytes, std::string_view category = "") {
  TestApp t;
  put_file(t.dir / "IMPORT.FIL", bytes);
  t.app.set.SET_CATEGORY = category;
  t.call(IMPORT);
  Imported out{t.app.STATUS_MESSAGE.clipped(), stored_names(t.app)};
  for (NameRecord& r : out.names) {
    EXPECT_EQ(r.NAM_CHANGED, t.app.today());
    undo_substitutions(r);
  }
  return out;
}

TEST(Import, LinesOfEveryKindAndTheSkippedMessage) {
  const std::string long_line = "\"\",\"\",\"Long\",\"\",\"" + std::string(1000, 'a') + "\"";
  const Imported got = import_file(
      "\"\",\"Ann\",\"Archer\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"ab  "
      "cd\"\n"                                  // LF alone
      "\"Mr\",\"No\",\"\",\"\",\"1 Road\"\r\n"  // no last name, no company
      "Mr,Bob,Baker\r\n"                        // three values
      "\"\",\"J\x81rgen\",\"Cooper\"\r\n"       // code page 437 (not UTF-8)
      "\"\",\"Zo\xC3\xAB\",\"Dunn\"\r\n" +      // UTF-8
      long_line +
      "\r\n"
      "\"\",\"\",\" Leading\"\r\n"  // a last name that begins with a blank, and no company
      "\"\",\"\",\"\",\"Evans Ltd\"\r\n"
      "\x1A\"\",\"\",\"After Ctrl-Z\"\r\n");
  EXPECT_EQ(got.status, "Skipped 2 recs due errors");
  ASSERT_EQ(got.names.size(), 6u);
  EXPECT_EQ(got.names[0].NAM_LAST, "Archer");
  EXPECT_EQ(got.names[0].NAM_CATS[0], "AB");
  EXPECT_EQ(got.names[0].NAM_CATS[1], "CD");
  EXPECT_EQ(got.names[1].NAM_LAST, "Baker");
  EXPECT_EQ(got.names[1].NAM_TITLE, "Mr");
  EXPECT_TRUE(got.names[1].NAM_COMPANY.blank());
  EXPECT_EQ(got.names[2].NAM_FIRST, "J\x81rgen");
  EXPECT_EQ(got.names[3].NAM_FIRST, "Zo\x89");
  EXPECT_EQ(got.names[4].NAM_COMPANY, "Evans Ltd");
  EXPECT_EQ(got.names[4].NAM_NOLAST, 1);
  EXPECT_EQ(got.names[5].NAM_LAST, "Long");
  EXPECT_EQ(got.names[5].NAM_ADDR1, std::string(33, 'a'));
}

TEST(Import, MessagesAndTheSelectionCategory) {
  Imported got = import_file(
      "\"\",\"\",\"Archer\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"AB  CD\"\r\n"
      "\"\",\"\",\"Baker\"\r\n",
      "FRND");
  EXPECT_EQ(got.status, "Imported 2 Name(s)");
  ASSERT_EQ(got.names.size(), 2u);
  for (const NameRecord& r : got.names) {
    EXPECT_EQ(r.NAM_CATS[0], "FRND");
    EXPECT_TRUE(r.NAM_CATS[1].blank());
  }

  EXPECT_EQ(import_file("").status, "Imported 0 Name(s)");

  // A country that does not fit into a five-line block: skipped.
  got = import_file(
      "\"Mr\",\"John\",\"Smith\",\"Smith & Sons\",\"12 High Street\",\"Suite 4\",\"Springfield\",\"IL\","
      "\"62701\",\"Liechtenstein\"\r\n");
  EXPECT_EQ(got.status, "Skipped 1 recs due errors");
  EXPECT_TRUE(got.names.empty());

  TestApp t;
  t.call(IMPORT);
  EXPECT_EQ(t.app.STATUS_MESSAGE, "IMPORT.FIL not found");
  EXPECT_EQ(t.app.names_file.count(), 0);
}

std::string numbered_last(std::int64_t i) {
  char last[32];
  std::snprintf(last, sizeof last, "N%07lld", static_cast<long long>(i));
  return last;
}

// The import line of name i: its number as last name, and a full address line.
std::string numbered_line(std::int64_t i) {
  return "\"\",\"\",\"" + numbered_last(i) + "\",\"\",\"" + std::string(33, 'x') + "\"\r\n";
}

// A names file that runs out of room: the import stops with the true error, and what it
// committed before is in the file.
TEST(Import, AFullNamesFileStopsItWithTheError) {
  TestApp t;
  std::string lines;
  for (int i = 1; i <= 5000; ++i) lines += numbered_line(i);
  put_file(t.dir / "IMPORT.FIL", lines);
  t.app.names_file.close();  // folds the WAL into the file, whose size sets the limit
  PageLimit limit(t.dir / "NAMES.FIL", 8);
  ASSERT_TRUE(t.app.names_file.open(t.dir / "NAMES.FIL"));
  t.call(IMPORT);
  EXPECT_EQ(t.app.STATUS_MESSAGE, "database or disk is full");
  const std::vector<NameRecord> names = stored_names(t.app);
  ASSERT_LT(names.size(), 5000u);
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(names[i].NAM_LAST, numbered_last(static_cast<std::int64_t>(i) + 1)) << i;
}

// An import killed part way (SIGKILL, while names keep coming through a pipe) leaves a names file
// that passes SQLite's integrity check and holds exactly the first names of the file, each
// whole: every batch committed before the kill, nothing of the one it cut.
TEST(Import, AKillPartWayLeavesASoundFileOfWholeBatches) {
  testing::TempDir dir;
  std::string error;
  ASSERT_TRUE(create_data_files(dir.path(), error)) << error;
  const auto fifo = dir / "IMPORT.FIL";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HeadlessTerminal term;
    FixedClock clock(testing::test_now());
    Screen screen(term, clock);
    App app(screen, clock);
    if (!open_data_files(app, dir.path()).ok) ::_exit(10);
    IMPORT(app);
    ::_exit(11);  // the file never ends: only the kill stops it
  }
  ::signal(SIGPIPE, SIG_IGN);
  const int out = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(out, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir / "NAMES.FIL").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  auto count = [&] {
    sqlite3_stmt* st = nullptr;
    std::int64_t n = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM names", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
  };
  // Names go in until a batch has been committed (the batches are committed by time), and a
  // little more, so the kill lands in the middle of the next one.
  std::int64_t sent = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto send = [&](int lines) {
    std::string chunk;
    for (int i = 0; i < lines; ++i) chunk += numbered_line(++sent);
    return ::write(out, chunk.data(), chunk.size()) == static_cast<ssize_t>(chunk.size());
  };
  bool sending = true;
  while (sending && count() <= 0 && std::chrono::steady_clock::now() < give_up) sending = send(500);
  ASSERT_TRUE(sending);
  ASSERT_TRUE(send(2000));
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the import ended by itself with " << WEXITSTATUS(status);
  ::close(out);

  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "SELECT rowid, NAM_LAST, NAM_ADDR1 FROM names ORDER BY rowid", -1, &st, nullptr),
      SQLITE_OK);
  std::int64_t rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    EXPECT_EQ(sqlite3_column_int64(st, 0), rows);
    EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), numbered_last(rows));
    EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), std::string(33, 'x'));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_GT(rows, 0);
  EXPECT_LT(rows, sent);
}

}  // namespace
}  // namespace rostella
