// The bytes of a whole file (empty when it cannot be read): what the tests compare a printed
// output, a data file or a log with.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace rostella::testing {

inline std::string file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace rostella::testing
