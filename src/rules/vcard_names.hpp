// A name as a vCard and a vCard as a name. Written: vCard 4.0 with N, FN, ORG, ADR (the two
// street lines, city, region, postal code, country), TEL (work with its extension, home, fax,
// other), CATEGORIES (the codes' descriptions), REV (the last change), UID and, from the name's
// dates, BDAY and ANNIVERSARY. Read: 4.0 and 3.0 (see rules/vcard.hpp) back into the fields, cut
// to their widths, characters outside code page 437 by their nearest letter or "?". Pure.
#pragma once

#include <string>
#include <vector>

#include "data/records.hpp"
#include "rules/vcard.hpp"

namespace rostella {

// What a card carries besides the name's own fields.
struct CardExtras {
  std::string uid;
  std::vector<std::string> categories;  // UTF-8, in slot order
  std::string bday;                     // "19861231", or "--1231" without a year; empty: none
  std::string anniversary;
};

// The card of a name (as the name iterator delivers it: its key copies blanked), BEGIN to END,
// folded, CR LF line ends.
std::string card_of_name(const NameRecord& nam, const CardExtras& extras);

struct CardName {
  NameRecord nam;     // the categories left blank: the caller maps extras.categories to codes
  CardExtras extras;  // UID, CATEGORIES, BDAY and ANNIVERSARY as the card has them
  std::string error;  // not empty: the card has no name to give (no N, FN nor ORG)
};
CardName name_of_card(const Vcard& card);

// The BDAY or ANNIVERSARY value of a date record's month, day and two-digit year, the year read
// in the program's window for current_year ("19861231"; "--1231" for a yearly date).
std::string card_date(const DateRecord& d, int current_year);

// A telephone value as a number and an extension: a tel: URI's ";ext=12", or the text form
// " x12" (" ext 12", " ext. 12") ending it, the extension a word of at most four characters.
void split_extension(std::string value, std::string& number, std::string& ext);

// Whether a date's description names a birthday or an anniversary (for BDAY, ANNIVERSARY).
bool is_birthday(const DateRecord& d);
bool is_anniversary(const DateRecord& d);

}  // namespace rostella
