#include "platform/keys/decoder.h"

#include "platform/text/text.h"

namespace {

// Longer than any sequence a key sends; past it the sequence is skipped.
constexpr size_t kMaxSequence = 64;
constexpr int kMissing = -1;

// Keys with modifier forms: F1-F12 (0-11), then the cursor and editing keys.
enum Named : uint8_t { F1 = 0, Up = 12, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del };

// BIOS scan codes of Up..Del: plain (also with Shift), with Ctrl, with Alt.
const uint8_t kNavPlain[10] = {0x48, 0x50, 0x4D, 0x4B, 0x47, 0x4F, 0x49, 0x51, 0x52, 0x53};
const uint8_t kNavCtrl[10] = {0x8D, 0x91, 0x74, 0x73, 0x77, 0x75, 0x84, 0x76, 0x92, 0x93};
const uint8_t kNavAlt[10] = {0x98, 0xA0, 0x9D, 0x9B, 0x97, 0x9F, 0x99, 0xA1, 0xA2, 0xA3};

// Alt with 1..9, 0, '-', '=' on the top row.
uint16_t AltTopRow(uint8_t c) {
  if (c >= '1' && c <= '9') return uint16_t((0x78 + c - '1') << 8);
  if (c == '0') return 0x8100;
  if (c == '-') return 0x8200;
  if (c == '=') return 0x8300;
  return 0;
}

// xterm's modifier parameter is 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8); the
// BIOS gives Alt precedence over Ctrl over Shift.
uint16_t NamedKey(int name, int mod) {
  int m = mod - 1;
  bool shift = m & 1, alt = (m & 2) || (m & 8), ctrl = m & 4;
  if (name < 10) {
    int base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
    return uint16_t((base + name) << 8);
  }
  if (name < 12) {
    int base = alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85;
    return uint16_t((base + name - 10) << 8);
  }
  int i = name - Up;
  return uint16_t((alt ? kNavAlt[i] : ctrl ? kNavCtrl[i] : kNavPlain[i]) << 8);
}

void Push(KeyDecoder& d, uint16_t key) { d.events.push_back(KeyEvent(key)); }

// A character typed through UTF-8. Codes below 32 typed this way are the
// glyphs, not control keys, so they carry no scan code (as Alt+keypad gives).
void PushTyped(KeyDecoder& d, int cp) { Push(d, cp < 0x20 ? uint16_t(cp) : CharKey(uint8_t(cp))); }

void PushControl(KeyDecoder& d, uint8_t b) {
  switch (b) {
    case 0: return;  // Ctrl-Space: no BIOS key the launcher knows
    case 8:
    case 0x7F: Push(d, Key::Backspace); return;
    case 28: Push(d, 0x2B1C); return;      // Ctrl-backslash
    case 29: Push(d, 0x1B1D); return;      // Ctrl-]
    case 30: Push(d, 0x071E); return;      // Ctrl-^
    case 31: Push(d, 0x0C1F); return;      // Ctrl-_
    default: Push(d, CharKey(b)); return;  // Tab, Enter, Ctrl-J, Ctrl-letters
  }
}

// A report with a cell no screen has is garbage and changes nothing.
void MousePress(KeyDecoder& d, int button, int col, int row) {
  static const uint8_t kBit[3] = {MouseLeft, MouseMiddle, MouseRight};
  if (col < 1 || col > 255 || row < 1 || row > 255) return;
  d.held = uint8_t(d.held | kBit[button]);
  d.events.push_back(MouseEvent(d.held, col, row));
}

// Wheel reports: button code 64 up, 65 down (66, 67 tilt sideways: dropped).
void MouseWheel(KeyDecoder& d, int code, int col, int row) {
  if (col < 1 || col > 255 || row < 1 || row > 255 || (code & 2)) return;
  d.events.push_back(MouseEvent((code & 1) ? MouseWheelDown : MouseWheelUp, col, row));
}

void MouseRelease(KeyDecoder& d, int button) {
  static const uint8_t kBit[3] = {MouseLeft, MouseMiddle, MouseRight};
  d.held = uint8_t(d.held & ~kBit[button]);
}

bool IsParam(uint8_t c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(uint8_t c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinal(uint8_t c) { return c >= 0x40 && c <= 0x7E; }

// Splits "1;5" into numbers; an empty field is kMissing, sub-parameters after
// ':' are ignored. False when the text is not a plain parameter list.
bool ParseParams(std::string_view s, int* out, int max, int& count) {
  count = 0;
  if (s.empty()) return true;
  size_t i = 0;
  while (true) {
    if (count == max) return false;
    int value = kMissing;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      int digit = s[i] - '0';
      value = value == kMissing ? digit : value < 10000 ? value * 10 + digit : value;
      ++i;
    }
    if (i < s.size() && s[i] == ':') {
      while (i < s.size() && s[i] != ';') {
        if (s[i] != ':' && (s[i] < '0' || s[i] > '9')) return false;
        ++i;
      }
    }
    out[count++] = value;
    if (i == s.size()) return true;
    if (s[i] != ';') return false;
    ++i;
  }
}

// The key a final letter names, in CSI 1;mod X and in SS3 alike: the arrows,
// Home, End and F1-F4; -1 for any other letter.
int FinalLetterKey(uint8_t final) {
  switch (final) {
    case 'A': return Up;
    case 'B': return Down;
    case 'C': return Right;
    case 'D': return Left;
    case 'H': return Home;
    case 'F': return End;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return F1 + final - 'P';
    default: return -1;
  }
}

// A complete CSI sequence without leader or intermediates: the key it names,
// if any.
void CsiKey(KeyDecoder& d, const int* p, int count, uint8_t final) {
  if (count > 2) return;
  int first = count >= 1 ? p[0] : kMissing;
  int mod = count >= 2 && p[1] != kMissing ? p[1] : 1;
  if (mod < 1 || mod > 16) return;
  int name = -1;
  if (final == '~') {
    switch (first) {
      case 1:
      case 7: name = Home; break;
      case 2: name = Ins; break;
      case 3: name = Del; break;
      case 4:
      case 8: name = End; break;
      case 5: name = PgUp; break;
      case 6: name = PgDn; break;
      case 11:
      case 12:
      case 13:
      case 14:
      case 15: name = F1 + first - 11; break;
      case 17:
      case 18:
      case 19:
      case 20:
      case 21: name = F1 + 5 + first - 17; break;
      case 23:
      case 24: name = F1 + 10 + first - 23; break;
      default: return;
    }
    Push(d, NamedKey(name, mod));
    return;
  }
  if (final == 'Z') {
    if (count == 0) Push(d, Key::ShiftTab);
    return;
  }
  if (first != kMissing && first != 1) return;
  name = FinalLetterKey(final);
  // CSI R without a modifier is a cursor position report, not F3.
  if (final == 'R' && mod < 2) name = -1;
  if (name >= 0) Push(d, NamedKey(name, mod));
}

// The body of a sequence from s[start]: parameter and intermediate bytes up
// to the final byte. Sets end to the final's index; false when the body was
// not parameters followed by intermediates (it is dropped whole all the same).
bool ScanBody(std::string_view s, size_t start, size_t& end) {
  size_t i = start;
  while (i < s.size() && IsParam(uint8_t(s[i]))) ++i;
  while (i < s.size() && IsIntermediate(uint8_t(s[i]))) ++i;
  bool wellFormed = true;
  while (i < s.size() && (IsParam(uint8_t(s[i])) || IsIntermediate(uint8_t(s[i])))) {
    wellFormed = false;
    ++i;
  }
  end = i;
  return wellFormed;
}

// ESC [ ... ; returns bytes used, 0 when incomplete.
size_t ScanCsi(KeyDecoder& d, std::string_view s) {
  if (s.size() < 3) return 0;
  if (s[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (s.size() < 4) return 0;
    uint8_t c = uint8_t(s[3]);
    if (c < 0x20 || c >= 0x7F) return 3;
    if (c >= 'A' && c <= 'E') Push(d, NamedKey(F1 + c - 'A', 1));
    return 4;
  }
  size_t paramStart = 2;
  uint8_t leader = 0;
  if (uint8_t(s[2]) >= 0x3C && uint8_t(s[2]) <= 0x3F) leader = uint8_t(s[paramStart++]);
  size_t i;
  bool wellFormed = ScanBody(s, paramStart, i);
  if (i == s.size()) return 0;
  uint8_t final = uint8_t(s[i]);
  if (!IsFinal(final)) return i;  // broken off: drop it, the intruder starts anew
  size_t used = i + 1;
  // Past the longest key the sequence is garbage, however it was cut into reads.
  if (!wellFormed || used > kMaxSequence) return used;
  size_t paramEnd = paramStart;
  while (paramEnd < i && IsParam(uint8_t(s[paramEnd]))) ++paramEnd;
  bool intermediates = paramEnd != i;

  if (final == 'M' && !leader && i == paramStart) {
    // X10 mouse report: three raw bytes follow.
    for (size_t k = used; k < used + 3; ++k) {
      if (k == s.size()) return 0;
      if (uint8_t(s[k]) < 0x20) return k;
    }
    int cb = uint8_t(s[used]) - 32, col = uint8_t(s[used + 1]) - 32, row = uint8_t(s[used + 2]) - 32;
    if (!(cb & (32 | 64 | 128))) {
      if ((cb & 3) == 3)
        d.held = 0;  // X10 does not say which button went up
      else
        MousePress(d, cb & 3, col, row);
    } else if ((cb & (32 | 64 | 128)) == 64) {
      MouseWheel(d, cb & 3, col, row);
    }
    return used + 3;
  }

  int p[4];
  int count = 0;
  if (intermediates || !ParseParams(s.substr(paramStart, paramEnd - paramStart), p, 4, count)) return used;
  if (leader == '<') {
    if ((final == 'M' || final == 'm') && count == 3 && p[0] != kMissing && p[1] != kMissing &&
        p[2] != kMissing && !(p[0] & (32 | 64 | 128)) && (p[0] & 3) != 3) {
      if (final == 'M')
        MousePress(d, p[0] & 3, p[1], p[2]);
      else
        MouseRelease(d, p[0] & 3);
    } else if (final == 'M' && count == 3 && p[0] != kMissing && p[1] != kMissing && p[2] != kMissing &&
               (p[0] & (32 | 64 | 128)) == 64) {
      MouseWheel(d, p[0] & 3, p[1], p[2]);
    }
    return used;
  }
  // A position report from row 2 on: on row 1 it reads as a modified F3.
  if (!leader && final == 'R' && count == 2 && p[0] != kMissing && p[0] >= 2 && p[1] != kMissing) {
    d.reportedCol = p[1];
    return used;
  }
  if (!leader) CsiKey(d, p, count, final);
  return used;
}

// ESC O [modifier] final: the xterm application forms.
size_t ScanSs3(KeyDecoder& d, std::string_view s) {
  size_t i;
  bool wellFormed = ScanBody(s, 2, i);
  if (i == s.size()) return 0;
  uint8_t final = uint8_t(s[i]);
  if (!IsFinal(final)) return i;
  int p[1];
  int count = 0;
  if (!wellFormed || i + 1 > kMaxSequence || !ParseParams(s.substr(2, i - 2), p, 1, count)) return i + 1;
  int mod = count == 1 && p[0] != kMissing ? p[0] : 1;
  if (mod < 1 || mod > 16) return i + 1;
  int name = FinalLetterKey(final);
  if (name >= 0)
    Push(d, NamedKey(name, mod));
  else if (final == 'M')
    Push(d, Key::Enter);  // keypad Enter
  else if (final == 'X')
    Push(d, CharKey('='));
  else if (final >= 'j' && final <= 'y')
    Push(d, CharKey(uint8_t("*+,-./0123456789"[final - 'j'])));
  return i + 1;
}

// Inside a control string: everything up to its end goes, the end included.
// It ends at BEL or ST (ESC \\); CAN and SUB cancel it; any other ESC cuts it
// off and starts a sequence of its own. Returns the bytes used.
size_t SkipString(KeyDecoder& d, std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    uint8_t b = uint8_t(s[i]);
    if (b == 0x07 || b == 0x18 || b == 0x1A) {
      d.inString = false;
      return i + 1;
    }
    if (b == 0x1B) {
      if (i + 1 == s.size()) return i;  // may be the start of ST
      d.inString = false;
      return s[i + 1] == '\\' ? i + 2 : i;
    }
  }
  return s.size();
}

size_t ScanEscape(KeyDecoder& d, std::string_view s) {
  if (s.size() < 2) return 0;
  uint8_t c = uint8_t(s[1]);
  if (c == '[') return ScanCsi(d, s);
  if (c == 'O') return ScanSs3(d, s);
  // Terminal replies and reports (colours, titles, clipboard, capabilities)
  // come as control strings; their text is no typing. ESC P alone, or before
  // another ESC, is Alt-Shift-P: only text following in time makes it DCS.
  if (c == 'P' && s.size() == 2) return 0;
  if (c == ']' || c == '_' || c == '^' || (c == 'P' && s[2] != 0x1B)) {
    d.inString = true;
    return 2;
  }
  if (c == 0x1B) {  // Esc pressed twice: the first stands alone
    Push(d, Key::Esc);
    return 1;
  }
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
    Push(d, AltKey(char(c)));
  else if (uint16_t k = AltTopRow(c))
    Push(d, k);
  return 2;  // anything else after ESC is no key: both bytes go
}

bool IsContinuation(uint8_t b) { return b >= 0x80 && b <= 0xBF; }

// Where the continuation bytes from `from` on end, at `end` at the most; 0
// while the bytes run out before that (more may come), so that the pieces
// the bytes arrive in make no difference.
size_t ContinuationEnd(std::string_view s, size_t from, size_t end) {
  for (; from < end; ++from) {
    if (from >= s.size()) return 0;
    if (!IsContinuation(uint8_t(s[from]))) break;
  }
  return from;
}

// A character typed through UTF-8. What is no character of code page 437
// is Key::Untypable, for a field to refuse with a beep: a character it
// lacks, and bytes that are no UTF-8 at all (a terminal set to another
// character set, such as ISO 8859-15's euro sign), each malformed sequence
// once.
size_t ScanUtf8(KeyDecoder& d, std::string_view s) {
  uint8_t b = uint8_t(s[0]);
  int need;
  char32_t u;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1, u = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2, u = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;  // overlong
    if (b == 0xED) hi = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3, u = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    // A stray continuation or a lead byte no character starts with, and the
    // continuations after it.
    size_t used = ContinuationEnd(s, 1, 4);
    if (used > 0) Push(d, Key::Untypable);
    return used;
  }
  for (int k = 1; k <= need; ++k) {
    if (size_t(k) >= s.size()) return 0;
    uint8_t c = uint8_t(s[size_t(k)]);
    if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) {
      // Cut short by a byte that starts something else, which is read anew;
      // an overlong form or a surrogate goes whole.
      size_t used = IsContinuation(c) ? ContinuationEnd(s, size_t(k), size_t(need) + 1) : size_t(k);
      if (used > 0) Push(d, Key::Untypable);
      return used;
    }
    u = u << 6 | (c & 0x3F);
  }
  int cp = UnicodeToCp437(u);
  if (cp >= 0)
    PushTyped(d, cp);
  else
    Push(d, Key::Untypable);
  return size_t(need) + 1;
}

