#include "screen/form.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "data/text.hpp"
#include "screen/help.hpp"
#include "screen/line_edit.hpp"

namespace rostella {

namespace {

struct Paint {
  enum class Kind { Text, Down, Color, Separator } kind;
  int row, col;
  std::string text;
  Attr attr;
  int count;  // Down: rows; Color: rows
  int len;    // Color: columns
};

struct Display {
  int row, col;
  Binding binding;
  Attr attr;
};

}  // namespace

struct FieldState {
  FieldKind kind;
  int row = 0, col = 0;
  std::vector<Binding> cells;      // Entry: one; Repeated: the repetitions; Block: the lines
  std::vector<std::string> shown;  // what the screen shows of each cell
  Entry opts;
  Attr attr = 0;
  int width = 0;
  int step = 0;
  int* index = nullptr;  // Repeated: the procedure's index variable (1-based)
  MenuLayout menu;
  int menu_item = 1;
  ListLayout list;
  int list_row = 1;
  int list_filled = 0;
  int block_line = 0;  // Block: the line being edited (0-based)
  int block_col = 0;
};

struct Form::Impl {
  std::vector<Paint> paints;
  std::vector<Display> displays;
  std::vector<FieldState> fields;
  std::vector<KeyCode> taken;
  bool opened = false;
  int numbered = 0;              // the number the next field is declared under (0: any)
  KeyCode arrive_key = 0;        // the key that brought the cursor to the current field
  bool pending_advance = false;  // a repetition was completed with Enter: move on at the next accept
  int pending_from = 0;

