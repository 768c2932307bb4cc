// The keyboard decoder: bytes from a terminal in, the program's key codes (and pasted text) out.
// Pure: no I/O and no clock of its own; the caller passes the time with every call, so a lone
// Esc (an ESC byte with nothing after it for kEscTimeoutMs) is decided by the caller's clock.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal.hpp"

namespace rostella {

class KeyDecoder {
 public:
  // How long an ESC (or an unfinished sequence) may wait for its next byte before it is decided.
  static constexpr std::int64_t kEscTimeoutMs = 50;
  // A paste whose end marker never comes is closed after this long without a byte.
  static constexpr std::int64_t kPasteTimeoutMs = 1000;
  // A paste keeps at most this many bytes; the rest of it is dropped.
  static constexpr std::size_t kPasteLimit = 1 << 20;

  // Adds bytes read from the terminal at now_ms.
  void feed(std::string_view bytes, std::int64_t now_ms);

  // The next decided event: one already complete, or (once now_ms reaches deadline()) whatever
  // the waiting bytes stand for on their own: a lone Esc, an Alt key, or nothing at all for an
  // unfinished sequence, which is dropped.
  std::optional<InputEvent> next(std::int64_t now_ms);

  // When the waiting bytes will be decided without more input; nothing when none wait.
  std::optional<std::int64_t> deadline() const;

  // Whether next(now_ms) would return an event (deciding bytes whose deadline has passed).
  bool has_event(std::int64_t now_ms);

 private:
  // Each decode step looks at the head of buf_. With `final` set, no more bytes will join the
  // head, so it is decided as it stands; a final step always consumes at least one byte.
  enum class Parse { Done, NeedMore };
  void resolve_stale();
  void decode_buffer();
  Parse decode_one(bool final);
  Parse decode_escape(bool final);
  Parse decode_csi(bool final);
  Parse decode_ss3(bool final);
  Parse decode_utf8_char(std::size_t start, bool final);
  bool take_paste(bool final);  // true when the paste ended
  void append_paste(std::string_view bytes);
  void finish_paste();
  void emit_key(KeyCode k);
  void consume(std::size_t n);

  std::string buf_;  // bytes not yet decoded
  std::deque<InputEvent> ready_;
  std::int64_t last_byte_ms_ = 0;
  bool skipping_ = false;  // inside an over-long sequence, dropping up to its final byte
  bool in_paste_ = false;
  std::string paste_;  // raw bytes of the paste under way
};

// The key for a Unicode character with modifiers (bit 0 Shift, bit 1 Alt, bit 2 Ctrl), as the
// kitty keyboard protocol and xterm's modifyOtherKeys report them; also used for the legacy bytes.
// Nothing when the character stands for no key at all.
std::optional<KeyCode> key_for_codepoint(std::uint32_t cp, int mods);

// The key for a C0 control byte or DEL typed on a plain terminal (Ctrl letters and their alternates).
KeyCode key_for_control_byte(unsigned char b);

}  // namespace rostella
