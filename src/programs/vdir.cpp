/*
 * Names, reads, writes and lists files that hold one record each in a folder, or a single file in
 * their place. vdir_sources() pairs each path in the folder with its file name as href, and
 * vdir_href() gives a kept href back unchanged, so such a record stays in the file it was read
 * from. The functions with an error parameter fill it when they return false.
 */
#include "programs/vdir.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "data/text_file.hpp"

namespace rostella {

namespace fs = std::filesystem;

std::string vdir_href(const std::string& uid, const std::string& href, std::string_view ext) {
  if (!href.empty()) return href;
  // The prefix is 9 characters long: "urn:uuid:ab/c" with ".vcf" becomes "ab_c.vcf".
  std::string name = uid.rfind("urn:uuid:", 0) == 0 ? uid.substr(9) : uid;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = '_';
  return name + std::string(ext);
}

bool make_vdir(const fs::path& vdir, std::string& error) {
  std::error_code ec;
  fs::create_directories(vdir, ec);
  if (ec) error = vdir.string() + ": " + ec.message();
  return !ec;
}

bool read_whole_file(const fs::path& p, std::string& bytes) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return true;
}

bool write_whole_file(const fs::path& target, std::string_view text, std::string& error) {
  TextFileWriter w;
  bool good = w.create(target);
  // For "A\r\nB\r\n" pos goes 0, 3, 6, so the last line end adds no empty line. A failed create or
  // write stops the loop and skips commit().
  for (std::size_t pos = 0; good && pos < text.size();) {
    std::size_t end = text.find("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    good = w.write_utf8_line(text.substr(pos, end - pos));
    pos = end + 2;
  }
  if (good) good = w.commit();
  if (!good) error = target.string() + ": " + w.error_text();
  return good;
}

bool vdir_sources(const fs::path& file, const fs::path& vdir, std::string_view ext,
                  std::vector<VdirSource>& sources, std::string& error) {
  sources.clear();
  if (vdir.empty()) {
    sources.push_back({file, {}});
    return true;
  }
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(vdir, ec)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ext && !name.empty() && name[0] != '.') sources.push_back({e.path(), name});
  }
  // A folder that cannot be opened gives no entries, and ec alone tells it from an empty one.
  if (ec) {
    error = vdir.string() + ": " + ec.message();
    return false;
  }
  std::sort(sources.begin(), sources.end(),
            [](const VdirSource& a, const VdirSource& b) { return a.path < b.path; });
  return true;
}

}  // namespace rostella
