// The help file format, the viewer and F1 on a form.
#include "screen/help.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "demo_screen.hpp"
#include "support/temp_dir.hpp"

namespace rostella::test {
namespace {

namespace fs = std::filesystem;

struct HelpTest : ::testing::Test {
  Rig rig;
  fs::path file = fs::temp_directory_path() /
                  ("engine_help_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".hlp");
  void SetUp() override {
    std::ofstream out(file);
    out << ";; a comment before any topic\n"
           "[[SETUP]]\n"
           "Setup, upper case\n"
           "The first setup.\n"
           ";; a comment inside a topic\n"
           "Caf\xC3\xA9 \xE2\x94\x80\n"  // UTF-8: é and a box line, CP437 0x82 and 0xC4
           "\n"
           "[[setup]]\r\n"
           "Setup, lower case\r\n"
           "[[KEYS]]\n"
           "Keys of every screen\n"
           "Esc leaves.\n"
           "[[LONG]]\n"
           "A long topic\n";
    for (int i = 1; i <= 40; ++i) out << "line " << i << "\n";
    rig.screen.set_help_file(file);
  }
  void TearDown() override { fs::remove(file); }
};

TEST_F(HelpTest, TopicsAreCaseSensitiveWithTitleCommentsAndCp437) {
  HelpTopic t;
  ASSERT_EQ(read_help_topic(file, "SETUP", t), HelpLookup::Found);
  EXPECT_EQ(t.title, "Setup, upper case");
  EXPECT_EQ(t.lines,
            (std::vector<std::string>{"The first setup.", "Caf\x82 \xC4"}));  // trailing blank line dropped
  ASSERT_EQ(read_help_topic(file, "setup", t), HelpLookup::Found);
  EXPECT_EQ(t.title, "Setup, lower case");
  EXPECT_TRUE(t.lines.empty());
  EXPECT_EQ(read_help_topic(file, "Setup", t), HelpLookup::NoTopic);
  EXPECT_EQ(read_help_topic(file.string() + ".missing", "SETUP", t), HelpLookup::NoFile);
}

TEST_F(HelpTest, TheViewerScrollsALongTopicAndRestoresTheScreen) {
  const CellGrid before = rig.screen.cells();
  std::string first_page, after_pgdn, at_end;
  rig.term.on_idle = [&](HeadlessTerminal& t) {
    first_page = t.dump();
    t.on_idle = [&](HeadlessTerminal& t2) {
      after_pgdn = t2.dump();
      t2.on_idle = [&](HeadlessTerminal& t3) {
        at_end = t3.dump();
        t3.on_idle = nullptr;
        t3.push_key(key::Esc);
      };
      t2.push_key(key::End);
    };
    t.push_key(key::PgDn);
  };
  show_help(rig.screen, "LONG");
  EXPECT_NE(first_page.find("A long topic"), std::string::npos);
  EXPECT_NE(first_page.find("line 1 "), std::string::npos);
  EXPECT_EQ(first_page.find("line 40"), std::string::npos);
  EXPECT_EQ(after_pgdn.find("line 1 "), std::string::npos);
  EXPECT_NE(after_pgdn.find("line 21"), std::string::npos);
  EXPECT_NE(at_end.find("line 40"), std::string::npos);
  EXPECT_EQ(rig.screen.cells(), before);
}

TEST_F(HelpTest, F1InTheViewerShowsTheKeysTopicOverIt) {
  std::string keys_shown, back;
  rig.term.on_idle = [&](HeadlessTerminal& t) {
    t.on_idle = [&](HeadlessTerminal& t2) {
      keys_shown = t2.dump();
      t2.on_idle = [&](HeadlessTerminal& t3) {
        back = t3.dump();
        t3.on_idle = nullptr;
        t3.push_key(key::Esc);
      };
      t2.push_keys({key::F1, key::Esc});  // F1 in KEYS itself does nothing more
    };
    t.push_key(key::F1);
  };
  show_help(rig.screen, "SETUP");
  EXPECT_NE(keys_shown.find("Keys of every screen"), std::string::npos) << keys_shown;
  EXPECT_NE(back.find("Setup, upper case"), std::string::npos) << back;
  EXPECT_EQ(back.find("Keys of every screen"), std::string::npos) << back;
}

// F1 on a form: the field's own topic first, else the screen's; the three messages.
TEST_F(HelpTest, F1MessagesForMissingFileScreenWithoutTopicAndMissingTopic) {
  struct Case {
    const char* help_file;  // nullptr: the test's file
    const char* screen_topic;
    bool on_name_field;  // the demo's name field has its own topic NAME_HELP (not in the file)
    const char* expected;
  };
  const Case cases[] = {
      {"/nonexistent/NAMES.HLP", "SETUP", false, "Help file cannot be found"},
      {nullptr, "", false, "No help is available"},
      {nullptr, "NOT_THERE", false, "No help for this topic can be found"},
      {nullptr, "SETUP", true, "No help for this topic can be found"},
      {nullptr, "SETUP", false, "Setup, upper case"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Rig r;
    r.screen.set_help_file(c.help_file ? fs::path(c.help_file) : file);
    DemoScreen demo(r.screen);
    demo.form.set_help_topic(c.screen_topic);
    demo.name = "x";  // the required field can complete
    demo.form.open();
    demo.form.select(c.on_name_field ? demo.f_name : demo.f_code);
    std::string shown;
    r.term.push_key(key::F1);
    r.term.on_idle = [&](HeadlessTerminal& t) {
      if (shown.empty()) {
        shown = t.dump();
        t.push_key(key::Esc);  // closes the help
      } else {
        t.on_idle = nullptr;
        t.push_key(key::Enter);  // completes the field
      }
    };
    demo.form.accept();
    EXPECT_NE(shown.find(c.expected), std::string::npos) << shown;
  }
}

// The program's own folder first where a user works in it, then a build tree (the file beside
// the program), then an installed tree (bin/ and share/rostella/ side by side).
TEST(HelpFile, FoundInTheFolderThenBesideTheProgramThenInShare) {
  const rostella::testing::TempDir tmp;
  const fs::path& root = tmp.path();
  fs::create_directories(root / "bin");
  fs::create_directories(root / "share/rostella");
  fs::create_directories(root / "work");
  const fs::path cwd = fs::current_path();
  fs::current_path(root / "work");
  const auto touch = [](const fs::path& p) { std::ofstream(p) << "[[KEYS]]\n"; };
  EXPECT_EQ(locate_help_file(root / "bin"), root / "bin/NAMES.HLP");  // none: the one to report
  touch(root / "share/rostella/NAMES.HLP");
  EXPECT_EQ(locate_help_file(root / "bin"), root / "share/rostella/NAMES.HLP");
  touch(root / "bin/NAMES.HLP");
  EXPECT_EQ(locate_help_file(root / "bin"), root / "bin/NAMES.HLP");
  touch(root / "work/NAMES.HLP");
  EXPECT_EQ(locate_help_file(root / "bin"), fs::path("NAMES.HLP"));
  fs::current_path(cwd);
}

}  // namespace
}  // namespace rostella::test
