/*
 * Converts between calendar dates, day serials, clock times and the fixed-width texts that show or
 * store them. A date becomes a count of days from 1 January 1970, and its serial is that count
 * less the epoch's, so both directions share one pair of routines. The date texts start from a
 * serial, where 0 means no date and gives blanks.
 */
#include "data/day_serial.hpp"

#include <cstdio>

namespace rostella {
namespace {

// Days from 1 January 1970 of a proleptic Gregorian date (month 1..12).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  // The year is taken to start in March, so that the leap day comes last and shifts no later
  // month: 29 February 2024 belongs to year 2023 here, as day 365 counted from 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

YearMonthDay civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing. The last term matters on the final day of a 400-year
  // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

const std::int64_t epoch = days_from_civil(1800, 12, 28);

constexpr std::string_view month_names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

}  // namespace

std::int32_t day_serial(int year, int month, int day) {
  std::int64_t y = year;
  std::int64_t m0 = month - 1;  // months counted from 0, rolled into the year
  // Division rounds toward zero, so a negative m0 is lowered by 11 to round down: month 0 gives
  // (-1 - 11) / 12 = -1, hence December of the year before.
  y += (m0 >= 0 ? m0 : m0 - 11) / 12;
  m0 -= ((m0 >= 0 ? m0 : m0 - 11) / 12) * 12;
  const std::int64_t first = days_from_civil(y, static_cast<int>(m0) + 1, 1);
  return static_cast<std::int32_t>(first + day - 1 - epoch);
}

YearMonthDay date_from_serial(std::int32_t serial) {
  return civil_from_days(epoch + serial);
}

int weekday(std::int32_t serial) {
  // The second remainder lifts negative serials into range: -1 becomes 6, a Saturday.
  return ((serial % 7) + 7) % 7;
}

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

std::string_view month_abbrev(int month) {
  if (month < 1 || month > 12) return "   ";
  return month_names[month - 1];
}

std::string long_date(std::int32_t serial) {
  if (serial == 0) return std::string(11, ' ');
  const YearMonthDay d = date_from_serial(serial);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s %2d,%04d", std::string(month_abbrev(d.month)).c_str(), d.day, d.year);
  return std::string(buf).substr(0, 11);
}

std::string mmddyy(std::int32_t serial) {
  if (serial == 0) return std::string(8, ' ');
  const YearMonthDay d = date_from_serial(serial);
  // Written digit by digit: a report shows one for every name, and a formatted print is most
  // of its cost.
  std::string out = "00/00/00";
  auto two = [&out](std::size_t at, int v) {
    out[at] = static_cast<char>('0' + v / 10);
    out[at + 1] = static_cast<char>('0' + v % 10);
  };
  two(0, d.month);
  two(3, d.day);
  two(6, ((d.year % 100) + 100) % 100);
  return out;
}

std::string time_of_day(std::int32_t hundredths) {
  // Seconds are dropped and whole days wrap: 3270000 is minute 545, shown as " 9:05AM".
  std::int32_t minutes = (hundredths / 6000) % (24 * 60);
  if (minutes < 0) minutes += 24 * 60;
  const int h24 = minutes / 60;
  const int h12 = h24 % 12 == 0 ? 12 : h24 % 12;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d:%02d%s", h12, minutes % 60, h24 < 12 ? "AM" : "PM");
  return buf;
}

int full_year(int two_digits, int current_year) {
  const int last = current_year + 4;  // the window is last-99 .. last
  const int yy = ((two_digits % 100) + 100) % 100;
  // Steps back 0 to 99 years from the end of the window. With current_year 1998 that is 2002: 99
  // steps back 3 to 1999, 03 steps back 99 to 1903.
  int year = last - (((last % 100) - yy + 100) % 100);
  return year;
}

int full_year(const Text<2>& yy, int current_year) {
  const int v = two_digit_value(yy);
  return v < 0 ? 0 : full_year(v, current_year);
}

Text<2> two_digits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", ((n % 100) + 100) % 100);
  return Text<2>(std::string_view(buf, 2));
}

Text<2> two_digit_year(int year) {
  return two_digits(year);
}

int two_digit_value(const Text<2>& t) {
  // A blank in either place gives -1, so " 7" is refused, not read as 7.
  if (t[0] < '0' || t[0] > '9' || t[1] < '0' || t[1] > '9') return -1;
  return (t[0] - '0') * 10 + (t[1] - '0');
}

}  // namespace rostella
