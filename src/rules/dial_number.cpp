/*
 * Turns a written telephone number into the string to dial, and measures and prints the length of
 * the call. number_to_dial filters through dial_digits first, so area code and length are judged
 * on bare digits. call_duration yields hundredths that can be negative, which duration_text shows
 * as nothing.
 */
#include "rules/dial_number.hpp"

#include <algorithm>
#include <cstdio>

namespace rostella {

namespace {

constexpr std::string_view kKeypad = "22233344455566677778889999";  // A..Y; Z has no digit
constexpr std::size_t kMaxDigits = 15;
constexpr std::size_t kLocalDigits = 7;

}  // namespace

std::string dial_digits(std::string_view written) {
  std::string digits;
  for (char c : written) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Runs before the digit test, so that a converted letter is kept.
    if (c >= 'A' && c <= 'Y') c = kKeypad[static_cast<std::size_t>(c - 'A')];
    if (c < '0' || c > '9') continue;
    digits.push_back(c);
    if (digits.size() == kMaxDigits) break;
  }
  return digits;
}

std::string number_to_dial(std::string_view written, const SettingsRecord& settings) {
  const std::string digits = dial_digits(written);
  if (digits.size() > kLocalDigits) {
    if (digits.compare(0, 3, settings.SET_AREA_CODE.view()) == 0)
      return settings.SET_DIAL_LOCAL.clipped() + digits.substr(3);
    return settings.SET_DIAL_LONG.clipped() + digits;
  }
  return settings.SET_DIAL_LOCAL.clipped() + digits;
}

std::int64_t call_duration(std::int32_t start_day, std::int32_t start_hundredths, std::int32_t now_day,
                           std::int32_t now_hundredths) {
  constexpr std::int64_t kDay = 24LL * 60 * 60 * 100;
  constexpr std::int64_t kDialling = 900;
  // Widened first because a day is 8,640,000 hundredths, and 32 bits would overflow after 248
  // days.
  return (static_cast<std::int64_t>(now_day) - start_day) * kDay + now_hundredths - start_hundredths -
         kDialling;
}

std::string duration_text(std::int64_t duration) {
  if (duration < 100) return {};
  // Capped at 99:59:59 so that the hours fit two positions.
  const std::int64_t seconds = std::min<std::int64_t>(duration / 100, 99LL * 3600 + 59 * 60 + 59);
  const int secs = static_cast<int>(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%2d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
  return std::string("Duration:") + buf;
}

}  // namespace rostella
