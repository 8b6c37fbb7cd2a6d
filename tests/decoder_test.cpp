/*
 * Feeds raw terminal bytes to the key decoder and compares the key and mouse events that come out.
 * DecoderFeed takes bytes with the time they arrived, DecoderTick settles what has waited past its
 * time-out, and DecoderTake hands out finished events one by one until it returns false. The clock
 * is a number the tests pass in, so time-outs can be hit to the millisecond without sleeping.
 * Tables of byte strings cover whole inputs; other tests split input over several reads, let it
 * wait or discard it. Random bytes at the end check that rubbish types no characters and that the
 * buffer stays small.
 */
#include "platform/keys/decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Everything the bytes decode to, with the clock far past every time-out.
std::vector<InputEvent> Decode(std::string_view bytes) {
  KeyDecoder d;
  // Both times are made up. The tick comes long after the bytes, so an Esc or half a character
  // still waiting is settled as it would be when input stops.
  DecoderFeed(d, bytes, 1000);
  DecoderTick(d, 100000);
  std::vector<InputEvent> out;
  InputEvent e;
  while (DecoderTake(d, e)) out.push_back(e);
  return out;
}

std::vector<uint16_t> Keys(std::string_view bytes) {
  std::vector<uint16_t> keys;
  // An event that is no key becomes 0xFFFF, so a stray mouse event shows up in the comparison
  // instead of passing as a key.
  for (const InputEvent& e : Decode(bytes)) keys.push_back(e.kind == InputEvent::Key ? e.key : 0xFFFF);
  return keys;
}

struct KeyCase {
  const char* what;
  // A hex escape takes in all the hex digits that follow it, so the tables break a literal before
  // letters such as a or d: "\x1bd" in one piece would be a single number too large for a char.
  std::string bytes;
  // The low byte is the character and the high byte the PC scan code: a is 0x1E61, scan code 1E
  // and character 61. Characters outside ASCII have a high byte of 0, and keys without a
  // character, such as Ctrl-F2 with 0x5F00, a low byte of 0.
  std::vector<uint16_t> keys;
};

}  // namespace

