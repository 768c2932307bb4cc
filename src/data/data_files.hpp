// The data files of one folder, open: NAMES.FIL, CATS.FIL, DATES.FIL and SETUP.FIL, and the
// settings record read from SETUP.FIL. Storage only; the record buffers and work variables the
// screens share are the App's (system/app.hpp), which derives from this.
#pragma once

#include <filesystem>
#include <string>

#include "data/indexed_file.hpp"
#include "data/records.hpp"
#include "data/setup_file.hpp"

namespace rostella {

struct DataFiles {
  DataFiles() = default;
  DataFiles(const DataFiles&) = delete;
  DataFiles& operator=(const DataFiles&) = delete;
  virtual ~DataFiles() = default;

  // The folder the data files live in.
  std::filesystem::path data_dir;

  NamesFile names_file;
  CatsFile cats_file;
  DatesFile dates_file;
  SetupFile setup_file;

  // The settings record, as read from SETUP.FIL at opening and rewritten by the screens that
  // change it.
  SettingsRecord set;

  // The settings record read again from SETUP.FIL, which a screen called since may have changed.
  // A file that cannot be read now leaves the record as it was: the screens go on with it, and
  // the next rewrite of the file reports the fault.
  void reread_settings() { static_cast<void>(setup_file.read(set)); }

  // Before every wait for a key: the three indexed files end their runs of reads, let go of a
  // read snapshot and commit the writes of an open batch (IndexedFile::end_reads(),
  // release_snapshot(), commit_batch()), so that nothing is held while the user thinks.
  void before_wait() {
    names_file.end_reads();
    cats_file.end_reads();
    dates_file.end_reads();
    names_file.release_snapshot();
    cats_file.release_snapshot();
    dates_file.release_snapshot();
    names_file.commit_batch();
    cats_file.commit_batch();
    dates_file.commit_batch();
  }

  // The memory of the three files' page caches given back to the system (the heap trimmed as
  // well), so that the program holds little after a run over many records. Later reads come
  // from the files again, through the system's cache of them.
  void release_memory();
};

// Outcome of opening the data files: on failure, which file (its short name, "NAMES", "CATS",
// "DATES" or "SETUP", and its file name, "NAMES.FIL") and the file's error code and text.
// message() is what start-up shows: the short name, a blank and the error text.
struct OpenDataResult {
  bool ok = true;
  std::string file;
  std::string file_name;
  int error_code = 0;
  std::string error_text;
  std::string message() const { return ok ? std::string() : file + " " + error_text; }
};

// Opens NAMES.FIL, CATS.FIL, DATES.FIL and SETUP.FIL of dir in that order, stopping at the
// first failure, and reads the settings record into `set`. Sets data_dir. Never creates a file.
OpenDataResult open_data_files(DataFiles& files, const std::filesystem::path& dir);

// The files a command that only reads takes from the folder.
struct FilesToRead {
  bool names = false;
  bool cats = false;
  bool dates = false;
  bool settings = false;  // the settings record read into `set`
};

// For a command that only reads: the four files in the same order, with the same failures as
// open_data_files, but only those in `reads` opened (the indexed files read-only, OpenMode), the
// others checked to be there and ours without being opened; the settings record is read only
// when asked for. Writes nothing (no leftover is removed). Sets data_dir.
OpenDataResult open_data_files_to_read(DataFiles& files, const std::filesystem::path& dir,
                                       const FilesToRead& reads);

// A consistent copy of the four open files into dir (made when missing): each database by
// SQLite's online backup, so that the copy is whole while other programs write; SETUP.FIL as its
// bytes. Refuses, writing nothing, a dir that holds any of the four files (error_text names
// them); a failure removes the copies this call made.
bool backup_data_files(DataFiles& files, const std::filesystem::path& dir, std::string& error_text);

// Creates the four files, empty (SETUP.FIL holds `settings`), in dir. Refuses, writing nothing,
// when any of them exists; error_text then names the file(s).
bool create_data_files(const std::filesystem::path& dir, std::string& error_text,
                       const SettingsRecord& settings = default_settings());

}  // namespace rostella
