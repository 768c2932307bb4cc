/*
 * Checks the fixed 342-byte settings record and the file that holds it. A hand-laid record is the
 * common input: one test decodes it from memory and encodes it back, while most of the others
 * write it to a temporary folder and drive a SetupFile over it. There the order is open, read into
 * a record, change fields, write, then compare the raw bytes on disk with bytes worked out
 * independently of the encoder. The remaining tests cover refusals, a failed rewrite, two open
 * objects on one file, and the ranges of the default settings.
 */
#include "data/setup_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "support/file_bytes.hpp"
#include "support/temp_dir.hpp"

namespace rostella {
namespace {

using testing::file_bytes;
using testing::TempDir;

// A settings record laid out by hand at the documented offsets: every field holds a value of
// its own, so a field read from the wrong place or in the wrong byte order shows.
std::string fixture() {
  // Blanks are the padding of text fields, so starting from blanks lets each put() write just the
  // text: "FRND" fills 0 to 3, and "LPT2" at 240 leaves 244 to 259 blank.
  std::string b(342, ' ');
  auto put = [&](std::size_t at, std::string_view s) { b.replace(at, s.size(), s); };
  // Values such as 0x80 do not fit a signed char; the cast keeps their bit pattern, which is what
  // the record stores.
  auto byte = [&](std::size_t at, unsigned v) { b[at] = static_cast<char>(v); };
  put(0, "FRND");
  put(4, "Friends and Family");
  put(34, "Y");
  put(35, "Dear Friend");
  put(55, "N");
  byte(56, 2);
  byte(57, 1);
  byte(58, 10);
  byte(59, 45);
  byte(60, 24);
  byte(61, 4);
  byte(62, 0x03), byte(63, 0x00);  // modem port 3
  byte(64, 0x80), byte(65, 0x25);  // speed 9600 = 0x2580, low byte first
  put(66, "P");
  put(67, "Y");
  put(68, "N");
  byte(69, 11);
  byte(70, 2);
  put(71, "95");
  put(73, "Jane Doe");
  // The five address lines are 33 bytes apart: 73, 106, 139, 172 and 205, ending where the next
  // field starts at 238.
  put(106, "12 High St.");
  put(139, "Springfield");
  put(172, "USA");
  put(205, "line five of the return address!!");  // 33 characters, the whole line
  put(238, "Y");
  byte(239, 46);
  put(240, "LPT2");
  put(260, "Y");
  put(261, "<27>0");
  put(281, "<15>");
  put(301, "555");
  put(304, "1");
  byte(314, 40);
  byte(315, 99);
  put(316, "<27>E");
  put(336, "9,");
  put(341, "Y");
  return b;
}

// The copy has no length check of its own, so the string must not be longer than one record. A
// shorter one would leave zero bytes, not blanks, at the end.
SettingsBytes to_bytes(const std::string& s) {
  SettingsBytes b{};
  std::copy(s.begin(), s.end(), b.begin());
  return b;
}

// Replaces whatever the file held. Zero bytes inside the string are written too, and the stream
// closes on return, so the caller can open the file at once.
void write_all(const std::filesystem::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary);
  out << s;
}

TEST(SettingsRecord, FieldsComeFromTheirOffsetsAndGoBackByteForByte) {
  const std::string raw = fixture();
  // Must stop the test on a mismatch, because to_bytes relies on this length.
  ASSERT_EQ(raw.size(), SETTINGS_RECORD_SIZE);
  const SettingsRecord r = decode_settings(to_bytes(raw));
  EXPECT_EQ(r.SET_CATEGORY, "FRND");
  EXPECT_EQ(r.SET_TITLE, "Friends and Family");
  EXPECT_EQ(r.SET_MRG_SALUT, "Y");
  EXPECT_EQ(r.SET_DEF_SALUT, "Dear Friend");
  EXPECT_EQ(r.SET_SALUT_OVERRIDE, "N");
  EXPECT_EQ(r.SET_LABEL_SEQ, 2);
  EXPECT_EQ(r.SET_REPORT_SEQ, 1);
  EXPECT_EQ(r.SET_LABEL_FORMAT, 10);
  EXPECT_EQ(r.SET_ENV_LEFT, 45);
  EXPECT_EQ(r.SET_ENV_LINES, 24);
  EXPECT_EQ(r.SET_PRINTER_TYPE, 4);
  EXPECT_EQ(r.SET_MODEM_PORT, 3);
  EXPECT_EQ(r.SET_MODEM_SPEED, 9600);
  EXPECT_EQ(r.SET_DIAL_TYPE, "P");
  EXPECT_EQ(r.SET_REUSE_DATA, "Y");
  EXPECT_EQ(r.SET_NEWPAGE_LETTER, "N");
  EXPECT_EQ(r.SET_FROM_MONTH, 11);
  EXPECT_EQ(r.SET_TO_MONTH, 2);
  EXPECT_EQ(r.SET_FROM_YEAR, "95");
  EXPECT_EQ(r.SET_RETURN_ADDR[0], "Jane Doe");
  EXPECT_EQ(r.SET_RETURN_ADDR[3], "USA");
  // A text that fills its field has no blank or terminator after it, so a decoder that reserved a
  // byte for one would lose the last "!".
  EXPECT_EQ(r.SET_RETURN_ADDR[4], "line five of the return address!!");
  EXPECT_EQ(r.SET_ENV_RETURN, "Y");
  EXPECT_EQ(r.SET_ENV_RET_LEFT, 46);
  EXPECT_EQ(r.SET_DEVICE, "LPT2");
  EXPECT_EQ(r.SET_PAGE_NUMBERS, "Y");
  EXPECT_EQ(r.SET_CODE_8LPI, "<27>0");
  EXPECT_EQ(r.SET_CODE_COMPRESS, "<15>");
  EXPECT_EQ(r.SET_AREA_CODE, "555");
  EXPECT_EQ(r.SET_DIAL_LONG, "1");
  EXPECT_EQ(r.SET_ENV_GAP, 40);
  EXPECT_EQ(r.SET_ALARM_DAYS, 99);
  EXPECT_EQ(r.SET_SEND_CODE, "<27>E");
  EXPECT_EQ(r.SET_DIAL_LOCAL, "9,");
  EXPECT_EQ(r.SET_OCR_FORMAT, "Y");

  // The encoder sees just the decoded fields, so equality over the whole record also shows that
  // short texts are padded with blanks again and that no byte is left out.
  const SettingsBytes again = encode_settings(r);
  EXPECT_EQ(std::string(again.begin(), again.end()), raw);

  // -2 is 0xFFFE in 16 bits, stored as FE then FF. Decoding must extend the sign, or it would come
  // back as 65534.
  SettingsRecord negative;
  negative.SET_MODEM_SPEED = -2;
  const SettingsBytes n = encode_settings(negative);
  EXPECT_EQ(n[64], 0xFE);
  EXPECT_EQ(n[65], 0xFF);
  EXPECT_EQ(decode_settings(n).SET_MODEM_SPEED, -2);
}

TEST(SetupFile, IsReadAndRewrittenInPlace) {
  TempDir dir;
  const auto path = dir / "SETUP.FIL";
  write_all(path, fixture());

  SetupFile f;
  ASSERT_TRUE(f.open(path)) << f.error_text();
  SettingsRecord r;
  ASSERT_TRUE(f.read(r));
  EXPECT_EQ(f.error_code(), 0);
  r.SET_CATEGORY = "CUST";
  r.SET_ALARM_DAYS = 3;
  ASSERT_TRUE(f.write(r)) << f.error_text();

  // Built from the fixture and not from the encoder: bytes 0 to 3 and byte 315 change, and the
  // other 337 must stay as they were.
  std::string expected = fixture();
  expected.replace(0, 4, "CUST");
  expected[315] = 3;
  EXPECT_EQ(file_bytes(path), expected);

  SettingsRecord again;
  ASSERT_TRUE(f.read(again));
  EXPECT_EQ(again, r);
}

TEST(SetupFile, OpenNeverCreatesAndRefusesOtherFilesUntouched) {
  TempDir dir;
  SetupFile f;
  EXPECT_FALSE(f.open(dir / "SETUP.FIL"));
  EXPECT_EQ(f.error(), FileError::FileNotFound);
  EXPECT_EQ(f.error_text(), "File Not Found");
  EXPECT_FALSE(std::filesystem::exists(dir / "SETUP.FIL"));

  // Sizes 0, 1 and 341: the last is one byte short of a record, the nearest length that must still
  // be refused.
  for (const std::string& content : {std::string(), std::string(1, 'x'), std::string(341, ' ')}) {
    write_all(dir / "SETUP.FIL", content);
    EXPECT_FALSE(f.open(dir / "SETUP.FIL")) << content.size();
    EXPECT_EQ(f.error(), FileError::NotOurFile);
    EXPECT_FALSE(f.error_text().empty());
    EXPECT_EQ(file_bytes(dir / "SETUP.FIL"), content);
  }

  // The failed opens above must leave the object closed, so a read reports NotOpen and not the
  // error of the last open.
  SettingsRecord r;
  EXPECT_FALSE(f.read(r));
  EXPECT_EQ(f.error(), FileError::NotOpen);
}

// Bytes after the record are someone else's: read past, and kept by every rewrite.
TEST(SetupFile, ALongerFileIsReadAndItsTailKept) {
  TempDir dir;
  const auto path = dir / "SETUP.FIL";
  // The explicit length is needed because the text holds a zero byte, where a plain conversion
  // would stop after 14 characters. 19 also takes in the literal's closing zero, so the tail is
  // 5019 bytes.
  const std::string tail = std::string("second record?\x00\xFF\r\n", 19) + std::string(5000, 'z');
  write_all(path, fixture() + tail);

  SetupFile f;
  ASSERT_TRUE(f.open(path)) << f.error_text();
  SettingsRecord r;
  ASSERT_TRUE(f.read(r)) << f.error_text();
  EXPECT_EQ(r, decode_settings(to_bytes(fixture())));

  r.SET_DEVICE = "OUT.TXT";
  ASSERT_TRUE(f.write(r)) << f.error_text();
  r.SET_PRINTER_TYPE = 3;
  ASSERT_TRUE(f.write(r)) << f.error_text();  // the second rewrite works on the renamed file

  std::string expected = fixture();
  // The replacement spans all 20 bytes of the field, so the padding after the shorter text is
  // compared too.
  expected.replace(240, 20, "OUT.TXT             ");
  expected[61] = 3;
  EXPECT_EQ(file_bytes(path), expected + tail);
  SettingsRecord again;
  ASSERT_TRUE(f.read(again));
  EXPECT_EQ(again, r);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // nothing left beside it
}

// A rewrite that cannot be written whole (here the file size limit stops it part way, as a full
// disk would) leaves the old file as it was, says why, and the next rewrite can still succeed.
TEST(SetupFile, AFailedRewriteLeavesTheOldFileWhole) {
  TempDir dir;
  const auto path = dir / "SETUP.FIL";
  const std::string old = fixture() + "tail";
  write_all(path, old);
  SetupFile f;
  ASSERT_TRUE(f.open(path)) << f.error_text();
  SettingsRecord r;
  ASSERT_TRUE(f.read(r));
  r.SET_TITLE = "A title that never lands";

  // Passing the size limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write call fails with an error code that the code under test can report.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  ::signal(SIGXFSZ, SIG_IGN);
  // The file is 346 bytes, so a limit of 200 stops the rewrite inside the record. Just the soft
  // limit is lowered: an ordinary process may raise it again up to the hard limit, but could not
  // restore a lowered hard limit.
  struct rlimit small = saved;
  small.rlim_cur = 200;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked after the limit is restored, since the limit holds for the
  // whole process, including any file the test framework writes.
  const bool written = f.write(r);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);

