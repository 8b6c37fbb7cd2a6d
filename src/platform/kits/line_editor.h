// The line editor: one line of input at a fixed place on the screen, and
// single-key prompts. Positions are absolute and 1-based; all input comes
// through WaitEvent, so the screen is presented before each wait.
#pragma once
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keys/keys.h"

// The kit's switches, kept for the whole run.
struct LineEditorSettings {
  bool mouse = false;       // clicks count as keys (otherwise they are ignored)
  bool hiddenEcho = false;  // typed characters show as echoChar
  uint8_t echoChar = '*';
};
extern LineEditorSettings LineEditor;

// Mouse buttons as keys: left Enter, right Esc, left and right together F1,
// the centre button alone or with others Esc. 0 when the event is no key or
// click, or the mouse is switched off.
uint16_t EventKey(const InputEvent& event);

// Waits for any key or (with the mouse on) any click; returns its BIOS code.
uint16_t ReadAnyKey();

// Reads a line: the prompt at (col, row) in promptAttr, then a field of maxLen
// cells in fieldAttr (cut at the screen's right edge); control characters of
// the value show as their letter in ctrlAttr. value is the initial text; on
// Enter it gets what was typed and the result is true; on Esc it keeps the
// value it came with and the result is false. The cursor is left where it was.
bool ReadLine(int col, int row, std::string_view prompt, int maxLen, uint8_t promptAttr, uint8_t fieldAttr,
              uint8_t ctrlAttr, std::string& value);

// Single-key prompt: the prompt at (col, row) in promptAttr, then one blank in
// 0x0F right after it with the normal cursor on it; waits until a key out of
// accepted arrives and returns it. Letters are upper-cased, extended keys come
// as scan code + 128 (F11 and F12, beyond 255, are ignored); keys outside the
// set are ignored silently. Nothing is echoed; the cursor position is given back.
uint8_t ReadKeyAt(int col, int row, std::string_view prompt, uint8_t promptAttr,
                  const std::bitset<256>& accepted);
