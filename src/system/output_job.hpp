// The output job: every printed output (reports, labels, envelopes, cards, calendars, printer
// codes) is one job on the device SET_DEVICE names, written as line groups. open() opens the
// device (platform/output_device.hpp gives the rules), sets REPORT_LINE to 0 and REPORT_PAGE to
// 0 and prints the header group of a paged job; print() writes a group, with an automatic page
// break when the job has a page length; close() writes the footer and ends the job. A device
// that cannot be opened shows its reason in the stop dialog (open() then returns false and the
// job prints nothing); a write the device refuses asks Retry, Ignore or End; a job that went
// to the default printer instead of the device named says so when it is closed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/output_device.hpp"
#include "rules/line_group.hpp"
#include "rules/printer_codes.hpp"
#include "system/app.hpp"

namespace rostella {

class OutputJob {
 public:
  struct Layout {
    int page_length = 0;  // lines per page below the header; 0: no automatic page breaks
    // Built for each page when it is printed (the header after REPORT_PAGE has advanced, so
    // the first page is number 1).
    std::function<LineGroup(App&)> header;
    std::function<LineGroup(App&)> footer;
  };

  explicit OutputJob(App& app) : app_(app) {}
  ~OutputJob();  // an open job is closed
  OutputJob(const OutputJob&) = delete;
  OutputJob& operator=(const OutputJob&) = delete;

  bool open() { return open(Layout()); }
  bool open(Layout layout);
  bool is_open() const { return device_ != nullptr; }

  // One line group; REPORT_LINE counts its line feeds.
  void print(const LineGroup& group) { print(group.bytes, group.lines()); }
  // The group a builder holds, as it stands (the builder may then be cleared and reused).
  void print(const LineBuilder& group) { print(group.bytes(), group.lines()); }
  void print(std::string_view bytes) { print(LineGroup{std::string(bytes)}); }
  // A printer control line: the code in a field of `width` and a CR.
  void control(std::string_view code, int width = 20) { print(control_line(code, width)); }
  // The sequences of the settings' printer type for an occasion, each a control line.
  void send_codes(PrinterOccasion when);

  // Writes the footer (after filling the page) and ends the job.
  void close();
  // Ends this output but keeps the device open for the outputs that follow: the next job on
  // the same device goes on in it (the printer setup codes go out with the next output).
  void close_keeping_device();

  // The quit poll between line groups: true when the user pressed Esc and answered Y. After a
  // refused write the user let go (Ignore) it asks "Quit this? Y/N" without waiting for Esc.
  bool quit_requested();

 private:
  void print(std::string_view bytes, int lines);
  void write(std::string_view bytes);
  void flush();
  void write_footer();

  App& app_;
  Layout layout_;
  std::unique_ptr<OutputDevice> device_;
  std::string notice_;
  // Groups are collected and handed to the device in blocks: one write for many lines.
  std::string pending_;
  bool ignored_ = false;  // a refused write was let go since the last quit poll
};

// Ends the device a job left open (at the end of the program, or before another device opens).
void finish_kept_device(App& app);

}  // namespace rostella
