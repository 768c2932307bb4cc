// What must hold for any bytes read as a vCard file: reading neither crashes nor loops; every
// card read into a name gives, written as a card and read again, the same name and extras (so
// an export never turns a name into another). Shared by the libFuzzer target and the test that
// replays its corpus. Returns what failed, or nothing.
#pragma once

#include <string>
#include <string_view>

#include "rules/vcard.hpp"
#include "rules/vcard_names.hpp"

namespace rostella {

inline std::string vcard_fault(std::string_view bytes) {
  const VcardFile file = parse_vcards(bytes);
  for (const Vcard& card : file.cards) {
    const CardName first = name_of_card(card);
    if (!first.error.empty()) continue;
    const std::string written = card_of_name(first.nam, first.extras);
    const VcardFile again = parse_vcards(written);
    if (again.cards.size() != 1 || !again.errors.empty())
      return "a written card does not read back as one card";
    const CardName second = name_of_card(again.cards[0]);
    if (!second.error.empty()) return "a written card reads back without a name";
    NameRecord want = first.nam;
    // A work number whose own text ends like an extension (" x12", cut so by its width) reads
    // back as a number and its extension: the one ambiguity of the text form "555-1234 x12".
    if (want.NAM_EXT.blank()) {
      std::string number, ext;
      split_extension(want.NAM_WORK.clipped(), number, ext);
      if (!ext.empty()) {
        want.NAM_WORK = number;
        want.NAM_EXT = ext;
      }
    }
    if (!(second.nam == want)) return "a written card reads back as another name";
    if (second.extras.categories != first.extras.categories || second.extras.uid != first.extras.uid)
      return "a written card reads back with other categories or UID";
  }
  return {};
}

}  // namespace rostella
