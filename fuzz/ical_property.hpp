// What must hold for any bytes read as an iCalendar file: reading neither crashes nor loops; every
// event or journal entry read into a date or note gives, written as the export writes it and read
// again, the same record, UID and tied name's UID. Shared by the libFuzzer target and the test
// that replays its corpus. Returns what failed, or nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "programs/ical_commands.hpp"

namespace rostella {

inline std::string ical_fault(std::string_view bytes) {
  std::vector<IcalItem> items;
  std::string error;
  if (!read_ical_items(bytes, items, error)) return error == "not an iCalendar file" ? "" : error;
  for (const IcalItem& item : items) {
    std::vector<IcalItem> again;
    if (!read_ical_items(ical_text_of(item, 2026), again, error) || again.size() != 1)
      return "a written record does not read back as one";
    if (!(again[0].record == item.record)) return "a written record reads back as another";
    if (again[0].uid != item.uid || again[0].name_uid != item.name_uid)
      return "a written record reads back with other UIDs";
  }
  return {};
}

}  // namespace rostella