  // The entry being edited.
  int pos = 0;
  bool insert = true;
};

Form::Form(Window& window, std::string help_topic)
    : window_(window),
      help_topic_(std::move(help_topic)),
      entry_attr_(window.attr()),
      impl_(std::make_unique<Impl>()) {}

Form::~Form() = default;

// ---- Declaration ---------------------------------------------------------------------------

void Form::text(int row, int col, std::string_view cp437) {
  text(row, col, cp437, window_.attr());
}
void Form::text(int row, int col, std::string_view cp437, Attr attr) {
  impl_->paints.push_back({Paint::Kind::Text, row, col, std::string(cp437), attr, 1, 0});
}
void Form::text_down(int row, int col, std::string_view cp437, int count) {
  text_down(row, col, cp437, count, window_.attr());
}
void Form::text_down(int row, int col, std::string_view cp437, int count, Attr attr) {
  impl_->paints.push_back({Paint::Kind::Down, row, col, std::string(cp437), attr, count, 0});
}
void Form::repeat(int row, int col, char ch, int len) {
  text(row, col, std::string(static_cast<std::size_t>(std::max(len, 0)), ch));
}
void Form::separator(int row) {
  impl_->paints.push_back({Paint::Kind::Separator, row, 1, {}, window_.attr(), 1, 0});
}
void Form::frame_box(int top, int left, int bottom, int right, std::string_view title) {
  const auto inner = static_cast<std::size_t>(std::max(right - left - 1, 0));
  std::string top_line(1, box::kSingleTL);
  if (!title.empty()) top_line += std::string(1, box::kSingleH) + " " + std::string(title) + " ";
  top_line.resize(inner + 1, box::kSingleH);
  top_line += box::kSingleTR;
  text(top, left, top_line);
  text_down(top + 1, left, std::string(1, box::kSingleV), bottom - top - 1);
  text_down(top + 1, right, std::string(1, box::kSingleV), bottom - top - 1);
  text(bottom, left, std::string(1, box::kSingleBL) + std::string(inner, box::kSingleH) + box::kSingleBR);
}
void Form::color(int row, int col, int len, Attr attr, int rows) {
  impl_->paints.push_back({Paint::Kind::Color, row, col, {}, attr, rows, len});
}

int Form::display(int row, int col, Binding b, Attr attr) {
  b.set_current_year(screen().clock().now().year);
  impl_->displays.push_back({row, col, std::move(b), attr ? attr : window_.attr()});
  if (impl_->opened) refresh_displays();
  return static_cast<int>(impl_->displays.size());
}

void Form::refresh_displays() {
  for (const Display& d : impl_->displays) window_.write(d.row, d.col, d.binding.format(), d.attr);
}

namespace {
FieldState make_field(FieldKind k, int row, int col) {
  FieldState f{k};
  f.row = row;
  f.col = col;
  return f;
}

// A field edited in cells (an entry, a repeated entry, a text block): shown as wide as its first
// cell's binding unless the options give a width, in the options' colour else entry_attr.
FieldState cells_field(FieldKind k, int row, int col, std::vector<Binding> cells, Entry opts,
                       Attr entry_attr) {
  FieldState f = make_field(k, row, col);
  f.width = opts.shown_width() > 0 ? opts.shown_width() : (cells.empty() ? 0 : cells.front().width());
  f.attr = opts.has_color() ? opts.attr() : entry_attr;
  f.opts = std::move(opts);
  f.shown.assign(cells.size(), std::string(static_cast<std::size_t>(f.width), ' '));
  f.cells = std::move(cells);
  return f;
}
}  // namespace

int Form::entry(int row, int col, Binding b, Entry opts) {
  b.set_current_year(screen().clock().now().year);
  std::vector<Binding> cells;
  cells.push_back(std::move(b));
  impl_->fields.push_back(
      cells_field(FieldKind::Entry, row, col, std::move(cells), std::move(opts), entry_attr_));
  return declared();
}

int Form::stop() {
  impl_->fields.push_back(make_field(FieldKind::Stop, 0, 0));
  return declared();
}

int Form::confirm_stop() {
  impl_->fields.push_back(make_field(FieldKind::ConfirmStop, 0, 0));
  return declared();
}

int Form::menu(MenuLayout layout) {
  FieldState f = make_field(FieldKind::Menu, layout.items.empty() ? 0 : layout.items.front().row,
                            layout.items.empty() ? 0 : layout.items.front().col);
  if (layout.help_width == 0)
    for (const MenuItem& it : layout.items)
      layout.help_width = std::max(layout.help_width, static_cast<int>(it.help.size()));
  f.menu = std::move(layout);
  impl_->fields.push_back(std::move(f));
  return declared();
}

int Form::list(ListLayout layout) {
  FieldState f = make_field(FieldKind::List, layout.top_row, layout.bar_col);
  if (layout.attr == 0) layout.attr = window_.attr();
  f.list = layout;
  impl_->fields.push_back(std::move(f));
  return declared();
}

int Form::repeated_entry(int row, int col, int step, std::vector<Binding> cells, int& index, Entry opts) {
  for (Binding& b : cells) b.set_current_year(screen().clock().now().year);
  FieldState f = cells_field(FieldKind::Repeated, row, col, std::move(cells), std::move(opts), entry_attr_);
  f.step = step;
  f.index = &index;
  impl_->fields.push_back(std::move(f));
  return declared();
}

int Form::text_block_entry(int row, int col, std::vector<Binding> lines, Entry opts) {
  impl_->fields.push_back(
      cells_field(FieldKind::TextBlock, row, col, std::move(lines), std::move(opts), entry_attr_));
  return declared();
}

Form& Form::numbered(int field) {
  impl_->numbered = field;
  return *this;
}

int Form::declared() {
  const int field = field_count();
  const int named = std::exchange(impl_->numbered, 0);
  if (named != 0 && named != field)
    throw std::logic_error("form " + help_topic_ + ": the field named " + std::to_string(named) +
                           " is declared as field " + std::to_string(field));
  return field;
}

int Form::field_count() const {
  return static_cast<int>(impl_->fields.size());
}

FieldKind Form::field_kind(int field) const {
  return impl_->fields.at(static_cast<std::size_t>(field - 1)).kind;
}

int Form::repeat_count(int field) const {
  const FieldState& f = impl_->fields.at(static_cast<std::size_t>(field - 1));
  return f.kind == FieldKind::Repeated ? static_cast<int>(f.cells.size()) : 1;
}

// ---- Drawing -------------------------------------------------------------------------------

namespace {

int cell_col(const FieldState& f, int i) {
  return f.col + i * f.step;
}
int cell_row(const FieldState& f, int i) {
  return f.kind == FieldKind::TextBlock ? f.row + i : f.row;
}

void draw_cell(Window& w, const FieldState& f, int i) {
  if (f.kind == FieldKind::Repeated)
    w.write(f.row, cell_col(f, i), f.shown[static_cast<std::size_t>(i)], f.attr);
  else
    w.write(cell_row(f, i), f.col, f.shown[static_cast<std::size_t>(i)], f.attr);
}

void draw_menu(Window& w, const FieldState& f) {
  const MenuLayout& m = f.menu;
  for (std::size_t i = 0; i < m.items.size(); ++i) {
    const MenuItem& it = m.items[i];
    w.write(it.row, it.col, it.text, static_cast<int>(i) + 1 == f.menu_item ? m.bar : w.attr());
  }
  if (m.help_row > 0 && f.menu_item >= 1 && f.menu_item <= static_cast<int>(m.items.size())) {
    std::string line = m.items[static_cast<std::size_t>(f.menu_item - 1)].help;
    line.resize(static_cast<std::size_t>(m.help_width), ' ');
    w.write(m.help_row, m.help_col, line);
  }
}

void draw_list_bar(Window& w, const FieldState& f) {
  const ListLayout& l = f.list;
  for (int r = 1; r <= l.rows; ++r)
    w.set_attr(l.top_row + r - 1, l.bar_col, l.bar_width,
               (r == f.list_row && r <= f.list_filled) ? l.bar : l.attr);
}

void draw_field(Window& w, const FieldState& f) {
  switch (f.kind) {
    case FieldKind::Entry:
    case FieldKind::Repeated:
    case FieldKind::TextBlock:
      for (std::size_t i = 0; i < f.shown.size(); ++i) draw_cell(w, f, static_cast<int>(i));
      break;
    case FieldKind::Menu:
      draw_menu(w, f);
      break;
    case FieldKind::List:
      draw_list_bar(w, f);
      break;
    default:
      break;
  }
}

// The screen text of a cell as the variable gives it; numbers are edited from the left.
std::string shown_of(const FieldState& f, const Binding& b) {
  std::string s = b.format();
  s.resize(static_cast<std::size_t>(f.width), ' ');
  return s;
}

std::string editing_text(const Binding& b, const std::string& shown) {
  if (b.kind() != Binding::Kind::Number) return shown;
  std::string t = shown;
  const std::size_t a = t.find_first_not_of(' ');
  if (a == std::string::npos) return t;
  std::string out = t.substr(a);
  out.resize(t.size(), ' ');
  return out;
}

}  // namespace

void Form::open() {
  Impl& m = *impl_;
  for (const Paint& p : m.paints) {
    switch (p.kind) {
      case Paint::Kind::Text:
      case Paint::Kind::Down:
        for (int r = 0; r < p.count; ++r)
          for (std::size_t i = 0; i < p.text.size(); ++i)
            if (p.text[i] != '\0')
              window_.write(p.row + r, p.col + static_cast<int>(i), std::string_view(&p.text[i], 1), p.attr);
        break;
      case Paint::Kind::Color:
        for (int r = 0; r < p.count; ++r) window_.set_attr(p.row + r, p.col, p.len, p.attr);
        break;
      case Paint::Kind::Separator:
        window_.separator(p.row);
        break;
    }
  }
  m.opened = true;
  refresh_displays();
  display_all();
}

void Form::display_fields(int from, int to) {
  if (to == 0) to = from;
  for (int n = std::max(from, 1); n <= std::min(to, field_count()); ++n) {
    FieldState& f = impl_->fields[static_cast<std::size_t>(n - 1)];
    for (std::size_t i = 0; i < f.cells.size(); ++i) f.shown[i] = shown_of(f, f.cells[i]);
    draw_field(window_, f);
  }
}

void Form::display_all() {
  display_fields(1, field_count());
}

void Form::take_in(int from, int to) {
  if (to == 0) to = from;
  for (int n = std::max(from, 1); n <= std::min(to, field_count()); ++n) {
    FieldState& f = impl_->fields[static_cast<std::size_t>(n - 1)];
    for (std::size_t i = 0; i < f.cells.size(); ++i) f.cells[i].parse(f.shown[i]);
  }
}

void Form::take_in_all() {
  take_in(1, field_count());
}

void Form::erase(int from, int to) {
  if (to == 0) to = from;
  for (int n = std::max(from, 1); n <= std::min(to, field_count()); ++n) {
    FieldState& f = impl_->fields[static_cast<std::size_t>(n - 1)];
    for (std::size_t i = 0; i < f.cells.size(); ++i) {
      f.cells[i].clear();
      f.shown[i] = shown_of(f, f.cells[i]);
    }
    draw_field(window_, f);
  }
}

bool Form::valid(int field, int index) const {
  if (field < 1 || field > field_count()) return true;
  const FieldState& f = impl_->fields[static_cast<std::size_t>(field - 1)];
  auto ok = [&](std::size_t i) {
    if (f.opts.is_required() && f.cells[i].empty(f.shown[i])) return false;
    return f.cells[i].valid(f.shown[i]);
  };
  if (f.kind == FieldKind::Repeated && index >= 1 && index <= static_cast<int>(f.cells.size()))
    return ok(static_cast<std::size_t>(index - 1));
  for (std::size_t i = 0; i < f.cells.size(); ++i)
    if (!ok(i)) return false;
  return true;
}

int Form::field_row(int field) const {
  const FieldState& f = impl_->fields.at(static_cast<std::size_t>(field - 1));
  return f.row;
}

int Form::field_col(int field) const {
  const FieldState& f = impl_->fields.at(static_cast<std::size_t>(field - 1));
  if (f.kind == FieldKind::Repeated && f.index)
    return cell_col(f, std::clamp(*f.index, 1, static_cast<int>(f.cells.size())) - 1);
  return f.col;
}

int Form::menu_item(int field) const {
  return impl_->fields.at(static_cast<std::size_t>(field - 1)).menu_item;
}
void Form::set_menu_item(int field, int item) {
  FieldState& f = impl_->fields.at(static_cast<std::size_t>(field - 1));
  f.menu_item = std::clamp(item, 1, std::max(1, static_cast<int>(f.menu.items.size())));
  if (impl_->opened) draw_menu(window_, f);
}

int Form::list_row(int field) const {
  return impl_->fields.at(static_cast<std::size_t>(field - 1)).list_row;
}
void Form::set_list_row(int field, int row) {
  FieldState& f = impl_->fields.at(static_cast<std::size_t>(field - 1));
  f.list_row = std::clamp(row, 1, std::max(1, f.list.rows));
  draw_list_bar(window_, f);
}
int Form::list_filled(int field) const {
  return impl_->fields.at(static_cast<std::size_t>(field - 1)).list_filled;
}
void Form::set_list_filled(int field, int rows) {
  FieldState& f = impl_->fields.at(static_cast<std::size_t>(field - 1));
  f.list_filled = std::clamp(rows, 0, f.list.rows);
  f.list_row = std::clamp(f.list_row, 1, std::max(1, f.list_filled));
  draw_list_bar(window_, f);
}
const ListLayout& Form::list_layout(int field) const {
  return impl_->fields.at(static_cast<std::size_t>(field - 1)).list;
}

int Form::repeat_index(int field) const {
  const FieldState& f = impl_->fields.at(static_cast<std::size_t>(field - 1));
  return f.index ? *f.index : 0;
}
void Form::set_repeat_index(int field, int index) {
  FieldState& f = impl_->fields.at(static_cast<std::size_t>(field - 1));
  if (f.index) *f.index = std::clamp(index, 1, static_cast<int>(f.cells.size()));
}

// ---- Keys and selection --------------------------------------------------------------------

void Form::take_keys(std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys) take_key(k);
}
void Form::take_key(KeyCode k) {
  if (!taken(k)) impl_->taken.push_back(k);
}
void Form::clear_keys() {
  impl_->taken.clear();
}
void Form::release_key(KeyCode k) {
  std::erase(impl_->taken, k);
}
bool Form::taken(KeyCode k) const {
  return std::find(impl_->taken.begin(), impl_->taken.end(), k) != impl_->taken.end();
}