// Decodes one unit at the start of s; bytes used, 0 when more must come.
size_t ScanOne(KeyDecoder& d, std::string_view s) {
  uint8_t b = uint8_t(s[0]);
  if (b == 0x1B) return ScanEscape(d, s);
  if (b < 0x20 || b == 0x7F) {
    PushControl(d, b);
    return 1;
  }
  if (b < 0x80) {
    Push(d, CharKey(b));
    return 1;
  }
  return ScanUtf8(d, s);
}

// Decodes what is pending; leaves the incomplete rest. True when any byte was used.
bool Process(KeyDecoder& d) {
  std::string_view p = d.pending;
  size_t pos = 0;
  while (pos < p.size()) {
    if (d.inString) {
      pos += SkipString(d, p.substr(pos));
      if (d.inString) break;
      continue;
    }
    if (d.skipping) {
      uint8_t b = uint8_t(p[pos]);
      if (IsParam(b) || IsIntermediate(b)) {
        ++pos;
        continue;
      }
      d.skipping = false;
      if (IsFinal(b)) ++pos;
      continue;
    }
    size_t used = ScanOne(d, p.substr(pos));
    if (used == 0) {
      if (p.size() - pos > kMaxSequence) {
        d.skipping = true;
        pos = p.size();
      }
      break;
    }
    pos += used;
  }
  d.pending.erase(0, pos);
  return pos > 0;
}

