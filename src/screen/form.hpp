// The element table of a screen and accept(): a screen is a list of elements declared in the
// order its layout gives them; fields are numbered 1, 2, 3... in declaration order, counting entry
// fields, hidden stops, menu bars, list highlight bars, repeated entries and text blocks. accept()
// edits the current field and returns when a field is completed or a taken key is pressed.
//
// Moving between fields: Enter (and an automatic exit) completes the field and goes to the next
// one; Esc goes back to the previous field without completing the one it leaves (on the first
// field Esc completes it). Arriving at a hidden stop completes it at once, reported with the key
// that moved there (Enter, Esc, or 0 when selected). A taken key completes the current field at
// once; the cursor then stays on that field until the procedure selects another.
// A completed entry field has already written its variable. F1 shows help (the field's topic,
// else the screen's) unless F1 is taken. key::Unmappable beeps.
// See screen.hpp for an example.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/text.hpp"
#include "screen/binding.hpp"
#include "screen/window.hpp"

namespace rostella {

// Attributes of an entry field, chained: Entry().upper().overwrite().auto_exit().
class Entry {
 public:
  Entry& required() {
    required_ = true;
    return *this;
  }  // an all-blank value is refused
  Entry& upper() {
    upper_ = true;
    return *this;
  }  // typed a..z become A..Z
  Entry& auto_exit() {
    auto_exit_ = true;
    return *this;
  }  // completes when the last position is typed
  Entry& overwrite() {
    insert_ = false;
    return *this;
  }  // overwrite mode on entry (default insert)
  Entry& insert() {
    insert_ = true;
    return *this;
  }
  Entry& replace_on_type() {
    replace_on_type_ = true;
    return *this;
  }  // the first character typed (or pasted) replaces the shown value; a cursor or deleting
     // key first makes it an ordinary edit
  Entry& help(std::string topic) {
    help_ = std::move(topic);
    return *this;
  }
  Entry& color(Attr a) {
    attr_ = a;
    has_attr_ = true;
    return *this;
  }
  Entry& width(int w) {
    width_ = w;
    return *this;
  }  // shown width (default: the binding's)

  bool is_required() const { return required_; }
  bool is_upper() const { return upper_; }
  bool is_auto_exit() const { return auto_exit_; }
  bool is_insert() const { return insert_; }
  bool is_replace_on_type() const { return replace_on_type_; }
  const std::string& help_topic() const { return help_; }
  bool has_color() const { return has_attr_; }
  Attr attr() const { return attr_; }
  int shown_width() const { return width_; }

 private:
  bool required_ = false, upper_ = false, auto_exit_ = false, insert_ = true, has_attr_ = false,
       replace_on_type_ = false;
  Attr attr_ = 0;
  int width_ = 0;
  std::string help_;
};

// The kinds of field, one per declaring call: entry(), stop(), confirm_stop(), menu(), list(),
// repeated(), text_block().
enum class FieldKind { Entry, Stop, ConfirmStop, Menu, List, Repeated, TextBlock };

// One item of a menu bar (horizontal) or a vertical menu.
struct MenuItem {
  int row = 0;
  int col = 0;
  std::string text;  // shown as given (leading/trailing blanks included); the bar covers it
  std::string help;  // help line shown while the item is highlighted
  char letter = 0;   // selection letter (case ignored): selects the item and completes the menu
};

struct MenuLayout {
  std::vector<MenuItem> items;
  int help_row = 0;  // where the help line of the highlighted item goes (0: none)
  int help_col = 0;
  int help_width = 0;  // the help line is blanked to this width first (0: the longest help)
  Attr bar = pc_attr(Colour::Black, Colour::Grey);  // the highlighted item
  bool vertical = false;   // Up/Down move (else Left/Right); Home/End go to the first/last item
  std::string help_topic;  // own F1 topic (empty: the screen's)
};

// A scrolling list: N rows from top_row; the highlight bar covers bar_width columns from bar_col.
// The list's rows are drawn by a ListEngine (list_engine.hpp) or with set_list_row().
struct ListLayout {
  int top_row = 0;
  int rows = 0;
  int bar_col = 0;
  int bar_width = 0;
  Attr bar = pc_attr(Colour::Black, Colour::Grey);  // the highlighted row
  Attr attr = 0;                                    // the rows (0: the window's attribute)
};

// What accept() reports.
struct Accepted {
  int field = 0;    // the field completed (or whose wait a taken key ended)
  KeyCode key = 0;  // the key that completed it; 0 when a hidden stop was reached by select()
  int item = 0;     // menu: the highlighted item (1 = first); list: the highlighted row;
                    // repeated entry: the index of the repetition
  // key::Paste (lists only): the pasted text, and how many of its characters were left out
  // because code page 437 has nothing near them.
  std::string pasted;
  std::size_t dropped = 0;
};

class Form {
 public:
  explicit Form(Window& window, std::string help_topic = {});
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Window& window() { return window_; }
  Screen& screen() { return window_.screen(); }
  void set_help_topic(std::string topic) { help_topic_ = std::move(topic); }
  const std::string& help_topic() const { return help_topic_; }
  // Attribute of entry fields declared after this call (default: the window's).
  void set_entry_attr(Attr a) { entry_attr_ = a; }

