/*
 * Reads the real date, time of day and steady time for the program, and moves a settable clock
 * forward when it is asked to sleep.
 */
#include "platform/clock.hpp"

#include <chrono>
#include <ctime>
#include <thread>

namespace rostella {

LocalDateTime SystemClock::now() const {
  using namespace std::chrono;
  // The seconds and the fraction both come from this one reading, so they belong to the same
  // instant. 13:45:30.278 is 49530 seconds into the day, hence 4953000 + 27 = 4953027 hundredths.
  const auto t = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&secs, &tm);
  const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
  LocalDateTime r;
  r.year = tm.tm_year + 1900;
  r.month = tm.tm_mon + 1;
  r.day = tm.tm_mday;
  r.hundredths = static_cast<std::int32_t>(((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 100 + ms / 10);
  return r;
}

std::int64_t SystemClock::monotonic_ms() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleep_ms(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void FixedClock::sleep_ms(int ms) {
  if (ms <= 0) return;
  ms_ += ms;
  constexpr std::int32_t kDay = 24 * 360000;
  std::int64_t h = t_.hundredths + ms / 10;
  // Each pass carries one day of 8640000 hundredths into the date: 28 February 2023 at 8639900
  // plus 2000 ms reaches 8640100, which becomes 1 March at 100.
  while (h >= kDay) {
    h -= kDay;
    // The next calendar day, by the proleptic Gregorian calendar.
    const bool leap = (t_.year % 4 == 0 && t_.year % 100 != 0) || t_.year % 400 == 0;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = t_.month == 2 && leap ? 29 : kDays[t_.month - 1];
    if (++t_.day > last) {
      t_.day = 1;
      if (++t_.month > 12) {
        t_.month = 1;
        ++t_.year;
      }
    }
  }
  t_.hundredths = static_cast<std::int32_t>(h);
}

}  // namespace rostella