bool Waiting(const KeyDecoder& d) { return d.skipping || d.inString || !d.pending.empty(); }

void DropWaiting(KeyDecoder& d) {
  d.pending.clear();
  d.skipping = false;
  d.inString = false;
}

}  // namespace

void DecoderFeed(KeyDecoder& d, std::string_view bytes, int64_t nowMs) {
  DecoderTick(d, nowMs);
  if (bytes.empty()) return;
  bool wasWaiting = Waiting(d);
  d.pending.append(bytes);
  bool used = Process(d);
  // Whatever waits now began in these bytes unless nothing moved on.
  if (Waiting(d) && (used || !wasWaiting)) d.pendingSince = nowMs;
}

void DecoderTick(KeyDecoder& d, int64_t nowMs) {
  if (!Waiting(d) || nowMs < d.pendingSince + d.escTimeoutMs) return;
  if (!d.inString) {
    // Alt-Shift-O and Alt-Shift-P, not the start of a key or a string
    if (d.pending == "\x1b")
      Push(d, Key::Esc);
    else if (d.pending == "\x1bO")
      Push(d, AltKey('O'));
    else if (d.pending == "\x1bP")
      Push(d, AltKey('P'));
    else if (!d.pending.empty() && uint8_t(d.pending[0]) >= 0x80)
      Push(d, Key::Untypable);  // a character cut short
  }
  DropWaiting(d);
}

int64_t DecoderDeadline(const KeyDecoder& d) { return Waiting(d) ? d.pendingSince + d.escTimeoutMs : -1; }

bool DecoderTake(KeyDecoder& d, InputEvent& event) {
  if (d.events.empty()) return false;
  event = d.events.front();
  d.events.pop_front();
  return true;
}

void DecoderDiscard(KeyDecoder& d) {
  d.events.clear();
  DropWaiting(d);
}
