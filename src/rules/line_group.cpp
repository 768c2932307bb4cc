/*
 * Builds printed output piece by piece as bytes, tracking the column reached. The fixed-width
 * calls all end in text or blanks, which append and advance the column together, so later padding
 * is measured from the right place. Line-end bytes have their own calls because they reset the
 * column, and build copies the bytes into a group.
 */
#include "rules/line_group.hpp"

#include <algorithm>

namespace rostella {

int LineGroup::lines() const {
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), kLF));
}

LineBuilder& LineBuilder::text(std::string_view s) {
  bytes_.append(s);
  column_ += static_cast<int>(s.size());
  return *this;
}

LineBuilder& LineBuilder::at(int col, std::string_view s) {
  // col counts from 1 and column_ from 0: at(5) after two characters adds two blanks.
  return pad_to(col - 1).text(s);
}

LineBuilder& LineBuilder::field(std::string_view s, int width) {
  if (width <= 0) return *this;
  const auto w = static_cast<std::size_t>(width);
  if (s.size() >= w) return text(s.substr(0, w));
  text(s);
  return blanks(static_cast<int>(w - s.size()));
}

LineBuilder& LineBuilder::blanks(int n) {
  if (n <= 0) return *this;
  bytes_.append(static_cast<std::size_t>(n), ' ');
  column_ += n;
  return *this;
}

LineBuilder& LineBuilder::pad_to(int width) {
  return blanks(width - column_);
}

LineBuilder& LineBuilder::number(long value, int width) {
  const std::string digits = std::to_string(value);
  // A number too wide keeps its last digits: 12345 in width 3 gives 345.
  if (static_cast<int>(digits.size()) >= width)
    return text(digits.substr(digits.size() - static_cast<std::size_t>(std::max(width, 0))));
  blanks(width - static_cast<int>(digits.size()));
  return text(digits);
}

LineBuilder& LineBuilder::zero_filled(long value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return text(digits.substr(digits.size() - static_cast<std::size_t>(std::max(width, 0))));
}

LineBuilder& LineBuilder::lf() {
  bytes_.push_back(kLF);
  column_ = 0;
  ++lines_;
  return *this;
}

LineBuilder& LineBuilder::cr() {
  bytes_.push_back(kCR);
  column_ = 0;
  return *this;
}

LineBuilder& LineBuilder::ff() {
  bytes_.push_back(kFF);
  column_ = 0;
  return *this;
}

// lines_ stays unchanged too, so line feeds belong in lf().
LineBuilder& LineBuilder::raw(std::string_view b) {
  bytes_.append(b);
  return *this;
}

LineGroup control_line(std::string_view code, int width) {
  return LineBuilder().field(code, width).cr().build();
}

LineGroup page_eject() {
  return LineBuilder().ff().cr().cr().build();
}

}  // namespace rostella