TEST(Decoder, BytesToKeys) {
  // In the row of malformed UTF-8, five broken sequences of 1, 1, 2, 3 and 4 bytes stand between a
  // and b and give five untypable keys, one each whatever their length. In other rows a letter
  // after a dropped sequence shows where the skipping stopped: one byte too many would swallow it.
  const KeyCase cases[] = {
      {"letters and digits", "aZ7", {0x1E61, 0x2C5A, 0x0837}},
      {"space", " ", {0x3920}},
      {"Enter", "\r", {Key::Enter}},
      {"Ctrl-J is Ctrl-Enter", "\n", {Key::CtrlEnter}},
      {"Tab", "\t", {Key::Tab}},
      {"Backspace as DEL and BS", "\x7f\x08", {Key::Backspace, Key::Backspace}},
      {"Ctrl-letters", "\x01\x05\x1a", {CtrlKey('A'), CtrlKey('E'), CtrlKey('Z')}},
      {"Ctrl-K Ctrl-D", "\x0b\x04", {0x250B, 0x2004}},
      {"UTF-8 to code page 437", "\xc3\xa9\xc3\x91\xe2\x96\x91", {0x0082, 0x00A5, 0x00B0}},
      {"glyph of a control code typed as text", "\xe2\x98\xba", {0x0001}},
      {"no code page 437 form",
       "\xe2\x82\xac"
       "a",
       {Key::Untypable, 0x1E61}},
      {"xterm arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {Key::Up, Key::Down, Key::Right, Key::Left}},
      {"application arrows", "\x1bOA\x1bOD", {Key::Up, Key::Left}},
      {"Home End xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {Key::Home, Key::End, Key::Home, Key::End}},
      {"VT220 editing keys",
       "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
       {Key::Home, Key::Ins, Key::Del, Key::End, Key::PgUp, Key::PgDn}},
      {"rxvt Home End", "\x1b[7~\x1b[8~", {Key::Home, Key::End}},
      {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Key::F1, Key::F2, Key::F3, Key::F4}},
      {"F1-F12 VT220",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {Key::F1, Key::F2, Key::F3, Key::F4, Key::F5, Key::F6, Key::F7, Key::F8, Key::F9, Key::F10, Key::F11,
        Key::F12}},
      {"Linux console F1-F5",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {Key::F1, Key::F2, Key::F3, Key::F4, Key::F5}},
      {"modified F-keys: Shift-F1 Ctrl-F2 Alt-F10 Shift-F12",
       "\x1b[1;2P\x1b[1;5Q\x1b[21;3~\x1b[24;2~",
       {0x5400, 0x5F00, 0x7100, 0x8800}},
      {"Shift-F3 in the CSI form", "\x1b[1;2R", {0x5600}},
      {"Ctrl and Alt arrows, Shift arrow as plain",
       "\x1b[1;5D\x1b[1;3A\x1b[1;2B",
       {0x7300, 0x9800, Key::Down}},
      {"Alt+letter",
       "\x1b"
       "d\x1b"
       "e\x1bS",
       {Key::AltD, Key::AltE, Key::AltS}},
      {"Alt+digit",
       "\x1b"
       "1\x1b"
       "0",
       {0x7800, 0x8100}},
      {"Shift-Tab", "\x1b[Z", {Key::ShiftTab}},
      {"Esc twice", "\x1b\x1b", {Key::Esc, Key::Esc}},
      {"Esc then a sequence", "\x1b\x1b[A", {Key::Esc, Key::Up}},
      {"keypad Enter", "\x1bOM", {Key::Enter}},
      {"unknown CSI dropped whole", "\x1b[99~x\x1b[1;5X\x1b[?1;2c", {0x2D78}},
      {"cursor report is no key", "\x1b[12;40R\x1b[1;1R", {}},
      {"broken CSI: the intruder starts anew", "\x1b[1;\x1b[B", {Key::Down}},
      {"CSI cut by a control character", "\x1b[2\r", {Key::Enter}},
      {"ESC + punctuation dropped",
       "\x1b;\x1b\r"
       "a",
       {0x1E61}},
      {"lone ESC at the end", "\x1b", {Key::Esc}},
      {"incomplete sequence at the end dropped", "\x1b[1;5", {}},
      {"Alt-Shift-O alone", "\x1bO", {AltKey('O')}},
      // Refused by a field with a beep, each malformed sequence once: a lead
      // cut short by another character, a stray continuation, a lead no
      // character starts with, an overlong form, a surrogate, beyond U+10FFFF.
      {"bytes that are no UTF-8 are untypable",
       "\xc3"
       "a\x80\xff\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80"
       "b",
       {Key::Untypable, 0x1E61, Key::Untypable, Key::Untypable, Key::Untypable, Key::Untypable,
        Key::Untypable, 0x3062}},
      {"the euro sign of ISO 8859-15", "\xa4", {Key::Untypable}},
      {"UTF-8 cut short at the end", "\xe2\x96", {Key::Untypable}},
      {"UTF-8 cut short by a key", "\xe2\x82\x1b[A", {Key::Untypable, Key::Up}},
      {"overlong CSI dropped whole", "\x1b[" + std::string(200, '1') + "~a", {0x1E61}},
      {"overlong sequence is no key even in one read",
       "\x1b[" + std::string(70, ':') +
           "P"
           "\x1bO" +
           std::string(70, '1') + "Pa",
       {0x1E61}},
      {"focus and paste markers dropped", "\x1b[I\x1b[O\x1b[200~\x1b[201~", {}},
      {"OSC colour reply ended by BEL",
       "\x1b]11;rgb:0000/0000/0000\x07"
       "a",
       {0x1E61}},
      {"OSC ended by ST",
       "\x1b]10;rgb:ffff/ffff/ffff\x1b\\"
       "a",
       {0x1E61}},
      {"DCS reply",
       "\x1bP1$r0;1m\x1b\\"
       "a",
       {0x1E61}},
      {"APC reply",
       "\x1b_Gi=31;OK\x1b\\"
       "a",
       {0x1E61}},
      {"OSC longer than any key sequence",
       "\x1b]52;c;" + std::string(300, 'Q') +
           "\x07"
           "a",
       {0x1E61}},
      {"string cut off by a key", "\x1b]0;title\x1b[A", {Key::Up}},
      {"string cancelled by CAN",
       "\x1bPzz\x18"
       "a",
       {0x1E61}},
      {"unterminated string at the end dropped", "\x1b]52;c;aGk=", {}},
      {"Alt-Shift-P alone", "\x1bP", {AltKey('P')}},
      {"Alt-Shift-P then Esc", "\x1bP\x1b", {AltKey('P'), Key::Esc}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(Keys(c.bytes), c.keys) << c.what;
}

// The console asks the terminal for the cursor position (on row 2) and takes
// the column from the decoder; keys around the report stay keys.
TEST(Decoder, PositionReportFromRowTwoOnGivesItsColumn) {
  const struct {
    const char* what;
    std::vector<std::string> pieces;
    // -1 means that no report was seen. ESC [ 1;3R is also what Alt-F3 sends, since the parameter
    // after the 1 is a modifier there, so a report from row 1 could not be told from a key.
    int col;
    std::vector<uint16_t> keys;
  } cases[] = {
      {"in one read, between keys", {"a\x1b[2;3Rb"}, 3, {0x1E61, 0x3062}},
      {"in pieces", {"\x1b[", "2;", "81R"}, 81, {}},
      {"row 1 is a modified F3", {"\x1b[1;3R"}, -1, {0x6A00}},
  };
  for (const auto& c : cases) {
    KeyDecoder d;
    for (const std::string& piece : c.pieces) DecoderFeed(d, piece, 100);
    EXPECT_EQ(d.reportedCol, c.col) << c.what;
    std::vector<uint16_t> keys;
    InputEvent e;
    while (DecoderTake(d, e)) keys.push_back(e.key);
    EXPECT_EQ(keys, c.keys) << c.what;
  }
}

TEST(Decoder, LoneEscWaitsForItsTimeOut) {
  KeyDecoder d;
  InputEvent e;
  DecoderFeed(d, "\x1b", 500);
  EXPECT_EQ(DecoderDeadline(d), 500 + kEscTimeoutMs);
  DecoderTick(d, 500 + kEscTimeoutMs - 1);
  EXPECT_FALSE(DecoderTake(d, e));
  DecoderTick(d, 500 + kEscTimeoutMs);
  ASSERT_TRUE(DecoderTake(d, e));
  EXPECT_EQ(e.key, Key::Esc);
  EXPECT_EQ(DecoderDeadline(d), -1);
}

TEST(Decoder, SequenceSplitAcrossReadsInTimeIsOneKey) {
  KeyDecoder d;
  InputEvent e;
  DecoderFeed(d, "\x1b", 100);
  DecoderFeed(d, "[", 110);
  DecoderFeed(d, "1;5", 120);
  EXPECT_EQ(DecoderDeadline(d), 100 + kEscTimeoutMs);  // timed from the first byte
  // 24 ms after the Esc, so the time-out has to be longer than that for the four reads to make one
  // key.
  DecoderFeed(d, "C", 124);
  ASSERT_TRUE(DecoderTake(d, e));
  EXPECT_EQ(e.key, 0x7400);  // Ctrl-Right
  EXPECT_FALSE(DecoderTake(d, e));
}

// Bytes that are no UTF-8, fed one at a time in time: each malformed sequence
// is still one untypable key, as when it comes in one read.
TEST(Decoder, MalformedUtf8ByteByByteIsOneUntypableKeyEach) {
  for (std::string bytes : {"\xff\x80\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "\xa4"}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    KeyDecoder d;
    // At most four bytes, one a millisecond, so the last comes no more than 3 ms after the first.
    // The tick is needed for the cut-short E2 82, which would otherwise wait for its third byte.
    for (size_t i = 0; i < bytes.size(); ++i) DecoderFeed(d, bytes.substr(i, 1), int64_t(100 + i));
    DecoderTick(d, 100 + kEscTimeoutMs);
    std::vector<uint16_t> keys;
    InputEvent e;
    while (DecoderTake(d, e)) keys.push_back(e.key);
    EXPECT_EQ(keys, std::vector<uint16_t>{Key::Untypable});
    EXPECT_EQ(Keys(bytes + "a"), (std::vector<uint16_t>{Key::Untypable, 0x1E61}));
  }
}

// Keys typed ahead go, and so does a key, a terminal's string or a
// character half arrived: what comes next decodes as if nothing had been
// before it. A button held stays held.
TEST(Decoder, DiscardedInputLeavesNothingForTheNextBytes) {
  // What may be waiting at the moment of the discard: nothing, a lone Esc, half a key sequence,
  // half a string, two bytes of a three-byte character, and a sequence already too long to be a
  // key.
  const std::string waits[] = {
      "", "\x1b", "\x1b[1;5", "\x1b]11;rgb:1a1a", "\xe2\x96", "\x1b[" + std::string(70, '1')};
  for (const std::string& waiting : waits) {
    SCOPED_TRACE(testing::PrintToString(waiting));
    KeyDecoder d;
    DecoderFeed(d, "\x1b[<0;10;5Mab" + waiting, 100);
    DecoderDiscard(d);
    DecoderFeed(d, "q\x1b[<2;3;4M", 101);
    DecoderTick(d, 100000);
    std::vector<InputEvent> events;
    InputEvent e;
    while (DecoderTake(d, e)) events.push_back(e);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, 0x1071);
    EXPECT_EQ(events[1].kind, InputEvent::Mouse);
    // The press of the left button was thrown away as an event, but no release came, so the right
    // press reports both.
    EXPECT_EQ(events[1].buttons, MouseLeft | MouseRight);
  }
}

TEST(Decoder, StringSplitAcrossReadsIsSkippedWhole) {
  KeyDecoder d;
  InputEvent e;
  for (const char* piece : {"\x1b]11;rgb:", "1a1a/1a1a", "/1a1a\x1b", "\\q"}) DecoderFeed(d, piece, 100);
  ASSERT_TRUE(DecoderTake(d, e));
  EXPECT_EQ(e.key, 0x1071);
  EXPECT_FALSE(DecoderTake(d, e));
}

TEST(Decoder, RemoteTimeOutWaitsLongerForTheRestOfAKey) {
  KeyDecoder d;
  d.escTimeoutMs = kRemoteEscTimeoutMs;
  InputEvent e;
  DecoderFeed(d, "\x1b", 0);
  DecoderTick(d, kEscTimeoutMs + 10);
  EXPECT_FALSE(DecoderTake(d, e));
  DecoderFeed(d, "[A", kEscTimeoutMs + 20);
  ASSERT_TRUE(DecoderTake(d, e));
  EXPECT_EQ(e.key, Key::Up);
}

TEST(Decoder, EscFollowedLateByALetterIsTwoKeys) {
  KeyDecoder d;
  InputEvent e;
  DecoderFeed(d, "\x1b", 100);
  DecoderFeed(d, "d", 100 + kEscTimeoutMs + 5);  // no tick in between: the feed settles the Esc
  ASSERT_TRUE(DecoderTake(d, e));
  EXPECT_EQ(e.key, Key::Esc);
  ASSERT_TRUE(DecoderTake(d, e));
  EXPECT_EQ(e.key, 0x2064);
}

TEST(Decoder, SgrMouseReportsButtonsHeldAtThePress) {
  // Codes 0, 1 and 2 are left, middle and right, M a press and m a release. 32 marks motion, 64
  // and 65 the wheel, and Shift adds 4, so 69 is 65 + 4. Eleven reports give six events.
  std::vector<InputEvent> ev = Decode(
      "\x1b[<0;10;5M"   // left down
      "\x1b[<2;10;5M"   // right down while left held
      "\x1b[<0;10;5m"   // left up
      "\x1b[<2;10;5m"   // right up
      "\x1b[<1;80;25M"  // middle
      "\x1b[<1;80;25m"
      "\x1b[<32;3;3M"  // motion: no press
      "\x1b[<64;3;3M"  // wheel up: no press, an event of its own
      "\x1b[<2;1;1M"
      "\x1b[<69;4;4M"    // wheel down with Shift
      "\x1b[<66;4;4M");  // tilt: dropped
  ASSERT_EQ(ev.size(), 6u);
  // Middle stands alone because both releases before it were counted. The last entry has the wheel
  // alone although the right button is still down.
  const struct {
    uint8_t buttons, col, row;
  } want[] = {{MouseLeft, 10, 5},    {MouseLeft | MouseRight, 10, 5},
              {MouseMiddle, 80, 25}, {MouseWheelUp, 3, 3},
              {MouseRight, 1, 1},    {MouseWheelDown, 4, 4}};
  for (size_t i = 0; i < ev.size(); ++i) {
    EXPECT_EQ(ev[i].kind, InputEvent::Mouse) << i;
    EXPECT_EQ(ev[i].buttons, want[i].buttons) << i;
    EXPECT_EQ(ev[i].col, want[i].col) << i;
    EXPECT_EQ(ev[i].row, want[i].row) << i;
  }
}

TEST(Decoder, X10MouseBytesAreNotTyped) {
  // Each report has three bytes, with 32 added to each value: blank is button 0, * is column 42 -
  // 32 = 10 and % is row 5. # is 3, a release, and a is 65, wheel down. The third report is cut
  // off after two bytes by the arrow's ESC.
  std::vector<InputEvent> ev = Decode(
      "\x1b[M *%"
      "\x1b[M#*%"
      "\x1b[M!z"
      "\x1b[A"
      "\x1b[Ma*%");
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].kind, InputEvent::Mouse);
  EXPECT_EQ(ev[0].buttons, MouseLeft);
  EXPECT_EQ(ev[0].col, 10);
  EXPECT_EQ(ev[0].row, 5);
  EXPECT_EQ(ev[1].key, Key::Up);  // the cut-off report went, the arrow stays
  EXPECT_EQ(ev[2].buttons, MouseWheelDown);
  EXPECT_EQ(ev[2].col, 10);
}

TEST(Decoder, BrokenMouseReportsAreDropped) {
  // In order: no row, an empty column, coordinates of 0 where counting starts at 1, a column of
  // 300, and a field too many.
  EXPECT_TRUE(Decode("\x1b[<0;10M\x1b[<0;;5M\x1b[<0;0;0M\x1b[<0;300;5M\x1b[<0;1;1;1M").empty());
}

TEST(Decoder, OverlongSequenceFedInPiecesIsSkipped) {
  KeyDecoder d;
  DecoderFeed(d, "\x1b[", 0);
  for (int i = 0; i < 50; ++i) DecoderFeed(d, "12;", 0);
  EXPECT_LE(d.pending.size(), 70u);
  DecoderFeed(d, "~b", 0);
  InputEvent e;
  ASSERT_TRUE(DecoderTake(d, e));
  EXPECT_EQ(e.key, 0x3062);
  EXPECT_FALSE(DecoderTake(d, e));
}

// One escape sequence as terminals send them, possibly cut off anywhere.
std::string GarbagePiece(std::mt19937& rng) {
  const std::string any = "0123456789;:<=>?[O ~ABCDEFHMPQRSZmqc$^\x1b";
  const std::string body = "0123456789;: $";
  const std::string finals = "~ABCDEFHMPQRSZmqc^";
  const char* intros[] = {"[", "O", "[<", "[?", "[>"};
  const char* intro = intros[rng() % 5];
  std::string piece = "\x1b";
  switch (rng() % 4) {
    case 0: piece += any[rng() % any.size()]; break;
    case 1: {
      piece += intro;
      int n = int(rng() % 10);
      for (int i = 0; i < n; ++i) piece += body[rng() % body.size()];
      char final = finals[rng() % finals.size()];
      // Either key carries a character in its low byte, which the test below would count as typed.
      if (intro[0] == 'O' && (final == 'M' || final == 'm')) final = 'A';  // keypad Enter and minus
      piece += final;
      break;
    }
    case 2:
      piece += "[[";
      piece += finals[rng() % finals.size()];
      break;
    default:
      piece += "[M";
      for (int i = 0; i < 3; ++i) piece += char(0x20 + rng() % 0x60);
      break;
  }
  return piece.substr(0, 1 + rng() % piece.size());
}

// Escape-sequence garbage, whole or cut off anywhere and in any pieces, must
// never come out as a printable character; any bytes at all must leave the
// decoder bounded.
TEST(Decoder, GarbageNeverTypesCharacters) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(20240601);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    int pieces = 1 + int(rng() % 6);
    for (int k = 0; k < pieces; ++k) bytes += GarbagePiece(rng);
    KeyDecoder d;
    for (size_t pos = 0; pos < bytes.size();) {
      size_t n = 1 + rng() % 4;
      // The clock stands still while the pieces go in, so an ESC at the end of a read joins the
      // next one instead of timing out; the tick afterwards settles the last.
      DecoderFeed(d, std::string_view(bytes).substr(pos, n), 0);
      pos += n;
    }
    DecoderTick(d, 1000);
    InputEvent e;
    while (DecoderTake(d, e)) {
      if (e.kind != InputEvent::Key) continue;
      uint8_t ch = uint8_t(e.key & 0xFF);
      // 0 is a key without a character and 0x1B the Esc key; another low byte means that part of a
      // sequence was typed.
      EXPECT_TRUE(ch == 0 || ch == 0x1B)
          << "key " << std::hex << e.key << " from " << testing::PrintToString(bytes);
    }
  }
  for (int round = 0; round < 300; ++round) {
    KeyDecoder d;
    std::string bytes;
    for (int i = 0; i < 400; ++i) bytes += char(rng() % 256);
    for (size_t pos = 0; pos < bytes.size(); pos += 7)
      DecoderFeed(d, std::string_view(bytes).substr(pos, 7), int64_t(pos));
    EXPECT_LE(d.pending.size(), 70u);
    DecoderTick(d, 100000);
    EXPECT_TRUE(d.pending.empty());
    EXPECT_FALSE(d.skipping);
    // On average no byte may yield more than one event, so the queue cannot outgrow the input.
    EXPECT_LE(d.events.size(), bytes.size());
  }
}
