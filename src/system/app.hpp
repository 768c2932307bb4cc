// The App: everything a procedure works with, handed to every procedure as its one argument.
// The open data files and the settings record (DataFiles), one record buffer per file, every
// work variable the screens share (under their own names: app.nam, app.ACTION ...), the screen,
// the clock and the serial ports. Nothing in the program is process-global; a test builds an
// App over a temporary folder, a headless terminal and a fixed clock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "data/data_files.hpp"
#include "data/day_serial.hpp"
#include "data/records.hpp"
#include "data/text.hpp"
#include "platform/clock.hpp"
#include "platform/output_device.hpp"
#include "platform/serial_port.hpp"
#include "screen/screen.hpp"
#include "system/name_selection.hpp"

namespace rostella {

struct App : DataFiles, SelectionVariables {
  App(Screen& screen_, Clock& clock_) : screen(screen_), clock(clock_) {
    screen.set_before_wait([this] { before_wait(); });
  }
  ~App() override { screen.set_before_wait(nullptr); }
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Screen& screen;
  Clock& clock;
  // The serial ports of the dialler; COMn is looked up in the data folder.
  SerialModule serial{data_dir};
  // A program that dials in place of the modem (ROSTELLA_DIAL, read at start-up): it is handed
  // the number to dial as its one argument. Empty: the modem dials.
  std::string dial_command;

  // Today as a day serial, and the current four-digit year, from the clock.
  std::int32_t today() const {
    const LocalDateTime t = clock.now();
    return day_serial(t.year, t.month, t.day);
  }
  int current_year() const { return clock.now().year; }

  // The record buffers, one per file (the settings record is DataFiles::set).
  NameRecord nam;
  CatRecord cat;
  DateRecord dat;

  // Work variables, with their initial values (texts blank, numbers 0); those of the name
  // selection (ITER_ORDER, RANGE_STATE, the scan ...) are SelectionVariables'. The values of the
  // mode variables (ACTION, LAYOUT_CODE, NAME_LIST_MODE, DATE_VIEW_MODE) are named in modes.hpp.
  std::int16_t ACTION = 0;
  Text<30> MESSAGE;
  Text<30> STATUS_MESSAGE;
  Text<10> RANGE_LABEL;
  Text<14> AGE_TEXT;
  Text<1> QUIT_ANSWER;
  std::uint8_t ADDR_OVERFLOW = 0;
  std::uint8_t LAYOUT_CODE = 0;
  std::uint8_t NAME_LIST_MODE = 0;
  std::uint8_t LABEL_MODE = 0;
  std::uint8_t ENVELOPE_MODE = 0;
  Text<33> NAME_LINE;
  std::array<Text<33>, 5> ADDR_LINES;
  std::uint8_t DATE_VIEW_MODE = 0;
  Text<2> CAL_MONTH;
  Text<3> CAL_MONTH_NAME;
  std::int16_t REPORT_LINE = 0;
  std::int16_t REPORT_PAGE = 0;

  // What the name list keeps for the whole run: its order (company order or name order) and
  // the record number of the start name last chosen.
  bool name_list_company_order = false;
  std::int32_t name_list_start = 0;

  // What the change of categories keeps between its runs: the codes it was given last, shown
  // again when it opens.
  Text<4> rev_cats_remove;
  Text<4> rev_cats_add;

  // A printer job left open by the printer code window for the outputs that follow, on the
  // device named kept_device_name (output_job.hpp).
  std::unique_ptr<OutputDevice> kept_device;
  std::string kept_device_name;
  std::string kept_device_notice;

  // While a window's item runs without a screen of its own (the date deletes): shows how far it
  // has got where the window says it is at work. Empty when nothing shows it.
  std::function<void(std::string_view)> show_progress;
};

}  // namespace rostella
