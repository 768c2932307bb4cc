// The clock and calendar: today's date and the time of day. Tests inject a fixed clock.
#pragma once

#include <cstdint>

namespace rostella {

struct LocalDateTime {
  int year = 0;
  int month = 0;                // 1..12
  int day = 0;                  // 1..31
  std::int32_t hundredths = 0;  // since midnight
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime now() const = 0;
  // Milliseconds on a steady clock, for time-outs such as the lone-Esc decision.
  virtual std::int64_t monotonic_ms() const = 0;
  // Waits ms milliseconds (the dialler's pauses between modem commands).
  virtual void sleep_ms(int ms) = 0;
};

// The system clock in the local time zone.
class SystemClock final : public Clock {
 public:
  LocalDateTime now() const override;
  std::int64_t monotonic_ms() const override;
  void sleep_ms(int ms) override;
};

// A clock that stands still unless a test moves it. Sleeping moves it on at once (past midnight
// into the next day), without waiting.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(LocalDateTime t) : t_(t) {}
  LocalDateTime now() const override { return t_; }
  std::int64_t monotonic_ms() const override { return ms_; }
  void set(LocalDateTime t) { t_ = t; }
  void advance_ms(std::int64_t ms) { ms_ += ms; }
  void sleep_ms(int ms) override;

 private:
  LocalDateTime t_;
  std::int64_t ms_ = 0;
};

}  // namespace rostella
