// What the date and note screens share among themselves: the one line a date or note shows as
// in both lists, their key legend, the refusal of an add in the selection lists, the date key
// at a month/day, and the zero-filling of a typed month, day or year.
#pragma once

#include <string>
#include <string_view>

#include "data/records.hpp"
#include "data/text.hpp"

namespace rostella {

class Form;

inline constexpr std::string_view kNoAddsUnderViews = "No \"Adds\" under VIEWS";

// A list line from the list bar's first column (window column 2): "12/25/95" or "12/25---" for a
// yearly date at column 3, the two description lines as one run at column 13, the tie ("Y" or
// "-") at column 46; 47 characters.
std::string date_list_line(const DateRecord& d);

// The date key (kind "D", month, day, time 0) of the first date at or after a month/day text:
// "1225"; "12", the month's first; "1", with the blank after it, before October.
DateRecord date_key_at(std::string_view month_day);

// The keys both date lists show, on three rows from `row`: a column of keys at `left`, the
// movement keys at column 19 and the change keys at `right`; the third row is free from the
// change keys' column on, for the list's own key.
void date_list_keys(Form& f, int row, int left, int right);

// A typed two-position number as it is stored: right-aligned and zero-filled ("5 " and " 5"
// are "05", blank is "00"). Anything but digits and blanks is left as typed.
void zero_fill(Text<2>& t);

}  // namespace rostella