  EXPECT_FALSE(written);
  EXPECT_EQ(f.error(), FileError::Storage);
  EXPECT_EQ(f.error_text(), "File System Error (File too large)");
  EXPECT_EQ(file_bytes(path), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // The same object and record are used without reopening, so the failure must not have closed the
  // file.
  ASSERT_TRUE(f.write(r)) << f.error_text();
  EXPECT_EQ(file_bytes(path).substr(4, 30), "A title that never lands      ");
}

// A file made read-only while the program runs is not replaced, although its folder would allow
// it. Run in a child process as an ordinary user, since root may write any file.
TEST(SetupFile, AReadOnlyFileIsNotRewritten) {
  TempDir dir;
  const auto path = dir / "SETUP.FIL";
  write_all(path, fixture());
  constexpr uid_t kNobody = 65534;
  // Once the child gives up root it needs to own the folder, to be able to create files in it, and
  // the file, to be allowed to change its mode.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child answers by exit code, 10 to 14 naming the step that failed. _exit skips the
  // destructors and exit handlers that belong to the parent's copy of the test.
  if (child == 0) {
    // The group goes first: after setuid the process is no longer root and could not change it.
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(10);
    SetupFile f;
    SettingsRecord r;
    if (!f.open(path) || !f.read(r)) ::_exit(11);
    // Done after open and read have succeeded, so the refusal has to come from the write itself.
    if (::chmod(path.c_str(), 0444) != 0) ::_exit(12);
    r.SET_TITLE = "never";
    if (f.write(r)) ::_exit(13);
    if (f.error() != FileError::AccessDenied || f.error_text() != "Access Denied (Permission denied)")
      ::_exit(14);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(file_bytes(path), fixture());
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                std::filesystem::perms::others_read);
}

// Two programs on one folder: what one writes, the other reads next (and its own rewrite keeps
// the tail of the file as it now is).
TEST(SetupFile, ARewriteByAnotherProgramIsReadNext) {
  TempDir dir;
  const auto path = dir / "SETUP.FIL";
  write_all(path, fixture() + "tail");
  SetupFile a, b;
  ASSERT_TRUE(a.open(path));
  ASSERT_TRUE(b.open(path));
  SettingsRecord r;
  ASSERT_TRUE(a.read(r));
  r.SET_TITLE = "Written by a";
  ASSERT_TRUE(a.write(r));
  SettingsRecord seen;
  // b was opened before a's rewrite, so it must not answer from a copy or handle of the earlier
  // file.
  ASSERT_TRUE(b.read(seen));
  EXPECT_EQ(seen.SET_TITLE, "Written by a");
  seen.SET_CATEGORY = "BBBB";
  ASSERT_TRUE(b.write(seen));
  ASSERT_TRUE(a.read(r));
  EXPECT_EQ(r, seen);
  EXPECT_EQ(file_bytes(path).substr(342), "tail");
}

TEST(SetupFile, CreateRefusesAnExistingFile) {
  TempDir dir;
  std::string err;
  ASSERT_TRUE(SetupFile::create(dir / "SETUP.FIL", default_settings(), err)) << err;
  // Puts content that differs from the defaults in place, so a second create that overwrote the
  // file would show.
  write_all(dir / "SETUP.FIL", fixture());
  EXPECT_FALSE(SetupFile::create(dir / "SETUP.FIL", default_settings(), err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(file_bytes(dir / "SETUP.FIL"), fixture());
}

// The defaults must pass every check the Selection and Setup screens apply, as they stand.
TEST(SetupFile, DefaultsPassEveryCheckOfTheScreens) {
  const SettingsRecord s = default_settings();
  auto yes_no = [](const Text<1>& t) { return t == "Y" || t == "N"; };
  auto yes_no_blank = [&](const Text<1>& t) { return yes_no(t) || t.blank(); };
  EXPECT_GE(s.SET_ENV_LINES, 6);
  EXPECT_LE(s.SET_ENV_LINES, 66);
  EXPECT_LE(s.SET_ENV_LEFT, 66);
  EXPECT_LE(s.SET_ENV_GAP, 40);
  EXPECT_LE(s.SET_ENV_RET_LEFT, 46);
  EXPECT_TRUE(yes_no(s.SET_ENV_RETURN));
  EXPECT_TRUE(yes_no(s.SET_OCR_FORMAT));
  EXPECT_TRUE(yes_no(s.SET_PAGE_NUMBERS));
  EXPECT_TRUE(yes_no(s.SET_NEWPAGE_LETTER));
  EXPECT_GE(s.SET_LABEL_SEQ, 1);
  EXPECT_LE(s.SET_LABEL_SEQ, 3);
  EXPECT_GE(s.SET_LABEL_FORMAT, 1);
  EXPECT_LE(s.SET_LABEL_FORMAT, 10);
  EXPECT_GE(s.SET_REPORT_SEQ, 1);
  EXPECT_LE(s.SET_REPORT_SEQ, 2);
  EXPECT_FALSE(s.SET_DEVICE.blank());
  EXPECT_NE(s.SET_DEVICE, "CON");
  // Equal to its own upper-case form means the name holds no lower-case letters.
  EXPECT_EQ(s.SET_DEVICE, s.SET_DEVICE.upper());
  EXPECT_GE(s.SET_PRINTER_TYPE, 1);
  EXPECT_LE(s.SET_PRINTER_TYPE, 4);
  EXPECT_TRUE(s.SET_DIAL_TYPE.blank() || s.SET_DIAL_TYPE == "T" || s.SET_DIAL_TYPE == "P");
  EXPECT_GE(s.SET_MODEM_PORT, 1);
  EXPECT_LE(s.SET_MODEM_PORT, 4);
  // The allowed speeds are separate values, so a range check would let through ones such as 4800.
  const int speeds[] = {0, 300, 1200, 2400, 9600};
  EXPECT_NE(std::find(std::begin(speeds), std::end(speeds), s.SET_MODEM_SPEED), std::end(speeds));
  EXPECT_TRUE(s.SET_AREA_CODE.blank());
  EXPECT_TRUE(yes_no_blank(s.SET_MRG_SALUT));
  EXPECT_TRUE(yes_no_blank(s.SET_SALUT_OVERRIDE));
  EXPECT_TRUE(yes_no_blank(s.SET_REUSE_DATA));
  EXPECT_LE(s.SET_ALARM_DAYS, 99);
  EXPECT_GE(s.SET_FROM_MONTH, 1);
  EXPECT_LE(s.SET_FROM_MONTH, 12);
  EXPECT_GE(s.SET_TO_MONTH, 1);
  EXPECT_LE(s.SET_TO_MONTH, 12);
  EXPECT_TRUE(s.SET_FROM_YEAR.blank());
  EXPECT_TRUE(s.SET_CATEGORY.blank());  // a category would have to be on file
}

}  // namespace
}  // namespace rostella
