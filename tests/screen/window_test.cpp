// Windows open over the screen and give back exactly what was under them.
#include <gtest/gtest.h>

#include "demo_screen.hpp"
#include "screen/stop_dialog.hpp"

namespace rostella::test {
namespace {

TEST(WindowTest, NestedWindowsRestoreTheScreenUnderThem) {
  Rig rig;
  Window full(rig.screen, {.attr = 0x07, .row = 1, .col = 1});
  full.write(12, 30, "caller's text", 0x1E);
  // The grid holds cells and no cursor position, so the cursor is checked on its own at the end.
  rig.screen.place_cursor(3, 4);
  const CellGrid before = rig.screen.cells();
  {
    Window a(rig.screen, {.rows = 10, .cols = 51, .attr = 0x17, .frame = Frame::Double, .title = "A"});
    // Centred where no position is given.
    EXPECT_EQ(a.top(), 8);
    EXPECT_EQ(a.left(), 15);
    // The size includes the frame and positions count from 1, so the far corner is at row 8 + 10 -
    // 1 = 17, column 15 + 51 - 1 = 65.
    EXPECT_EQ(rig.screen.cells().at(8, 15).ch, static_cast<std::uint8_t>(box::kDoubleTL));
    EXPECT_EQ(rig.screen.cells().at(17, 65).ch, static_cast<std::uint8_t>(box::kDoubleBR));
    // This cell held the caller's text in 0x1E; opening the window has cleared it to the window's
    // own attribute.
    EXPECT_EQ(rig.screen.cells().at(12, 30).attr, 0x17);
    {
      Window b(rig.screen,
               {.rows = 5, .cols = 23, .attr = 0x4F, .frame = Frame::Single, .row = 10, .col = 20});
      b.write(3, 4, "Quit this? Y/N");
      // Window row 3 from top 10 is screen row 12, and window column 4 from left 20 is screen
      // column 23.
      EXPECT_EQ(rig.screen.cells().at(12, 23).ch, 'Q');
      // The full-screen window counts too: full, a and b.
      EXPECT_EQ(rig.screen.window_depth(), 3);
    }
    EXPECT_EQ(rig.screen.cells().at(12, 23).attr, 0x17);
  }
  EXPECT_EQ(rig.screen.cells(), before);
  EXPECT_EQ(rig.screen.cursor().row, 3);
}

TEST(WindowTest, DrawingIsRelativeAndCutAtTheWindowEdge) {
  Rig rig;
  Window w(rig.screen, {.rows = 5, .cols = 10, .attr = 0x70, .row = 3, .col = 5});
  w.write(2, 8, "abcdef");   // columns 8..10 only
  w.write(9, 1, "outside");  // below the window: nothing
  EXPECT_EQ(rig.screen.cells().at(4, 12).ch, 'a');
  EXPECT_EQ(rig.screen.cells().at(4, 14).ch, 'c');
  // The window's last column is 5 + 10 - 1 = 14, so column 15 must keep the background it had.
  EXPECT_EQ(rig.screen.cells().at(4, 15).ch, ' ');
  EXPECT_EQ(rig.screen.cells().at(4, 15).attr, 0x07);
  w.write(3, 1, "row3");
  w.write(4, 1, "row4");
  w.scroll(3, 1, 2, 10, 1);
  EXPECT_EQ(w.at(3, 1).ch, 'r');
  // Both texts begin with "row", so the digit in column 4 is what proves that row 4 moved up.
  EXPECT_EQ(w.at(3, 4).ch, '4');
  EXPECT_EQ(w.at(4, 1).ch, ' ');
}

// The poll of a long run presents what changed on the screen since it was last presented, and
// nothing when nothing changed.
TEST(ScreenTest, APollPresentsTheScreenOnlyWhenItChanged) {
  Rig rig;
  rig.screen.present();
  const int frames = rig.term.frames();
  // key_waiting() is the poll: it reports no key here, and must not present a frame either.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(rig.screen.key_waiting());
  EXPECT_EQ(rig.term.frames(), frames);

  rig.screen.put_text(2, 3, "Working...", 0x1E);
  EXPECT_FALSE(rig.screen.key_waiting());
  EXPECT_EQ(rig.term.text(2, 3, 10), "Working...");
  rig.screen.place_cursor(5, 6);
  EXPECT_FALSE(rig.screen.key_waiting());
  // Moving the cursor counts as a change even though no cell differs.
  EXPECT_EQ(rig.term.cursor().row, 5);
  {
    Window w(rig.screen, {.rows = 5, .cols = 23, .attr = 0x4F, .frame = Frame::Single, .row = 1, .col = 1});
    EXPECT_FALSE(rig.screen.key_waiting());
    EXPECT_NE(rig.term.text(2, 3, 10), "Working...");
  }
  EXPECT_FALSE(rig.screen.key_waiting());
  EXPECT_EQ(rig.term.text(2, 3, 10), "Working...");
  EXPECT_EQ(rig.term.grid(), rig.screen.cells());
  // One frame each for the text, the cursor move, the window opening and the window closing.
  EXPECT_EQ(rig.term.frames(), frames + 4);
}

TEST(StopDialogTest, EnterGoesOnEscStopsOtherKeysBeep) {
  Rig rig;
  rig.term.push_keys({'x', key::CtrlEnter});
  rig.term.on_idle = nullptr;
  stop_dialog(rig.screen, "disk full");
  // The beep is for 'x'; Ctrl+Enter then lets the dialog return normally.
  EXPECT_EQ(rig.term.beeps(), 1);
  EXPECT_EQ(rig.screen.window_depth(), 0);
  bool shown = false;
  // No key is queued this time, so the callback sees the screen while the dialog waits, then
  // supplies the Esc that ends it.
  rig.term.on_idle = [&](HeadlessTerminal& t) {
    shown = t.dump().find("Program Stop  disk full") != std::string::npos &&
            t.dump().find("Press Esc to quit program, Enter to continue") != std::string::npos;
    t.on_idle = nullptr;
    t.push_key(key::Esc);
  };
  EXPECT_THROW(stop_dialog(rig.screen, "disk full"), ProgramStop);
  EXPECT_TRUE(shown);
  rig.term.push_key(key::CtrlEsc);
  EXPECT_THROW(stop_dialog(rig.screen, "x"), ProgramStop);
}

}  // namespace
}  // namespace rostella::test