void Form::select(int field) {
  current_ = std::clamp(field, 1, std::max(1, field_count()));
  impl_->arrive_key = 0;
  impl_->pending_advance = false;
}
void Form::advance() {
  const int from = last_completed_ > 0 ? last_completed_ : current_;
  if (from < 1 || from > field_count()) return;
  current_ = from;
  const FieldState& f = impl_->fields[static_cast<std::size_t>(from - 1)];
  if (f.kind == FieldKind::Repeated) {
    impl_->pending_advance = true;
    impl_->pending_from = from;
    return;
  }
  impl_->pending_advance = false;
  go_next(from);
}

void Form::select_current() {
  select(last_completed_ > 0 ? last_completed_ : current_);
}
void Form::select_previous() {
  select(std::max(1, (last_completed_ > 0 ? last_completed_ : current_) - 1));
}

// ---- accept() ------------------------------------------------------------------------------

namespace {

// The line edit of cell i of f in the picture of b, with the cursor and the insert mode given.
LinePicture picture_of(const FieldState& f, const Binding& b) {
  return {.date = b.kind() == Binding::Kind::Date,
          .number = b.kind() == Binding::Kind::Number,
          .upper = f.opts.is_upper()};
}

LineEdit edit_cell(FieldState& f, int i, const Binding& b, int& pos, bool& insert) {
  return {f.shown[static_cast<std::size_t>(i)], f.width, pos, insert, picture_of(f, b)};
}

}  // namespace

