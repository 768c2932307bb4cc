// `rostella export vcard` and `import vcard`: the round trip into a new folder, a vdir kept up to
// date file by file, and a card changed elsewhere coming back as a change of its name.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "data/name_keys.hpp"
#include "programs/command_line.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

namespace fs = std::filesystem;
using testing::TestApp;
using Command = CommandLine::Command;

// The exit code is kept beside both outputs because a run can end in kExitDone and still report
// left-out data on err.
struct Result {
  int code;
  std::string out, err;
};

// Runs the command in-process on the folder dir. Callers give either file or vdir and leave the
// other an empty path, which is how one command line serves both forms.
Result run(const fs::path& dir, Command c, const fs::path& file, const fs::path& vdir = {}) {
  CommandLine cl;
  cl.command = c;
  cl.dir = dir;
  cl.format = "vcard";
  cl.file = file;
  cl.vdir = vdir;
  std::ostringstream out, err;
  FixedClock clock(testing::test_now());
  const int code = run_command(cl, out, err, clock);
  return {code, out.str(), err.str()};
}

// Every name as stored, by its last and first name (record numbers differ between folders).
std::map<std::string, NameRecord> names_of(const fs::path& dir) {
  DataFiles f;
  // EXPECT rather than ASSERT: a gtest ASSERT returns without a value, which a function returning
  // a map cannot do.
  EXPECT_TRUE(open_data_files(f, dir).ok);
  std::map<std::string, NameRecord> out;
  NameRecord n;
  f.names_file.set_before_first(NameKey::Name);
  while (f.names_file.next(n)) {
    NameRecord k = n;
    // Cleared in the copy so that the whole-record comparison in expect_same passes over it.
    k.NAM_CHANGED = 0;
    // The company is in the key too, so names with blank last and first names stay apart. Two
    // names alike in all three would fold into one entry, and a count taken from the map's size
    // would come out short.
    out[n.NAM_LAST.str() + "|" + n.NAM_FIRST.str() + "|" + n.NAM_COMPANY.str()] = k;
  }
  return out;
}

// Name by name, so that a failure says which.
void expect_same(const std::map<std::string, NameRecord>& got,
                 const std::map<std::string, NameRecord>& want) {
  // The loop below walks want and would not notice an extra name in got; the sizes catch that.
  EXPECT_EQ(got.size(), want.size());
  for (const auto& [key, n] : want) {
    const auto it = got.find(key);
    if (it == got.end())
      ADD_FAILURE() << "missing: " << key;
    else
      EXPECT_TRUE(it->second == n) << "differs: " << key;
  }
}

// Has to run before an import whose categories matter: import leaves out a category that matches
// no code in the target folder, and the names would then differ in NAM_CATS.
void copy_categories(const fs::path& from, const fs::path& to) {
  DataFiles a, b;
  ASSERT_TRUE(open_data_files(a, from).ok);
  ASSERT_TRUE(open_data_files(b, to).ok);
  CatRecord c;
  a.cats_file.set_before_first(CatKey::Code);
  while (a.cats_file.next(c)) ASSERT_TRUE(b.cats_file.add(c));
}

TEST(VcardCommands, ExportThenImportIntoANewFolderGivesBackTheSameNames) {
  TestApp sample(TestApp::Data::Sample);
  {
    // Accented letters, a comma and a semicolon in values, both street lines.
    NameRecord n;
    n.NAM_LAST = "M\x81ller";  // ü
    n.NAM_FIRST = "J\x81rgen";
    // In vCard a semicolon parts the components of a value and a comma the items of a list, so
    // both must be escaped on the way out and unescaped on the way in for the company to come back
    // in one piece.
    n.NAM_COMPANY = "M\x81ller, Sohn; Partner";
    // Split in two because a hex escape takes in every hex digit that follows: written together,
    // the "e" would become part of \xE1.
    n.NAM_ADDR1 =
        "Hauptstra\xE1"
        "e 5";  // ß
    n.NAM_ADDR2 = "Hinterhaus, 2. Stock";
    n.NAM_CITY = "K\x94ln";  // ö
    n.NAM_COUNTRY = "Germany";
    n.NAM_WORK = "0221 555 01";
    n.NAM_EXT = "33";
    n.NAM_CATS[0] = "FRND";
    sample.app.nam = n;
    fix_keys(sample.app.nam);
    ASSERT_TRUE(sample.app.names_file.add(sample.app.nam));
  }
  const fs::path file = sample.dir / "all.vcf";
  Result r = run(sample.dir.path(), Command::Export, file);
  ASSERT_EQ(r.code, kExitDone) << r.err;

  TestApp empty;
  copy_categories(sample.dir.path(), empty.dir.path());
  r = run(empty.dir.path(), Command::Import, file);
  ASSERT_EQ(r.code, kExitDone) << r.err;
  // The exit code alone would not show a category left out; an empty err does.
  EXPECT_EQ(r.err, "");
  const auto before = names_of(sample.dir.path());
  EXPECT_EQ(r.out,
            "Imported " + std::to_string(before.size()) + " name(s), changed 0, unchanged 0, skipped 0\n");
  expect_same(names_of(empty.dir.path()), before);

  // Imported again: every card is known by its UID now, nothing changes, nothing is doubled.
  r = run(empty.dir.path(), Command::Import, file);
  // This line is what rules out doubles, since names_of would fold a second copy of a name into
  // the same key.
  EXPECT_EQ(r.out,
            "Imported 0 name(s), changed 0, unchanged " + std::to_string(before.size()) + ", skipped 0\n");
  expect_same(names_of(empty.dir.path()), before);
}

