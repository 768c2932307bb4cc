// The mechanics of every scrolling list, in one place: the page table (one entry per shown row),
// Down on the last row and Up on the first (scroll by one), PgDn, PgUp, Ctrl-PgUp, Ctrl-PgDn,
// the rebuild rules, and the typed locator (a paste goes into it as typed). A list's own reads
// come from its ListSource; the keys the list does not handle itself (Ins, Enter, Del, F-keys,
// Esc...) go back to its procedure.
// A list of records with an add/change/delete form hands those keys to the list loop
// (screen/record_list.hpp: browse_records) instead of the loop below.
//
//   Form f(win, "SH_CATS");
//   f.stop();                                                       // field 1
//   const int lst = f.list({.top_row = 4, .rows = 18, .bar_col = 2, .bar_width = 38});
//   CatSource src(app);                                             // a ListSource
//   ListEngine list(f, lst, src, {.fill = ListOptions::Fill::KeepFull});
//   list.show_first();
//   for (;;) {
//     if (list.empty()) { ...add form...; }
//     ListEngine::Event e = list.accept();
//     if (e.aborted || e.key == key::Esc || e.key == key::ShiftEsc) return;
//     if (e.key == key::Enter) { const PageEntry* row = list.highlighted(); ... }
//   }
//
// Rebuild rules: a forward fill that finds no record at all (and did not start at the beginning)
// fills backwards from the end instead; a forward fill with fewer than N records shows them and
// blanks the other rows (Fill::Short) or, with Fill::KeepFull, shows the last N records of the
// key; a backward fill with fewer than N records shows the first page with the highlight on row
// 1, except that Ctrl-PgDn keeps it on the last record and PgUp on its row (row 1 when the page
// was the first already). Otherwise the highlighted row number stays across rebuilds, never
// past the last filled row.
//
// A read that fails (ReadResult::Failed) is no end of the list: the stop dialog shows the
// source's error_message(), and after Enter the list shows what it read before the failure,
// or, when that was nothing, stays as it was (failed() tells the procedure, so that a list
// that could read nothing at all is left rather than taken for an empty file).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/form.hpp"

namespace rostella {

// One row of the page table: what the source needs to find the record again, and the row's text.
struct PageEntry {
  std::int32_t recno = 0;  // the record's position in its file
  std::string keys;        // the key values as read (the source's own layout)
  std::string text;        // the row as shown, from the bar's first column (cut at its width)
  std::string extra;       // free for the source (e.g. the undittoed column text)
};

enum class ReadResult {
  Ok,      // out holds the record read
  End,     // no further record in that direction
  Abort,   // the list must end now (e.g. the user stopped a slow filtered fill)
  Failed,  // the file could not be read (error_message() says why)
};

// Reads of one list. After any seek the engine reads in one direction only, until the next seek.
class ListSource {
 public:
  virtual ~ListSource() = default;
  virtual void seek_start() = 0;                     // next(): the first record
  virtual void seek_end() = 0;                       // prev(): the last record
  virtual void seek_before(const PageEntry& e) = 0;  // next(): e's record (or the first after where
                                                     // it was); prev(): the record before e
  virtual void seek_after(const PageEntry& e) = 0;   // next(): the record after e; prev(): e's record
  // Lists with a locator: next() gives the first record whose key is equal to or after text.
  virtual void seek_locator(std::string_view /*text*/) { seek_start(); }
  // Read on in the current order, skipping records a filter refuses; fill out (recno, keys, text).
  virtual ReadResult next(PageEntry& out) = 0;
  virtual ReadResult prev(PageEntry& out) = 0;
  // After Failed: the file's name and error, as the stop dialog shows them.
  virtual std::string error_message() const { return {}; }

