#include "rules/dial_number.hpp"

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

}  // namespace rostella
