#include "system/output_job.hpp"

#include <exception>

#include "platform/serial_port.hpp"
#include "screen/device_error.hpp"
#include "screen/stop_dialog.hpp"
#include "system/dialogs.hpp"
#include "system/pdf_device.hpp"

namespace rostella {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

DeviceOptions device_options(App& app) {
  DeviceOptions o;
  // A PDF is laid out for the printer type of the settings, on the system's paper.
  o.pdf = [type = app.set.SET_PRINTER_TYPE](std::unique_ptr<OutputDevice> device) {
    return pdf_device(std::move(device), type, system_paper());
  };
  o.data_dir = app.data_dir;
  // The program's own files are never a device: emptying one would lose the data.
  for (const std::filesystem::path& p :
       {app.names_file.path(), app.cats_file.path(), app.dates_file.path(), app.setup_file.path()}) {
    if (p.empty()) continue;
    o.protected_files.push_back(p);
    o.protected_files.push_back(p.string() + "-wal");
    o.protected_files.push_back(p.string() + "-shm");
  }
  if (!app.screen.help_file().empty()) o.protected_files.push_back(app.screen.help_file());
  const std::filesystem::path dir = app.data_dir;
  o.serial_path = [dir](int port) { return com_device_path(dir, port); };
  return o;
}

// Writes bytes to a device, asking the user when it refuses them; End ends the program.
// Returns false when the user chose Ignore.
bool write_device(Screen& screen, OutputDevice& device, std::string_view bytes) {
  while (!bytes.empty()) {
    const DeviceResult r = device.write(bytes);
    if (r.ok) return true;
    bytes.remove_prefix(std::min(r.written, bytes.size()));
    if (device_error_prompt(screen, device.where(), r.text) == DeviceErrorChoice::Ignore) return false;
  }
  return true;
}

// Ends a device's job, asking the user when the device refuses (a spooler that does not take
// the job; Ignore drops the job), then shows the job's notice, if any, and clears it.
void finish_device(Screen& screen, std::unique_ptr<OutputDevice> device, std::string& notice) {
  for (;;) {
    const DeviceResult r = device->finish();
    if (r.ok) break;
    if (device_error_prompt(screen, device->where(), r.text) == DeviceErrorChoice::Ignore) break;
  }
  if (!notice.empty()) device_notice(screen, notice);
  notice.clear();
}

}  // namespace

OutputJob::~OutputJob() {
  // Ending the program from the device-error prompt unwinds through here: the job is dropped
  // then, never written to again.
  if (std::uncaught_exceptions() > 0) return;
  if (device_) close();
}

bool OutputJob::open(Layout layout) {
  if (device_) close();
  layout_ = std::move(layout);
  notice_.clear();
  ignored_ = false;
  const std::string name = app_.set.SET_DEVICE.clipped();
  if (app_.kept_device && app_.kept_device_name == name) {
    device_ = std::move(app_.kept_device);
    notice_ = std::move(app_.kept_device_notice);
  } else {
    finish_kept_device(app_);
    OpenedDevice d = open_output_device(name, device_options(app_));
    if (!d.device) {
      stop_dialog(app_.screen, d.error);
      return false;
    }
    device_ = std::move(d.device);
    notice_ = std::move(d.notice);
  }
  app_.REPORT_LINE = 0;
  app_.REPORT_PAGE = 0;
  if (layout_.header) {
    app_.REPORT_PAGE = 1;
    write(layout_.header(app_).bytes);
  }
  return true;
}

void OutputJob::print(std::string_view bytes, int lines) {
  if (!device_) return;
  if (layout_.page_length > 0 && app_.REPORT_LINE + lines > layout_.page_length) {
    write_footer();
    if (layout_.header) {
      ++app_.REPORT_PAGE;
      write(layout_.header(app_).bytes);
    }
    app_.REPORT_LINE = 0;
  }
  write(bytes);
  app_.REPORT_LINE = static_cast<std::int16_t>(app_.REPORT_LINE + lines);
}

void OutputJob::send_codes(PrinterOccasion when) {
  const CustomCodes custom{app_.set.SET_CODE_8LPI, app_.set.SET_CODE_COMPRESS};
  for (const std::string& code : printer_codes(when, app_.set.SET_PRINTER_TYPE, custom))
    control(code, control_field_width(when));
}

void OutputJob::write_footer() {
  if (!layout_.footer) return;
  // The footer comes below the page length: the missing lines are fed first.
  std::string fill(1, kCR);
  if (layout_.page_length > app_.REPORT_LINE)
    fill.append(static_cast<std::size_t>(layout_.page_length - app_.REPORT_LINE), kLF);
  write(fill);
  write(layout_.footer(app_).bytes);
}

void OutputJob::close() {
  if (!device_) return;
  write_footer();
  flush();
  finish_device(app_.screen, std::move(device_), notice_);
}

void OutputJob::close_keeping_device() {
  if (!device_) return;
  write_footer();
  flush();
  app_.kept_device = std::move(device_);
  app_.kept_device_name = app_.set.SET_DEVICE.clipped();
  app_.kept_device_notice = std::move(notice_);
  notice_.clear();
}

bool OutputJob::quit_requested() {
  // The device-error prompt takes every key, Esc too: after an Ignore the run asks at once, so
  // a device that keeps refusing (a full disk) does not hold a long output to one prompt a block.
  if (ignored_) {
    ignored_ = false;
    app_.QUIT_ANSWER = std::string(1, QUIT_ASK_NOW);
  }
  ESC_CHEK(app_);
  return app_.QUIT_ANSWER == "Y";
}

void OutputJob::write(std::string_view bytes) {
  if (!device_) return;
  pending_.append(bytes);
  if (pending_.size() >= kBlock) flush();
}

void OutputJob::flush() {
  if (device_ && !pending_.empty() && !write_device(app_.screen, *device_, pending_)) ignored_ = true;
  pending_.clear();
}

void finish_kept_device(App& app) {
  if (!app.kept_device) return;
  app.kept_device_name.clear();
  finish_device(app.screen, std::move(app.kept_device), app.kept_device_notice);
}

}  // namespace rostella
