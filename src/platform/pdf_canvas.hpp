// Pages of printed text drawn into a PDF with cairo: each page is a size and runs of code page 437
// characters, each run on a grid of its own (a character cell of the run's pitch, a line of its
// line spacing), drawn in a monospaced font that has the line-drawing glyphs, as real text (the
// PDF can be searched and copied). cairo draws on a thread of the canvas's own while the caller
// reads on; a page is written out when it is drawn, and only the few pages queued for drawing
// are ever held.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paper_size.hpp"

namespace rostella {

// Lengths are in points (1/72 inch), from the top left corner of the page.

// Characters on one line, the first at x (its cell's left edge); line_top is the top of the
// line, cell the width of one character and line the line spacing the text was printed at.
struct TextRun {
  double x = 0;
  double line_top = 0;
  double cell = 0;
  double line = 0;
  std::string text;  // code page 437 bytes, 0x20 and up
};

struct PrintedPage {
  PageSize size;
  std::vector<TextRun> runs;
};

class PdfCanvas {
 public:
  // The PDF's bytes are handed to sink on the caller's thread, those made so far at each draw()
  // and the rest at finish() (the caller keeps what it cannot pass on yet). A PDF that ends
  // before a page was drawn has one blank page of the first size.
  PdfCanvas(PageSize first, std::function<void(std::string_view)> sink);
  ~PdfCanvas();
  PdfCanvas(const PdfCanvas&) = delete;
  PdfCanvas& operator=(const PdfCanvas&) = delete;

  // Why no PDF can be made here (cairo is loaded when the first canvas is made, and missing
  // when not installed); empty when one can.
  static std::string unavailable();

  // Queues the page for drawing; waits while the queue is full.
  void draw(const PrintedPage& page);
  // Draws what is queued and ends the PDF (its last bytes go to the sink); nothing is drawn
  // after. Empty when all went well, else cairo's reason. A canvas destroyed without it drops
  // what is queued.
  std::string finish();
  std::size_t pages() const { return pages_; }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::size_t pages_ = 0;
};

}  // namespace rostella
