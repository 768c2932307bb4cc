#include "platform/key_decoder.hpp"

#include <array>
#include <vector>

#include "platform/cp437.hpp"

namespace rostella {
namespace {

constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

// Longest run of parameter bytes a key sequence can plausibly carry; anything longer is noise
// and is skipped up to its final byte.
constexpr std::size_t kMaxSequence = 256;

constexpr std::string_view kPasteEnd = "\x1b[201~";

// Ctrl with a letter, where the four letters that stand in for keys a plain terminal cannot send
// become those keys.
KeyCode ctrl_letter(char upper) {
  switch (upper) {
    case 'S':
      return key::ShiftEnter;
    case 'Q':
      return key::ShiftEsc;
    case 'T':
      return key::CtrlPgUp;
    case 'E':
      return key::CtrlPgDn;
    default:
      return key::ctrl(upper);
  }
}

// The control byte a plain terminal (xterm, the VT220 before it) sends for Ctrl with a
// character that is not a letter: @ [ \ ] ^ _ and their unshifted keys ` { | } ~ give 0 and
// 27 to 31, ? gives 127, and the digits 2 to 8 give 0, 27 to 31 and 127; / gives 31. Other
// characters have none: Ctrl changes nothing in what they type.
std::optional<unsigned char> control_byte_of(char c) {
  if ((c >= '@' && c <= '_') || (c >= '`' && c <= '~')) return static_cast<unsigned char>(c & 0x1F);
  if (c == '?' || c == '8') return 0x7F;
  if (c == '2') return 0x00;
  if (c >= '3' && c <= '7') return static_cast<unsigned char>(0x1B + (c - '3'));
  if (c == '/') return 0x1F;
  return std::nullopt;
}

// The modifier parameter of a sequence (1 + bits: Shift 1, Alt 2, Ctrl 4, Super 8, Hyper 16,
// Meta 32, Caps Lock 64, Num Lock 128) as our three modifiers; Meta counts as Alt.
int mods_from_param(long p) {
  if (p <= 1) return 0;
  const long bits = p - 1;
  int m = 0;
  if (bits & 1) m |= kShift;
  if (bits & (2 | 32)) m |= kAlt;
  if (bits & 4) m |= kCtrl;
  return m;
}

KeyCode nav_key(KeyCode base, int mods) {
  if (!(mods & kCtrl)) return base;
  switch (base) {
    case key::Home:
      return key::CtrlHome;
    case key::End:
      return key::CtrlEnd;
    case key::PgUp:
      return key::CtrlPgUp;
    case key::PgDn:
      return key::CtrlPgDn;
    case key::Left:
      return key::CtrlLeft;
    case key::Right:
      return key::CtrlRight;
    default:
      return base;  // Ctrl-Up, Ctrl-Ins ... have no codes of their own
  }
}

KeyCode fn_key(int n, int mods) {
  if (mods & kCtrl) return key::ctrl_f(n);
  if (mods & kAlt) return key::alt_f(n);
  if (mods & kShift) return key::shift_f(n);
  return key::f(n);
}

KeyCode enter_key(int mods) {
  if (mods & kShift) return key::ShiftEnter;
  if (mods & kCtrl) return key::CtrlEnter;
  return key::Enter;
}

// The `CSI n ~` keys (xterm, VT220, tmux/screen, rxvt, the Linux console). rxvt reports Shift-F3
// to Shift-F10 as numbers of their own; its Shift-F1 and Shift-F2 are the same as F11 and F12.
std::optional<KeyCode> tilde_key(long n, int mods) {
  switch (n) {
    case 1:
    case 7:
      return nav_key(key::Home, mods);
    case 2:
      return key::Ins;
    case 3:
      return key::Del;
    case 4:
    case 8:
      return nav_key(key::End, mods);
    case 5:
      return nav_key(key::PgUp, mods);
    case 6:
      return nav_key(key::PgDn, mods);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return fn_key(static_cast<int>(n - 10), mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return fn_key(static_cast<int>(n - 11), mods);
    case 23:
      return fn_key(11, mods);
    case 24:
      return fn_key(12, mods);
    case 25:
    case 26:
      return fn_key(static_cast<int>(n - 22), mods | kShift);
    case 28:
    case 29:
      return fn_key(static_cast<int>(n - 23), mods | kShift);
    case 31:
    case 32:
    case 33:
    case 34:
      return fn_key(static_cast<int>(n - 24), mods | kShift);
    default:
      return std::nullopt;
  }
}

// `CSI [1;m] X` and `SS3 [m] X` with a letter final.
std::optional<KeyCode> letter_key(char final, int mods) {
  switch (final) {
    case 'A':
      return key::Up;
    case 'B':
      return key::Down;
    case 'C':
      return nav_key(key::Right, mods);
    case 'D':
      return nav_key(key::Left, mods);
    case 'H':
      return nav_key(key::Home, mods);
    case 'F':
      return nav_key(key::End, mods);
    case 'P':
      return fn_key(1, mods);
    case 'Q':
      return fn_key(2, mods);
    case 'R':
      return fn_key(3, mods);
    case 'S':
      return fn_key(4, mods);
    default:
      return std::nullopt;
  }
}

KeyCode keypad_minus(int mods) {
  return (mods & kShift) ? key::ShiftKeypadMinus : key::KeypadMinus;
}
KeyCode keypad_plus(int mods) {
  return (mods & kShift) ? key::ShiftKeypadPlus : key::KeypadPlus;
}

// The kitty protocol's private-use code points for keys without a character. The keypad's
// characters type themselves with Ctrl held, as they do on a plain terminal.
std::optional<KeyCode> kitty_functional_key(std::uint32_t cp, int mods) {
  if (cp >= 57399 && cp <= 57408) return key_for_codepoint('0' + (cp - 57399), mods & ~kCtrl);
  switch (cp) {
    case 57361:
      if (mods & kCtrl) return key::CtrlPrtSc;
      return std::nullopt;
    case 57409:
      return key_for_codepoint('.', mods & ~kCtrl);
    case 57410:
      return key_for_codepoint('/', mods & ~kCtrl);
    case 57411:
      return key::KeypadStar;
    case 57412:
      return keypad_minus(mods);
    case 57413:
      return keypad_plus(mods);
    case 57414:
      return enter_key(mods);
    case 57415:
      return key_for_codepoint('=', mods & ~kCtrl);
    case 57416:
      return key_for_codepoint(',', mods & ~kCtrl);
    case 57417:
      return nav_key(key::Left, mods);
    case 57418:
      return nav_key(key::Right, mods);
    case 57419:
      return key::Up;
    case 57420:
      return key::Down;
    case 57421:
      return nav_key(key::PgUp, mods);
    case 57422:
      return nav_key(key::PgDn, mods);
    case 57423:
      return nav_key(key::Home, mods);
    case 57424:
      return nav_key(key::End, mods);
    case 57425:
      return key::Ins;
    case 57426:
      return key::Del;
    default:
      return std::nullopt;  // lock keys, F13 and up, media and modifier keys
  }
}

// Parameters of a CSI sequence: separated by ';', each with sub-parameters separated by ':'.
// An empty (sub-)parameter is -1.
struct Params {
  std::vector<std::vector<long>> list;
  long get(std::size_t i, long fallback, std::size_t sub = 0) const {
    if (i >= list.size() || sub >= list[i].size() || list[i][sub] < 0) return fallback;
    return list[i][sub];
  }
};

Params parse_params(std::string_view s) {
  Params p;
  p.list.emplace_back();
  long value = -1;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      if (value < 0) value = 0;
      if (value < 100000000) value = value * 10 + (c - '0');
    } else if (c == ':') {
      p.list.back().push_back(value);
      value = -1;
    } else if (c == ';') {
      p.list.back().push_back(value);
      value = -1;
      p.list.emplace_back();
    }
  }
  p.list.back().push_back(value);
  return p;
}

bool is_param_byte(unsigned char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool is_intermediate_byte(unsigned char c) {
  return c >= 0x20 && c <= 0x2F && c != '$';
}
// rxvt ends its Shift forms with '$', which the grammar counts among the intermediates.
bool is_final_byte(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || c == '$';
}

// Length of a UTF-8 sequence from its lead byte; 0 for a byte that cannot lead one.
std::size_t utf8_length(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// The code point of a complete sequence of the length utf8_length gave, or nothing for an
// overlong form, a surrogate or a value past U+10FFFF.
std::optional<char32_t> utf8_value(std::string_view s) {
  static constexpr std::array<char32_t, 5> kMin = {0, 0, 0x80, 0x800, 0x10000};
  char32_t cp = static_cast<unsigned char>(s[0]) & (0x7F >> s.size());
  for (std::size_t i = 1; i < s.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  if (cp < kMin[s.size()] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

KeyCode key_for_control_byte(unsigned char b) {
  switch (b) {
    case 0x00:
      return key::CtrlSpace;
    case 0x08:
    case 0x7F:
      return key::Backspace;
    case 0x09:
      return key::Tab;
    case 0x0A:
    case 0x0D:
      return key::Enter;  // LF is the keypad Enter of tmux
    case 0x1B:
      return key::Esc;
    default:
      break;
  }
  if (b >= 0x01 && b <= 0x1A) return ctrl_letter(static_cast<char>('A' + b - 1));
  return b;  // Ctrl-\ Ctrl-] Ctrl-^ Ctrl-_ have no codes: their character code
}

std::optional<KeyCode> key_for_codepoint(std::uint32_t cp, int mods) {
  const bool shift = mods & kShift, alt = mods & kAlt, ctrl = mods & kCtrl;
  switch (cp) {
    case 13:
      return enter_key(mods);
    case 27:
      return shift ? key::ShiftEsc : ctrl ? key::CtrlEsc : key::Esc;
    case 8:
    case 127:
      return shift ? key::ShiftBackspace : ctrl ? key::CtrlBackspace : key::Backspace;
    case 9:
      return shift ? key::ShiftTab : key::Tab;
    case 32:
      return ctrl ? key::CtrlSpace : shift ? key::ShiftSpace : KeyCode{' '};
    default:
      break;
  }
  if (cp < 32) return key_for_control_byte(static_cast<unsigned char>(cp));
  if (cp < 128) {
    char c = static_cast<char>(cp);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter) {
      const char upper = (c >= 'a') ? static_cast<char>(c - 32) : c;
      if (ctrl) return ctrl_letter(upper);
      if (alt) return key::alt(upper);
      return shift ? KeyCode(upper) : KeyCode(c);
    }
    if (ctrl) {
      // Ctrl with a character the extended forms report as itself (Ctrl-\ as CSI 27;5;92~ or
      // CSI 92;5u): the key a plain terminal's control byte gives.
      if (const auto b = control_byte_of(c)) return key_for_control_byte(*b);
    }
    if (alt && c >= '0' && c <= '9') return key::alt(c);
    if (alt && c == '-') return key::AltMinus;
    if (alt && c == '=') return key::AltEquals;
    if (cp == 127) return key::Backspace;
    return KeyCode(c);  // other keys with modifiers have no codes: their character code
  }
  if (cp >= 57344 && cp <= 63743) return kitty_functional_key(cp, mods);
  const auto b = unicode_to_cp437(static_cast<char32_t>(cp));
  // Codes 1..31 would collide with the control keys and 255 (no-break space) is no key code:
  // both are characters a field cannot take.
  if (!b || *b < 32 || *b == 255) return key::Unmappable;
  return KeyCode(*b);
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms) {
  // Bytes that waited past their deadline are decided on their own before new ones join them.
  if (const auto d = deadline(); d && now_ms >= *d) resolve_stale();
  if (bytes.empty()) return;
  buf_.append(bytes);
  last_byte_ms_ = now_ms;
  decode_buffer();
}

std::optional<InputEvent> KeyDecoder::next(std::int64_t now_ms) {
  if (ready_.empty()) {
    if (const auto d = deadline(); d && now_ms >= *d) resolve_stale();
  }
  if (ready_.empty()) return std::nullopt;
  InputEvent e = std::move(ready_.front());
  ready_.pop_front();
  return e;
}

bool KeyDecoder::has_event(std::int64_t now_ms) {
  if (ready_.empty()) {
    if (const auto d = deadline(); d && now_ms >= *d) resolve_stale();
  }
  return !ready_.empty();
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
  if (in_paste_) return last_byte_ms_ + kPasteTimeoutMs;
  if (buf_.empty()) return std::nullopt;
  return last_byte_ms_ + kEscTimeoutMs;
}

void KeyDecoder::resolve_stale() {
  while (in_paste_ || !buf_.empty()) {
    if (in_paste_) {
      take_paste(true);
    } else {
      decode_one(true);
    }
    decode_buffer();
  }
}

void KeyDecoder::decode_buffer() {
  while (true) {
    if (in_paste_) {
      if (!take_paste(false)) return;
    } else {
      if (buf_.empty() || decode_one(false) == Parse::NeedMore) return;
    }
  }
}

void KeyDecoder::emit_key(KeyCode k) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.key = k;
  ready_.push_back(std::move(e));
}

void KeyDecoder::consume(std::size_t n) {
  buf_.erase(0, n);
}

KeyDecoder::Parse KeyDecoder::decode_one(bool final) {
  const auto b = static_cast<unsigned char>(buf_[0]);
  if (skipping_) {
    // The tail of an over-long sequence: dropped up to and with its final byte.
    if (is_param_byte(b) || is_intermediate_byte(b)) {
      consume(1);
      return Parse::Done;
    }
    skipping_ = false;
    if (is_final_byte(b)) {
      consume(1);
      return Parse::Done;
    }
  }
  if (b == 0x1B) return decode_escape(final);
  if (b < 0x20 || b == 0x7F) {
    emit_key(key_for_control_byte(b));
    consume(1);
    return Parse::Done;
  }
  if (b < 0x80) {
    emit_key(b);
    consume(1);
    return Parse::Done;
  }
  return decode_utf8_char(0, final);
}

KeyDecoder::Parse KeyDecoder::decode_escape(bool final) {
  if (buf_.size() < 2) {
    if (!final) return Parse::NeedMore;
    emit_key(key::Esc);
    consume(1);
    return Parse::Done;
  }
  const auto b = static_cast<unsigned char>(buf_[1]);
  if (b == '[') return decode_csi(final);
  if (b == 'O') return decode_ss3(final);
  if (b == 0x1B) {
    // Esc pressed twice: the first is a key of its own; the second starts afresh.
    emit_key(key::Esc);
    consume(1);
    return Parse::Done;
  }
  if (b < 0x20 || b == 0x7F) {
    emit_key(key_for_control_byte(b));  // Alt with a control key: the key itself
    consume(2);
    return Parse::Done;
  }
  if (b < 0x80) {
    emit_key(*key_for_codepoint(b, kAlt));
    consume(2);
    return Parse::Done;
  }
  return decode_utf8_char(1, final);  // Alt with a non-ASCII character: the character
}

KeyDecoder::Parse KeyDecoder::decode_csi(bool final) {
  constexpr std::size_t start = 2;  // after ESC [
  if (buf_.size() == start) {
    if (!final) return Parse::NeedMore;
    emit_key('[');  // Alt-[ has no code of its own
    consume(start);
    return Parse::Done;
  }
  if (buf_[start] == '[') {
    // Linux console F1-F5: CSI [ A .. CSI [ E.
    if (buf_.size() == start + 1) {
      if (!final) return Parse::NeedMore;
      consume(start + 1);
      return Parse::Done;
    }
    const char c = buf_[start + 1];
    if (c >= 'A' && c <= 'E') {
      emit_key(key::f(c - 'A' + 1));
      consume(start + 2);
    } else if (is_final_byte(static_cast<unsigned char>(c))) {
      consume(start + 2);
    } else {
      consume(start + 1);
    }
    return Parse::Done;
  }
  std::size_t i = start;
  while (i < buf_.size() && is_param_byte(static_cast<unsigned char>(buf_[i]))) ++i;
  const std::size_t params_end = i;
  while (i < buf_.size() && is_intermediate_byte(static_cast<unsigned char>(buf_[i]))) ++i;
  if (i == buf_.size()) {
    if (i - start > kMaxSequence) {
      consume(i);
      skipping_ = true;
      return Parse::Done;
    }
    if (!final) return Parse::NeedMore;
    consume(i);  // an unfinished sequence is dropped, never typed
    return Parse::Done;
  }
  const auto fb = static_cast<unsigned char>(buf_[i]);
  if (!is_final_byte(fb)) {
    consume(i);  // broken off by a byte that cannot be part of it
    return Parse::Done;
  }
  if (i - start > kMaxSequence) {
    consume(i + 1);  // the same over-long sequence read in pieces is dropped too
    return Parse::Done;
  }
  const std::string_view param_text(buf_.data() + start, params_end - start);
  const bool plain =
      params_end == i && (param_text.empty() || (param_text[0] >= '0' && param_text[0] <= ';'));
  const char final_byte = static_cast<char>(fb);
  const Params p = parse_params(param_text);
  consume(i + 1);
  if (!plain) return Parse::Done;  // private replies (CSI ? ...), mouse reports, intermediates
  std::optional<KeyCode> k;
  switch (final_byte) {
    case '~': {
      const long n = p.get(0, 0);
      if (n == 200) {
        in_paste_ = true;
        paste_.clear();
        return Parse::Done;
      }
      if (n == 27) {  // xterm modifyOtherKeys: CSI 27 ; mods ; code ~
        const long code = p.get(2, -1);
        if (code >= 0 && code <= 0x10FFFF)
          k = key_for_codepoint(static_cast<std::uint32_t>(code), mods_from_param(p.get(1, 1)));
      } else {
        k = tilde_key(n, mods_from_param(p.get(1, 1)));
      }
      break;
    }
    case 'u': {  // kitty: CSI code[:alternates] ; mods[:event] u
      const long code = p.get(0, -1);
      const long event = p.get(1, 1, 1);
      if (code >= 0 && code <= 0x10FFFF && event != 3)
        k = key_for_codepoint(static_cast<std::uint32_t>(code), mods_from_param(p.get(1, 1)));
      break;
    }
    case '^':
      k = tilde_key(p.get(0, 0), kCtrl);
      break;  // rxvt Ctrl
    case '$':
      k = tilde_key(p.get(0, 0), kShift);
      break;  // rxvt Shift
    case '@':
      k = tilde_key(p.get(0, 0), kCtrl | kShift);
      break;  // rxvt Ctrl-Shift
    case 'Z':
      k = key::ShiftTab;
      break;
    case 'a':
      k = key::Up;
      break;  // rxvt Shift-arrows: no codes of their own
    case 'b':
      k = key::Down;
      break;
    case 'c':
      k = key::Right;
      break;
    case 'd':
      k = key::Left;
      break;
    default:
      k = letter_key(final_byte, mods_from_param(p.get(1, 1)));
      break;
  }
  if (k) emit_key(*k);
  return Parse::Done;
}

KeyDecoder::Parse KeyDecoder::decode_ss3(bool final) {
  constexpr std::size_t start = 2;  // after ESC O
  if (buf_.size() == start) {
    if (!final) return Parse::NeedMore;
    emit_key(key::alt('O'));
    consume(start);
    return Parse::Done;
  }
  // Some terminals put the modifier between O and the final: ESC O 2 P, ESC O 1;2P.
  std::size_t i = start;
  while (i < buf_.size() && i - start < 16 && ((buf_[i] >= '0' && buf_[i] <= '9') || buf_[i] == ';')) ++i;
  if (i == buf_.size()) {
    if (!final) return Parse::NeedMore;
    consume(i);
    return Parse::Done;
  }
  const auto fb = static_cast<unsigned char>(buf_[i]);
  if (!is_final_byte(fb)) {
    consume(i);
    return Parse::Done;
  }
  const Params p = parse_params(std::string_view(buf_.data() + start, i - start));
  const int mods = mods_from_param(p.list.size() > 1 ? p.get(1, 1) : p.get(0, 1));
  const char c = static_cast<char>(fb);
  consume(i + 1);
  std::optional<KeyCode> k;
  switch (c) {
    case 'M':
      k = enter_key(mods);
      break;  // keypad Enter
    // The keypad's * + - in application mode (xterm with Num Lock off) type themselves, as
    // they do in its normal mode; with Shift they are the Shift-keypad keys.
    case 'j':
      k = KeyCode{'*'};
      break;
    case 'k':
      k = mods & kShift ? key::ShiftKeypadPlus : KeyCode{'+'};
      break;
    case 'm':
      k = mods & kShift ? key::ShiftKeypadMinus : KeyCode{'-'};
      break;
    case 'l':
      k = ',';
      break;
    case 'n':
      k = '.';
      break;
    case 'o':
      k = '/';
      break;
    case 'X':
      k = '=';
      break;
    case 'a':
      k = key::Up;
      break;  // rxvt Ctrl-arrows
    case 'b':
      k = key::Down;
      break;
    case 'c':
      k = key::CtrlRight;
      break;
    case 'd':
      k = key::CtrlLeft;
      break;
    default:
      if (c >= 'p' && c <= 'y') {
        k = key_for_codepoint(static_cast<std::uint32_t>('0' + (c - 'p')), mods & ~kCtrl);
      } else {
        k = letter_key(c, mods);
      }
  }
  if (k) emit_key(*k);
  return Parse::Done;
}

KeyDecoder::Parse KeyDecoder::decode_utf8_char(std::size_t start, bool final) {
  const std::size_t len = utf8_length(static_cast<unsigned char>(buf_[start]));
  if (len == 0) {
    emit_key(key::Unmappable);
    consume(start + 1);
    return Parse::Done;
  }
  for (std::size_t j = 1; j < len; ++j) {
    if (start + j >= buf_.size()) {
      if (!final) return Parse::NeedMore;
      emit_key(key::Unmappable);
      consume(buf_.size());
      return Parse::Done;
    }
    if (!is_continuation(static_cast<unsigned char>(buf_[start + j]))) {
      emit_key(key::Unmappable);
      consume(start + j);
      return Parse::Done;
    }
  }
  const auto cp = utf8_value(std::string_view(buf_.data() + start, len));
  emit_key(cp ? key_for_codepoint(*cp, 0).value_or(key::Unmappable) : key::Unmappable);
  consume(start + len);
  return Parse::Done;
}

bool KeyDecoder::take_paste(bool final) {
  const std::size_t end = buf_.find(kPasteEnd);
  if (end != std::string::npos) {
    append_paste(std::string_view(buf_.data(), end));
    consume(end + kPasteEnd.size());
    finish_paste();
    return true;
  }
  if (final) {
    append_paste(buf_);
    buf_.clear();
    finish_paste();
    return true;
  }
  // Keep a tail that may be the start of the end marker; the rest belongs to the paste.
  std::size_t keep = 0;
  for (std::size_t n = std::min(buf_.size(), kPasteEnd.size() - 1); n > 0; --n) {
    if (buf_.compare(buf_.size() - n, n, kPasteEnd.substr(0, n)) == 0) {
      keep = n;
      break;
    }
  }
  append_paste(std::string_view(buf_.data(), buf_.size() - keep));
  consume(buf_.size() - keep);
  return false;
}

void KeyDecoder::append_paste(std::string_view bytes) {
  const std::size_t room = kPasteLimit - paste_.size();
  paste_.append(bytes.substr(0, std::min(room, bytes.size())));
}

void KeyDecoder::finish_paste() {
  in_paste_ = false;
  InputEvent e;
  e.kind = InputEvent::Kind::Paste;
  std::string_view s = paste_;
  // A copied line carries its line break; it is no part of what is meant to go in.
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == '\r' || b == '\n') {
      // A line break of any kind (CR, LF, CR LF) is one LF: a note's text takes it as the
      // next line, a field of one line as a blank.
      e.text.push_back('\n');
      i += (b == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (b == '\t') {
      e.text.push_back(' ');
      ++i;
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      ++i;  // other control characters are no text: dropped without a word
      continue;
    }
    if (b < 0x80) {
      e.text.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    const std::size_t len = utf8_length(b);
    std::size_t j = 1;
    while (len && j < len && i + j < s.size() && is_continuation(static_cast<unsigned char>(s[i + j]))) ++j;
    const auto cp = len != 0 && j == len ? utf8_value(s.substr(i, len)) : std::nullopt;
    const auto c = cp ? cp437_nearest(*cp) : std::nullopt;
    if (c)
      e.text.push_back(static_cast<char>(*c));
    else
      ++e.dropped;  // malformed, or a character the code page has nothing near
    // On past the whole character, or past the bytes of a malformed one.
    i += j;
  }
  paste_.clear();
  if (!e.text.empty() || e.dropped > 0) ready_.push_back(std::move(e));
}

}  // namespace rostella
