// The terminal of the benchmarks: presents nothing and hands out a script of keys one at a
// time, a key possibly held back until a moment on the steady clock (to press it in the middle
// of a long read); on_idle runs when the program waits and nothing is left.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>

#include "platform/terminal.hpp"

namespace rostella::bench {

using Steady = std::chrono::steady_clock;

class BenchTerminal final : public Terminal {
 public:
  struct Event {
    KeyCode key;
    Steady::time_point not_before{};
  };
  std::deque<Event> events;
  std::function<void()> on_idle;
  Steady::time_point first_read_of_held{};
  Steady::time_point last_read_of_held{};
  // The first frame presented after the held key read last: what the key brought on the screen.
  Steady::time_point shown_after_held{};

  void present(const CellGrid&, const CursorState&) override {
    if (last_read_of_held != Steady::time_point{} && shown_after_held < last_read_of_held)
      shown_after_held = Steady::now();
  }
  void beep() override {}
  bool event_waiting() override { return !events.empty() && Steady::now() >= events.front().not_before; }
  std::optional<InputEvent> read_event(int timeout_ms) override {
    if (events.empty() && timeout_ms < 0 && on_idle) on_idle();
    if (events.empty()) {
      if (timeout_ms >= 0) return std::nullopt;
      throw std::runtime_error("script used up");
    }
    while (Steady::now() < events.front().not_before) {
    }
    InputEvent e;
    e.key = events.front().key;
    if (events.front().not_before != Steady::time_point{}) {
      last_read_of_held = Steady::now();
      if (first_read_of_held == Steady::time_point{}) first_read_of_held = last_read_of_held;
    }
    events.pop_front();
    return e;
  }
};

inline double ms_between(Steady::time_point a, Steady::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace rostella::bench