struct Form::Event {
  std::optional<KeyCode> key;    // a key for the field to handle
  std::optional<KeyCode> taken;  // a taken key ended the wait
  std::optional<InputEvent> paste;
};

Accepted Form::finish(int field, KeyCode k, int item) {
  last_completed_ = field;
  screen().hide_cursor();
  return Accepted{field, k, item};
}

void Form::go_next(int field) {
  Impl& m = *impl_;
  if (field >= field_count()) return;
  current_ = field + 1;
  m.arrive_key = key::Enter;
  FieldState& nf = m.fields[static_cast<std::size_t>(current_ - 1)];
  if (nf.kind == FieldKind::Repeated && nf.index) *nf.index = 1;
}

bool Form::go_back() {
  Impl& m = *impl_;
  if (current_ <= 1) return false;
  --current_;
  m.arrive_key = key::Esc;
  FieldState& pf = m.fields[static_cast<std::size_t>(current_ - 1)];
  if (pf.kind == FieldKind::Repeated && pf.index) *pf.index = static_cast<int>(pf.cells.size());
  return true;
}

Form::Event Form::wait(int field, int block_line) {
  const FieldState& f = impl_->fields[static_cast<std::size_t>(field - 1)];
  InputEvent e = screen().read_event();
  if (e.kind == InputEvent::Kind::Paste) return {.paste = std::move(e)};
  const KeyCode k = e.key;
  if (taken(k) && !(k == key::Up && block_line > 0)) return {.taken = k};
  if (k == key::F1) {
    const std::string& own = f.kind == FieldKind::Menu ? f.menu.help_topic : f.opts.help_topic();
    const CursorState c = screen().cursor();
    show_help(screen(), own.empty() ? help_topic_ : own);
    if (c.visible)
      screen().place_cursor(c.row, c.col);
    else
      screen().hide_cursor();
    return {};
  }
  if (k == key::Unmappable) {
    beep();
    return {};
  }
  return {.key = k};
}