TEST(VcardCommands, AVdirIsRewrittenOnlyWhereANameChangedAndCardsOfDeletedNamesGo) {
  TestApp t(TestApp::Data::Sample);
  const fs::path vdir = t.dir / "cards";
  Result r = run(t.dir.path(), Command::Export, {}, vdir);
  ASSERT_EQ(r.code, kExitDone) << r.err;
  // A default-made directory_iterator is the end iterator, so the distance is the number of
  // entries, one for each name exported.
  const std::size_t files = std::distance(fs::directory_iterator(vdir), fs::directory_iterator());
  EXPECT_EQ(r.out, "Exported " + std::to_string(files) + " name(s) to " + vdir.string() + ": " +
                       std::to_string(files) + " file(s) written, 0 removed\n");

  // One name changed, one deleted.
  NameRecord n;
  t.app.names_file.set_before_first(NameKey::Name);
  // put and remove act on the record last read: the first name is rewritten, then next moves on
  // and the second is deleted.
  ASSERT_TRUE(t.app.names_file.next(n));
  n.NAM_CITY = "Elsewhere";
  ASSERT_TRUE(t.app.names_file.put(n));
  ASSERT_TRUE(t.app.names_file.next(n));
  ASSERT_TRUE(t.app.names_file.remove());
  r = run(t.dir.path(), Command::Export, {}, vdir);
  // With 25 names at first, this run exports 24, writes the 1 changed card and removes the 1 whose
  // name is gone; the other 23 files are left alone.
  EXPECT_EQ(r.out, "Exported " + std::to_string(files - 1) + " name(s) to " + vdir.string() +
                       ": 1 file(s) written, 1 removed\n");
  EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(vdir), fs::directory_iterator())),
            files - 1);

  // A card changed elsewhere (the city, as a phone would) comes back as a change of its name.
  fs::path changed;
  // The card is found by its text, so the test does not depend on how export names its files. The
  // new city must occur in one card alone, as the last match wins.
  for (const auto& e : fs::directory_iterator(vdir)) {
    std::ifstream in(e.path());
    std::stringstream s;
    s << in.rdbuf();
    if (s.str().find("Elsewhere") != std::string::npos) changed = e.path();
  }
  // Stops here if no card matched; otherwise find would give npos below and replace would throw.
  ASSERT_FALSE(changed.empty());
  std::stringstream s;
  s << std::ifstream(changed).rdbuf();
  std::string card = s.str();
  // 9 is the length of "Elsewhere". The rest of the card, its UID included, stays as exported, so
  // import can tell which name it belongs to.
  card.replace(card.find("Elsewhere"), 9, "Faraway");
  // The temporary stream is closed at the end of this statement, so the card is complete on disk
  // before import reads it.
  std::ofstream(changed, std::ios::trunc) << card;
  const std::int64_t count = t.app.names_file.count();
  r = run(t.dir.path(), Command::Import, {}, vdir);
  ASSERT_EQ(r.code, kExitDone) << r.err;
  // One name was deleted and one card edited: from 25 names, 24 cards are read, 1 changed and 23
  // unchanged. The count below shows that the name was updated, not added again.
  EXPECT_EQ(r.out, "Imported 0 name(s), changed 1, unchanged " + std::to_string(files - 2) + ", skipped 0\n");
  EXPECT_EQ(t.app.names_file.count(), count);
  t.app.names_file.set_before_first(NameKey::Name);
  ASSERT_TRUE(t.app.names_file.next(n));
  EXPECT_EQ(n.NAM_CITY.clipped(), "Faraway");
}

TEST(VcardCommands, CardsThatCannotBeNamesAreReportedAndTheRestImported) {
  TestApp t;
  const fs::path file = t.dir / "in.vcf";
  std::ofstream(file)
      << "BEGIN:VCARD\nVERSION:3.0\nN:Good;One;;;\nCATEGORIES:Golf\nEND:VCARD\n"
         "BEGIN:VCARD\nVERSION:3.0\nFN:\nEND:VCARD\n"
         "BEGIN:VCARD\nVERSION:3.0\nN:Far;Away;;;\nADR:;;1 Road;Town;;;A country name far too long\n"
         "END:VCARD\n";
  const Result r = run(t.dir.path(), Command::Import, file);
  EXPECT_EQ(r.code, kExitDone);
  EXPECT_EQ(r.out, "Imported 2 name(s), changed 0, unchanged 0, skipped 1\n");
  EXPECT_EQ(r.err, "rostella: " + file.string() + ":1: category \"Golf\" matches no code, left out\n" +
                       "rostella: " + file.string() + ":6: card skipped: no name (N, FN or ORG)\n");
}

}  // namespace
}  // namespace rostella
