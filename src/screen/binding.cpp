/*
 * Turns variables into fixed-width screen text and back. Each factory builds a pair of closures
 * over a reference to the caller's variable, so that variable must outlive the Binding and its
 * copies. Text going in passes parse(), which hands number text to a range-checking setter and
 * reads dates itself before storing the serial; a refused text leaves the variable as it was. A
 * binding without a setter is display only, and parse() and clear() then do nothing to it.
 */
#include "screen/binding.hpp"

#include <charconv>
#include <limits>

#include "data/day_serial.hpp"

namespace rostella {

namespace {

std::string fit(std::string s, int width) {
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

std::string trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return std::string(s.substr(a, b - a));
}

// A signed decimal number of the shown text; blank is 0.
bool parse_number(std::string_view shown, long long lo, long long hi, long long& out) {
  const std::string t = trim(shown);
  if (t.empty()) {
    out = 0;
    return true;
  }
  long long v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole trimmed text must be one number: "12a" and "1 2" stop short of the end and are
  // refused. On refusal out is untouched.
  if (ec != std::errc() || p != t.data() + t.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Once the closures are built the type T is gone, so its limits are copied to min and max, where
// valid() and empty() can still apply them. For a std::uint8_t that is 0 to 255.
template <typename T>
void make_number(T& v, int digits, std::function<std::string()>& get,
                 std::function<bool(std::string_view)>& set, long long& min, long long& max) {
  min = std::numeric_limits<T>::min();
  max = std::numeric_limits<T>::max();
  get = [&v, digits] {
    std::string s = std::to_string(static_cast<long long>(v));
    // A value too wide for the field shows as stars, not cut digits: 1234 in 3 digits gives "***".
    // The minus sign counts as a digit place. This also keeps the padding subtraction below from
    // wrapping around.
    if (static_cast<int>(s.size()) > digits) s = std::string(static_cast<std::size_t>(digits), '*');
    return std::string(static_cast<std::size_t>(digits) - s.size(), ' ') + s;
  };
  set = [&v](std::string_view s) {
    long long n = 0;
    if (!parse_number(s, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), n)) return false;
    v = static_cast<T>(n);
    return true;
  };
}

// "MM/DD/YY" (blanks and slashes allowed around): the serial, 0 for an all-blank text.
bool parse_date(std::string_view shown, int current_year, std::int32_t& out) {
  std::string digits;
  for (char c : shown) {
    if (c >= '0' && c <= '9')
      digits.push_back(c);
    else if (c != ' ' && c != '/')
      return false;
  }
  if (digits.empty()) {
    out = 0;
    return true;
  }
  // The pairs are read at fixed columns 0, 3 and 6, so bytes up to index 7 must exist.
  if (shown.size() < 8) return false;
  // Reads one two-character column: "05", " 5" and "5 " all give 5. A blank pair is refused, so a
  // date is either wholly blank or has all three parts.
  auto two = [&](std::size_t at, int& v) {
    const char a = shown[at], b = shown[at + 1];
    if (a == ' ' && b == ' ') return false;
    const int hi = a == ' ' ? 0 : a - '0';
    const int lo = b == ' ' ? -1 : b - '0';
    if (hi < 0 || hi > 9) return false;
    v = lo < 0 ? hi : hi * 10 + lo;  // "5 " reads as 5
    return true;
  };
  int mm = 0, dd = 0, yy = 0;
  if (!two(0, mm) || !two(3, dd) || !two(6, yy)) return false;
  if (mm < 1 || mm > 12) return false;
  // The year is settled before the day is checked, because February 29 is accepted only when that
  // year has it.
  const int year = full_year(yy, current_year);
  if (dd < 1 || dd > days_in_month(year, mm)) return false;
  out = day_serial(year, mm, dd);
  return true;
}

}  // namespace

Binding Binding::text(std::string& s, int width) {
  Binding b(Kind::Text, width);
  b.get_ = [&s, width] { return fit(s, width); };
  // Trailing blanks are the field's padding and are dropped: "AB   " is stored as "AB". Leading
  // blanks stay.
  b.set_ = [&s](std::string_view v) {
    std::string t(v);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    s = t;
    return true;
  };
  return b;
}

Binding Binding::number(std::uint8_t& v, int digits) {
  Binding b(Kind::Number, digits);
  make_number(v, digits, b.get_, b.set_, b.min_, b.max_);
  return b;
}
Binding Binding::number(std::int16_t& v, int digits) {
  Binding b(Kind::Number, digits);
  make_number(v, digits, b.get_, b.set_, b.min_, b.max_);
  return b;
}
Binding Binding::number(std::int32_t& v, int digits) {
  Binding b(Kind::Number, digits);
  make_number(v, digits, b.get_, b.set_, b.min_, b.max_);
  return b;
}

Binding Binding::date(std::int32_t& serial) {
  Binding b(Kind::Date, 8);
  b.get_ = [&serial] { return serial == 0 ? std::string("  /  /  ") : mmddyy(serial); };
  // parse() reads the shown MM/DD/YY (it knows the current year) and hands the serial over
  // as decimal text.
  b.set_ = [&serial](std::string_view s) {
    std::int32_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    serial = v;
    return true;
  };
  return b;
}

Binding Binding::long_date(std::int32_t& serial) {
  // No setter is given, which makes read_only() true.
  Binding b(Kind::LongDate, 11);
  b.get_ = [&serial] { return rostella::long_date(serial); };
  return b;
}

Binding Binding::computed(std::function<std::string()> get, int width) {
  Binding b(Kind::Constant, width);
  b.get_ = [get = std::move(get), width] { return fit(get(), width); };
  return b;
}

std::string Binding::format() const {
  // Fitted again here because a getter may return another length, as the Text<N> one does when a
  // different width was asked for.
  return fit(get_ ? get_() : std::string(), width_);
}

bool Binding::valid(std::string_view shown) const {
  switch (kind_) {
    case Kind::Number: {
      // The range of the variable's own type: 300 or -1 never completes a byte field.
      long long n = 0;
      return parse_number(shown, min_, max_, n);
    }
    case Kind::Date: {
      std::int32_t s = 0;
      return parse_date(shown, current_year_, s);
    }
    default:
      return true;
  }
}

bool Binding::empty(std::string_view shown) const {
  switch (kind_) {
    case Kind::Number: {
      long long n = 0;
      // Text that is no valid number counts as not empty; blank text parses as 0 and so is empty.
      return parse_number(shown, min_, max_, n) && n == 0;
    }
    case Kind::Date:
      return shown.find_first_of("0123456789") == std::string_view::npos;
    default:
      return shown.find_first_not_of(' ') == std::string_view::npos;
  }
}

bool Binding::parse(std::string_view shown) const {
  if (!set_) return false;
  if (kind_ == Kind::Date) {
    std::int32_t s = 0;
    if (!parse_date(shown, current_year_, s)) return false;
    // The date setter takes a decimal serial, not MM/DD/YY, so the parsed date is passed on in
    // that form.
    return set_(std::to_string(s));
  }
  return set_(shown);
}

void Binding::clear() const {
  if (!set_) return;
  if (kind_ == Kind::Date)
    set_("0");
  else
    set_("");
}

}  // namespace rostella
