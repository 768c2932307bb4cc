#include "rules/printed_pages.hpp"

#include <cmath>
#include <cstdlib>

#include "rules/printer_codes.hpp"

namespace rostella {

namespace {

constexpr double kEpsilon = 1e-6;
constexpr unsigned char kEsc = 27;
constexpr unsigned char kSI = 15;   // compressed print on
constexpr unsigned char kDC2 = 18;  // compressed print off

bool pcl_value_char(unsigned char b) {
  return (b >= '0' && b <= '9') || b == '.' || b == '+' || b == '-';
}
bool lower(unsigned char b) {
  return b >= 0x60 && b <= 0x7E;
}
bool upper(unsigned char b) {
  return b >= 0x40 && b <= 0x5E;
}

}  // namespace

PageReader::PageReader(std::uint8_t printer_type, PaperSetup paper,
                       std::function<void(const PrintedPage&)> on_page)
    : dot_matrix_codes_(printer_type != kPrinterLaserJet),
      laserjet_(printer_type == kPrinterLaserJet),
      paper_(paper),
      on_page_(std::move(on_page)) {
  page_.size = paper_.paper;
}

void PageReader::feed(std::string_view bytes) {
  for (const char c : bytes) byte(static_cast<unsigned char>(c));
}

void PageReader::finish() {
  if (marked_) eject();
}

void PageReader::byte(unsigned char b) {
  switch (state_) {
    case State::Text:
      break;
    case State::Esc:
      state_ = State::Text;
      escape(b);
      return;
    case State::PclGroup:
      state_ = State::PclValue;
      if (lower(b)) {
        pcl_group_ = b;
        return;
      }
      [[fallthrough]];
    case State::PclValue:
      if (pcl_value_char(b)) {
        if (pcl_value_.size() < 16) pcl_value_.push_back(static_cast<char>(b));
        return;
      }
      if (lower(b) || upper(b)) {
        // A lower-case end letter goes on with the next value of the same group.
        pcl(static_cast<unsigned char>(b & ~0x20));
        pcl_value_.clear();
        if (upper(b)) state_ = State::Text;
        return;
      }
      state_ = State::Text;  // not a code after all: the byte is read as it comes
      break;
  }

  if (b >= 0x20 && b != 0x7F) {
    glyph(b);
    return;
  }
  switch (b) {
    case '\n':
      y_ += line_;
      run_open_ = false;
      break;
    case '\r':
      x_ = 0;
      run_open_ = false;
      break;
    case '\f':
      eject();
      break;
    case kEsc:
      state_ = State::Esc;
      break;
    case kSI:
      if (dot_matrix_codes_) condensed_ = true;
      break;
    case kDC2:
      if (dot_matrix_codes_) condensed_ = false;
      break;
    default:
      break;  // other control bytes print nothing
  }
}

void PageReader::escape(unsigned char b) {
  if (b >= 0x21 && b <= 0x2F) {
    state_ = State::PclGroup;
    pcl_param_ = b;
    pcl_group_ = 0;
    pcl_value_.clear();
    return;
  }
  if (dot_matrix_codes_) {
    if (b == '0') line_ = 9;  // 8 lines per inch
    if (b == '2') line_ = 12;
    if (b == kSI) condensed_ = true;
    if (b == kDC2) condensed_ = false;
  }
  if (laserjet_ && b == 'E') {
    if (marked_) eject();
    pitch_ = kNormalPitch;
    condensed_ = false;
    line_ = 12;
    set_landscape(false);
  }
  // Any other Esc and its letter print nothing.
}

void PageReader::pcl(unsigned char term) {
  const double value = pcl_value_.empty() ? 0 : std::strtod(pcl_value_.c_str(), nullptr);
  if (pcl_param_ == '(' && pcl_group_ == 's' && term == 'H') {
    if (value > 0 && value <= 576) pitch_ = value;
  } else if (pcl_param_ == '&' && pcl_group_ == 'l' && term == 'D') {
    if (value > 0 && value <= 48) line_ = 72.0 / value;
  } else if (pcl_param_ == '&' && pcl_group_ == 'l' && term == 'O') {
    if (value >= 0 && value <= 3) set_landscape(value == 1 || value == 3);
  }
}

void PageReader::glyph(unsigned char b) {
  const double cell = this->cell();
  const double x = x_;
  x_ += cell;
  if (b == ' ' || b == 0xFF) return;  // a blank (0xFF is the code page's no-break space)
  if (kPageLeft + x + cell > page_.size.width + kEpsilon) return;  // past the right edge
  if (y_ + line_ > page_.size.height - kPageBottom + kEpsilon) {
    // Below the last line of the page: the printer feeds the page out and goes on at the top.
    eject();
    x_ = x + cell;
  }
  marked_ = true;
  if (run_open_ && !page_.runs.empty()) {
    TextRun& run = page_.runs.back();
    // A blank between words stays in the run, as the text's own; wider gaps (columns, the
    // blanks between labels) start a run of their own.
    const double gap = (x - run_end_) / cell;
    const double whole = std::round(gap);
    if (run.cell == cell && run.line == line_ && whole <= 1 && gap > -kEpsilon &&
        std::abs(gap - whole) < kEpsilon) {
      run.text.append(static_cast<std::size_t>(whole), ' ');
      run.text.push_back(static_cast<char>(b));
      run_end_ = x + cell;
      return;
    }
  }
  page_.runs.push_back(TextRun{kPageLeft + x, y_, cell, line_, std::string(1, static_cast<char>(b))});
  // run_end_ is kept relative to the printable area, like x_.
  run_end_ = x + cell;
  run_open_ = true;
}

void PageReader::eject() {
  on_page_(page_);
  ++pages_;
  page_.runs.clear();
  page_.size = landscape_ ? paper_.envelope : paper_.paper;
  marked_ = false;
  run_open_ = false;
  x_ = 0;
  y_ = kPageTop;
}

void PageReader::set_landscape(bool landscape) {
  if (landscape == landscape_) return;
  if (marked_) eject();
  landscape_ = landscape;
  page_.size = landscape_ ? paper_.envelope : paper_.paper;
  x_ = 0;
  y_ = kPageTop;
  run_open_ = false;
}

}  // namespace rostella
