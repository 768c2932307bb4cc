// The names and dates read by programs no one here wrote: the cards by khard, the calendar by
// calcurse and khal, and both carried through a real CardDAV/CalDAV server (Radicale) by
// vdirsyncer, changed there and brought back as changes, not second records.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e_support.hpp"

// Exercises the exports and imports of rostella from outside, through child processes whose output
// and exit status the tests check. The first test is one way: sample data goes out as cards and a
// calendar, and khard, calcurse and khal must list known entries. The second is a round trip:
// export, sync to a private Radicale server, edit there, sync back, import. Its order matters,
// because the first sync sets the state against which the second finds changes. Files, tool
// settings and server storage all sit under the test's own temporary directory.
extern char** environ;

namespace rostella::e2e {
namespace {

namespace fs = std::filesystem;

std::string rostella() {
  return program("rostella").string();
}

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// The search goes on one character past the start of the last match, so overlapping matches count
// too: "aa" is found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A run that must succeed; its standard output.
std::string ok(const std::vector<std::string>& argv) {
  const RunResult r = run(argv);
  // EXPECT, not ASSERT, since a function that returns a value cannot use ASSERT. A failed run is
  // recorded and the test goes on with whatever the program printed.
  EXPECT_EQ(r.status, 0) << argv[0] << " " << (argv.size() > 1 ? argv[1] : "") << ": " << r.out << r.err;
  return r.out;
}

TEST(Interchange, KhardReadsTheCardsAndCalcurseAndKhalTheCalendar) {
  TempDir dir;
  init_data(dir.path(), true);
  const fs::path cards = dir.path() / "vd" / "contacts";
  const fs::path cal = dir.path() / "cal";
  ok({rostella(), "-C", dir.path().string(), "export", "vcard", "--vdir", cards.string()});
  ok({rostella(), "-C", dir.path().string(), "export", "ical", "--vdir", cal.string()});
  ok({rostella(), "-C", dir.path().string(), "export", "ical", (dir.path() / "all.ics").string()});

  // The section name "contacts" is what khard prints in the last column of its list, which the
  // checks below look for.
  write_file(dir.path() / "khard.conf", "[addressbooks]\n[[contacts]]\npath = " + cards.string() + "/\n");
  const std::string listed = ok({"khard", "-c", (dir.path() / "khard.conf").string(), "list", "--parsable"});
  EXPECT_NE(listed.find("\tJohn Abbott\tcontacts"), std::string::npos) << listed;
  EXPECT_NE(listed.find("\tHarbor View Marina\tcontacts"), std::string::npos) << listed;
  // The name in UTF-8: C3 A7 is the c with cedilla. The escape ends there because the "o" after it
  // is no hex digit.
  EXPECT_NE(listed.find("\tFran\xC3\xA7ois Dubois\tcontacts"), std::string::npos) << listed;
  const std::size_t cards_written = std::distance(fs::directory_iterator(cards), fs::directory_iterator());
  // One line of the list for each file in the directory, so a card that khard skipped would show
  // here even if the three names above were found.
  EXPECT_EQ(count_of(listed, "\tcontacts\n"), cards_written);

  // calcurse: the yearly dates are all-day events; Mary's birthday (03/14, no year) falls on
  // 03/14 of a year to come too.
  const fs::path cc = dir.path() / "calcurse";
  fs::create_directories(cc);
  const std::string imported = ok({"calcurse", "-D", cc.string(), "-i", (dir.path() / "all.ics").string()});
  EXPECT_NE(imported.find("events"), std::string::npos) << imported;
  // Input date format 4 is year-month-day, as the two dates are written. The same day as start and
  // end asks for that day alone.
  const std::string day = ok({"calcurse", "-D", cc.string(), "--input-datefmt", "4", "-Q", "--from",
                              "2031-03-14", "--to", "2031-03-14"});
  EXPECT_NE(day.find("Mary's birthday"), std::string::npos) << day;

  // khal reads the vdir: the anniversary of John and Mary (06/21/75) on its day of 2031, yearly.
  const fs::path khal = dir.path() / "khal";
  fs::create_directories(khal);
  write_file(khal / "khal.conf",
             "[calendars]\n[[dates]]\npath = " + cal.string() +
                 "\ntype = calendar\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                 "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                 "longdatetimeformat = %Y-%m-%d %H:%M\n[default]\ndefault_calendar = dates\n");
  // XDG_DATA_HOME is set for this one run, so that khal keeps its database in the test's directory
  // and not in the user's home.
  const std::string agenda = ok({"env", "XDG_DATA_HOME=" + (khal / "data").string(), "khal", "-c",
                                 (khal / "khal.conf").string(), "list", "2031-06-21", "1d"});
  EXPECT_NE(agenda.find("Wedding anniv. John and Mary"), std::string::npos) << agenda;
  EXPECT_NE(agenda.find("\xE2\x9F\xB3"), std::string::npos) << agenda;  // ⟳: repeats
}

// A port nobody listens on now.
int free_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so the port is 0 and bind lets the system choose a free one; getsockname then tells
  // which.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  const int port = ntohs(a.sin_port);
  ::close(s);
  // The socket is closed by now, since the server has to bind this port itself.
  return port;
}

// Tries a real connection and drops it at once; it succeeds only when something accepts
// connections on the loopback port.
bool listening(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return up;
}

// A Radicale server of the test's own on 127.0.0.1.
class Radicale {
 public:
  explicit Radicale(const fs::path& dir) : port_(free_port()) {
    write_file(dir / "radicale.conf", "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) +
                                          "\n[auth]\ntype = none\n[storage]\nfilesystem_folder = " +
                                          (dir / "dav").string() + "\n[web]\ntype = none\n");
    // Built before the fork, so that the child has nothing to do but exec. If that fails, _exit
    // ends the child without running the test program's own exit handlers.
    const std::string conf = (dir / "radicale.conf").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execlp("radicale", "radicale", "-C", conf.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Waits up to 500 times 10 ms, about 5 seconds. Running out of time is not reported here, so
    // the test must ask listening() itself.
    for (int i = 0; i < 500 && !listening(port_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Waits after the signal, so that the server has ended and leaves no zombie.
  ~Radicale() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int port_;
  pid_t pid_ = -1;
};

// The file of the server's collection that holds `text`.
fs::path server_item(const fs::path& collection, const std::string& text) {
  // Returns the first match in directory order, which is unspecified, so the text must be unique
  // to one item. No match gives an empty path; a missing directory throws.
  for (const auto& e : fs::directory_iterator(collection))
    if (e.is_regular_file() && read_file(e.path()).find(text) != std::string::npos) return e.path();
  return {};
}

TEST(Interchange, ASyncThroughCardDavAndCalDavBringsChangesMadeOnTheServerBack) {
  TempDir dir;
  init_data(dir.path(), true);
  const fs::path d = dir.path();
  // Declared after the TempDir and so destroyed before it: the server stops while its storage
  // directory still exists.
  Radicale server(d);
  ASSERT_TRUE(listening(server.port())) << "radicale did not start";
  const std::string account = "username = \"alice\"\npassword = \"x\"\n";
  // "from a" takes the collection names from the local side: each storage path is the parent
  // directory, and its subdirectories "contacts" and "dates" become the collections.
  write_file(d / "vdirsyncer.conf",
             "[general]\nstatus_path = \"" + (d / "status").string() +
                 "/\"\n"
                 "[pair contacts]\na = \"local_cards\"\nb = \"remote_cards\"\ncollections = [\"from a\"]\n"
                 "[storage local_cards]\ntype = \"filesystem\"\npath = \"" +
                 (d / "vd").string() +
                 "/\"\nfileext = \".vcf\"\n"
                 "[storage remote_cards]\ntype = \"carddav\"\nurl = \"" +
                 server.url() + "\"\n" + account +
                 "[pair dates]\na = \"local_dates\"\nb = \"remote_dates\"\ncollections = [\"from a\"]\n"
                 "[storage local_dates]\ntype = \"filesystem\"\npath = \"" +
                 (d / "vc").string() +
                 "/\"\nfileext = \".ics\"\n"
                 "[storage remote_dates]\ntype = \"caldav\"\nurl = \"" +
                 server.url() + "\"\n" + account);
  const std::string conf = (d / "vdirsyncer.conf").string();
  const std::string names = (d / "vd" / "contacts").string(), dates = (d / "vc" / "dates").string();
  ok({rostella(), "-C", d.string(), "export", "vcard", "--vdir", names});
  ok({rostella(), "-C", d.string(), "export", "ical", "--vdir", dates});
  // discover asks before it makes the collections on the server: the answer comes from yes.
  ok({"sh", "-c", "yes | vdirsyncer -c '" + conf + "' discover"});
  ok({"vdirsyncer", "-c", conf, "sync"});

  // On the server side, as a phone would: John Abbott moves, Mary's birthday gets a second line.
  const fs::path root = d / "dav" / "collection-root" / "alice";
  const fs::path card = server_item(root / "contacts", "N:Abbott;John");
  const fs::path event = server_item(root / "dates", "SUMMARY:Mary's birthday");
  // Checked before the edits, which need the text to be there: replace throws when find returns
  // npos.
  ASSERT_FALSE(card.empty());
  ASSERT_FALSE(event.empty());
  std::string c = read_file(card);
  c.replace(c.find("Springfield"), 11, "Shelbyville");
  write_file(d / "card.vcf", c);
  std::string e = read_file(event);
  // 23 is the length of "SUMMARY:Mary's birthday": 8 for the property name and colon, 15 for the
  // text.
  e.replace(e.find("SUMMARY:Mary's birthday"), 23, "SUMMARY:Mary's birthday party");
  write_file(d / "event.ics", e);
  // Each PUT goes to the item's existing file name, so it replaces that item and does not add
  // another.
  for (const auto& [file, type, where] :
       {std::tuple{d / "card.vcf", "text/vcard", "contacts/" + card.filename().string()},
        std::tuple{d / "event.ics", "text/calendar", "dates/" + event.filename().string()}})
    EXPECT_EQ(ok({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-u", "alice:x", "-X", "PUT", "-H",
                  std::string("Content-Type: ") + type, "--data-binary", "@" + file.string(),
                  server.url() + "alice/" + where}),
              "201");
  const RunResult synced = run({"vdirsyncer", "-c", conf, "sync"});
  EXPECT_EQ(synced.status, 0) << synced.err;
  // Exactly two updates, one card and one event. Both streams are searched, so it does not matter
  // which one the messages go to.
  EXPECT_EQ(count_of(synced.out + synced.err, "Copying (updating) item"), 2u) << synced.out << synced.err;

  // Taken before the imports: the sync changed only the exported files, so this is still the old
  // list. 366 days cover every yearly date, whatever today is.
  const RunResult before = run({rostella(), "-C", d.string(), "upcoming", "366"});
  const std::string in_names = ok({rostella(), "-C", d.string(), "import", "vcard", "--vdir", names});
  EXPECT_NE(in_names.find("Imported 0 name(s), changed 1,"), std::string::npos) << in_names;
  const std::string in_dates = ok({rostella(), "-C", d.string(), "import", "ical", "--vdir", dates});
  EXPECT_NE(in_dates.find("Imported 0 date(s) and note(s), changed 1,"), std::string::npos) << in_dates << e;

  // The names file has the new city and no second John; the date its new second line.
  const std::string cards_out = ok({rostella(), "-C", d.string(), "export", "vcard"});
  EXPECT_EQ(count_of(cards_out, "N:Abbott;John;"), 1u);
  EXPECT_NE(cards_out.find("Shelbyville"), std::string::npos);
  const std::string after = ok({rostella(), "-C", d.string(), "upcoming", "366"});
  EXPECT_NE(after.find("Mary's birthday  party"), std::string::npos) << after;
  // As many lines as before the import: the party replaced the birthday, where a second record
  // would have added a line.
  EXPECT_EQ(count_of(after, "\n"), count_of(before.out, "\n"));
}

}  // namespace
}  // namespace rostella::e2e
