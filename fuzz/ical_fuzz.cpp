// libFuzzer target for the iCalendar reader: any bytes as a calendar file, read through libical
// into dates and notes, each written and read again (ical_property.hpp says what must hold). Its
// seeds are fuzz/corpus/ical, which the tests replay.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ical_property.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = rostella::ical_fault({reinterpret_cast<const char*>(data), size});
  if (!fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
