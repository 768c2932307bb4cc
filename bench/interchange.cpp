// vCard beside the program's own exchange file, at 100,000 names, in the same run, the rounds
// alternating, min and median:
// - `export vcard` into a file beside EXPORT (the CSV export of the Utilities window);
// - `import vcard` of those cards into an empty folder beside IMPORT of the EXPORT.FIL lines;
// - a vdir export after one name changed: how many files it writes (one), and its time.
//   bench_interchange [DIR]   (DIR keeps the files)
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench_names.hpp"
#include "procedures/catalogue.hpp"
#include "programs/vcard_commands.hpp"

namespace fs = std::filesystem;
using namespace rostella;
using bench::BenchApp;
using bench::ms_between;
using bench::report;
using bench::Stats;
using bench::Steady;

namespace {

void must(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "bench_interchange: %s\n", what.c_str());
  std::exit(1);
}

// An App over a new, empty folder.
struct EmptyApp {
  explicit EmptyApp(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string err;
    must(create_data_files(dir, err), err);
    must(open_data_files(app, dir).ok, "open " + dir.string());
  }
  bench::BenchTerminal term;
  FixedClock clock{LocalDateTime{2026, 12, 23, 0}};
  Screen screen{term, clock};
  App app{screen, clock};
};

}  // namespace

int main(int argc, char** argv) {
  const fs::path base =
      argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "rostella-bench-interchange";
  constexpr std::size_t kNames = 100'000;
  BenchApp bench(base, kNames);
  App& app = bench.app;
  const fs::path cards = bench.dir / "ALL.VCF";
  std::ostringstream out, err;
  must(export_vcard(app, cards, {}, out, err) == 0, err.str());  // warm, and the UIDs made once
  Stats csv_out, vcf_out, csv_in, vcf_in;
  for (int round = 0; round < 3; ++round) {
    auto t0 = Steady::now();
    EXPORT(app);
    csv_out.v.push_back(ms_between(t0, Steady::now()));
    must(app.STATUS_MESSAGE == "EXPORT.FIL created", "export: " + app.STATUS_MESSAGE.clipped());
    t0 = Steady::now();
    must(export_vcard(app, cards, {}, out, err) == 0, err.str());
    vcf_out.v.push_back(ms_between(t0, Steady::now()));

    {
      EmptyApp empty(base / "csv-in");
      fs::copy_file(bench.dir / "EXPORT.FIL", base / "csv-in" / "IMPORT.FIL");
      t0 = Steady::now();
      IMPORT(empty.app);
      csv_in.v.push_back(ms_between(t0, Steady::now()));
      must(empty.app.STATUS_MESSAGE.clipped() == "Imported 100000 Name(s)",
           empty.app.STATUS_MESSAGE.clipped());
    }
    {
      EmptyApp empty(base / "vcf-in");
      std::ostringstream o, e;
      t0 = Steady::now();
      must(import_vcard(empty.app, cards, {}, o, e) == 0, e.str());
      vcf_in.v.push_back(ms_between(t0, Steady::now()));
      must(empty.app.names_file.count() == static_cast<std::int64_t>(kNames), "vcard import count");
    }
  }
  report("export of 100,000 names: vCard / CSV", vcf_out, csv_out, "EXPORT");
  report("import of 100,000 names: vCard / CSV", vcf_in, csv_in, "IMPORT");

  // A vdir: written whole once, then one name changes and the next export writes one file.
  const fs::path vdir = base / "vdir";
  fs::remove_all(vdir);
  must(export_vcard(app, {}, vdir, out, err) == 0, err.str());
  NameRecord n;
  app.names_file.set_before_first(NameKey::Name);
  must(app.names_file.next(n), "first name");
  n.NAM_CITY = n.NAM_CITY == "Elsewhere" ? "Riverton" : "Elsewhere";
  must(app.names_file.put(n), "change a name");
  std::ostringstream one;
  const auto t0 = Steady::now();
  must(export_vcard(app, {}, vdir, one, err) == 0, err.str());
  std::printf("vdir export of 100,000 names after one changed: %.0f ms, %s", ms_between(t0, Steady::now()),
              one.str().c_str());
  if (argc <= 1) fs::remove_all(base);
  return 0;
}
