// Dates and times of day: day serials (day 0 = 28 December 1800, so 1 January 1801 is day 4 and
// serial mod 7 = 0 is a Sunday), the two-digit year window, and the display forms of dates and
// times. Pure functions; the current year is always passed in, never read from a clock here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/text.hpp"

namespace rostella {

struct YearMonthDay {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  bool operator==(const YearMonthDay&) const = default;
};

// The serial of a calendar date. Days are counted on from the first of the month, so a day
// past the end of the month rolls forward (02/29 in a non-leap year is March 1, 02/30 is
// March 2) and day 0 is the last day of the month before; months outside 1..12 roll into the
// neighbouring years. Dates before 1 January 1801 give serials below 4 (possibly negative).
std::int32_t day_serial(int year, int month, int day);

// The calendar date of a serial (the inverse of day_serial for real dates).
YearMonthDay date_from_serial(std::int32_t serial);

// 0 = Sunday .. 6 = Saturday.
int weekday(std::int32_t serial);

bool is_leap_year(int year);
int days_in_month(int year, int month);

// " Sunday  " .. "Saturday ": the weekday names, each 9 characters, Sunday first.
inline constexpr std::array<std::string_view, 7> DAY_NAMES = {
    " Sunday  ", " Monday  ", " Tuesday ", "Wednesday", "Thursday ", " Friday  ", "Saturday "};

// "JAN".."DEC" for months 1..12; "   " for anything else.
std::string_view month_abbrev(int month);

// "JAN  5,1995": month abbreviation, blank, day in two positions with a leading blank, comma,
// four-digit year; always 11 characters. Serial 0 (no date) shows as 11 blanks.
std::string long_date(std::int32_t serial);

// "01/05/95"; serial 0 (no date) shows as 8 blanks.
std::string mmddyy(std::int32_t serial);

// Hundredths of a second since midnight as " 9:05AM" (hour with a leading blank, 12-hour
// clock: midnight is "12:00AM", noon "12:00PM"); always 7 characters.
std::string time_of_day(std::int32_t hundredths);

// The four-digit year of a two-digit year, read in the 100-year window that ends four years
// after current_year (in 2026: 31..99 are 1931..1999, 00..30 are 2000..2030). Every place that
// turns a stored two-digit year into a year calls this.
int full_year(int two_digits, int current_year);

// The same for a stored two-character year text; blank or non-numeric gives 0.
int full_year(const Text<2>& yy, int current_year);

// The two-digit text ("05") stored for a four-digit year.
Text<2> two_digit_year(int year);

// Two-digit zero-filled text of 0..99 ("07"), as months, days and years are stored.
Text<2> two_digits(int n);

// The number a two-digit text holds ("07" -> 7); anything but two digits gives -1.
int two_digit_value(const Text<2>& t);

}  // namespace rostella
