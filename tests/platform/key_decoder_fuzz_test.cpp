// A bounded random driver for the key decoder: byte soup biased towards the pieces of escape
// sequences, fed whole and in random pieces. Whatever the input, the decoder must not crash,
// must report only codes a screen can receive, must decide every byte in the end, and must not
// depend on how the bytes were split across reads that came close together.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/key_decoder.hpp"

namespace rostella {
namespace {

std::string random_bytes(std::mt19937& rng) {
  static const std::vector<std::string> pieces = {
      "\x1b",
      "[",
      "O",
      ";",
      ":",
      "~",
      "u",
      "^",
      "$",
      "@",
      "1",
      "2",
      "5",
      "13",
      "27",
      "57414",
      "200~",
      "201~",
      "\x1b[200~",
      "\x1b[201~",
      "A",
      "Z",
      "a",
      "\r",
      "\n",
      "\x7f",
      "\xc3",
      "\xa9",
      "\xe2\x94\x80",
      "\xf0",
      "\x80",
      "\xff",
      std::string(1, '\0'),
      "?",
      "<",
      ">",
      " ",
      "x",
      "\x13",
  };
  std::uniform_int_distribution<std::size_t> count(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s;
  const std::size_t n = count(rng);
  for (std::size_t i = 0; i < n; ++i) {
    if (rng() % 5 == 0) {
      s.push_back(static_cast<char>(byte(rng)));
    } else {
      s += pieces[pick(rng)];
    }
  }
  return s;
}

struct Decoded {
  std::vector<InputEvent> events;
  bool settled = false;
};

// Feeds the bytes in the given pieces, each a few milliseconds after the last, then lets the
// time-out decide the rest.
Decoded run(const std::string& bytes, const std::vector<std::size_t>& cuts) {
  KeyDecoder d;
  Decoded out;
  std::int64_t t = 0;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    d.feed(std::string_view(bytes).substr(from, cut - from), t);
    while (auto e = d.next(t)) out.events.push_back(*e);
    from = cut;
    t += 3;
  }
  d.feed(std::string_view(bytes).substr(from), t);
  for (int i = 0; i < 4; ++i) {
    t += KeyDecoder::kPasteTimeoutMs;
    while (auto e = d.next(t)) out.events.push_back(*e);
  }
  out.settled = !d.deadline();
  return out;
}

std::string describe(const std::vector<InputEvent>& events) {
  std::string s;
  for (const auto& e : events) {
    s += e.kind == InputEvent::Kind::Paste ? "paste(" + testing::PrintToString(e.text) + ") "
                                           : std::to_string(e.key) + " ";
  }
  return s;
}

TEST(KeyDecoderFuzz, RandomInputIsDecodedTheSameHoweverItIsSplit) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 3000; ++round) {
    const std::string bytes = random_bytes(rng);
    SCOPED_TRACE(testing::PrintToString(bytes));
    const Decoded whole = run(bytes, {});
    ASSERT_TRUE(whole.settled);
    for (const auto& e : whole.events) {
      if (e.kind == InputEvent::Kind::Key) {
        ASSERT_TRUE(key::is_known(e.key)) << e.key;
      } else {
        ASSERT_EQ(e.kind, InputEvent::Kind::Paste);
        for (char c : e.text)  // a line break is the one control byte: LF
          ASSERT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "control byte in a paste";
      }
    }
    std::set<std::size_t> cut_set;
    if (!bytes.empty()) {
      std::uniform_int_distribution<std::size_t> at(1, bytes.size());
      for (std::size_t i = rng() % 6; i > 0; --i) cut_set.insert(at(rng));
    }
    const Decoded split = run(bytes, std::vector<std::size_t>(cut_set.begin(), cut_set.end()));
    ASSERT_TRUE(split.settled);
    ASSERT_EQ(describe(split.events), describe(whole.events));
  }
}

}  // namespace
}  // namespace rostella