  // ---- Elements, in the order of the screen's layout -------------------------------------
  // Static text (window attribute or attr). A byte 0 leaves that cell untouched.
  void text(int row, int col, std::string_view cp437);
  void text(int row, int col, std::string_view cp437, Attr attr);
  // One static line repeated down `count` rows (the sides of a box).
  void text_down(int row, int col, std::string_view cp437, int count);
  void text_down(int row, int col, std::string_view cp437, int count, Attr attr);
  // One character, len times.
  void repeat(int row, int col, char ch, int len);
  // A single-line separator across the window, joined to the frame.
  void separator(int row);
  // A single-line box from (top, left) to (bottom, right), its title (if any) in the top border
  // after one line character: the frame of a group of menu items.
  void frame_box(int top, int left, int bottom, int right, std::string_view title = {});
  // Colour area: len cells from (row, col) over `rows` rows take attr.
  void color(int row, int col, int len, Attr attr, int rows = 1);

  // Display field: shows the binding; redrawn by display(). Returns its display index.
  int display(int row, int col, Binding b, Attr attr = 0);
  template <std::size_t N>
  int display(int row, int col, Text<N>& t, Attr attr = 0) {
    return display(row, col, Binding::text(t), attr);
  }
  // Shows every display field again (their variables may have changed).
  void refresh_displays();

  // The next field declared is the form's field `field`: a form that names its fields by
  // constants (for the switches of its checks) declares each one through it,
  //   f.numbered(kCode).entry(5, 18, app.cat.CAT_CODE);
  // and a declaration out of that order throws std::logic_error as the form is built.
  Form& numbered(int field);

  // Entry field. Returns its field number.
  int entry(int row, int col, Binding b, Entry opts = {});
  template <std::size_t N>
  int entry(int row, int col, Text<N>& t, Entry opts = {}) {
    return entry(row, col, Binding::text(t), opts);
  }
  // Hidden stop that completes at once when reached (first and last stop of a form, start of a list).
  int stop();
  // Hidden stop that waits for a key and reports it (the delete confirmation); the cursor stays on it.
  int confirm_stop();
  // Menu bar or vertical menu. Enter completes it; Accepted::item is the chosen item.
  int menu(MenuLayout layout);
  // Scrolling list highlight bar. Up/Down inside the filled rows move the bar by themselves;
  // every other key (Up on row 1, Down on the last filled row included) completes the field,
  // and so does a paste (reported as key::Paste).
  int list(ListLayout layout);
  // One entry repeated `count` times across a row, `step` columns apart; index (1-based) tells
  // which repetition is edited. Enter on a repetition completes the field (reported with its
  // index) and moves to the next repetition, from the last to the next field; Esc goes back
  // one repetition, from the first to the previous field.
  template <std::size_t N, std::size_t M>
  int repeated(int row, int col, int step, std::array<Text<N>, M>& vars, int& index, Entry opts = {}) {
    std::vector<Binding> bs;
    for (auto& v : vars) bs.push_back(Binding::text(v));
    return repeated_entry(row, col, step, std::move(bs), index, opts);
  }
  int repeated_entry(int row, int col, int step, std::vector<Binding> cells, int& index, Entry opts);
  // A block of text lines edited as a whole (the 8 x 63 note text): arrows, Home/End, PgUp/PgDn
  // (first/last line), Backspace/Del (joining lines), Ins, Enter (splits the line in insert mode,
  // else goes to the next line), Ctrl-Y (deletes the line). Enter on the last line completes it.
  template <std::size_t N, std::size_t M>
  int text_block(int row, int col, std::array<Text<N>, M>& lines, Entry opts = {}) {
    std::vector<Binding> bs;
    for (auto& v : lines) bs.push_back(Binding::text(v));
    return text_block_entry(row, col, std::move(bs), opts);
  }
  int text_block_entry(int row, int col, std::vector<Binding> lines, Entry opts);

