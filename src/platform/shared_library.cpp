#include "platform/shared_library.hpp"

#include <dlfcn.h>

#include <vector>

namespace rostella {

std::string resolve_library(const char* soname, const std::vector<LibrarySymbol>& symbols) {
  // Loaded for good: the library's own state (the spooler's connection settings, cairo's font
  // cache) is kept for the next job, as it would be when linked.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    return std::string(soname) + " could not be loaded" + (why ? std::string(": ") + why : std::string());
  }
  std::vector<void*> found;
  found.reserve(symbols.size());
  for (const LibrarySymbol& s : symbols) {
    ::dlerror();
    void* address = ::dlsym(handle, s.name);
    if (!address) return std::string(soname) + " has no " + s.name + " (another version of it?)";
    found.push_back(address);
  }
  std::size_t i = 0;
  for (const LibrarySymbol& s : symbols) s.store(s.slot, found[i++]);
  return {};
}

}  // namespace rostella
