// PRT_LBLS: mailing labels in the format of Setup 1, one to four across: copies of the label of the
// name in the buffer (LABEL_MODE PRINT_ONE_NAME, "How many copies?"), or a title label and one
// label for each selected name (PRINT_SELECTION, through IO_SUB).
#include <array>
#include <string>

#include "printing/printing.hpp"
#include "procedures/catalogue.hpp"
#include "rules/address_block.hpp"
#include "rules/line_group.hpp"
#include "screen/form.hpp"
#include "system/colours.hpp"
#include "system/output_job.hpp"

namespace rostella {

namespace {

using Label = std::array<Text<33>, 5>;

int across_of(int format) {
  if (format <= 2) return 1;
  if (format <= 5) return 2;
  if (format <= 8) return 3;
  return 4;
}

bool laser(int format) {
  return format == 5 || format == 7;
}
bool compressed(int format) {
  return format == 1 || format == 6 || format == 9;
}

// The copies window: Enter takes the count, Esc gives 0. The 1 it shows is typed over: 3 gives 3
// labels, not 31.
std::int16_t ask_copies(App& app) {
  std::int16_t copies = 1;
  Window win(app.screen, {.rows = 6, .cols = 28, .attr = kCopiesAttr, .frame = Frame::Double});
  Form f(win);
  f.text(2, 12, "Label");
  f.text(4, 5, "How many copies?");
  const int count =
      f.entry(4, 22, Binding::number(copies, 3), Entry().insert().auto_exit().replace_on_type());
  f.open();
  for (;;) {
    f.clear_keys();
    const Accepted a = f.accept();
    if (a.key == key::Esc || a.key == key::ShiftEsc) return 0;
    if (a.field == count) return copies;
  }
}

struct LabelPrinter {
  OutputJob& job;
  int format;
  int across;
  int margin = 0;
  int gap = 3;
  int rows_on_page = 0;

  // The five lines of a row go out as one group, then the blank line (or, after the tenth row
  // of a laser sheet, the eject). Each line is the margin, the labels with the gaps between
  // them, blank-filled to the narrowest template that holds it: LF, CR, the text, CR.
  void print_row(const std::array<Label, 4>& row) {
    const int text_width = margin + across * 33 + (across - 1) * gap;
    int width = 79;
    for (int w : {79, 132, 142, 180}) {
      width = w;
      if (text_width <= w) break;
    }
    row_.clear();
    for (std::size_t line = 0; line < 5; ++line) {
      row_.lf().cr().blanks(margin).text(row[0][line].view());
      for (int c = 1; c < across; ++c) row_.blanks(gap).text(row[static_cast<std::size_t>(c)][line].view());
      row_.pad_to(width).cr();
    }
    job.print(row_);
    if (laser(format) && ++rows_on_page == 10) {
      rows_on_page = 0;
      job.print(page_eject());
    } else {
      job.print(blank_line_);
    }
  }

  LineBuilder row_;  // kept from row to row
  const LineBuilder blank_line_ = LineBuilder().lf().cr().pad_to(79).cr();
};

}  // namespace

void PRT_LBLS(App& app) {
  std::int16_t copies = 1;
  app.LAYOUT_CODE = LAYOUT_LABEL;
  app.ITER_ORDER = app.set.SET_LABEL_SEQ;
  const int format =
      app.set.SET_LABEL_FORMAT >= 1 && app.set.SET_LABEL_FORMAT <= 10 ? app.set.SET_LABEL_FORMAT : 2;
  const bool one_name = app.LABEL_MODE == PRINT_ONE_NAME;
  if (one_name) copies = ask_copies(app);

  // The title label: the title, what was selected, today.
  std::array<Label, 4> row{};
  row[0][0] = centred(app.set.SET_TITLE.view(), 30);
  row[0][1] = CAT_LKUP(app);
  row[0][3] = today_picture(app);

  OutputJob job(app);
  if (!job.open()) return;
  LabelPrinter printer{job, format, across_of(format)};
  if (format == 4 || format == 5) {
    printer.margin = 3;
    printer.gap = 8;
  } else if (format == 7) {
    printer.margin = 6;
    printer.gap = 12;
    job.send_codes(PrinterOccasion::LabelsLaserStart);
  } else if (compressed(format)) {
    printer.gap = 16;
    job.send_codes(PrinterOccasion::LabelsCompressedOn);
  }
  if (!one_name && !laser(format)) printer.print_row(row);
  // The pass reads the address block's fields; named only here, where the pass starts, so that
  // no later pass (a bulk run's, which writes what it reads) inherits them.
  if (!one_name) app.pass_fields = address_block_fields();

  // A label from the next name: IO_SUB's, or one more copy of the name in the buffer.
  auto next_label = [&](Label& label) {
    if (one_name) {
      if (copies < 1) return false;
      --copies;
    } else {
      IO_SUB(app);
      if (app.ITER_DONE == 1) return false;
    }
    FMT_LABL(app);
    label = app.ADDR_LINES;
    return true;
  };

  bool done = false;
  while (!done) {
    if (job.quit_requested()) break;
    row = {};
    done = !next_label(row[0]);
    bool partial = false;
    if (!done) {
      for (int c = 1; c < printer.across; ++c) {
        if (!next_label(row[static_cast<std::size_t>(c)])) {
          partial = true;
          done = true;
          break;
        }
      }
    }
    if (!done || partial) printer.print_row(row);
  }

  if (printer.rows_on_page > 0) job.print(page_eject());
  if (format == 7) job.send_codes(PrinterOccasion::LabelsLaserEnd);
  if (compressed(format)) job.send_codes(PrinterOccasion::LabelsCompressedOff);
  job.close();
}

}  // namespace rostella
