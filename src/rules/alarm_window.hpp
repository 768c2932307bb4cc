// The window of the start-up date alarm: today and the following days - 1 days, by calendar
// day, with every date taken as a yearly event in the year being evaluated. Pure; today is
// passed in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rostella {

inline constexpr int kAlarmTextWidth = 15;

// A stretch of the month/day texts ("mmdd", in the order the dates file keeps them) from `from`
// up to but not including `to`; "13" sorts after every month.
struct MonthDayStretch {
  std::string from;
  std::string to;
  bool operator==(const MonthDayStretch&) const = default;
};

// The month/day texts whose dates in `year` fall in the window that starts on today and holds
// `days` days, as stretches of the date key. A day past the end of its month rolls forward
// (02/29 of a common year is March 1, 02/30 March 2), so the texts inside the window need not
// lie together: with the window ending on March 1 of a common year, 02/29 is inside, 02/30 and
// 02/31 are not, and 03/01 is again; and on March 1 the window begins with 02/29.
std::vector<MonthDayStretch> alarm_stretches(int year, std::int32_t today, int days);

// Whether the window reaches into the year after today's, so that the dates of January on
// have to be looked at again in the next year.
bool alarm_reaches_next_year(std::int32_t today, int days);

// The count as the main menu shows it: blank for 0, else "Date Alarms:" with the count right-
// aligned in three positions; above 999 "Date Alarm:999+". Always 15 characters.
std::string alarm_text(int count);

}  // namespace rostella
