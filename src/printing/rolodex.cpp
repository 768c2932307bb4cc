// ROLODEX: rolodex cards of 18 lines, the address block and the phone numbers, for the name in the
// buffer (LABEL_MODE PRINT_ONE_NAME) or each selected name in name order (PRINT_SELECTION).
#include <string>

#include "printing/printing.hpp"
#include "procedures/catalogue.hpp"
#include "rules/line_group.hpp"
#include "system/output_job.hpp"

namespace rostella {

namespace {

constexpr int kCardLines = 18;

LineGroup address_line(std::string_view text) {
  return LineBuilder().blanks(8).field(text, 33).lf().cr().cr().build();
}
LineGroup phone_line(std::string_view text) {
  return LineBuilder().blanks(13).field(text, 25).lf().cr().cr().build();
}

void print_card(App& app, OutputJob& job) {
  int lines = 0;
  auto print = [&](const LineGroup& g) {
    job.print(g);
    ++lines;
  };
  print(address_line(""));
  FMT_LABL(app);
  for (const Text<33>& line : app.ADDR_LINES)
    if (!line.blank()) print(address_line(line.view()));
  print(address_line(""));
  for (const std::string& phone : phone_lines(app.nam, "")) print(phone_line(phone));
  while (lines < kCardLines) print(address_line(""));
}

}  // namespace

void ROLODEX(App& app) {
  app.LAYOUT_CODE = LAYOUT_LABEL;
  app.ITER_ORDER = ITER_NAME_ORDER;  // cards always come in name order
  const bool one_name = app.LABEL_MODE == PRINT_ONE_NAME;
  bool done = false;
  if (!one_name) {
    IO_SUB(app);
    done = app.ITER_DONE == 1;
  }
  OutputJob job(app);
  if (!job.open()) return;
  while (!done) {
    if (job.quit_requested()) break;
    print_card(app, job);
    if (one_name) break;
    IO_SUB(app);
    done = app.ITER_DONE == 1;
  }
  job.close();
}

}  // namespace rostella
