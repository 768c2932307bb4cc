/*
 * Turns printer bytes into a PDF on their way to another device. write() feeds the reader, whose
 * finished pages the canvas draws; the canvas appends PDF bytes to pdf_, and pass_on() hands those
 * to the inner device. finish() ends reader and canvas before the inner device.
 */
#include "system/pdf_device.hpp"

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/pdf_canvas.hpp"
#include "rules/printed_pages.hpp"

namespace rostella {

namespace {

class PdfDevice final : public OutputDevice {
 public:
  PdfDevice(std::unique_ptr<OutputDevice> inner, std::uint8_t printer_type, const PaperSetup& paper)
      : OutputDevice(inner->where()),
        inner_(std::move(inner)),
        canvas_(paper.paper, [this](std::string_view pdf) { pdf_.append(pdf); }),
        reader_(printer_type, paper, [this](const PrintedPage& page) { canvas_.draw(page); }) {}

  DeviceResult write(std::string_view bytes) override {
    if (const std::string why = PdfCanvas::unavailable(); !why.empty())
      return DeviceResult::failure(EIO, "PDF: " + why, 0);
    // Held PDF goes first; if refused, 0 written tells the caller that none of the new bytes were
    // read.
    if (!pdf_.empty())
      if (DeviceResult r = pass_on(); !r.ok) return DeviceResult::failure(r.error, r.text, 0);
    reader_.feed(bytes);
    // The reader has consumed the bytes, so all count as written; feeding them again on a Retry
    // would print them twice.
    if (DeviceResult r = pass_on(); !r.ok) return DeviceResult::failure(r.error, r.text, bytes.size());
    return DeviceResult::success();
  }

  DeviceResult finish() override {
    // A Retry calls finish() again, but the reader and canvas are ended only once.
    if (!ended_) {
      ended_ = true;
      reader_.finish();
      if (const std::string why = canvas_.finish(); !why.empty()) error_ = "PDF: " + why;
    }
    // A PDF cairo could not make whole is never handed on as done.
    if (!error_.empty()) return DeviceResult::failure(EIO, error_);
    if (DeviceResult r = pass_on(); !r.ok) return r;
    return inner_->finish();
  }

 private:
  DeviceResult pass_on() {
    if (pdf_.empty()) return DeviceResult::success();
    const DeviceResult r = inner_->write(pdf_);
    // After a refusal at 1200 of 5000 bytes, the last 3800 stay for the next call.
    pdf_.erase(0, r.ok ? pdf_.size() : std::min(r.written, pdf_.size()));
    return r;
  }

  std::unique_ptr<OutputDevice> inner_;
  // Declared before canvas_ and reader_, whose callbacks lead here, so it outlives both.
  std::string pdf_;  // made and not yet handed on
  PdfCanvas canvas_;
  PageReader reader_;
  bool ended_ = false;
  std::string error_;
};

}  // namespace

std::unique_ptr<OutputDevice> pdf_device(std::unique_ptr<OutputDevice> inner, std::uint8_t printer_type,
                                         const PaperSetup& paper) {
  return std::make_unique<PdfDevice>(std::move(inner), printer_type, paper);
}

}  // namespace rostella