Accepted Form::accept() {
  Impl& m = *impl_;
  if (!m.opened) open();
  if (field_count() == 0) return {};

  // A repetition completed with Enter moves on now (unless the procedure selected a field).
  if (m.pending_advance) {
    m.pending_advance = false;
    FieldState& f = m.fields[static_cast<std::size_t>(m.pending_from - 1)];
    if (current_ == m.pending_from && f.index) {
      if (*f.index < static_cast<int>(f.cells.size())) {
        ++*f.index;
      } else if (current_ < field_count()) {
        ++current_;
        m.arrive_key = key::Enter;
      }
    }
  }

  for (;;) {
    const int n = current_;
    std::optional<Accepted> a;
    switch (m.fields[static_cast<std::size_t>(n - 1)].kind) {
      case FieldKind::Stop:
        a = accept_stop(n);
        break;
      case FieldKind::ConfirmStop:
        a = accept_confirm(n);
        break;
      case FieldKind::Menu:
        a = accept_menu(n);
        break;
      case FieldKind::List:
        a = accept_list(n);
        break;
      case FieldKind::Entry:
      case FieldKind::Repeated:
        a = accept_cell(n);
        break;
      case FieldKind::TextBlock:
        a = accept_text_block(n);
        break;
    }
    if (a) return *a;
  }
}

