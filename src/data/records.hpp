// The record layouts of the four data files, with the fields under their own names.
// Texts are code page 437, blank-padded; numbers are host integers (SETUP.FIL stores them
// little-endian, the indexed files as SQLite integers);
// dates are day serials (see data/day_serial.hpp), 0 meaning no date.
// A field of an indexed file's record is also listed, with its column, in data/record_schema.hpp.
#pragma once

#include <array>
#include <cstdint>

#include "data/text.hpp"

namespace rostella {

// NAMES.FIL: one record per name, 297 bytes of fields.
struct NameRecord {
  Text<12> NAM_TITLE;
  Text<20> NAM_FIRST;
  Text<19> NAM_LAST;
  std::uint8_t NAM_NOLAST = 0;  // 1: entered without a last name, NAM_LAST holds a copy of the company
  Text<33> NAM_COMPANY;
  std::uint8_t NAM_NOCOMP = 0;  // 1: entered without a company, NAM_COMPANY holds a copy of the last name
  Text<33> NAM_ADDR1;
  Text<33> NAM_ADDR2;
  Text<17> NAM_CITY;
  Text<3> NAM_STATE;
  Text<10> NAM_ZIP;
  Text<15> NAM_COUNTRY;
  Text<15> NAM_HOME;
  Text<15> NAM_WORK;
  Text<15> NAM_FAX;
  Text<15> NAM_OTHER;
  Text<4> NAM_EXT;
  std::array<Text<4>, 8> NAM_CATS;
  std::int32_t NAM_CHANGED = 0;

  bool operator==(const NameRecord&) const = default;
};

// CATS.FIL: one record per category, 34 bytes.
struct CatRecord {
  Text<4> CAT_CODE;
  Text<30> CAT_DESC;

  bool operator==(const CatRecord&) const = default;
};

// DATES.FIL: one record per date or note, 55 bytes of fields plus the 8 x 63 note text.
struct DateRecord {
  std::int32_t DAT_NAMEPTR = 0;  // record number of the tied name; 0 = not tied
  Text<1> DAT_KIND;              // "D" date, "N" note
  Text<2> DAT_MONTH;             // "01".."12"
  Text<2> DAT_DAY;               // "01".."31"
  std::int32_t DAT_TIME = 0;     // notes: hundredths since midnight of the last save; dates: 0
  Text<2> DAT_YEAR;              // two digits, or blank for a yearly event
  std::int32_t DAT_SPARE = 0;
  Text<16> DAT_LINE1;
  Text<15> DAT_LINE2;
  Text<1> DAT_MASSDEL;
  std::int32_t DAT_CHANGED = 0;
  std::array<Text<63>, 8> DAT_NOTES;

  bool operator==(const DateRecord&) const = default;
};

// SETUP.FIL: exactly one record of 342 bytes (offsets in data/setup_file.hpp).
struct SettingsRecord {
  Text<4> SET_CATEGORY;
  Text<30> SET_TITLE;
  Text<1> SET_MRG_SALUT;
  Text<20> SET_DEF_SALUT;
  Text<1> SET_SALUT_OVERRIDE;
  std::uint8_t SET_LABEL_SEQ = 0;
  std::uint8_t SET_REPORT_SEQ = 0;
  std::uint8_t SET_LABEL_FORMAT = 0;
  std::uint8_t SET_ENV_LEFT = 0;
  std::uint8_t SET_ENV_LINES = 0;
  std::uint8_t SET_PRINTER_TYPE = 0;
  std::int16_t SET_MODEM_PORT = 0;
  std::int16_t SET_MODEM_SPEED = 0;
  Text<1> SET_DIAL_TYPE;
  Text<1> SET_REUSE_DATA;
  Text<1> SET_NEWPAGE_LETTER;
  std::uint8_t SET_FROM_MONTH = 0;
  std::uint8_t SET_TO_MONTH = 0;
  Text<2> SET_FROM_YEAR;
  std::array<Text<33>, 5> SET_RETURN_ADDR;
  Text<1> SET_ENV_RETURN;
  std::uint8_t SET_ENV_RET_LEFT = 0;
  Text<20> SET_DEVICE;
  Text<1> SET_PAGE_NUMBERS;
  Text<20> SET_CODE_8LPI;
  Text<20> SET_CODE_COMPRESS;
  Text<3> SET_AREA_CODE;
  Text<10> SET_DIAL_LONG;
  std::uint8_t SET_ENV_GAP = 0;
  std::uint8_t SET_ALARM_DAYS = 0;
  Text<20> SET_SEND_CODE;
  Text<5> SET_DIAL_LOCAL;
  Text<1> SET_OCR_FORMAT;

  bool operator==(const SettingsRecord&) const = default;
};

}  // namespace rostella
