// What a printer of one of the four types makes of the bytes of a printed output: pages of text
// at positions. LF, CR and FF move the position; the pitch and line-spacing codes the program
// sends (dot-matrix compressed print 15 / 18 and Esc 15 / Esc 18, Esc 0 / Esc 2 for 8 and 6 lines
// per inch; the LaserJet's Esc (s#H pitch, Esc &l#D lines per inch and Esc &l#O orientation, read
// on every type, since the laser labels send them to all) change the character grid; other
// control bytes are dropped, and the code page 437 bytes are kept as they are. A page ends where
// the printer would eject it: at a form feed, when a line would be printed below the page's
// bottom margin, and when the orientation changes on a page with print on it. Pure: the bytes
// may come in pieces of any size (a code may be cut between two), and each page is handed on as
// soon as it is finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/pdf_canvas.hpp"

namespace rostella {

// The printable area: the left edge and the top and bottom margins of every page, in points.
inline constexpr double kPageLeft = 18;  // 1/4 inch
inline constexpr double kPageTop = 36;   // 1/2 inch
inline constexpr double kPageBottom = 36;
// Characters per inch: normal print, and the dot-matrix printers' compressed print.
inline constexpr double kNormalPitch = 10;
inline constexpr double kCompressedPitch = 120.0 / 7.0;  // 17.14

class PageReader {
 public:
  PageReader(std::uint8_t printer_type, PaperSetup paper, std::function<void(const PrintedPage&)> on_page);

  void feed(std::string_view bytes);
  // The end of the output: a page with print on it is handed on (one with nothing on it is not
  // fed out, as a printer would not at the end of a job).
  void finish();
  std::size_t pages() const { return pages_; }

 private:
  enum class State { Text, Esc, PclGroup, PclValue };

  void byte(unsigned char b);
  void escape(unsigned char b);
  void pcl(unsigned char term);
  void glyph(unsigned char b);
  void eject();
  void set_landscape(bool landscape);
  double cell() const { return 72.0 / (condensed_ ? kCompressedPitch : pitch_); }

  bool dot_matrix_codes_;  // 15, 18, Esc 0, Esc 2 (every type but the LaserJet)
  bool laserjet_;          // Esc E resets the printer
  PaperSetup paper_;
  std::function<void(const PrintedPage&)> on_page_;

  PrintedPage page_;
  bool marked_ = false;  // something visible is on the page
  std::size_t pages_ = 0;
  double x_ = 0;  // from the left edge of the printable area
  double y_ = kPageTop;
  double pitch_ = kNormalPitch;
  bool condensed_ = false;
  double line_ = 12;  // 6 lines per inch
  bool landscape_ = false;

  // The run that the next character may go on: it must be on the same line, on the same grid,
  // a whole number of cells after the run's last character.
  bool run_open_ = false;
  double run_end_ = 0;

  State state_ = State::Text;
  unsigned char pcl_param_ = 0;
  unsigned char pcl_group_ = 0;
  std::string pcl_value_;
};

}  // namespace rostella
