// libFuzzer target for the import line: any bytes as one line of IMPORT.FIL, read, parsed,
// made a name and exported again (import_line_property.hpp says what must hold). Its seeds
// are fuzz/corpus/import_line, which the tests replay.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "import_line_property.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = rostella::import_line_fault({reinterpret_cast<const char*>(data), size});
  if (!fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
