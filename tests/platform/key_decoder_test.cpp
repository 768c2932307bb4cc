/*
 * Checks how terminal input bytes become key events and paste events. Time is a plain number of
 * milliseconds handed to feed and next, so the tests play out time-outs without waiting. Tables of
 * keys run through check_cases, which decodes the same bytes in one feed and again byte by byte
 * and expects the same keys both ways. Pastes have their own driver, paste_events, because keys_of
 * accepts key events only. The time-out tests drive a decoder by hand: they feed bytes at a chosen
 * moment, then ask next just before, at or after the limit.
 */
#include "platform/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rostella {
namespace {

// Every event decoded from bytes fed at once, including what waits and is decided at the time-out.
std::vector<InputEvent> decode_all(std::string_view bytes) {
  KeyDecoder d;
  d.feed(bytes, 0);
  std::vector<InputEvent> out;
  while (auto e = d.next(10'000)) out.push_back(*e);
  // A sequence stuck half-read and a sequence swallowed on purpose both give no event; only the
  // deadline tells them apart.
  EXPECT_FALSE(d.deadline()) << "bytes left undecided";
  return out;
}

// A paste event fails the check but its key is still pushed, as the check is not fatal, so the
// caller's comparison runs too and shows the whole list.
std::vector<KeyCode> keys_of(const std::vector<InputEvent>& events) {
  std::vector<KeyCode> out;
  for (const auto& e : events) {
    EXPECT_EQ(e.kind, InputEvent::Kind::Key);
    out.push_back(e.key);
  }
  return out;
}

// The same bytes one at a time, each a millisecond after the last (well inside the Esc time-out),
// as a terminal behind a slow link delivers them.
std::vector<KeyCode> keys_bytewise(std::string_view bytes) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  std::int64_t t = 0;
  for (char c : bytes) {
    // The byte is fed at t and the queue is drained at t + 1, before the next byte goes in. A key
    // given out too early, such as Esc for the first byte of an arrow sequence, therefore shows up
    // as an extra key.
    d.feed(std::string_view(&c, 1), t++);
    while (auto e = d.next(t)) out.push_back(*e);
  }
  while (auto e = d.next(t + 10'000)) out.push_back(*e);
  return keys_of(out);
}

struct Case {
  const char* family;
  // A std::string and not a pointer, because the input may hold a NUL: the Ctrl-Space case is
  // std::string(1, '\0'), where the literal "\0" would convert to an empty string.
  std::string bytes;
  std::vector<KeyCode> keys;
};

void check_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // PrintToString writes control bytes as escapes, so a failing sequence can be read in the log
    // and does not act on the terminal that shows it.
    SCOPED_TRACE(std::string(c.family) + " " + testing::PrintToString(c.bytes));
    EXPECT_EQ(keys_of(decode_all(c.bytes)), c.keys);
    // A read may end anywhere inside a sequence or a UTF-8 character, so where the bytes are split
    // must not change the keys.
    EXPECT_EQ(keys_bytewise(c.bytes), c.keys) << "split read";
  }
}

using K = std::vector<KeyCode>;

// Four control bytes stand for other keys: 0x13 (Ctrl-S) is ShiftEnter, 0x11 (Ctrl-Q) ShiftEsc,
// 0x14 (Ctrl-T) CtrlPgUp and 0x05 (Ctrl-E) CtrlPgDn. The extended protocols must agree, which is
// why Ctrl with "s" gives ShiftEnter in the kitty table as well.
TEST(KeyDecoder, PlainBytesCtrlLettersAndAlternates) {
  check_cases({
      {"ascii", "aZ 7~", K{'a', 'Z', ' ', '7', '~'}},
      {"enter", "\r", K{key::Enter}},
      {"keypad enter (tmux LF)", "\n", K{key::Enter}},
      {"backspace DEL", "\x7f", K{key::Backspace}},
      {"backspace BS", "\x08", K{key::Backspace}},
      {"tab", "\t", K{key::Tab}},
      {"ctrl-space", std::string(1, '\0'), K{key::CtrlSpace}},
      {"ctrl letters", "\x01\x03\x1a", K{key::ctrl('A'), key::ctrl('C'), key::ctrl('Z')}},
      {"alternates", "\x13\x11\x14\x05", K{key::ShiftEnter, key::ShiftEsc, key::CtrlPgUp, key::CtrlPgDn}},
      {"ctrl punctuation keeps its byte", "\x1c\x1f", K{28, 31}},
  });
}

// Alt arrives as Esc and then the key, and letters lose their case: Esc "a" gives alt('A'). Since
// "[" and "O" also open longer sequences, they count as Alt keys only once nothing follows in
// time. Literals such as "\x1b" "a" are split because a hex escape takes in all hex digits after
// it, and "\x1ba" would be one escape.
TEST(KeyDecoder, AltKeys) {
  check_cases({
      {"alt letter",
       "\x1b"
       "a"
       "\x1b"
       "Q",
       K{key::alt('A'), key::alt('Q')}},
      {"alt digit",
       "\x1b"
       "1"
       "\x1b"
       "0",
       K{1073, 1072}},
      {"alt minus, equals", "\x1b-\x1b=", K{key::AltMinus, key::AltEquals}},
      // A key without a code of its own arrives as its character.
      {"alt punctuation", "\x1b,\x1b/", K{',', '/'}},
      {"alt enter", "\x1b\r", K{key::Enter}},
      {"alt-[ alone", "\x1b[", K{'['}},
      {"alt-O alone", "\x1bO", K{key::alt('O')}},
      {"esc esc", "\x1b\x1b", K{key::Esc, key::Esc}},
      {"esc then a sequence", "\x1b\x1b[A", K{key::Esc, key::Up}},
  });
}

// The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 32. So 5 is Ctrl
// and 33 is Meta, which is read as Alt. Where no code exists for the combination, the modifier is
// dropped and the bare key remains: "1;2A" is plain Up.
TEST(KeyDecoder, XtermSequences) {
  check_cases({
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", K{key::Up, key::Down, key::Right, key::Left}},
      {"application cursor", "\x1bOA\x1bOD\x1bOH\x1bOF", K{key::Up, key::Left, key::Home, key::End}},
      {"home end", "\x1b[H\x1b[F", K{key::Home, key::End}},
      {"ctrl nav", "\x1b[1;5H\x1b[1;5F\x1b[1;5D\x1b[1;5C",
       K{key::CtrlHome, key::CtrlEnd, key::CtrlLeft, key::CtrlRight}},
      {"ctrl pages", "\x1b[5;5~\x1b[6;5~", K{key::CtrlPgUp, key::CtrlPgDn}},
      {"pages ins del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", K{key::PgUp, key::PgDn, key::Ins, key::Del}},
      {"modifier without a code of its own", "\x1b[1;2A\x1b[1;5B\x1b[3;5~", K{key::Up, key::Down, key::Del}},
      {"F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", K{key::F1, key::F2, key::F3, key::F4}},
      {"F5-F12", "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
       K{key::F5, key::F6, key::F10, key::F11, key::F12}},
      {"modified F keys", "\x1b[1;2P\x1b[1;5S\x1b[15;5~\x1b[24;3~\x1b[21;2~",
       K{key::shift_f(1), key::ctrl_f(4), key::ctrl_f(5), key::alt_f(12), key::shift_f(10)}},
      {"old modified F1", "\x1bO2P", K{key::shift_f(1)}},
      {"shift-tab", "\x1b[Z", K{key::ShiftTab}},
      {"keypad application mode", "\x1bOM\x1bOj\x1bOk\x1bOm\x1bOp\x1bOy\x1bOn",
       K{key::Enter, '*', '+', '-', '0', '9', '.'}},
      {"shifted keypad", "\x1bO2M\x1bO2k\x1bO2m",
       K{key::ShiftEnter, key::ShiftKeypadPlus, key::ShiftKeypadMinus}},
      {"meta counts as alt", "\x1b[1;33P", K{key::alt_f(1)}},
  });
}

// The final byte carries the modifier in the rxvt forms: "11~" is F1, "11^" Ctrl-F1 and "23$"
// Shift-F11. In the Linux console forms the second "[" must not be taken as the end of the
// sequence, or the letter after it would arrive as typed text.
TEST(KeyDecoder, TmuxRxvtAndLinuxConsole) {
  check_cases({
      {"tmux home end", "\x1b[1~\x1b[4~", K{key::Home, key::End}},
      {"rxvt home end", "\x1b[7~\x1b[8~", K{key::Home, key::End}},
      {"rxvt ctrl", "\x1b[7^\x1b[8^\x1b[5^\x1b[6^",
       K{key::CtrlHome, key::CtrlEnd, key::CtrlPgUp, key::CtrlPgDn}},
      {"rxvt ctrl arrows", "\x1bOd\x1bOc\x1bOa\x1bOb", K{key::CtrlLeft, key::CtrlRight, key::Up, key::Down}},
      {"rxvt shift arrows", "\x1b[a\x1b[d", K{key::Up, key::Left}},
      {"rxvt F keys", "\x1b[11~\x1b[14~\x1b[11^\x1b[25~\x1b[34~\x1b[23$",
       K{key::F1, key::F4, key::ctrl_f(1), key::shift_f(3), key::shift_f(10), key::shift_f(11)}},
      {"rxvt shift-ins", "\x1b[2$", K{key::Ins}},
      {"linux F1-F5", "\x1b[[A\x1b[[C\x1b[[E", K{key::F1, key::F3, key::F5}},
  });
}

// The character code comes first here and the modifier second. Lock keys add 64 or 128 to the
// modifier, so 69 = 1 + 4 + 64 and 133 = 1 + 4 + 128 both mean Ctrl alone. A number after a colon
// is the kind of event: 1 is a press and 3 a release, which must give nothing or the key would
// count twice.
TEST(KeyDecoder, KittyKeyboardProtocol) {
  check_cases({
      {"enter", "\x1b[13;2u\x1b[13;5u", K{key::ShiftEnter, key::CtrlEnter}},
      {"esc", "\x1b[27u\x1b[27;2u\x1b[27;5u", K{key::Esc, key::ShiftEsc, key::CtrlEsc}},
      {"backspace", "\x1b[127;2u\x1b[127;5u", K{key::ShiftBackspace, key::CtrlBackspace}},
      {"tab, space", "\x1b[9;2u\x1b[32;2u\x1b[32;5u", K{key::ShiftTab, key::ShiftSpace, key::CtrlSpace}},
      {"ctrl letters", "\x1b[97;5u\x1b[105;5u\x1b[115;5u",
       K{key::ctrl('A'), key::ctrl('I'), key::ShiftEnter}},
      {"alt", "\x1b[97;3u\x1b[49;3u\x1b[45;3u\x1b[61;3u",
       K{key::alt('A'), 1073, key::AltMinus, key::AltEquals}},
      {"lock bits ignored", "\x1b[97;69u\x1b[97;133u", K{key::ctrl('A'), key::ctrl('A')}},
      {"press kept, release dropped", "\x1b[97;5:1u\x1b[97;5:3u", K{key::ctrl('A')}},
      {"keypad", "\x1b[57414u\x1b[57414;2u\x1b[57411u\x1b[57412;2u\x1b[57413u\x1b[57399u",
       K{key::Enter, key::ShiftEnter, key::KeypadStar, key::ShiftKeypadMinus, key::KeypadPlus, '0'}},
      {"keypad navigation", "\x1b[57421;5u\x1b[57417u", K{key::CtrlPgUp, key::Left}},
      {"ctrl-prtsc", "\x1b[57361;5u", K{key::CtrlPrtSc}},
      {"F3 avoids CSI R", "\x1b[13~", K{key::F3}},
      {"non-ASCII character", "\x1b[233u", K{0x82}},
  });
}

// Here the modifier precedes the character: "27;5;13~" is Ctrl with 13, Enter. Modifier 6 is 1 +
// Shift + Ctrl, and Ctrl decides: with 101, "e", it gives control byte 5 and so CtrlPgDn.
TEST(KeyDecoder, XtermModifyOtherKeys) {
  check_cases({
      {"enter", "\x1b[27;2;13~\x1b[27;5;13~", K{key::ShiftEnter, key::CtrlEnter}},
      {"esc", "\x1b[27;2;27~\x1b[27;5;27~", K{key::ShiftEsc, key::CtrlEsc}},
      {"backspace", "\x1b[27;5;127~\x1b[27;2;8~", K{key::CtrlBackspace, key::ShiftBackspace}},
      {"letters", "\x1b[27;5;97~\x1b[27;3;98~\x1b[27;6;101~",
       K{key::ctrl('A'), key::alt('B'), key::CtrlPgDn}},
      {"space", "\x1b[27;2;32~", K{key::ShiftSpace}},
  });
}

// Ctrl with a character that is no letter arrives in the extended forms as the character and
// its modifier; it must give what the control byte of a plain terminal gives, never the
// character typed.
TEST(KeyDecoder, CtrlWithACharacterGivesItsControlByte) {
  // For the characters from "@" to "_" the control byte is the low five bits: backslash is 92, and
  // 92 - 64 = 28. Digits and "/" do not follow that sum, since the low bits of "4" (52) would give
  // 20 and not 28, so they need a mapping of their own. The keypad's "/" stays a character where
  // the main one gives 31.
  check_cases({
      {"xterm ctrl-backslash", "\x1b[27;5;92~", K{28}},
      {"kitty ctrl-backslash", "\x1b[92;5u", K{28}},
      {"ctrl-] ctrl-^ ctrl-_", "\x1b[27;5;93~\x1b[27;6;94~\x1b[27;6;95~", K{29, 30, 31}},
      {"ctrl-@ and ctrl-2 are NUL", "\x1b[27;6;64~\x1b[27;5;50~", K{key::CtrlSpace, key::CtrlSpace}},
      {"ctrl-[ and ctrl-3 are Esc", "\x1b[27;5;91~\x1b[51;5u", K{key::Esc, key::Esc}},
      {"ctrl-4 .. ctrl-7, ctrl-/", "\x1b[27;5;52~\x1b[27;5;55~\x1b[27;5;47~", K{28, 31, 31}},
      {"ctrl-? and ctrl-8 are DEL", "\x1b[27;6;63~\x1b[56;5u", K{key::Backspace, key::Backspace}},
      {"unshifted forms", "\x1b[27;5;96~\x1b[27;5;124~", K{key::CtrlSpace, 28}},
      {"no control byte: the character", "\x1b[27;5;49~\x1b[27;5;44~\x1b[46;5u", K{'1', ',', '.'}},
      {"the keypad's characters", "\x1b[57400;5u\x1b[57410;5u", K{'1', '/'}},
  });
}

// One bad or unmappable character gives one Unmappable, not one per byte: the three bytes of an
// overlong form or a surrogate count once. A byte that breaks a character off is not lost with it,
// so "(" after a lone 0xc3 is still read as a key.
TEST(KeyDecoder, Utf8IsMappedToCodePage437) {
  check_cases({
      {"accents", "\xc3\xa9\xc3\xbc\xc2\xa3", K{0x82, 0x81, 0x9c}},
      {"box drawing", "\xe2\x94\x80\xe2\x95\x90", K{0xc4, 0xcd}},
      {"not in CP437", "\xe2\x82\xac\xf0\x9f\x98\x80", K{key::Unmappable, key::Unmappable}},
      {"no-break space, no key code", "\xc2\xa0", K{key::Unmappable}},
      {"alt with a non-ASCII letter", "\x1b\xc3\xa9", K{0x82}},
      {"stray continuation", "\x80x", K{key::Unmappable, 'x'}},
      {"broken off", "\xc3(", K{key::Unmappable, '('}},
      {"overlong", "\xe0\x80\xaf", K{key::Unmappable}},
      {"surrogate", "\xed\xa0\x80", K{key::Unmappable}},
      {"cut short at the end", "\xe2\x94", K{key::Unmappable}},
  });
}

// The "x" after a sequence marks where swallowing must stop: a missing "x" means too much was
// taken, and extra keys mean too little. A control byte inside a sequence ends it and is read as
// its own key, so CR gives Enter. The over-long cases must still find their final byte, "$"
// included, after 300 parameter bytes.
TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  check_cases({
      {"device attributes reply", "\x1b[?1;2cx", K{'x'}},
      {"sgr mouse", "\x1b[<0;10;5Mx", K{'x'}},
      {"focus", "\x1b[I\x1b[Ox", K{'x'}},
      {"unknown tilde", "\x1b[99~x", K{'x'}},
      {"keypad begin", "\x1b[E\x1b[1;5Ex", K{'x'}},
      {"kitty lock key", "\x1b[57358ux", K{'x'}},
      {"intermediate byte", "\x1b[1 qx", K{'x'}},
      {"stray paste end", "\x1b[201~x", K{'x'}},
      {"broken by a control byte", "\x1b[12\rx", K{key::Enter, 'x'}},
      {"over-long", "\x1b[" + std::string(300, '1') + "~x", K{'x'}},
      {"over-long with rxvt final", "\x1b[" + std::string(300, ';') + "$x", K{'x'}},
  });
}

TEST(KeyDecoder, LoneEscIsDecidedAfterTheTimeOut) {
  KeyDecoder d;
  d.feed("\x1b", 100);
  EXPECT_FALSE(d.next(100));
  EXPECT_FALSE(d.next(100 + KeyDecoder::kEscTimeoutMs - 1));
  ASSERT_TRUE(d.deadline());
  EXPECT_EQ(*d.deadline(), 100 + KeyDecoder::kEscTimeoutMs);
  EXPECT_FALSE(d.has_event(100 + KeyDecoder::kEscTimeoutMs - 1));
  // The limit itself counts as expired, and has_event turns true by the passing of time alone,
  // with no new byte fed.
  EXPECT_TRUE(d.has_event(100 + KeyDecoder::kEscTimeoutMs));
  const auto e = d.next(100 + KeyDecoder::kEscTimeoutMs);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key, key::Esc);
  EXPECT_FALSE(d.deadline());
}

