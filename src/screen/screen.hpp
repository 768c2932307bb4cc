// The screen of the program: an 80x25 back buffer of PC cells over a Terminal, the stack of
// open windows, the cursor, the beep, and keyboard input (presenting the buffer before every wait).
// Everything a procedure shows goes through a Screen; the terminal below it is real or headless.
//
// How a screen is declared and driven (the shape of every procedure):
//
//   #include "screen/form.hpp"          // Form: the element table and accept()
//   #include "screen/update_protocol.hpp"  // update_record(): the add/change/delete protocol
//   #include "screen/list_engine.hpp"   // ListEngine: paging, scrolling, locator
//   #include "screen/record_list.hpp"   // browse_records(): the list loop of the record lists
//
//   Window win(app.screen, {.rows = 10, .cols = 51, .attr = kFormAttr, .frame = Frame::Double});
//   Form f(win, "UP_CATS");                       // window + the screen's help topic
//   f.set_entry_attr(kEntryAttr);                 // entry fields in black on grey (system/colours.hpp)
//   f.text(2, 19, "Update Category");
//   f.text(5, 8, "Category:");
//   f.text(6, 5, "Description:");
//   const int first = f.stop();                                     // field 1
//   const int code  = f.entry(5, 18, app.cat.CAT_CODE,
//                             Entry().upper().overwrite().auto_exit()); // field 2
//   const int desc  = f.entry(6, 18, app.cat.CAT_DESC);             // field 3
//   const int save  = f.stop();                                     // field 4
//   const int del   = f.confirm_stop();                             // field 5
//   f.open();                                     // draws the texts, shows every field
//   // Either loop yourself:
//   for (;;) {
//     f.take_keys({key::ShiftEnter, key::ShiftEsc});
//     Accepted a = f.accept();                    // a.field, a.key
//     if (a.key == key::ShiftEsc || (a.field == first && a.key == key::Esc)) return;
//     ...
//   }
//   // or, for an add/change/delete form, hand the loop to update_record() with a FormHandler
//   // (checks per field, special keys, save) -- see update_protocol.hpp.
//
// Coordinates given to a Window or a Form are relative to the window: row 1, column 1 is its
// top-left cell (the frame included). Screen methods take absolute screen coordinates.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "platform/terminal.hpp"

namespace rostella {

class Screen {
 public:
  Screen(Terminal& terminal, Clock& clock);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  Terminal& terminal() { return terminal_; }
  Clock& clock() { return clock_; }

  // The back buffer (absolute coordinates, 1..25 x 1..80). Taken to change, it is no longer
  // the frame presented.
  CellGrid& cells() {
    changed_ = true;
    return cells_;
  }
  const CellGrid& cells() const { return cells_; }
  // Writes cp437 bytes from (row, col) in attr; cut at the right edge of the screen.
  void put_text(int row, int col, std::string_view cp437, Attr attr);
  // Writes the bytes and keeps each cell's attribute.
  void put_chars(int row, int col, std::string_view cp437);
  void set_attr(int row, int col, int len, Attr attr);
  // Fills a rectangle with one cell.
  void fill(int top, int left, int rows, int cols, Cell cell);
  // Scrolls a rectangle by n rows (n > 0 up, n < 0 down); the rows that come in are blank in attr.
  void scroll(int top, int left, int rows, int cols, int n, Attr attr);
  // Sets the whole screen to blanks in attr (the start-up and end of the program).
  void clear(Attr attr);

  // Cursor (absolute coordinates).
  void place_cursor(int row, int col);
  void show_cursor();
  void hide_cursor();
  const CursorState& cursor() const { return cursor_; }
  // "Write text at the cursor": writes from the cursor in attr and leaves the cursor after the text.
  void write_at_cursor(std::string_view cp437, Attr attr);

  // The standard beep.
  void beep();

  // Input. Both reading calls present the buffer first. Resize events are handled here (a full
  // redraw) and never returned.
  // non-blocking: an event is ready. The buffer is presented only when it changed since it was
  // last: a long run polls once a record, and a frame compared cell by cell each time costs
  // more than the poll.
  bool key_waiting();
  InputEvent read_event();  // waits for a key or a paste
  // The event that is ready, taken without waiting (so without the before-wait step); nothing
  // when none is. A long run's poll takes a key this way, so that what the key asks for shows
  // at once.
  std::optional<InputEvent> take_ready_event();
  KeyCode read_key();  // waits for a key; a paste is dropped
  void present();
  // Called before every wait for a key (not by key_waiting()), once the screen is presented:
  // the App ends the data files' runs of reads and commits their open batches there, so nothing
  // is held while the user thinks, and the question shows while the commit runs.
  void set_before_wait(std::function<void()> f) { before_wait_ = std::move(f); }

  // The help file F1 reads (NAMES.HLP in the current folder, else beside the program: the
  // caller decides and sets it; see help.hpp locate_help_file()). Or how to find it, looked for
  // the first time it is needed: the look is a few calls on the file system that a start, and
  // a user who never presses F1, need not wait for.
  void set_help_file(std::filesystem::path path) {
    help_file_ = std::move(path);
    find_help_file_ = nullptr;
  }
  void set_help_file_finder(std::function<std::filesystem::path()> find) {
    help_file_.clear();
    find_help_file_ = std::move(find);
  }
  const std::filesystem::path& help_file() const {
    if (find_help_file_) {
      help_file_ = find_help_file_();
      find_help_file_ = nullptr;
    }
    return help_file_;
  }

  // Number of windows open (Window maintains it).
  int window_depth() const { return window_depth_; }

 private:
  friend class Window;
  Terminal& terminal_;
  Clock& clock_;
  CellGrid cells_;
  CursorState cursor_;
  bool changed_ = true;  // the buffer or the cursor changed since the last present()
  mutable std::filesystem::path help_file_;
  mutable std::function<std::filesystem::path()> find_help_file_;
  int window_depth_ = 0;
  std::function<void()> before_wait_;
};

}  // namespace rostella
