// Terminal input decoded into BIOS key codes and mouse presses. A pure
// machine: the caller hands in bytes with the time they arrived and asks when
// a waiting sequence times out, so nothing here reads a clock or sleeps.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/keys/keys.h"

// How long a lone ESC waits for the rest of a sequence before it counts as
// the Esc key, on a terminal at hand; over a network a sequence may come in
// pieces further apart.
constexpr int kEscTimeoutMs = 25;
constexpr int kRemoteEscTimeoutMs = 120;

struct KeyDecoder {
  std::string pending;       // start of a sequence or character not complete yet
  int64_t pendingSince = 0;  // when its first byte arrived
  int escTimeoutMs = kEscTimeoutMs;
  bool skipping = false;          // inside an overlong sequence that is being dropped
  bool inString = false;          // inside a terminal's control string (OSC, DCS, APC, PM)
  uint8_t held = 0;               // mouse buttons down, MouseButton bits
  int reportedCol = -1;           // column of the last cursor position report from row 2
                                  // on (CSI row ; col R), -1 none; never a key
  std::deque<InputEvent> events;  // decoded, not taken yet
};

// Decodes bytes that arrived at nowMs. A sequence left waiting from earlier
// whose time is up is settled first, as DecoderTick would have done.
void DecoderFeed(KeyDecoder& d, std::string_view bytes, int64_t nowMs);
// Settles a waiting sequence once its time is up: a lone ESC becomes Esc, a
// character cut short Key::Untypable, anything else incomplete is dropped.
void DecoderTick(KeyDecoder& d, int64_t nowMs);
// When DecoderTick has work to do; -1 when nothing waits.
int64_t DecoderDeadline(const KeyDecoder& d);
// The oldest decoded event; false when there is none.
bool DecoderTake(KeyDecoder& d, InputEvent& event);
// Drops every event not taken yet and whatever waits to be decoded: typed
// ahead, none of it is an answer. The buttons held stay, their releases are
// still to come.
void DecoderDiscard(KeyDecoder& d);