TEST(KeyDecoder, SequenceCompletedWithinTheTimeOutIsOneKey) {
  KeyDecoder d;
  d.feed("\x1b", 0);
  d.feed("[", 20);
  d.feed("5;5", 40);
  // At 80 the first byte is 80 ms old but the last only 40. The "~" then comes 45 ms after "5;5",
  // so this test needs a time-out longer than that.
  EXPECT_FALSE(d.next(80));  // the time-out counts from the last byte
  d.feed("~", 85);
  const auto e = d.next(85);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key, key::CtrlPgUp);
  EXPECT_FALSE(d.next(1000));
}

TEST(KeyDecoder, ByteAfterTheTimeOutIsNotJoinedToTheEsc) {
  // The caller did not ask in between: the Esc is still decided on its own.
  KeyDecoder d;
  d.feed("\x1b", 0);
  // These 60 ms must not fall inside the time-out: with a longer one the two bytes would join and
  // be read as Alt-A.
  d.feed("a", 60);
  EXPECT_EQ(d.next(60)->key, key::Esc);
  EXPECT_EQ(d.next(60)->key, 'a');
  EXPECT_FALSE(d.next(60));
}

TEST(KeyDecoder, UnfinishedSequenceIsDroppedAtTheTimeOut) {
  KeyDecoder d;
  // Unlike "\x1b[" alone, which turns into the key "[", a sequence that already has parameters
  // gives no key when time runs out. The later "q" must arrive as itself, not as the final byte of
  // the dropped sequence.
  d.feed("\x1b[1;5", 0);
  EXPECT_FALSE(d.next(KeyDecoder::kEscTimeoutMs));
  EXPECT_FALSE(d.deadline());
  d.feed("q", 100);
  EXPECT_EQ(d.next(100)->key, 'q');
}