std::optional<Accepted> Form::accept_stop(int n) {
  Impl& m = *impl_;
  const KeyCode k = m.arrive_key;
  // A stop reached going back lets the next accept go on backwards (the first field has nothing
  // before it: the next accept takes it as reached afresh); otherwise forwards.
  Accepted a = finish(n, k, 0);
  if (k == key::Esc) {
    if (!go_back()) m.arrive_key = 0;
    return a;
  }
  go_next(n);
  if (current_ == n) m.arrive_key = 0;
  return a;
}

std::optional<Accepted> Form::accept_confirm(int n) {
  screen().hide_cursor();
  for (;;) {
    const Event e = wait(n);
    if (e.taken) return finish(n, *e.taken, 0);
    if (e.key) return finish(n, *e.key, 0);
  }
}

std::optional<Accepted> Form::accept_menu(int n) {
  FieldState& f = impl_->fields[static_cast<std::size_t>(n - 1)];
  screen().hide_cursor();
  draw_menu(window_, f);
  const int count = static_cast<int>(f.menu.items.size());
  const KeyCode prev = f.menu.vertical ? key::Up : key::Left;
  const KeyCode next = f.menu.vertical ? key::Down : key::Right;
  auto chosen = [&](KeyCode k) {
    Accepted a = finish(n, k, f.menu_item);
    go_next(n);
    return a;
  };
  for (;;) {
    const Event e = wait(n);
    if (e.taken) return finish(n, *e.taken, f.menu_item);
    if (!e.key || count == 0) continue;
    const KeyCode k = *e.key;
    if (k == prev) {
      f.menu_item = f.menu_item > 1 ? f.menu_item - 1 : count;
    } else if (k == next) {
      f.menu_item = f.menu_item < count ? f.menu_item + 1 : 1;
    } else if (k == key::Home) {
      f.menu_item = 1;
    } else if (k == key::End) {
      f.menu_item = count;
    } else if (k == key::Enter) {
      return chosen(k);
    } else if (k == key::Esc) {
      if (go_back()) return std::nullopt;
      return finish(n, k, f.menu_item);
    } else if (key::printable(k)) {
      const char c = upper_of(static_cast<char>(k));
      for (int i = 0; i < count; ++i) {
        const char letter = f.menu.items[static_cast<std::size_t>(i)].letter;
        if (letter != 0 && upper_of(letter) == c) {
          f.menu_item = i + 1;
          draw_menu(window_, f);
          return chosen(key::Enter);
        }
      }
    }
    draw_menu(window_, f);
  }
}

