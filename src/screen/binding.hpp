// Binding: how a field or a display of a Form reads and writes its variable (a fixed-width
// text, a small number, a date, a computed text).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "data/text.hpp"

namespace rostella {

// A variable as a field sees it: text of a fixed width (the display picture) read and written.
// parse() refuses a text the picture cannot hold (a bad date, letters in a number).
class Binding {
 public:
  enum class Kind { Text, Number, Date, LongDate, Constant };

  // Text<N> shown as N characters (or width, cut/padded).
  template <std::size_t N>
  static Binding text(Text<N>& t, int width = static_cast<int>(N)) {
    Binding b(Kind::Text, width);
    b.get_ = [&t] { return t.str(); };
    b.set_ = [&t](std::string_view s) {
      t = s;
      return true;
    };
    return b;
  }
  static Binding text(std::string& s, int width);
  // Small integers shown as an n-digit number, right-aligned.
  static Binding number(std::uint8_t& v, int digits);
  static Binding number(std::int16_t& v, int digits);
  static Binding number(std::int32_t& v, int digits);
  // A day serial shown as MM/DD/YY (0 = no date, shown blank).
  static Binding date(std::int32_t& serial);
  // A day serial in the long display "JAN  5,1995" (11 characters; display only).
  static Binding long_date(std::int32_t& serial);
  // Any computed text (display only).
  static Binding computed(std::function<std::string()> get, int width);

  Kind kind() const { return kind_; }
  int width() const { return width_; }
  // The variable as shown: exactly width() bytes.
  std::string format() const;
  // Stores a shown text into the variable; false when the picture refuses it.
  bool parse(std::string_view shown) const;
  // Whether parse() would take the shown text.
  bool valid(std::string_view shown) const;
  // Whether the shown text is the empty value (blank text, a date without digits, the number 0),
  // which a required field refuses.
  bool empty(std::string_view shown) const;
  // Sets the variable to its empty value (blanks, 0).
  void clear() const;
  // Dates: the year that two-digit years are read around (the Form sets it from the clock).
  void set_current_year(int year) { current_year_ = year; }
  bool read_only() const { return !set_; }

 private:
  Binding(Kind k, int width) : kind_(k), width_(width) {}
  Kind kind_;
  int width_;
  std::function<std::string()> get_;
  std::function<bool(std::string_view)> set_;
  int current_year_ = 2000;
  long long min_ = 0;  // numbers: the range of the variable's type
  long long max_ = 0;
};

template <std::size_t N>
Binding bind(Text<N>& t) {
  return Binding::text(t);
}

}  // namespace rostella
