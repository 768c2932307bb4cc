// Opening and creating the four data files of a folder.
#include "data/data_files.hpp"

#include <array>
#include <string>
#include <vector>

namespace rostella {
namespace {

struct FileNames {
  const char* short_name;
  const char* file;
};
constexpr std::array<FileNames, 4> data_files = {{
    {"NAMES", "NAMES.FIL"},
    {"CATS", "CATS.FIL"},
    {"DATES", "DATES.FIL"},
    {"SETUP", "SETUP.FIL"},
}};

template <class F>
OpenDataResult result_of(const char* short_name, const F& file) {
  OpenDataResult r;
  r.ok = false;
  r.file = short_name;
  r.error_code = file.error_code();
  r.error_text = file.error_text();
  return r;
}

}  // namespace

OpenDataResult open_data_files(DataFiles& files, const std::filesystem::path& dir) {
  files.data_dir = dir;
  if (!files.names_file.open(dir / data_files[0].file))
    return result_of(data_files[0].short_name, files.names_file);
  if (!files.cats_file.open(dir / data_files[1].file))
    return result_of(data_files[1].short_name, files.cats_file);
  if (!files.dates_file.open(dir / data_files[2].file))
    return result_of(data_files[2].short_name, files.dates_file);
  if (!files.setup_file.open(dir / data_files[3].file))
    return result_of(data_files[3].short_name, files.setup_file);
  if (!files.setup_file.read(files.set)) return result_of(data_files[3].short_name, files.setup_file);
  return {};
}

bool create_data_files(const std::filesystem::path& dir, std::string& error_text, const SettingsRecord& settings) {
  std::string existing;
  std::error_code ec;
  for (const auto& f : data_files) {
    if (std::filesystem::symlink_status(dir / f.file, ec).type() != std::filesystem::file_type::not_found)
      existing += (existing.empty() ? "" : ", ") + std::string(f.file);
  }
  if (!existing.empty()) {
    error_text = existing + " already exist" + (existing.find(',') == std::string::npos ? "s" : "") + " in " +
                 dir.string();
    return false;
  }
  // Created one by one; if one fails, the ones made by this call are removed again.
  std::vector<std::filesystem::path> made;
  auto undo = [&] {
    for (const auto& p : made) std::filesystem::remove(p, ec);
    return false;
  };
  if (!NamesFile::create(dir / data_files[0].file, error_text)) return undo();
  made.push_back(dir / data_files[0].file);
  if (!CatsFile::create(dir / data_files[1].file, error_text)) return undo();
  made.push_back(dir / data_files[1].file);
  if (!DatesFile::create(dir / data_files[2].file, error_text)) return undo();
  made.push_back(dir / data_files[2].file);
  if (!SetupFile::create(dir / data_files[3].file, settings, error_text)) return undo();
  return true;
}

}  // namespace rostella
