// Libraries the program needs only for some of its work (the spooler's, PDF drawing, iCalendar),
// loaded by their soname when that work first needs them, never at start-up: each pulls in dozens
// of libraries of its own (TLS, Kerberos, fonts, X11), which would cost every start. A caller keeps
// a table of the few functions it uses, typed from the library's own header, and reaches it
// through library_table(), which loads the library at the first call of the process; it stays
// loaded until exit.
//
//   #define CUPS_FUNCTIONS(F) F(cupsServer) F(cupsCreateJob)
//   ROSTELLA_LIBRARY(Cups, cups, "libcups.so.2", CUPS_FUNCTIONS)
//
// declares struct Cups (a member of each function, typed from the library's header, and `error`,
// why the library could not be loaded, empty when it was) and const Cups& cups(), whose first
// call loads it.
#pragma once

#include <string>
#include <vector>

namespace rostella {

// One function of a table: its name in the library and where its address goes.
struct LibrarySymbol {
  const char* name;
  void* slot;
  void (*store)(void* slot, void* address);
};

template <class Fn>
LibrarySymbol library_symbol(const char* name, Fn*& slot) {
  return {name, &slot,
          [](void* to, void* address) { *static_cast<Fn**>(to) = reinterpret_cast<Fn*>(address); }};
}

// Loads soname and fills every slot. Empty when all went well; else why not, as a user can act
// on it ("libcups.so.2 could not be loaded: ..."), and no slot is filled.
std::string resolve_library(const char* soname, const std::vector<LibrarySymbol>& symbols);

// The table of a library's functions, loaded at the first call (once, however many threads ask);
// Table has a member `error`, empty when every function was found.
template <class Table, class Symbols>
const Table& library_table(const char* soname, Symbols symbols) {
  static const Table table = [&] {
    Table t;
    t.error = resolve_library(soname, symbols(t));
    return t;
  }();
  return table;
}

}  // namespace rostella

#define ROSTELLA_LIBRARY_FUNCTION(fn) decltype(&::fn) fn = nullptr;
#define ROSTELLA_LIBRARY_SYMBOL(fn) ::rostella::library_symbol(#fn, table.fn),
#define ROSTELLA_LIBRARY(Table, accessor, soname, FUNCTIONS)                             \
  struct Table {                                                                         \
    FUNCTIONS(ROSTELLA_LIBRARY_FUNCTION)                                                 \
    std::string error;                                                                   \
  };                                                                                     \
  const Table& accessor() {                                                              \
    return ::rostella::library_table<Table>(soname, [](Table& table) {                   \
      return std::vector<::rostella::LibrarySymbol>{FUNCTIONS(ROSTELLA_LIBRARY_SYMBOL)}; \
    });                                                                                  \
  }
