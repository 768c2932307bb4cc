/*
 * Finds a named topic in a text file of headed sections and shows it in a framed, scrolling
 * window. show_help takes the file path from the screen, lets read_help_topic scan the file, and
 * turns either failure result into a message. On success it loops, drawing the visible lines and
 * moving the index of the first one by key.
 */
#include "screen/help.hpp"

#include <algorithm>
#include <fstream>

#include "platform/cp437.hpp"
#include "screen/window.hpp"

namespace rostella {

namespace {

constexpr int kHelpTextWidth = 66;
constexpr int kHelpMaxRows = 22;  // the viewer window's height at most (frame included)

std::string rstrip(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
  return s;
}

// "[[NAME]]" gives NAME; anything else nothing.
bool topic_line(const std::string& line, std::string& name) {
  if (line.size() < 4 || line.compare(0, 2, "[[") != 0 || line.compare(line.size() - 2, 2, "]]") != 0)
    return false;
  name = line.substr(2, line.size() - 4);
  return true;
}

}  // namespace

// One pass takes the text from the matching heading up to the next heading of whatever name, so
// the first topic of a name wins. NoFile leaves out untouched; NoTopic leaves it empty.
HelpLookup read_help_topic(const std::filesystem::path& file, std::string_view name, HelpTopic& out) {
  std::ifstream in(file, std::ios::binary);
  if (file.empty() || !in) return HelpLookup::NoFile;
  out = {};
  std::string line;
  bool inside = false, found = false, have_title = false;
  while (std::getline(in, line)) {
    // The file is read as binary, so a CRLF line still ends in '\r' here; left in place it would
    // hide the closing "]]" of a heading.
    line = rstrip(line);
    std::string topic;
    if (topic_line(line, topic)) {
      if (inside) break;
      inside = topic == name;
      found = found || inside;
      continue;
    }
    if (!inside || line.compare(0, 2, ";;") == 0) continue;
    // Converted before measuring: code page 437 has one byte per character, so size() counts
    // screen columns, which UTF-8 bytes would not.
    std::string text = utf8_to_cp437(line).text;
    if (static_cast<int>(text.size()) > kHelpTextWidth) text.resize(kHelpTextWidth);
    if (!have_title) {
      // Blank lines ahead of the title are skipped; later ones stay as spacing, except at the
      // topic's end.
      if (text.empty()) continue;
      out.title = text;
      have_title = true;
    } else {
      out.lines.push_back(text);
    }
  }
  if (!found) return HelpLookup::NoTopic;
  while (!out.lines.empty() && out.lines.back().empty()) out.lines.pop_back();
  return HelpLookup::Found;
}

std::filesystem::path locate_help_file(const std::filesystem::path& program_dir) {
  // With an error code is_regular_file does not throw; a failed check counts as not there.
  std::error_code ec;
  const std::filesystem::path here = "NAMES.HLP";
  if (std::filesystem::is_regular_file(here, ec)) return here;
  const std::filesystem::path beside = program_dir / "NAMES.HLP";
  if (std::filesystem::is_regular_file(beside, ec)) return beside;
  const std::filesystem::path installed = program_dir.parent_path() / "share" / "rostella" / "NAMES.HLP";
  if (std::filesystem::is_regular_file(installed, ec)) return installed;
  return beside;  // none anywhere: the viewer says the file is missing, naming this one
}

void show_message(Screen& screen, std::string_view text) {
  // A frame column and two blanks on each side make the 6: a text of 20 gives 26 columns.
  const int cols = std::min(kScreenCols, static_cast<int>(text.size()) + 6);
  Window w(screen,
           {.rows = 5, .cols = cols, .attr = pc_attr(Colour::Black, Colour::Grey), .frame = Frame::Double});
  w.write(3, 4, text);
  w.hide_cursor();
  screen.read_key();
}

void show_help(Screen& screen, std::string_view topic) {
  if (topic.empty()) {
    show_message(screen, kNoHelpAvailable);
    return;
  }
  HelpTopic t;
  switch (read_help_topic(screen.help_file(), topic, t)) {
    case HelpLookup::NoFile:
      show_message(screen, kHelpFileNotFound);
      return;
    case HelpLookup::NoTopic:
      show_message(screen, kNoHelpForTopic);
      return;
    case HelpLookup::Found:
      break;
  }
  const int total = static_cast<int>(t.lines.size());
  // The 2 are the frame rows. One line gives 5 rows with a body of 3; 40 lines give 22 rows, a
  // body of 20 and a last_top of 20.
  const int rows = std::clamp(total + 2, 5, kHelpMaxRows);
  const int body = rows - 2;
  std::string title = " " + t.title + " ";
  Window w(screen, {.rows = rows,
                    .cols = kHelpTextWidth + 4,
                    .attr = pc_attr(Colour::Black, Colour::Grey),
                    .frame = Frame::Double,
                    .title = title});
  w.hide_cursor();
  int top = 0;  // index of the first line shown
  const int last_top = std::max(0, total - body);
  for (;;) {
    for (int r = 0; r < body; ++r) {
      const int i = top + r;
      std::string line = i < total ? t.lines[static_cast<std::size_t>(i)] : std::string();
      // Padded so that a short line wipes the longer one drawn there before a scroll.
      line.resize(kHelpTextWidth, ' ');
      w.write(2 + r, 3, line);
    }
    w.draw_frame();
    std::string hint = " Esc Close ";
    if (total > body)
      hint = (top > 0 ? std::string(1, box::kArrowUp) : std::string(" ")) +
             (top < last_top ? std::string(1, box::kArrowDown) : std::string(" ")) + hint;
    w.write(rows, w.cols() - static_cast<int>(hint.size()) - 1, hint);
    const KeyCode k = screen.read_key();
    if (k == key::Esc || k == key::Enter || k == key::ShiftEsc) return;
    // F1 in the viewer: the keys every screen shares, over the topic being read.
    if (k == key::F1 && topic != kKeysTopic) show_help(screen, kKeysTopic);
    // F1 matches nothing below, so after the nested viewer closes the loop redraws this topic with
    // top unchanged.
    if (k == key::Down)
      top = std::min(top + 1, last_top);
    else if (k == key::Up)
      top = std::max(top - 1, 0);
    else if (k == key::PgDn)
      top = std::min(top + body, last_top);
    else if (k == key::PgUp)
      top = std::max(top - body, 0);
    else if (k == key::Home || k == key::CtrlPgUp)
      top = 0;
    else if (k == key::End || k == key::CtrlPgDn)
      top = last_top;
  }
}

}  // namespace rostella
