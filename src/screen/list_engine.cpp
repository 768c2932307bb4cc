#include "screen/list_engine.hpp"

#include <algorithm>

#include "screen/stop_dialog.hpp"

namespace rostella {

ListEngine::ListEngine(Form& form, int list_field, ListSource& source, ListOptions options)
    : form_(form),
      field_(list_field),
      source_(source),
      options_(options),
      rows_(form.list_layout(list_field).rows) {}

int ListEngine::row() const {
  return form_.list_row(field_);
}

void ListEngine::set_row(int r) {
  form_.set_list_row(field_, std::clamp(r, 1, std::max(1, filled())));
}

const PageEntry* ListEngine::highlighted() const {
  const int r = row();
  return r >= 1 && r <= filled() ? &page_[static_cast<std::size_t>(r - 1)] : nullptr;
}

// ---- Reading -------------------------------------------------------------------------------

// One record; a failure is shown once and then counts as the end (Abort as it is).
ReadResult ListEngine::read(bool forward, PageEntry& out) {
  if (failed_) return ReadResult::End;
  const ReadResult r = forward ? source_.next(out) : source_.prev(out);
  if (r == ReadResult::Abort) aborted_ = true;
  if (r != ReadResult::Failed) return r;
  failed_ = true;
  stop_dialog(form_.screen(), source_.error_message());
  return ReadResult::End;
}

// Up to a page of records in one direction, in the list's order.
bool ListEngine::read_page(bool forward, std::vector<PageEntry>& out) {
  out.clear();
  while (static_cast<int>(out.size()) < rows_) {
    PageEntry e;
    const ReadResult r = read(forward, e);
    if (r == ReadResult::Abort) return false;
    if (r == ReadResult::End) break;
    out.push_back(std::move(e));
  }
  if (!forward) std::reverse(out.begin(), out.end());
  return true;
}

// ---- Drawing -------------------------------------------------------------------------------

void ListEngine::draw_row(int r) {
  const ListLayout& layout = form_.list_layout(field_);
  std::string text = r <= filled() ? page_[static_cast<std::size_t>(r - 1)].text : std::string();
  text.resize(static_cast<std::size_t>(layout.bar_width), ' ');
  form_.window().write(layout.top_row + r - 1, layout.bar_col, text, layout.attr);
}

void ListEngine::draw_page(int highlight) {
  for (int r = 1; r <= rows_; ++r) draw_row(r);
  form_.set_list_filled(field_, filled());
  set_row(highlight);
}

void ListEngine::redraw() {
  draw_page(row());
}

void ListEngine::finish(ListSource::Change how, int r) {
  source_.page_changed(page_, how);
  draw_page(r);
}

void ListEngine::draw_locator() {
  if (options_.locator_width <= 0) return;
  Window& w = form_.window();
  std::string t = locator_;
  t.resize(static_cast<std::size_t>(options_.locator_width), ' ');
  w.write(options_.locator_row, options_.locator_col, t,
          options_.locator_attr ? options_.locator_attr : w.attr());
  if (locator_.empty()) {
    w.hide_cursor();
  } else {
    w.place_cursor(options_.locator_row, options_.locator_col + static_cast<int>(locator_.size()));
  }
}

void ListEngine::type_locator(char ch) {
  if (static_cast<int>(locator_.size()) >= options_.locator_width) return;
  locator_.push_back(ch);
  locator_changed_ = true;
}

void ListEngine::locator_edited() {
  set_row(1);
  draw_locator();
}

void ListEngine::clear_locator() {
  const bool had = !locator_.empty();
  locator_.clear();
  locator_changed_ = false;
  if (had) draw_locator();
}

// ---- Page building -------------------------------------------------------------------------

bool ListEngine::first_page(int highlight) {
  source_.seek_start();
  std::vector<PageEntry> got;
  if (!read_page(true, got)) return false;
  page_ = std::move(got);
  finish(ListSource::Change::Rebuilt, highlight);
  return true;
}

bool ListEngine::show_first() {
  const Operation op(*this);
  return first_page(1);
}

bool ListEngine::fill_from_end(int keep_row, bool last_row) {
  source_.seek_end();
  std::vector<PageEntry> got;
  if (!read_page(false, got)) return false;
  // Fewer than N from the end: the whole list, which is the first page. Ctrl-PgDn still puts
  // the bar on the last record, where Del or Enter right after it is meant to act.
  if (static_cast<int>(got.size()) < rows_) {
    if (!failed_ && !last_row) return first_page(1);
    if (got.empty()) return true;  // nothing read: the page stays as it was
  }
  page_ = std::move(got);
  finish(ListSource::Change::Rebuilt, last_row ? filled() : keep_row);
  return true;
}

bool ListEngine::show_last() {
  const Operation op(*this);
  return fill_from_end(row(), true);
}

// A forward page just read: the rebuild rules for what it found.
bool ListEngine::forward_page(std::vector<PageEntry> got, int highlight_recno, int keep_row) {
  if (got.empty()) return failed_ || fill_from_end(keep_row, false);
  if (static_cast<int>(got.size()) < rows_ && options_.fill == ListOptions::Fill::KeepFull && !failed_) {
    source_.seek_end();
    std::vector<PageEntry> tail;
    if (!read_page(false, tail)) return false;
    got = std::move(tail);
  }
  page_ = std::move(got);
  int r = keep_row;
  if (highlight_recno != 0)
    for (std::size_t i = 0; i < page_.size(); ++i)
      if (page_[i].recno == highlight_recno) r = static_cast<int>(i) + 1;
  finish(ListSource::Change::Rebuilt, std::clamp(r, 1, std::max(1, filled())));
  return true;
}

bool ListEngine::show_at(const PageEntry& target) {
  const Operation op(*this);
  source_.seek_before(target);
  std::vector<PageEntry> got;
  if (!read_page(true, got)) return false;
  // The first record read is the target, or the one after where it was (a key looked up by
  // value alone, recno 0, lands there too): that record is highlighted.
  const std::int32_t highlight = got.empty() ? target.recno : got.front().recno;
  return forward_page(std::move(got), highlight, 1);
}

bool ListEngine::refresh() {
  const Operation op(*this);
  if (page_.empty()) return show_first();
  const PageEntry first = page_.front();
  const int keep = row();
  source_.seek_before(first);
  std::vector<PageEntry> got;
  if (!read_page(true, got)) return false;
  return forward_page(std::move(got), 0, keep);
}

bool ListEngine::locate(std::string_view text) {
  const Operation op(*this);
  source_.seek_locator(text);
  std::vector<PageEntry> got;
  if (!read_page(true, got)) return false;
  if (got.empty()) {
    if (failed_) return true;
    // Past the last record: the last record alone.
    source_.seek_end();
    PageEntry e;
    const ReadResult r = read(false, e);
    if (r == ReadResult::Abort) return false;
    if (r == ReadResult::Ok) got.push_back(std::move(e));
  }
  page_ = std::move(got);
  finish(ListSource::Change::Rebuilt, 1);
  return true;
}

ReadResult ListEngine::read_before(const PageEntry& e, PageEntry& out) {
  const Operation op(*this);
  source_.seek_before(e);
  return read(false, out);
}

bool ListEngine::page_down() {
  if (page_.empty()) return true;
  source_.seek_after(page_.back());
  std::vector<PageEntry> got;
  if (!read_page(true, got)) return false;
  if (got.empty()) {
    set_row(filled());
    return true;
  }
  return forward_page(std::move(got), 0, row());
}

bool ListEngine::page_up() {
  if (page_.empty()) return true;
  source_.seek_before(page_.front());
  std::vector<PageEntry> got;
  if (!read_page(false, got)) return false;
  const int keep = row();
  // Fewer than N before the page: the first page, the bar on its line, unless the list was at
  // the top already.
  if (static_cast<int>(got.size()) < rows_) return failed_ || first_page(got.empty() ? 1 : keep);
  page_ = std::move(got);
  finish(ListSource::Change::Rebuilt, keep);
  return true;
}

bool ListEngine::scroll_down_one() {
  if (page_.empty()) return true;
  source_.seek_after(page_.back());
  PageEntry e;
  const ReadResult r = read(true, e);
  if (r == ReadResult::Abort) return false;
  if (r == ReadResult::End) return true;
  const ListLayout& layout = form_.list_layout(field_);
  if (filled() < rows_) {
    page_.push_back(std::move(e));
  } else {
    page_.erase(page_.begin());
    page_.push_back(std::move(e));
    form_.window().scroll(layout.top_row, layout.bar_col, rows_, layout.bar_width, 1);
  }
  finish(ListSource::Change::ScrolledUp, filled());
  return true;
}

bool ListEngine::scroll_up_one() {
  if (page_.empty()) return true;
  source_.seek_before(page_.front());
  PageEntry e;
  const ReadResult r = read(false, e);
  if (r == ReadResult::Abort) return false;
  if (r == ReadResult::End) return true;
  const ListLayout& layout = form_.list_layout(field_);
  page_.insert(page_.begin(), std::move(e));
  if (filled() > rows_) page_.pop_back();
  form_.window().scroll(layout.top_row, layout.bar_col, rows_, layout.bar_width, -1);
  finish(ListSource::Change::ScrolledDown, 1);
  return true;
}

// ---- The key loop --------------------------------------------------------------------------

ListEngine::Event ListEngine::accept() {
  const bool has_locator = options_.locator_width > 0;
  for (;;) {
    if (aborted_) return {0, field_, row(), true};
    form_.select(field_);
    // While a locator is typed, Up and Down must reach the list so they can clear it; they are
    // released again however accept() ends.
    struct Release {
      Form& form;
      bool up = false, down = false;
      ~Release() {
        if (up) form.release_key(key::Up);
        if (down) form.release_key(key::Down);
      }
    } release{form_};
    if (has_locator && !locator_.empty()) {
      release.up = !form_.taken(key::Up);
      release.down = !form_.taken(key::Down);
      form_.take_keys({key::Up, key::Down});
      draw_locator();
    } else {
      form_.window().hide_cursor();
    }
    const Accepted a = form_.accept();
    const Operation op(*this);  // the paging this key asks for
    const bool procedure_key =
        form_.taken(a.key) && !((a.key == key::Up && release.up) || (a.key == key::Down && release.down));
    const KeyCode k = a.key;

    if (a.field != field_) {
      clear_locator();
      return {k, a.field, row(), false};
    }
    if (k == key::Paste) {
      // On the locator a paste is the same characters typed, cut at its width; one beep when
      // the code page could not hold some of them. A list without a locator ignores it.
      if (has_locator) {
        for (char ch : a.pasted) {
          if (ch == '\n') ch = ' ';
          if (key::printable(static_cast<unsigned char>(ch))) type_locator(ch);
        }
        if (a.dropped > 0) form_.beep();
        locator_edited();
      }
      continue;
    }
    if (has_locator && !procedure_key) {
      if (key::printable(k)) {
        type_locator(static_cast<char>(k));
        locator_edited();
        continue;
      }
      if (k == key::Backspace) {
        if (!locator_.empty()) {
          locator_.pop_back();
          locator_changed_ = true;
        }
        locator_edited();
        continue;
      }
      if (k == key::Enter && locator_changed_ && !locator_.empty() && row() == 1) {
        locator_changed_ = false;
        if (!locate(locator_)) return {0, field_, row(), true};
        draw_locator();
        continue;
      }
    }
    clear_locator();
    if (procedure_key) return {k, a.field, row(), false};

    bool ok = true;
    switch (k) {
      case key::Up:
        if (row() > 1)
          set_row(row() - 1);
        else
          ok = scroll_up_one();
        break;
      case key::Down:
        if (row() < filled())
          set_row(row() + 1);
        else
          ok = scroll_down_one();
        break;
      case key::PgDn:
        ok = page_down();
        break;
      case key::PgUp:
        ok = page_up();
        break;
      case key::CtrlPgUp:
        ok = show_first();
        break;
      case key::CtrlPgDn:
        ok = show_last();
        break;
      default:
        return {k, a.field, row(), false};
    }
    if (!ok) return {0, field_, row(), true};
  }
}

}  // namespace rostella
