// Printer control codes: the readable code notation ("<27>E") and its decoder PRSE_SUB, and the
// fixed sequences each printer type gets around labels, envelopes and calendars. Pure functions;
// the outputs send each sequence as a control line (the code in a fixed-width field and a CR).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/text.hpp"

namespace rostella {

// Decodes a code text: blanks are skipped; "<" starts a decimal number that ">" ends, giving the
// byte of that value (at most three digits are kept; a number above 255 or one that is not
// decimal gives nothing and the rest goes on); any other character is itself. Appending drops
// the result's trailing blanks; the result holds at most 20 bytes, blank-filled. A number left
// open at the end is dropped.
Text<20> PRSE_SUB(const Text<20>& code);

// SET_PRINTER_TYPE values.
inline constexpr std::uint8_t kPrinterStdDotMatrix = 1;
inline constexpr std::uint8_t kPrinterLaserJet = 2;
inline constexpr std::uint8_t kPrinterAsciiDotMatrix = 3;
inline constexpr std::uint8_t kPrinterCustom = 4;

// When a sequence is sent.
enum class PrinterOccasion {
  LabelsCompressedOn,   // labels in formats 1, 6, 9, before printing
  LabelsCompressedOff,  // the same, after printing
  LabelsLaserStart,     // labels in format 7, before printing
  LabelsLaserEnd,       // the same, after printing
  EnvelopeStart,
  EnvelopeEnd,
  CalendarStart,
  CalendarEnd,
};

// The custom codes of printer type 4, as entered (decoded here).
struct CustomCodes {
  Text<20> code_8lpi;      // SET_CODE_8LPI
  Text<20> code_compress;  // SET_CODE_COMPRESS
};

// The sequences for an occasion and printer type, in the order they are sent, each one control
// line. Types outside 1..4 get none.
std::vector<std::string> printer_codes(PrinterOccasion when, std::uint8_t printer_type,
                                       const CustomCodes& custom);

// The width of the field a sequence is sent in: 11 for the envelope codes, 20 for all others.
int control_field_width(PrinterOccasion when);

}  // namespace rostella
