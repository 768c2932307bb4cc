// TestApp: a whole App for a screen or procedure test — a temporary folder holding the four data
// files (optionally with the sample data), a headless terminal, a fixed clock (23 December 2026,
// 10:00) and a Screen, opened the way start-up opens them. Each test gets its own; tests can run
// in parallel.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "data/data_files.hpp"
#include "platform/clock.hpp"
#include "platform/headless_terminal.hpp"
#include "programs/sample_data.hpp"
#include "screen/screen.hpp"
#include "support/temp_dir.hpp"
#include "system/app.hpp"

namespace rostella::testing {

inline LocalDateTime test_now() {
  return LocalDateTime{2026, 12, 23, 10 * 360000};
}

struct TestApp {
  enum class Data { Empty, Sample };

  explicit TestApp(Data data = Data::Empty) : clock(test_now()), screen(term, clock), app(screen, clock) {
    std::string error;
    if (!create_data_files(dir.path(), error)) throw std::runtime_error("create_data_files: " + error);
    if (data == Data::Sample) {
      DataFiles seed;
      const OpenDataResult r = open_data_files(seed, dir.path());
      if (!r.ok) throw std::runtime_error("open for sample: " + r.message());
      const LocalDateTime t = test_now();
      if (!add_sample_data(seed, t.year, t.month, t.day, error)) throw std::runtime_error("sample: " + error);
    }
    const OpenDataResult r = open_data_files(app, dir.path());
    if (!r.ok) throw std::runtime_error("open_data_files: " + r.message());
    screen.set_help_file(std::filesystem::path(ROSTELLA_SOURCE_DIR) / "help" / "NAMES.HLP");
  }

  // Calls a procedure and lets it go to its end; a used-up key script ends it too (and fails the test when
  // `must_finish` is set, because the procedure was still waiting for input).
  template <class F>
  void call(F&& procedure, bool must_finish = true) {
    try {
      procedure(app);
    } catch (const ScriptExhausted&) {
      if (must_finish) ADD_FAILURE() << "the procedure was still waiting for a key:\n" << term.dump();
    }
  }

  TempDir dir;
  HeadlessTerminal term;
  FixedClock clock;
  Screen screen;
  App app;
};

}  // namespace rostella::testing
