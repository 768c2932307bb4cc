// The stored form of each record of the indexed files: its table, one column per field (named
// after the field), and its keys (column, width, uniqueness, composition). Everything else (the
// table's SQL, the statements, the binding of fields) is derived from these lists, so a field
// added to a record in records.hpp is added here and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "data/key_bytes.hpp"
#include "data/records.hpp"

namespace rostella {

// The keys of each file. Texts compare without regard to the case of a..z, blanks lowest;
// duplicates are kept and ordered by record number.
enum class NameKey { Name, Comp, Zip };  // NAM_NAMEKEY, NAM_COMPKEY, NAM_ZIPKEY
enum class CatKey { Code };              // CAT_CODEKEY (unique)
enum class DateKey { Name, Date };       // DAT_NAMEKEY, DAT_DATEKEY

template <class R>
struct RecordSchema;

template <>
struct RecordSchema<NameRecord> {
  using Key = NameKey;
  static constexpr const char* table = "names";
  static constexpr std::array<const char*, 3> key_columns = {"NAM_NAMEKEY", "NAM_COMPKEY", "NAM_ZIPKEY"};
  static constexpr std::array<std::size_t, 3> key_sizes = {20, 20, 15};
  static constexpr std::array<bool, 3> key_unique = {false, false, false};

  // Calls f(column name, field) for every field, in column order.
  template <class Rec, class F>
  static void visit(Rec& r, F&& f) {
    f("NAM_TITLE", r.NAM_TITLE);
    f("NAM_FIRST", r.NAM_FIRST);
    f("NAM_LAST", r.NAM_LAST);
    f("NAM_NOLAST", r.NAM_NOLAST);
    f("NAM_COMPANY", r.NAM_COMPANY);
    f("NAM_NOCOMP", r.NAM_NOCOMP);
    f("NAM_ADDR1", r.NAM_ADDR1);
    f("NAM_ADDR2", r.NAM_ADDR2);
    f("NAM_CITY", r.NAM_CITY);
    f("NAM_STATE", r.NAM_STATE);
    f("NAM_ZIP", r.NAM_ZIP);
    f("NAM_COUNTRY", r.NAM_COUNTRY);
    f("NAM_HOME", r.NAM_HOME);
    f("NAM_WORK", r.NAM_WORK);
    f("NAM_FAX", r.NAM_FAX);
    f("NAM_OTHER", r.NAM_OTHER);
    f("NAM_EXT", r.NAM_EXT);
    static constexpr const char* cats[] = {"NAM_CATS1", "NAM_CATS2", "NAM_CATS3", "NAM_CATS4",
                                           "NAM_CATS5", "NAM_CATS6", "NAM_CATS7", "NAM_CATS8"};
    for (std::size_t i = 0; i < 8; ++i) f(cats[i], r.NAM_CATS[i]);
    f("NAM_CHANGED", r.NAM_CHANGED);
  }

  // The bytes of key k for r (see key_bytes.hpp), into out (its old bytes replaced, its
  // capacity kept: a writer builds every row's keys in the same buffers).
  static void key_into(std::string& out, NameKey k, const NameRecord& r) {
    out.clear();
    switch (k) {
      case NameKey::Name:
        append_key_text(out, r.NAM_LAST.view(), 15);
        append_key_text(out, r.NAM_FIRST.view(), 5);
        break;
      case NameKey::Comp:
        append_key_text(out, r.NAM_COMPANY.view(), 15);
        append_key_text(out, r.NAM_LAST.view(), 5);
        break;
      case NameKey::Zip:
        append_key_text(out, r.NAM_ZIP.view(), 10);
        append_key_text(out, r.NAM_LAST.view(), 5);
        break;
    }
  }
};

template <>
struct RecordSchema<CatRecord> {
  using Key = CatKey;
  static constexpr const char* table = "cats";
  static constexpr std::array<const char*, 1> key_columns = {"CAT_CODEKEY"};
  static constexpr std::array<std::size_t, 1> key_sizes = {4};
  static constexpr std::array<bool, 1> key_unique = {true};