// Returns events of both kinds, so that tests can check pastes and the keys around them. The
// bytewise form drains after each byte, which would expose a paste handed out in pieces.
std::vector<InputEvent> paste_events(std::string_view bytes, bool bytewise) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  std::int64_t t = 0;
  if (bytewise) {
    for (char c : bytes) {
      d.feed(std::string_view(&c, 1), t++);
      while (auto e = d.next(t)) out.push_back(*e);
    }
  } else {
    d.feed(bytes, t);
  }
  while (auto e = d.next(t + 100'000)) out.push_back(*e);
  return out;
}

TEST(KeyDecoder, BracketedPasteIsOneEventOfCodePage437Text) {
  struct PasteCase {
    std::string bytes;
    std::string text;
    std::size_t dropped;  // characters the code page has nothing near, and malformed bytes
  };
  // Only real losses are counted. In the third case the euro sign is lost and counted, while the
  // tab turns into a space and is not. In the last one Esc, 0x01 and DEL vanish uncounted and only
  // the malformed 0xff makes the 1; the "[A" after the Esc stays as text.
  const std::vector<PasteCase> cases = {
      {"\x1b[200~hello\x1b[201~", "hello", 0},
      // Line breaks inside are one LF each; the one a copied line ends with is left out.
      {"\x1b[200~12 Main St\r\nSpringfield\nOH\r\n\x1b[201~", "12 Main St\nSpringfield\nOH", 0},
      {"\x1b[200~caf\xc3\xa9 \xe2\x82\xac"
       "5\tx\x1b[201~",
       "caf\x82 5 x", 1},
      // Letters the code page lacks come as the letter they are built on.
      {"\x1b[200~\xc5\x81\xc3\xb3"
       "d\xc5\xba \xe2\x9c\x93\x1b[201~",
       "L\xa2"
       "dz ",
       1},
      {"\x1b[200~a\x1b[Ab\x01\x7f\xff"
       "c\x1b[201~",
       "a[Abc", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // Fed bytewise, the two markers and the multi-byte characters are all cut across feeds.
    for (bool bytewise : {false, true}) {
      const auto events = paste_events(c.bytes, bytewise);
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].kind, InputEvent::Kind::Paste);
      EXPECT_EQ(events[0].text, c.text);
      EXPECT_EQ(events[0].dropped, c.dropped);
    }
  }
  // A paste of nothing the code page can hold still arrives, so the screen can beep for it.
  const auto events = paste_events("\x1b[200~\xe2\x82\xac\x1b[201~", false);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "");
  EXPECT_EQ(events[0].dropped, 1u);
}

