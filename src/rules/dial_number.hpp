// The dialling rule: what the modem is told to dial for a telephone number as it is written
// in a name record. Letters are dialled as their keypad digits, only digits are kept (at most
// 15), and the local or long-distance prefix of the settings goes in front.
#pragma once

#include <string>
#include <string_view>

#include "data/records.hpp"

namespace rostella {

// The digits of a written number: a..y / A..Y become their telephone keypad digit (ABC 2,
// DEF 3, GHI 4, JKL 5, MNO 6, PQRS 7, TUV 8, WXY 9); every other character but 0..9 (blanks,
// brackets, hyphens, Z) is dropped; only the first 15 digits count.
std::string dial_digits(std::string_view written);

// The number to dial, prefix included (at most 25 characters). More than 7 digits starting with
// SET_AREA_CODE: a local call, SET_DIAL_LOCAL and the digits after the area code; more than 7
// digits otherwise: SET_DIAL_LONG and all the digits; 7 or fewer: SET_DIAL_LOCAL and the digits.
// The prefixes go as typed (a comma in one is the modem's pause), without trailing blanks.
std::string number_to_dial(std::string_view written, const SettingsRecord& settings);

}  // namespace rostella
