/*
 * Builds 16-bit key codes from a character by table lookup, scan code above character byte,
 * keeping no state between calls.
 */
#include "platform/keys/keys.h"

namespace {
// Scan codes of A..Z on the PC keyboard.
const uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
const uint8_t kDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
}  // namespace

uint8_t LetterScanCode(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return kLetterScan[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return kLetterScan[ch - 'A'];
  return 0;
}

uint16_t CharKey(uint8_t ch) {
  switch (ch) {
    case 13: return Key::Enter;
    case 10: return Key::CtrlEnter;
    case 27: return Key::Esc;
    case 8: return Key::Backspace;
    case 9: return Key::Tab;
    case ' ': return 0x3920;
    default: break;
  }
  // Codes 8, 9, 10 and 13 also fall in this range, so the switch must come first; 13 would
  // otherwise give 0x320D, Ctrl-M.
  if (ch >= 1 && ch <= 26) return uint16_t(kLetterScan[ch - 1] << 8 | ch);
  if (ch >= '0' && ch <= '9') return uint16_t(kDigitScan[ch - '0'] << 8 | ch);
  // Punctuation and bytes above 127 get scan code 0: '+' gives 0x002B.
  return uint16_t(LetterScanCode(ch) << 8 | ch);
}

uint16_t CtrlKey(char letter) {
  // Clearing bit 0x20 folds case, so 'e' and 'E' both give character 5.
  uint8_t up = uint8_t(letter & ~0x20);
  return uint16_t(LetterScanCode(up) << 8 | (up - 'A' + 1));
}

uint16_t AltKey(char letter) { return uint16_t(LetterScanCode(uint8_t(letter)) << 8); }