std::optional<Accepted> Form::accept_list(int n) {
  FieldState& f = impl_->fields[static_cast<std::size_t>(n - 1)];
  // The cursor is the list's (a locator shows it after its text).
  for (;;) {
    Event e = wait(n);
    if (e.taken) return finish(n, *e.taken, f.list_row);
    if (e.paste) {
      Accepted a = finish(n, key::Paste, f.list_row);
      a.pasted = std::move(e.paste->text);
      a.dropped = e.paste->dropped;
      return a;
    }
    if (!e.key) continue;
    const KeyCode k = *e.key;
    if (k == key::Up && f.list_row > 1) {
      set_list_row(n, f.list_row - 1);
    } else if (k == key::Down && f.list_row < f.list_filled) {
      set_list_row(n, f.list_row + 1);
    } else if (k == key::Esc) {
      if (go_back()) return std::nullopt;
      return finish(n, k, f.list_row);
    } else {
      return finish(n, k, f.list_row);
    }
  }
}

namespace {

// Shows the edited cell's text as it is edited (numbers from the left) and puts a valid text
// into its variable, shown again as the variable gives it.
void start_editing(Window& w, FieldState& f, int i) {
  std::string& s = f.shown[static_cast<std::size_t>(i)];
  s = editing_text(f.cells[static_cast<std::size_t>(i)], s);
  draw_cell(w, f, i);
}
void store(Window& w, FieldState& f, int i) {
  const Binding& b = f.cells[static_cast<std::size_t>(i)];
  std::string& s = f.shown[static_cast<std::size_t>(i)];
  if (b.valid(s)) b.parse(s);
  s = shown_of(f, b);
  draw_cell(w, f, i);
}

}  // namespace

std::optional<Accepted> Form::accept_cell(int n) {
  Impl& m = *impl_;
  FieldState& f = m.fields[static_cast<std::size_t>(n - 1)];
  const bool repeated = f.kind == FieldKind::Repeated;
  if (f.cells.empty()) {
    Accepted a = finish(n, m.arrive_key, 0);
    go_next(n);
    return a;
  }
  int ci = 0;  // the cell edited: the repetition of a repeated entry
  if (repeated && f.index) {
    *f.index = std::clamp(*f.index, 1, static_cast<int>(f.cells.size()));
    ci = *f.index - 1;
  }
  const int idx = repeated ? ci + 1 : 0;  // what Accepted::item reports
  const int width = f.width;
  const Binding& b = f.cells[static_cast<std::size_t>(ci)];
  const bool date = b.kind() == Binding::Kind::Date;
  m.insert = f.opts.is_insert() && !date;
  m.pos = 0;
  start_editing(window_, f, ci);
  std::string& s = f.shown[static_cast<std::size_t>(ci)];
  LineEdit ed = edit_cell(f, ci, b, m.pos, m.insert);
  // Until a cursor or deleting key, what is shown is a value to type over, not to edit.
  bool replace = f.opts.is_replace_on_type();
  auto start_afresh = [&] {
    if (!replace) return;
    replace = false;
    s.assign(static_cast<std::size_t>(width), ' ');
    m.pos = 0;
  };

  for (;;) {
    draw_cell(window_, f, ci);
    window_.place_cursor(f.row, (repeated ? cell_col(f, ci) : f.col) + std::min(m.pos, width - 1));
    Event e = wait(n);
    if (e.taken) {
      store(window_, f, ci);
      return finish(n, *e.taken, idx);
    }
    if (e.paste) {
      // The characters as typed, cut where the field is full; one beep for a paste that lost
      // any (no room, not for this picture, nothing near in the code page).
      start_afresh();
      if (!ed.paste(e.paste->text) || e.paste->dropped > 0) beep();
      continue;
    }
    if (!e.key) continue;
    const KeyCode k = *e.key;
    bool complete = false;
    if (key::printable(k)) {
      start_afresh();
      if (!ed.type(static_cast<char>(k))) {
        beep();
      } else if (m.pos >= width) {
        if (f.opts.is_auto_exit())
          complete = true;
        else
          m.pos = width - 1;
      }
    } else if (ed.key(k)) {
      replace = false;
    } else if (k == key::Enter) {
      complete = true;
    } else if (k == key::Esc) {
      store(window_, f, ci);
      if (repeated && ci > 0) {
        --*f.index;
        return std::nullopt;
      }
      if (go_back()) return std::nullopt;
      return finish(n, k, idx);
    }
    if (!complete) continue;
    if (!valid(n, idx) || !b.valid(s)) {
      beep();
      // A refused automatic exit leaves the cursor past the last position: back onto it.
      m.pos = std::min(m.pos, width - 1);
      continue;
    }
    store(window_, f, ci);
    Accepted a = finish(n, k, idx);
    if (repeated) {
      m.pending_advance = true;
      m.pending_from = n;
    } else {
      go_next(n);
    }
    return a;
  }
}

