// The key decoder on any bytes, in any pieces, at any times: it stays bounded,
// settles once its time-out is past, reports only cells that exist, and when
// no time passes the pieces make no difference.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/keys/decoder.h"

namespace {

// Events as comparable numbers.
std::vector<uint32_t> Drain(KeyDecoder& d) {
  std::vector<uint32_t> out;
  InputEvent e;
  while (DecoderTake(d, e)) {
    if (e.kind == InputEvent::Mouse) {
      FUZZ_CHECK(e.col >= 1 && e.col <= 255 && e.row >= 1 && e.row <= 255);
      out.push_back(0x1000000u | uint32_t(e.buttons) << 16 | uint32_t(e.col) << 8 | uint32_t(e.row));
    } else {
      FUZZ_CHECK(e.kind == InputEvent::Key);
      out.push_back(e.key);
    }
  }
  return out;
}

void Settled(KeyDecoder& d, int64_t now) {
  DecoderTick(d, now + d.escTimeoutMs);
  FUZZ_CHECK(d.pending.empty() && !d.skipping && !d.inString);
  FUZZ_CHECK(DecoderDeadline(d) == -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte chooses how the rest is cut into reads and how far apart
  // they arrive; the rest is what the terminal sent.
  uint32_t rng = data[0] * 2654435761u + 1;
  auto next = [&rng] { return rng = rng * 1103515245u + 12345u, rng >> 16; };
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  KeyDecoder whole;
  DecoderFeed(whole, bytes, 0);
  Settled(whole, 0);
  std::vector<uint32_t> wholeEvents = Drain(whole);
  FUZZ_CHECK(wholeEvents.size() <= bytes.size());

  KeyDecoder pieces, timed;
  if (data[0] & 0x80) timed.escTimeoutMs = kRemoteEscTimeoutMs;
  int64_t now = 0;
  std::vector<uint32_t> pieceEvents;
  for (size_t pos = 0; pos < bytes.size();) {
    size_t n = 1 + next() % 8;
    std::string_view piece = bytes.substr(pos, n);
    pos += piece.size();
    DecoderFeed(pieces, piece, 0);
    now += next() % 40;
    DecoderFeed(timed, piece, now);
    FUZZ_CHECK(pieces.pending.size() <= 80 && timed.pending.size() <= 80);
    int64_t due = DecoderDeadline(timed);
    FUZZ_CHECK(due == -1 || due > now - 40);
    for (uint32_t e : Drain(pieces)) pieceEvents.push_back(e);
    Drain(timed);
  }
  Settled(pieces, 0);
  for (uint32_t e : Drain(pieces)) pieceEvents.push_back(e);
  FUZZ_CHECK(pieceEvents == wholeEvents);
  Settled(timed, now);
  Drain(timed);
  return 0;
}
