// The PDF canvas's drawing thread and the program's signals: the terminal's signals (a resize, a
// stop, Ctrl-C, a hang-up) must keep going to the program's own thread, which blocks them while
// it writes to the terminal; the kernel would hand them to any thread that does not block them.
#include "platform/pdf_canvas.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/thread_signals.hpp"

namespace rostella::testing {
namespace {

TEST(PdfCanvas, TheDrawingThreadLeavesTheTerminalsSignalsToTheProgramsThread) {
  const std::set<std::string> before = threads();
  PdfCanvas canvas(PageSize{595, 842}, [](std::string_view) {});
  ASSERT_EQ(PdfCanvas::unavailable(), "");
  const std::set<std::string> added = threads_since(before);
  ASSERT_EQ(added.size(), 1u);
  expect_terminal_signals_left_to_the_program(*added.begin());
  EXPECT_EQ(canvas.finish(), "");
}

}  // namespace
}  // namespace rostella::testing
