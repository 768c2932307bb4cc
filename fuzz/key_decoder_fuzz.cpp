// libFuzzer target for the key decoder. The input's first byte chooses where the rest is cut
// into reads; the bytes are decoded whole and in those pieces, and the two must agree, every
// code must be one a screen can receive, and nothing may be left undecided at the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.hpp"

namespace {

using rostella::InputEvent;
using rostella::KeyCode;
using rostella::KeyDecoder;
namespace key = rostella::key;


std::string decode(std::string_view bytes, unsigned step) {
  KeyDecoder d;
  std::string out;
  std::int64_t t = 0;
  auto take = [&](std::int64_t now) {
    while (auto e = d.next(now)) {
      if (e->kind == InputEvent::Kind::Key) {
        if (!key::is_known(e->key)) std::abort();
        out += "k" + std::to_string(e->key) + " ";
      } else {
        for (char c : e->text)
          if (static_cast<unsigned char>(c) < 0x20 && c != '\n') std::abort();  // a line break is LF
        out += "p" + e->text + " ";
      }
    }
  };
  if (step == 0) {
    d.feed(bytes, t);
  } else {
    for (std::size_t i = 0; i < bytes.size(); i += step) {
      d.feed(bytes.substr(i, step), t);
      take(t);
      t += 3;
    }
  }
  for (int i = 0; i < 4; ++i) take(t += KeyDecoder::kPasteTimeoutMs);
  if (d.deadline()) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned step = data[0] % 8 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (decode(bytes, 0) != decode(bytes, step)) std::abort();
  return 0;
}