  int field_count() const;
  FieldKind field_kind(int field) const;
  int repeat_count(int field) const;  // repetitions of a repeated entry (1 for other fields)

  // ---- Operations ----------------------------------------------------------------------
  // Draws the static texts and colour areas and shows every field. accept() opens the form
  // when it has not been opened.
  void open();
  Accepted accept();

  // Keys the procedure handles itself; cleared with clear_keys() (set them before each wait).
  void take_keys(std::initializer_list<KeyCode> keys);
  void take_key(KeyCode k);
  void clear_keys();
  void release_key(KeyCode k);
  bool taken(KeyCode k) const;

  // The field accept() edits next.
  void select(int field);
  void select_current();   // the field last completed, again
  void select_previous();  // the field before the one last completed
  // Goes on from the field last completed as Enter does (the next repetition, else the next field).
  void advance();
  int current() const { return current_; }
  int last_completed() const { return last_completed_; }

  // Ranges of fields, inclusive; to == 0 means just `from`.
  void display_fields(int from, int to = 0);  // variables -> screen
  void display_all();
  void take_in(int from, int to = 0);  // screen -> variables
  void take_in_all();
  void erase(int from, int to = 0);  // blank the screen fields and clear the variables
  // Whether the text on the screen of an entry field may complete it (required, picture).
  bool valid(int field, int index = 0) const;

  void beep() { screen().beep(); }
  void place_cursor(int row, int col) { window_.place_cursor(row, col); }
  void hide_cursor() { window_.hide_cursor(); }
  int field_row(int field) const;  // window-relative
  int field_col(int field) const;

  // Menus.
  int menu_item(int field) const;
  void set_menu_item(int field, int item);
  // Lists.
  int list_row(int field) const;
  void set_list_row(int field, int row);
  int list_filled(int field) const;
  void set_list_filled(int field, int rows);  // the bar never goes below the filled rows
  const ListLayout& list_layout(int field) const;
  // Repeated entries: the index variable is the procedure's; this reads it.
  int repeat_index(int field) const;
  void set_repeat_index(int field, int index);

  struct Impl;

 private:
  // accept(): one part per kind of field. Each returns what accept() reports, or nothing when
  // Esc took the cursor back to another field, which accept() then edits.
  std::optional<Accepted> accept_stop(int field);
  std::optional<Accepted> accept_confirm(int field);
  std::optional<Accepted> accept_menu(int field);
  std::optional<Accepted> accept_list(int field);
  std::optional<Accepted> accept_cell(int field);  // an entry, or a repetition of a repeated entry
  std::optional<Accepted> accept_text_block(int field);
  // What one wait on a field brought: a key to handle, a taken key, a paste, or nothing (help
  // shown, an unmappable key beeped). On a text block's line below the first, Up is the block's
  // even when it is taken.
  struct Event;
  Event wait(int field, int block_line = -1);
  int declared();  // the number of the field just declared, checked against numbered()
  Accepted finish(int field, KeyCode key, int item);
  void go_next(int field);  // the next field, as after Enter
  bool go_back();           // the previous field, as after Esc; false on the first

  Window& window_;
  std::string help_topic_;
  Attr entry_attr_;
  std::unique_ptr<Impl> impl_;
  int current_ = 1;
  int last_completed_ = 0;
};

}  // namespace rostella
