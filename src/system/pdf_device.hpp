// The PDF device kind behind the output job: the bytes of an output are read the way a printer
// of the settings' type reads them (rules/printed_pages.hpp), each page is drawn as it is
// finished (platform/pdf_canvas.hpp), and the PDF goes on, as cairo makes it, to the device
// underneath (the .pdf file, or the job for the default printer). So every printed output prints
// to PDF with nothing of its own, and pages are never held.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/output_device.hpp"
#include "platform/paper_size.hpp"

namespace rostella {

// A refused write of the device underneath is reported once for the bytes given (they are read
// already, and their PDF is kept); the PDF held back goes out first at the next write or at
// finish(), so Retry loses nothing.
std::unique_ptr<OutputDevice> pdf_device(std::unique_ptr<OutputDevice> inner, std::uint8_t printer_type,
                                         const PaperSetup& paper);

}  // namespace rostella