  // Called after the page changed and before it is drawn; the source may change row texts
  // (e.g. ditto marks). ScrolledUp: Down on the last row brought a new bottom row;
  // ScrolledDown: Up on the first row brought a new top row.
  enum class Change { Rebuilt, ScrolledUp, ScrolledDown };
  virtual void page_changed(std::vector<PageEntry>& /*rows*/, Change /*how*/) {}
};

struct ListOptions {
  enum class Fill { Short, KeepFull };
  Fill fill = Fill::Short;
  // The typed locator ("Find:" text): where it is shown and how many characters it holds
  // (width 0: the list has no locator).
  int locator_row = 0;
  int locator_col = 0;
  int locator_width = 0;
  Attr locator_attr = 0;  // 0: the window's attribute
};

class ListEngine {
 public:
  ListEngine(Form& form, int list_field, ListSource& source, ListOptions options = {});

  // Page building. Each returns false when the source aborted (aborted() is then true).
  bool show_first();                      // Ctrl-PgUp: the first page, highlight on row 1
  bool show_last();                       // Ctrl-PgDn: the last page, highlight on its last row
  bool show_at(const PageEntry& target);  // a page from target (or the first record after
                                          // where it was), target highlighted
  bool refresh();                         // rebuild from the current first row, same highlight
  bool locate(std::string_view text);     // the page from the first record >= text; past the
                                          // last record: the last record alone
  // The record before e in the list's order (e itself may be gone): Ok and out, End when e
  // was the first, Abort (aborted() is then true).
  ReadResult read_before(const PageEntry& e, PageEntry& out);

  struct Event {
    KeyCode key = 0;       // the key the list did not handle
    int field = 0;         // the field it was reported on (Esc may reach a hidden stop before the list)
    int row = 0;           // the highlighted row
    bool aborted = false;  // the source aborted a read
  };
  // Accepts on the list until a key it does not handle itself. Keys taken on the form (take_keys)
  // are reported too. The locator is cleared before any other key is reported.
  Event accept();

  bool empty() const { return page_.empty(); }
  int filled() const { return static_cast<int>(page_.size()); }
  int rows() const { return rows_; }
  int row() const;  // highlighted row, 1..N
  void set_row(int row);
  const PageEntry* highlighted() const;  // null on an empty page
  const std::vector<PageEntry>& page() const { return page_; }
  std::vector<PageEntry>& page() { return page_; }
  void redraw();  // after the procedure changed row texts
  const std::string& locator() const { return locator_; }
  void clear_locator();
  bool aborted() const { return aborted_; }
  bool failed() const { return failed_; }  // the last page building stopped on a failed read

 private:
  // Marks one page building asked for from outside: the first read that fails in it shows the
  // stop dialog, and the rebuild rules' second tries (from the end, the first page) are not
  // made after a failure.
  struct Operation {
    explicit Operation(ListEngine& e) : engine(e) {
      if (engine.depth_++ == 0) engine.failed_ = false;
    }
    ~Operation() { --engine.depth_; }
    ListEngine& engine;
  };
  ReadResult read(bool forward, PageEntry& out);
  bool read_page(bool forward, std::vector<PageEntry>& out);
  bool first_page(int highlight);
  bool fill_from_end(int keep_row, bool last_row);
  bool forward_page(std::vector<PageEntry> got, int highlight_recno, int keep_row);
  bool page_down();
  bool page_up();
  bool scroll_down_one();  // Down on the last row
  bool scroll_up_one();    // Up on the first row
  void draw_row(int row);
  void draw_page(int highlight);  // every row, the filled rows and the highlight
  void draw_locator();
  void type_locator(char ch);  // one character onto the locator, when it has room
  void locator_edited();       // the bar back on row 1 and the locator shown as it now is
  void finish(ListSource::Change how, int row);

  Form& form_;
  int field_;
  ListSource& source_;
  ListOptions options_;
  int rows_;
  std::vector<PageEntry> page_;
  std::string locator_;
  bool locator_changed_ = false;
  bool aborted_ = false;
  bool failed_ = false;
  int depth_ = 0;
};

}  // namespace rostella