  template <class Rec, class F>
  static void visit(Rec& r, F&& f) {
    f("CAT_CODE", r.CAT_CODE);
    f("CAT_DESC", r.CAT_DESC);
  }

  static void key_into(std::string& out, CatKey, const CatRecord& r) {
    out.clear();
    append_key_text(out, r.CAT_CODE.view(), 4);
  }
};

template <>
struct RecordSchema<DateRecord> {
  using Key = DateKey;
  static constexpr const char* table = "dates";
  static constexpr std::array<const char*, 2> key_columns = {"DAT_NAMEKEY", "DAT_DATEKEY"};
  static constexpr std::array<std::size_t, 2> key_sizes = {15, 11};
  static constexpr std::array<bool, 2> key_unique = {false, false};

  template <class Rec, class F>
  static void visit(Rec& r, F&& f) {
    f("DAT_NAMEPTR", r.DAT_NAMEPTR);
    f("DAT_KIND", r.DAT_KIND);
    f("DAT_MONTH", r.DAT_MONTH);
    f("DAT_DAY", r.DAT_DAY);
    f("DAT_TIME", r.DAT_TIME);
    f("DAT_YEAR", r.DAT_YEAR);
    f("DAT_SPARE", r.DAT_SPARE);
    f("DAT_LINE1", r.DAT_LINE1);
    f("DAT_LINE2", r.DAT_LINE2);
    f("DAT_MASSDEL", r.DAT_MASSDEL);
    f("DAT_CHANGED", r.DAT_CHANGED);
    f("DAT_NOTES", r.DAT_NOTES);  // the eight note lines, one column
  }

  static void key_into(std::string& out, DateKey k, const DateRecord& r) {
    out.clear();
    if (k == DateKey::Name) append_key_int(out, r.DAT_NAMEPTR);
    append_key_text(out, r.DAT_KIND.view(), 1);
    append_key_text(out, r.DAT_MONTH.view(), 2);
    append_key_text(out, r.DAT_DAY.view(), 2);
    append_key_text(out, r.DAT_YEAR.view(), 2);
    append_key_int(out, r.DAT_TIME);
  }
};

// The bytes of key k for r, as a new string.
template <class R>
std::string record_key(typename RecordSchema<R>::Key k, const R& r) {
  std::string out;
  RecordSchema<R>::key_into(out, k, r);
  return out;
}

// Some of a record's fields, by their columns: what a read that needs only those takes (a
// printed output, an export), so a pass over many records decodes no column it does not use.
// A field is its place in the schema's visit order; all() is every field.
class FieldSet {
 public:
  static constexpr FieldSet all() { return FieldSet(~std::uint64_t{0}); }
  static constexpr FieldSet none() { return FieldSet(0); }
  // The fields of these columns of R; a name that is no column of R is a fault of the caller.
  template <class R>
  static FieldSet of(std::initializer_list<std::string_view> columns) {
    FieldSet set;
    for (const std::string_view column : columns) {
      std::size_t i = 0, at = 64;
      R probe{};
      RecordSchema<R>::visit(probe, [&](const char* name, const auto&) {
        if (name == column) at = i;
        ++i;
      });
      if (at == 64) throw std::logic_error("no column " + std::string(column));
      set.bits_ |= std::uint64_t{1} << at;
    }
    return set;
  }
  bool has(std::size_t field) const { return (bits_ >> field) & 1; }
  bool is_all() const { return bits_ == ~std::uint64_t{0}; }
  FieldSet operator|(FieldSet other) const { return FieldSet(bits_ | other.bits_); }
  bool operator==(const FieldSet&) const = default;
  std::uint64_t bits() const { return bits_; }

 private:
  constexpr explicit FieldSet(std::uint64_t bits = 0) : bits_(bits) {}
  std::uint64_t bits_ = 0;
};

}  // namespace rostella
