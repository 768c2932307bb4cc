// libFuzzer target for the vCard reader: any bytes as a file of cards, read, each card made a
// name, written and read again (vcard_property.hpp says what must hold). Its seeds are
// fuzz/corpus/vcard, which the tests replay.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "vcard_property.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = rostella::vcard_fault({reinterpret_cast<const char*>(data), size});
  if (!fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