std::optional<Accepted> Form::accept_text_block(int n) {
  Impl& m = *impl_;
  FieldState& f = m.fields[static_cast<std::size_t>(n - 1)];
  const int lines = static_cast<int>(f.cells.size());
  if (m.arrive_key == key::Esc) f.block_line = lines - 1;
  f.block_line = std::clamp(f.block_line, 0, std::max(0, lines - 1));
  if (f.cells.empty()) {
    Accepted a = finish(n, m.arrive_key, 0);
    go_next(n);
    return a;
  }
  const int width = f.width;
  const Binding& b = f.cells.front();
  const bool date = b.kind() == Binding::Kind::Date;
  m.insert = f.opts.is_insert() && !date;
  int line = f.block_line;
  start_editing(window_, f, line);
  m.pos = std::clamp(f.block_col, 0, width - 1);
  auto store_all = [&] {
    for (int i = 0; i < lines; ++i) store(window_, f, i);
  };
  auto redraw = [&] {
    for (int i = 0; i < lines; ++i) draw_cell(window_, f, i);
  };
  // Where the cursor was, for the next accept on the block.
  auto keep_place = [&] {
    f.block_line = line;
    f.block_col = m.pos;
  };

  for (;;) {
    draw_cell(window_, f, line);
    window_.place_cursor(cell_row(f, line), f.col + std::min(m.pos, width - 1));
    Event e = wait(n, line);
    if (e.taken) {
      store_all();
      keep_place();
      return finish(n, *e.taken, 0);
    }
    TextBlockEdit block{f.shown, width, line, m.pos, m.insert, picture_of(f, b)};
    if (e.paste) {
      // Each pasted line goes on a line of the block of its own, from the cursor down; what
      // finds no line left is dropped, with the beep.
      const bool all = block.paste(e.paste->text) && e.paste->dropped == 0;
      redraw();
      if (!all) beep();
      continue;
    }
    if (!e.key) continue;
    const KeyCode k = *e.key;
    const BlockStep step = block.key(k);
    if (step != BlockStep::NotMine) {
      redraw();
      if (step == BlockStep::Refused) beep();
      continue;
    }
    if (k == key::Enter) {
      if (!valid(n)) {
        beep();
        m.pos = std::min(m.pos, width - 1);
        continue;
      }
      store_all();
      f.block_line = 0;
      f.block_col = 0;
      Accepted a = finish(n, k, 0);
      go_next(n);
      return a;
    } else if (k == key::Esc) {
      store_all();
      keep_place();
      if (go_back()) return std::nullopt;
      return finish(n, k, 0);
    }
    m.pos = std::clamp(m.pos, 0, width - 1);
  }
}

}  // namespace rostella
