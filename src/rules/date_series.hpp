// The mass date add's pattern: the checks of its fields, the year it lies in and the days of the
// series (a day of the month, a weekday with its repetition, or every day of a span in one
// year). Pure; the current year is passed in.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/day_serial.hpp"
#include "data/text.hpp"

namespace rostella {

// The pattern as typed: the span's months and days as two zero-filled digits, then choice A (a
// day of the month) or choice B (a weekday, or every day) with its repetition.
struct DatePattern {
  Text<2> start_month, start_day, end_month, end_day;
  std::uint8_t day_of_month = 0;  // A: 1..31; 0 = not used
  std::uint8_t day_of_week = 0;   // B: 1 Sunday .. 7 Saturday, 8 every day; 0 = not used
  std::uint8_t repetition = 0;    // 1..4 that occurrence in the month, 5 every week, 6 every other week
};

inline constexpr std::uint8_t kEveryDay = 8;
inline constexpr std::uint8_t kEveryWeek = 5;
inline constexpr std::uint8_t kEveryOtherWeek = 6;

inline constexpr std::string_view kEndMonthBeforeStart = "END MONTH before START MONTH";
inline constexpr std::string_view kEndDayAfterStart = "END DAY must be after START";
inline constexpr std::string_view kChooseAOrB = "Choose either A or B";
inline constexpr std::string_view kRepetitionWithWeekday = "REPITITION with DAY OF WEEK";

// The fields of the pattern, in the order the screen checks them.
enum class PatternField { StartMonth, StartDay, EndMonth, EndDay, DayOfMonth, DayOfWeek, Repetition };

// A field's checks, run in their order: passed, or failed with a message (empty: a beep only).
struct PatternCheck {
  bool ok = true;
  std::string_view message;
  bool operator==(const PatternCheck&) const = default;
};
PatternCheck check_pattern(PatternField field, const DatePattern& p);

// The four-digit year the span lies in: the stored year read in the two-digit window, or, when
// it is blank, the current year. With a weekday chosen (B) a blank year is filled in with the
// current year's two digits; with a day of the month (A) it stays blank, so those dates recur
// every year. `year` must be blank or two digits.
int series_year(Text<2>& year, const DatePattern& p, int current_year);

// The days from the span's start to its end, one at a time, each said to be in the series or
// not. The weekday's occurrences are counted from the span's start, and again from each first
// of a month after it; every other week counts from the first matching weekday of the span, on
// across month ends. A day of the month that a month lacks gives no date in that month.
//
//   DateSeries s(pattern, year);
//   YearMonthDay d;
//   while (!s.done()) if (s.next_day(d)) add(d);
class DateSeries {
 public:
  DateSeries(const DatePattern& p, int year);
  bool done() const { return day_ > end_; }
  // Takes the next day of the span: true when it is in the series (out is then its date).
  bool next_day(YearMonthDay& out);

 private:
  DatePattern p_;
  std::int32_t day_;
  std::int32_t end_;
  int occurrence_ = 0;
  bool alternate_ = true;
};

}  // namespace rostella