TEST(KeyDecoder, KeysAroundAPasteStayKeys) {
  // The same three bytes appear inside and after the paste: inside, the Esc is removed and "[A" is
  // text; after the end marker they are Up again.
  const auto events = paste_events("x\x1b[200~\x1b[A\x1b[201~\x1b[A\r", true);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].key, 'x');
  EXPECT_EQ(events[1].kind, InputEvent::Kind::Paste);
  EXPECT_EQ(events[1].text, "[A");
  EXPECT_EQ(events[2].key, key::Up);
  EXPECT_EQ(events[3].key, key::Enter);
}

TEST(KeyDecoder, PasteWithoutItsEndIsClosedAfterAPause) {
  KeyDecoder d;
  d.feed("\x1b[200~abc", 0);
  d.feed("\x1b[20", 10);  // perhaps the start of the end marker
  // The pause is counted from the last bytes, fed at 10, not from the start of the paste. When it
  // ends, the partial marker is handled as pasted text, so "[20" is kept and only its Esc is gone.
  EXPECT_FALSE(d.next(10 + KeyDecoder::kPasteTimeoutMs - 1));
  const auto e = d.next(10 + KeyDecoder::kPasteTimeoutMs);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, InputEvent::Kind::Paste);
  EXPECT_EQ(e->text, "abc[20");
  EXPECT_FALSE(d.deadline());
}

}  // namespace
}  // namespace rostella
