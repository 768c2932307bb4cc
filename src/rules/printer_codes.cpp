/*
 * Turns a printing occasion and a printer type into the control strings to send. The occasion is
 * chosen first and the type second; for type 4 the strings come from the caller's own codes,
 * decoded by PRSE_SUB(). Nothing is remembered between calls, so a caller that asks for a start
 * sequence must itself ask for the matching end.
 */
#include "rules/printer_codes.hpp"

#include <string_view>

namespace rostella {

Text<20> PRSE_SUB(const Text<20>& code) {
  std::string result;
  std::string number;
  bool in_number = false;
  bool number_valid = true;  // only digits so far
  // Blanks are stripped before each append, so a decoded blank survives only as the last thing
  // added: "A<32>B" gives "AB".
  auto append = [&result](char c) {
    while (!result.empty() && result.back() == ' ') result.pop_back();
    if (result.size() < 20) result.push_back(c);
  };
  for (std::size_t i = 0; i < Text<20>::size; ++i) {
    const char c = code[i];
    if (c == ' ') continue;
    if (c == '<') {
      number.clear();
      number_valid = true;
      in_number = true;
    } else if (c == '>' && in_number) {
      in_number = false;
      if (number_valid && !number.empty()) {
        const int value = std::stoi(number);
        if (value <= 255) append(static_cast<char>(value));
      }
    } else if (in_number) {
      // Three kept characters bound the value at 999, so std::stoi below cannot overflow; "<0273>"
      // is read as 027 and gives byte 27.
      if (number.size() < 3) {
        number.push_back(c);
        if (c < '0' || c > '9') number_valid = false;
      }
    } else {
      append(c);
    }
  }
  return Text<20>(result);
}

namespace {

constexpr char kEsc = 27;

std::string esc(std::string_view s) {
  return std::string(1, kEsc) + std::string(s);
}

}  // namespace

std::vector<std::string> printer_codes(PrinterOccasion when, std::uint8_t type, const CustomCodes& custom) {
  // With other types gone here, the default branches below can only mean the custom type.
  if (type < kPrinterStdDotMatrix || type > kPrinterCustom) return {};
  const bool custom_type = type == kPrinterCustom;
  const std::string compress = PRSE_SUB(custom.code_compress).str();
  switch (when) {
    case PrinterOccasion::LabelsCompressedOn:
      switch (type) {
        case kPrinterStdDotMatrix:
          // The braces make a string of the two bytes 27 and 15; parentheses would select the
          // count constructor and give 27 copies of byte 15.
          return {std::string{kEsc, 15}};
        case kPrinterLaserJet:
          return {};
        case kPrinterAsciiDotMatrix:
          return {std::string{15}};
        default:
          return {compress};
      }
    case PrinterOccasion::LabelsCompressedOff:
      if (custom_type) return {};
      return {std::string{18}};
    case PrinterOccasion::LabelsLaserStart:
      if (custom_type) return {compress};
      // Types 1 to 3 share this pair. PageReader turns it into cells of 72 / 16.66, about 4.32
      // points, and lines of 72 / 6 = 12 points.
      return {esc("(s16.66H"), esc("&l6D")};
    case PrinterOccasion::LabelsLaserEnd:
      if (custom_type) return {};
      return {esc("(s10H")};
    case PrinterOccasion::EnvelopeStart:
      if (type == kPrinterLaserJet) return {esc("&l1O")};
      return {};
    case PrinterOccasion::EnvelopeEnd:
      if (type == kPrinterLaserJet) return {esc("&l0O")};
      return {};
    case PrinterOccasion::CalendarStart:
      switch (type) {
        case kPrinterStdDotMatrix:
          return {std::string{kEsc, 15}};
        case kPrinterLaserJet:
          return {esc("(10U"), esc("&l8D"), esc("(s16.66H")};
        case kPrinterAsciiDotMatrix:
          return {esc("0"), std::string{15}};
        default:
          return {PRSE_SUB(custom.code_8lpi).str(), compress};
      }
    case PrinterOccasion::CalendarEnd:
      switch (type) {
        case kPrinterStdDotMatrix:
          return {std::string{kEsc, 18}};
        case kPrinterLaserJet:
          return {esc("(s10H"), esc("(8U"), esc("&l6D")};
        case kPrinterAsciiDotMatrix:
          return {esc("2"), std::string{18}};
        default:
          return {};
      }
  }
  return {};
}

int control_field_width(PrinterOccasion when) {
  return when == PrinterOccasion::EnvelopeStart || when == PrinterOccasion::EnvelopeEnd ? 11 : 20;
}

}  // namespace rostella
