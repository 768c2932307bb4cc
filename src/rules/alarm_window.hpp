// The window of the start-up date alarm: today and the following days - 1 days, by calendar
// day, with every date taken as a yearly event in the year being evaluated. Pure; today is
// passed in.
#pragma once

#include <cstdint>
#include <string>

#include "data/text.hpp"

namespace rostella {

inline constexpr int kAlarmTextWidth = 15;

// Days from today to the date's month and day in `year` (negative: already past). A day past
// the end of its month rolls forward: 02/29 in a common year is March 1, 02/30 March 2.
std::int32_t alarm_offset(const Text<2>& month, const Text<2>& day, int year, std::int32_t today);

// Whether the window reaches into the year after today's, so that the dates of January on
// have to be looked at again in the next year.
bool alarm_reaches_next_year(std::int32_t today, int days);

// The count as the main menu shows it: blank for 0, else "Date Alarms:" with the count right-
// aligned in three positions; above 999 "Date Alarm:999+". Always 15 characters.
std::string alarm_text(int count);

}  // namespace rostella
