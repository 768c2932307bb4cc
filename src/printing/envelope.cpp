// ENVELOPE: envelopes with the return address and the addressee block, on continuous stock or one
// sheet each on a LaserJet (landscape), for the name in the buffer (ENVELOPE_MODE PRINT_ONE_NAME)
// or each selected name (PRINT_SELECTION).
#include <string>

#include "procedures/catalogue.hpp"
#include "rules/line_group.hpp"
#include "system/output_job.hpp"

namespace rostella {

namespace {

// A normal line is 79 characters, a wide one 99 (an addressee far to the right); LF CR CR.
LineGroup envelope_line(std::string_view text, int width = 79) {
  return LineBuilder().field(text, width).lf().cr().cr().build();
}

void blank_lines(OutputJob& job, int n) {
  for (int i = 0; i < n; ++i) job.print(envelope_line(""));
}

void print_envelope(App& app, OutputJob& job, int h) {
  const SettingsRecord& s = app.set;
  const bool laser = s.SET_PRINTER_TYPE == kPrinterLaserJet;
  if (laser) blank_lines(job, s.SET_ENV_GAP);
  for (const Text<33>& line : s.SET_RETURN_ADDR) {
    if (s.SET_ENV_RETURN == "Y")
      job.print(envelope_line(std::string(s.SET_ENV_RET_LEFT, ' ') + line.str()));
    else
      job.print(envelope_line(""));
  }
  blank_lines(job, h);
  FMT_LABL(app);
  const int width = s.SET_ENV_LEFT > 46 ? 99 : 79;
  for (const Text<33>& line : app.ADDR_LINES)
    job.print(envelope_line(std::string(s.SET_ENV_LEFT, ' ') + line.str(), width));
  if (laser)
    job.print(page_eject());
  else
    blank_lines(job, s.SET_ENV_LINES - h - 10 + s.SET_ENV_GAP);
}

}  // namespace

void ENVELOPE(App& app) {
  app.LAYOUT_CODE = LAYOUT_LABEL;
  OutputJob job(app);
  if (!job.open()) return;
  job.send_codes(PrinterOccasion::EnvelopeStart);
  // The blank lines between the return address and the addressee; for an odd envelope height
  // the half is rounded down, and the closing count follows from it.
  const int h = app.set.SET_ENV_LINES / 2 - 5;
  const bool one_name = app.ENVELOPE_MODE == PRINT_ONE_NAME;
  bool done = false;
  if (!one_name) {
    app.ITER_ORDER = app.set.SET_LABEL_SEQ;
    IO_SUB(app);
    done = app.ITER_DONE == 1;
  }
  while (!done) {
    if (job.quit_requested()) break;
    print_envelope(app, job, h);
    if (one_name) break;
    IO_SUB(app);
    done = app.ITER_DONE == 1;
  }
  job.send_codes(PrinterOccasion::EnvelopeEnd);
  job.close();
}

}  // namespace rostella
