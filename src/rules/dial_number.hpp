// The dialling rule: what the modem is told to dial for a telephone number as it is written
// in a name record. Letters are dialled as their keypad digits, only digits are kept (at most
// 15), and the local or long-distance prefix of the settings goes in front.
#pragma once

#include <cstdint>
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

// The length of a call in hundredths of a second, less the 9 seconds allowed for dialling: from
// the start (a day serial and the time of day) to now, counted on across midnight.
std::int64_t call_duration(std::int32_t start_day, std::int32_t start_hundredths, std::int32_t now_day,
                           std::int32_t now_hundredths);

// "Duration:" and the duration as hh:mm:ss in 8 positions, the first blank below 10 hours
// ("Duration: 0:04:12"); empty below one second, negative durations included.
std::string duration_text(std::int64_t duration);

}  // namespace rostella
