/*
 * Reads input in place on a text screen: an edited line, or one key out of a set. Each wait goes
 * through EventKey, which folds keys and mouse clicks into one 16-bit key code, with 0 for nothing
 * of use, so the loops simply wait again on 0. ReadLine works on a copy of the caller's text and
 * redraws the whole field before each wait. Both prompts move the shared Video cursor and put its
 * position back on the way out.
 */
#include "platform/kits/line_editor.h"

#include "platform/console/console.h"
#include "platform/text/text.h"
#include "platform/video/video.h"

LineEditorSettings LineEditor;

namespace {

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Takes a 1-based position and stores it 0-based. The column is clamped because the cursor stands
// one past a full field, which is column 81 when the field ends at 80.
void PlaceCursor(int col, int row) {
  Video.curX = uint8_t(Clamp(col, 1, kScreenCols) - 1);
  Video.curY = uint8_t(row - 1);
  SetCursorShape(CursorShape::Normal);
}

// Character 0 marks an extended key; 0xE0 with a scan code is the grey-key form of one.
bool IsExtended(uint16_t key) {
  uint8_t c = uint8_t(key & 0xFF);
  return c == 0 || (c == 0xE0 && (key >> 8) != 0);
}

void DrawField(int fieldCol, int row, const std::string& text, int maxLen, uint8_t fieldAttr,
               uint8_t ctrlAttr) {
  for (int i = 0; i < maxLen; ++i) {
    uint8_t ch = ' ', attr = fieldAttr;
    if (i < int(text.size())) {
      ch = uint8_t(text[size_t(i)]);
      if (LineEditor.hiddenEcho) {
        ch = LineEditor.echoChar;
      } else if (ch < 32) {
        ch = uint8_t(ch + 64);  // ^A shows as a marked A
        attr = ctrlAttr;
      }
    }
    PutCell(fieldCol + i, row, ch, attr);
  }
}

}  // namespace

uint16_t EventKey(const InputEvent& event) {
  if (event.kind == InputEvent::Key) return event.key;
  if (event.kind != InputEvent::Mouse || !LineEditor.mouse) return 0;
  uint8_t b = event.buttons;
  if (b & MouseMiddle) return Key::Esc;
  // Both buttons are tested before either one alone; otherwise the pair would come back as Enter.
  if ((b & (MouseLeft | MouseRight)) == (MouseLeft | MouseRight)) return Key::F1;
  if (b & MouseLeft) return Key::Enter;
  if (b & MouseRight) return Key::Esc;
  return 0;
}

uint16_t ReadAnyKey() {
  for (;;) {
    uint16_t key = EventKey(WaitEvent());
    if (key != 0) return key;
  }
}

bool ReadLine(int col, int row, std::string_view prompt, int maxLen, uint8_t promptAttr, uint8_t fieldAttr,
              uint8_t ctrlAttr, std::string& value) {
  col = Clamp(col, 1, kScreenCols);
  row = Clamp(row, 1, kScreenRows);
  int fieldCol = col + int(prompt.size());
  // The field never runs past column 80.
  int room = kScreenCols + 1 - fieldCol;
  // A 10-character prompt at column 1 puts the field at column 11, which leaves 81 - 11 = 70
  // cells; a larger maxLen is cut to that.
  maxLen = Clamp(maxLen, 0, room > 0 ? room : 0);
  // All edits go to this copy, so Esc has nothing to undo. Initial text longer than the field is
  // cut here, and Enter then returns the cut text.
  std::string text = value.substr(0, size_t(maxLen));
  int pos = int(text.size());
  bool insert = true;
  uint8_t oldX = Video.curX, oldY = Video.curY;
  bool accepted = false;

  PutText(col, row, prompt, promptAttr);
  for (;;) {
    DrawField(fieldCol, row, text, maxLen, fieldAttr, ctrlAttr);
    PlaceCursor(fieldCol + pos, row);
    uint16_t key = EventKey(WaitEvent());
    if (key == 0) continue;
    uint8_t ch = uint8_t(key & 0xFF);
    if (IsExtended(key)) {
      switch (uint16_t(key & 0xFF00)) {
        case Key::Left:
          if (pos > 0) --pos;
          break;
        case Key::Right:
          if (pos < int(text.size())) ++pos;
          break;
        case Key::Home: pos = 0; break;
        case Key::End: pos = int(text.size()); break;
        case Key::Ins: insert = !insert; break;
        case Key::Del:
          if (pos < int(text.size())) text.erase(size_t(pos), 1);
          break;
        default: break;
      }
      continue;
    }
    if (ch == 13) {
      value = text;
      accepted = true;
      break;
    }
    if (ch == 27) break;
    if (ch == 8) {
      if (pos > 0) text.erase(size_t(--pos), 1);
      continue;
    }
    if (ch < 32) continue;  // other control keys are not typed into the line
    // At the end of the text there is nothing to overwrite, so both modes add a character there.
    // Only adding needs the length check; replacing keeps the length.
    if (insert || pos == int(text.size())) {
      if (int(text.size()) < maxLen) text.insert(size_t(pos++), 1, char(ch));
    } else {
      text[size_t(pos++)] = char(ch);
    }
  }
  Video.curX = oldX;
  Video.curY = oldY;
  return accepted;
}

uint8_t ReadKeyAt(int col, int row, std::string_view prompt, uint8_t promptAttr,
                  const std::bitset<256>& accepted) {
  col = Clamp(col, 1, kScreenCols);
  row = Clamp(row, 1, kScreenRows);
  PutText(col, row, prompt, promptAttr);
  int cell = Clamp(col + int(prompt.size()), 1, kScreenCols);
  PutCell(cell, row, ' ', 0x0F);
  uint8_t oldX = Video.curX, oldY = Video.curY;
  PlaceCursor(cell, row);
  for (;;) {
    uint16_t key = EventKey(WaitEvent());
    if (key == 0) continue;
    int code;
    if (IsExtended(key)) {
      // F1 has scan code 0x3B, so it gives 59 + 128 = 187; F11, at 0x85, would give 261.
      code = (key >> 8) + 128;
      if (code > 255) continue;  // F11, F12: no place in a set of characters
    } else {
      // Letters are looked up in upper case only, so the accepted set must hold 'Y', not 'y'.
      code = UpCase(uint8_t(key & 0xFF));
    }
    if (accepted[size_t(code)]) {
      Video.curX = oldX;
      Video.curY = oldY;
      return uint8_t(code);
    }
  }
}
