// BIOS key codes (scan code in the high byte, character in the low byte) and
// the input events the console delivers.
#pragma once
#include <cstdint>

namespace Key {
constexpr uint16_t Enter = 0x1C0D;
constexpr uint16_t CtrlEnter = 0x1C0A;
constexpr uint16_t Esc = 0x011B;
constexpr uint16_t Backspace = 0x0E08;
constexpr uint16_t Tab = 0x0F09;
constexpr uint16_t ShiftTab = 0x0F00;
constexpr uint16_t Up = 0x4800;
constexpr uint16_t Down = 0x5000;
constexpr uint16_t Left = 0x4B00;
constexpr uint16_t Right = 0x4D00;
constexpr uint16_t Home = 0x4700;
constexpr uint16_t End = 0x4F00;
constexpr uint16_t PgUp = 0x4900;
constexpr uint16_t PgDn = 0x5100;
constexpr uint16_t Ins = 0x5200;
constexpr uint16_t Del = 0x5300;
constexpr uint16_t F1 = 0x3B00;
constexpr uint16_t F2 = 0x3C00;
constexpr uint16_t F3 = 0x3D00;
constexpr uint16_t F4 = 0x3E00;
constexpr uint16_t F5 = 0x3F00;
constexpr uint16_t F6 = 0x4000;
constexpr uint16_t F7 = 0x4100;
constexpr uint16_t F8 = 0x4200;
constexpr uint16_t F9 = 0x4300;
constexpr uint16_t F10 = 0x4400;
constexpr uint16_t F11 = 0x8500;
constexpr uint16_t F12 = 0x8600;
constexpr uint16_t AltD = 0x2000;
constexpr uint16_t AltE = 0x1200;
constexpr uint16_t AltS = 0x1F00;
constexpr uint16_t CtrlLeft = 0x7300;
constexpr uint16_t CtrlRight = 0x7400;
// A character typed on the terminal that code page 437 lacks: no BIOS key,
// so it is handed on as this code, which fields refuse with a beep and
// everything else ignores.
constexpr uint16_t Untypable = 0xFF00;
}  // namespace Key

// Scan code of a letter key A-Z (either case); 0 for anything else.
uint8_t LetterScanCode(uint8_t ch);
// The BIOS code of a printable or control character as the keyboard gives it.
uint16_t CharKey(uint8_t ch);
// Ctrl+letter: the control character with the letter's scan code (Ctrl-E 0x1205).
uint16_t CtrlKey(char letter);
// Alt+letter: the letter's scan code, character 0 (Alt-D 0x2000).
uint16_t AltKey(char letter);

enum MouseButton : uint8_t { MouseLeft = 1, MouseRight = 2, MouseMiddle = 4 };
// A turn of the wheel comes as a mouse event of its own with one of these
// (and no button): not a press, so it stands for no key.
enum MouseWheel : uint8_t { MouseWheelUp = 8, MouseWheelDown = 16 };

struct InputEvent {
  // Reshape comes only to a caller that asked how many rows are shown
  // (Console::HiddenTopRows).
  enum Kind : uint8_t { None, Key, Mouse, Reshape };
  Kind kind = None;
  uint16_t key = 0;     // Key: BIOS code
  uint8_t buttons = 0;  // Mouse: buttons held at the press, MouseButton bits
  uint8_t col = 0;      // Mouse: 1-based screen cell
  uint8_t row = 0;
};

inline InputEvent KeyEvent(uint16_t key) { return InputEvent{InputEvent::Key, key, 0, 0, 0}; }
inline InputEvent MouseEvent(uint8_t buttons, int col, int row) {
  return InputEvent{InputEvent::Mouse, 0, buttons, uint8_t(col), uint8_t(row)};
}
inline bool IsWheel(const InputEvent& e) {
  return e.kind == InputEvent::Mouse && (e.buttons & (MouseWheelUp | MouseWheelDown));
}
