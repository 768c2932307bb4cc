// The work area: the four open data files, one record buffer per file and every work variable
// the screens share, under their own names and with their initial values (texts blank, numbers
// 0). One instance per run (the App derives from it); nothing here is process-global.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "data/day_serial.hpp"
#include "data/indexed_file.hpp"
#include "data/records.hpp"
#include "data/setup_file.hpp"
#include "data/text.hpp"

namespace rostella {

struct WorkArea {
  WorkArea() = default;
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;
  virtual ~WorkArea() = default;

  // The folder the data files live in.
  std::filesystem::path data_dir;

  // The open files.
  NamesFile names_file;
  CatsFile cats_file;
  DatesFile dates_file;
  SetupFile setup_file;

  // The record buffers, one per file.
  NameRecord nam;
  CatRecord cat;
  DateRecord dat;
  SettingsRecord set;

  // Work variables.
  std::int16_t ACTION = 0;
  Text<30> MESSAGE;
  Text<30> STATUS_MESSAGE;
  std::uint8_t RANGE_STATE = 0;
  Text<10> RANGE_LABEL;
  std::int32_t STOP_NAME_PTR = 0;
  std::int32_t SCAN_AFTER = 0;
  std::uint8_t SCAN_ON = 0;
  Text<15> SCAN_TERM1;
  Text<15> SCAN_TERM2;
  Text<15> SCAN_TERM3;
  Text<15> SCAN_TERM4;
  Text<15> SCAN_TERM5;
  Text<15> SCAN_TERM6;
  Text<1> SCAN_IN_NAME;
  Text<1> SCAN_IN_COMPANY;
  Text<1> SCAN_IN_ADDRESS;
  Text<1> SCAN_IN_CITY;
  Text<1> SCAN_IN_STATE;
  Text<1> SCAN_IN_ZIP;
  Text<1> SCAN_IN_COUNTRY;
  Text<1> SCAN_IN_CATS;
  Text<14> AGE_TEXT;
  Text<1> QUIT_ANSWER;
  std::uint8_t ITER_DONE = 0;
  std::uint8_t ADDR_OVERFLOW = 0;
  std::uint8_t ITER_ORDER = 0;
  std::uint8_t LAYOUT_CODE = 0;
  std::uint8_t NAME_LIST_MODE = 0;
  std::uint8_t LABEL_MODE = 0;
  std::uint8_t ENVELOPE_MODE = 0;
  Text<33> NAME_LINE;
  std::array<Text<33>, 5> ADDR_LINES;
  std::uint8_t DATE_VIEW_MODE = 0;
  Text<2> CAL_MONTH;
  Text<3> CAL_MONTH_NAME;
  std::int16_t REPORT_LINE = 0;
  std::int16_t REPORT_PAGE = 0;

  static constexpr const std::array<std::string_view, 7>& DAY_NAMES = rostella::DAY_NAMES;
};

// Outcome of opening the data files: on failure, which file (its short name, "NAMES", "CATS",
// "DATES" or "SETUP") and the file's error code and text. message() is what start-up shows:
// the short name, a blank and the error text.
struct OpenDataResult {
  bool ok = true;
  std::string file;
  int error_code = 0;
  std::string error_text;
  std::string message() const { return ok ? std::string() : file + " " + error_text; }
};

// Opens NAMES.FIL, CATS.FIL, DATES.FIL and SETUP.FIL of dir into the work area in that order,
// stopping at the first failure, and reads the settings record into `set`. Sets data_dir.
// Never creates a file.
OpenDataResult open_data_files(WorkArea& wa, const std::filesystem::path& dir);

// Creates the four files, empty (SETUP.FIL holds `settings`), in dir. Refuses, writing nothing,
// when any of them exists; error_text then names the file(s).
bool create_data_files(const std::filesystem::path& dir, std::string& error_text,
                       const SettingsRecord& settings = default_settings());

// Adds the sample names, categories, dates and notes to the open files of wa. `today` gives the
// year of the notes and the last-changed dates.
bool add_sample_data(WorkArea& wa, int today_year, int today_month, int today_day,
                     std::string& error_text);

}  // namespace rostella
