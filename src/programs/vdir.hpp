// What the vCard and iCalendar commands share: a folder of one file a record (a vdir, as
// vdirsyncer keeps one for a CardDAV or CalDAV collection), its file names, and whole files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace rostella {

// The file of a UID in a vdir: the name it was last read from (href), else the UID without its
// "urn:uuid:" and with every character a file name should not hold made "_", and ext (".vcf").
std::string vdir_href(const std::string& uid, const std::string& href, std::string_view ext);

bool read_whole_file(const std::filesystem::path& p, std::string& bytes);

// Writes text (lines ended by CR LF) as the file target, beside it first and renamed over it
// when whole; false with the reason in error.
bool write_whole_file(const std::filesystem::path& target, std::string_view text, std::string& error);

// The vdir of an export, made when missing; false with the reason in error.
bool make_vdir(const std::filesystem::path& vdir, std::string& error);

// One record's file of a vdir written only when what it says changed (`same` compares the file
// there with text, as the format reads them): Unchanged, Written, or Failed (the reason in error).
enum class VdirWrite { Unchanged, Written, Failed };
template <class Same>
VdirWrite write_if_changed(const std::filesystem::path& target, const std::string& text, Same same,
                           std::string& error) {
  std::string before;
  if (read_whole_file(target, before) && same(before, text)) return VdirWrite::Unchanged;
  return write_whole_file(target, text, error) ? VdirWrite::Written : VdirWrite::Failed;
}

// After an export into a vdir: the files of the records gone since (their UIDs kept by `file`,
// `uid_of` from record number, `present` the records the export met) removed, and their UIDs
// forgotten. How many went.
template <class File, class UidMap, class RecordSet>
std::int64_t remove_gone_files(File& file, const UidMap& uid_of, const RecordSet& present,
                               const std::filesystem::path& vdir, std::string_view ext) {
  std::int64_t removed = 0;
  std::error_code ec;
  for (const auto& [recno, u] : uid_of) {
    if (present.count(recno) || u.uid.empty()) continue;
    std::filesystem::remove(vdir / vdir_href(u.uid, u.href, ext), ec);
    file.forget_uid(u.uid);
    ++removed;
  }
  return removed;
}

// The files to read: `file` alone, or every ext file of the folder vdir (not the hidden ones),
// in name order, each with its name in the folder (href; empty for `file`).
struct VdirSource {
  std::filesystem::path path;
  std::string href;
};
bool vdir_sources(const std::filesystem::path& file, const std::filesystem::path& vdir, std::string_view ext,
                  std::vector<VdirSource>& sources, std::string& error);

}  // namespace rostella
