// The window of the start-up date alarm: today and the following days - 1 days, by calendar
// day, with every date taken as a yearly event in the year being evaluated. Pure; today is
// passed in.
#pragma once

#include <cstdint>
#include <string>

namespace rostella {

inline constexpr int kAlarmTextWidth = 15;

// Where a pass over the dates in month/day order ends: the first month/day text at or after
// from_month/from_day ("mmdd", in the order the dates file keeps them) that falls on or after
// today + days in `year`; "13" (after every month) when the window runs past the year's end.
// Since a day past the end of its month rolls forward, the pass can end before the next month
// begins: with today February 28 of a common year and 2 days, 02/30 (March 2) ends it.
std::string alarm_pass_end(int year, int from_month, int from_day, std::int32_t today, int days);

// Whether the window reaches into the year after today's, so that the dates of January on
// have to be looked at again in the next year.
bool alarm_reaches_next_year(std::int32_t today, int days);

// The count as the main menu shows it: blank for 0, else "Date Alarms:" with the count right-
// aligned in three positions; above 999 "Date Alarm:999+". Always 15 characters.
std::string alarm_text(int count);

}  // namespace rostella
