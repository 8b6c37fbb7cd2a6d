#include "platform/kits/entry_form.h"

#include <algorithm>

#include "platform/console/console.h"
#include "platform/keys/keys.h"
#include "platform/video/video.h"

FormKitSettings FormKit;

bool AddFormUserKey(uint16_t key) {
  for (int i = 0; i < FormKit.userKeyCount; ++i)
    if (FormKit.userKeys[i] == key) return true;
  if (FormKit.userKeyCount >= kFormUserKeys) return false;
  FormKit.userKeys[FormKit.userKeyCount++] = key;
  return true;
}

void AddStringField(EntryForm& form, int labelCol, int row, std::string_view label, int col,
                    std::string_view picture, uint8_t& len, char* chars, int capacity, bool masked) {
  FormField f;
  f.labelCol = labelCol;
  f.row = row;
  f.col = col;
  f.label = label;
  f.picture = picture;
  f.masked = masked;
  f.len = &len;
  f.chars = chars;
  f.capacity = capacity;
  // A length byte read from a file may claim more than the capacity.
  f.text.assign(chars, size_t(len < capacity ? len : capacity));
  f.initial = f.text;
  form.fields.push_back(f);
  if (form.fields.size() == 1) form.entered = form.fields[0].text;
}

void AddByteField(EntryForm& form, int labelCol, int row, std::string_view label, int col, uint8_t& target,
                  uint8_t lo, uint8_t hi) {
  FormField f;
  f.labelCol = labelCol;
  f.row = row;
  f.col = col;
  f.label = label;
  f.picture = "999";
  f.byte = &target;
  f.lo = lo;
  f.hi = hi;
  f.text = std::to_string(target);
  f.initial = f.text;
  form.fields.push_back(f);
  if (form.fields.size() == 1) form.entered = form.fields[0].text;
}

namespace {

int Width(const FormField& f) { return int(f.picture.size()); }

// The number a byte field holds: digits between blanks; -1 for anything else.
int ByteValue(const std::string& text) {
  size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return -1;
  size_t b = text.find_last_not_of(' ');
  int v = 0;
  for (size_t i = a; i <= b; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
    if (v > 255) return -1;
  }
  return v;
}

bool Acceptable(const FormField& f) {
  if (!f.byte) return true;
  int v = ByteValue(f.text);
  return v >= f.lo && v <= f.hi;
}

void Beep() { TheConsole().Beep(); }

std::string TrimBlanks(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

void Enter(EntryForm& form, int field) {
  form.current = field;
  form.pos = 0;
  form.entered = form.fields[size_t(field)].text;
}

// The cursor leaves the current field: a byte field must hold a number in its
// range (else a beep, and the cursor stays); a changed string field is trimmed.
bool Leave(EntryForm& form) {
  FormField& f = form.fields[size_t(form.current)];
  if (!Acceptable(f)) {
    Beep();
    return false;
  }
  if (f.byte)
    f.text = std::to_string(ByteValue(f.text));
  else if (form.trimBlanks && f.text != form.entered)
    f.text = TrimBlanks(f.text);
  return true;
}

void MoveTo(EntryForm& form, int field) {
  if (field == form.current) return;
  if (Leave(form)) Enter(form, field);
}

// Past the last field comes the first again, and before the first the last:
// only the result keys end a form.
void Step(EntryForm& form, int by) {
  int n = int(form.fields.size());
  MoveTo(form, ((form.current + by) % n + n) % n);
}

// Every field before the form is done; the first that fails gets the cursor.
bool ValidateAll(EntryForm& form) {
  if (!Leave(form)) return false;
  for (size_t i = 0; i < form.fields.size(); ++i) {
    if (!Acceptable(form.fields[i])) {
      Beep();
      Enter(form, int(i));
      return false;
    }
  }
  return true;
}

void WriteBack(EntryForm& form) {
  for (FormField& f : form.fields) {
    if (f.text == f.initial) continue;  // untouched values keep their bytes exactly
    if (f.byte) {
      *f.byte = uint8_t(ByteValue(f.text));
    } else {
      size_t n = std::min(f.text.size(), size_t(f.capacity));
      std::copy_n(f.text.begin(), n, f.chars);
      *f.len = uint8_t(n);
    }
    f.initial = f.text;
  }
}

void Draw(const EntryForm& form) {
  const FormColours& c = form.colours;
  for (size_t i = 0; i < form.fields.size(); ++i) {
    const FormField& f = form.fields[i];
    PutText(f.labelCol, f.row, f.label, c.label);
    uint8_t attr = int(i) == form.current ? c.edit : c.field;
    for (int k = 0; k < Width(f); ++k) {
      uint8_t ch = ' ', a = attr;
      if (k < int(f.text.size())) {
        ch = uint8_t(f.text[size_t(k)]);
        if (f.masked) {
          ch = '*';
        } else if (ch < 32) {
          ch = uint8_t(ch + 64);
          a = c.control;
        }
      }
      PutCell(f.col + k, f.row, ch, a);
    }
  }
  const FormField& f = form.fields[size_t(form.current)];
  // A full field keeps the cursor on its last cell.
  int cell = std::min(form.pos, Width(f) - 1);
  Video.curX = uint8_t(std::clamp(f.col + cell, 1, kScreenCols) - 1);
  Video.curY = uint8_t(std::clamp(f.row, 1, kScreenRows) - 1);
  SetCursorShape(form.insert ? CursorShape::Normal : CursorShape::Block);
}

// A stored value longer than the field is cut to it once it is edited.
void FitToField(FormField& f) {
  if (int(f.text.size()) > Width(f)) f.text.resize(size_t(Width(f)));
}

void Type(EntryForm& form, uint8_t ch) {
  FormField& f = form.fields[size_t(form.current)];
  int width = Width(f);
  // A field full to its last cell takes no more (a paste is cut): the beep
  // says that what was typed did not fit.
  if (form.pos >= width) {
    Beep();
    return;
  }
  switch (f.picture[size_t(form.pos)]) {
    case '!': ch = UpCase(ch); break;
    case '9':
      if (ch != ' ' && (ch < '0' || ch > '9')) {
        Beep();
        return;
      }
      break;
    default: break;
  }
  FitToField(f);
  int len = int(f.text.size());
  if (form.insert || form.pos >= len) {
    if (len >= width) {
      Beep();
      return;
    }
    f.text.insert(size_t(form.pos), 1, char(ch));
  } else {
    f.text[size_t(form.pos)] = char(ch);
  }
  ++form.pos;
}

void WordLeft(EntryForm& form) {
  const std::string& t = form.fields[size_t(form.current)].text;
  int p = std::min(form.pos, int(t.size()));
  while (p > 0 && t[size_t(p - 1)] == ' ') --p;
  while (p > 0 && t[size_t(p - 1)] != ' ') --p;
  form.pos = p;
}

void WordRight(EntryForm& form) {
  const std::string& t = form.fields[size_t(form.current)].text;
  int n = int(t.size()), p = form.pos;
  while (p < n && t[size_t(p)] != ' ') ++p;
  while (p < n && t[size_t(p)] == ' ') ++p;
  form.pos = p;
}

bool IsUserKey(uint16_t key) {
  for (int i = 0; i < FormKit.userKeyCount; ++i)
    if (FormKit.userKeys[i] == key) return true;
  return false;
}

// The second key of Ctrl-K Ctrl-D and Ctrl-K Ctrl-Q, with or without Ctrl.
bool FinishesBlock(uint16_t key) {
  uint8_t ch = uint8_t(key & 0xFF);
  return ch == 'D' - 64 || ch == 'D' || ch == 'd' || ch == 'Q' - 64 || ch == 'Q' || ch == 'q';
}

// The help hook may draw anything: the whole screen and cursor come back.
void CallHelp() {
  if (!FormKit.help) return;
  VideoState before = Video;
  FormKit.help();
  Video = before;
}

void Click(EntryForm& form, const InputEvent& e) {
  if (!FormKit.mouse || (e.buttons & (MouseLeft | MouseRight)) != MouseLeft) return;
  for (size_t i = 0; i < form.fields.size(); ++i) {
    const FormField& f = form.fields[i];
    if (e.row != f.row || e.col < f.col || e.col >= f.col + Width(f)) continue;
    MoveTo(form, int(i));
    if (form.current == int(i)) form.pos = std::min(e.col - f.col, int(f.text.size()));
    return;
  }
}

// One key inside a field; false when the key means nothing here.
bool Edit(EntryForm& form, uint16_t key) {
  FormField& f = form.fields[size_t(form.current)];
  int len = int(f.text.size());
  switch (key) {
    case Key::Left:
      if (form.pos > 0) --form.pos;
      return true;
    case Key::Right:
      if (form.pos < std::min(len, Width(f))) ++form.pos;
      return true;
    case Key::Home: form.pos = 0; return true;
    case Key::End: form.pos = std::min(len, Width(f)); return true;
    case Key::CtrlLeft: WordLeft(form); return true;
    case Key::CtrlRight: WordRight(form); return true;
    case Key::Ins: form.insert = !form.insert; return true;
    case Key::Del:
      FitToField(f);
      if (form.pos < int(f.text.size())) f.text.erase(size_t(form.pos), 1);
      return true;
    case Key::Backspace:
      FitToField(f);
      if (form.pos > 0) f.text.erase(size_t(--form.pos), 1);
      return true;
    default: return false;
  }
}

FormResult Interact(EntryForm& form) {
  bool blockPrefix = false;  // Ctrl-K seen
  for (;;) {
    Draw(form);
    InputEvent e = WaitEvent(-1);
    if (e.kind == InputEvent::Mouse) {
      blockPrefix = false;
      Click(form, e);
      continue;
    }
    if (e.kind != InputEvent::Key) continue;
    uint16_t key = e.key;
    uint8_t ch = uint8_t(key & 0xFF), scan = uint8_t(key >> 8);
    if (blockPrefix) {
      blockPrefix = false;
      if (FinishesBlock(key) && ValidateAll(form)) return FormResult::Done;
      continue;
    }
    if (IsUserKey(key)) {
      // The user command checks only the field it leaves.
      if (Leave(form)) return FormResult::User;
      continue;
    }
    switch (key) {
      case Key::Esc: return FormResult::Quit;
      case Key::CtrlEnter:
        if (ValidateAll(form)) return FormResult::Done;
        continue;
      case Key::PgUp: return FormResult::PageUp;
      case Key::PgDn: return FormResult::PageDown;
      case Key::F1: CallHelp(); continue;
      case Key::Tab:
      case Key::Enter:
      case Key::Down: Step(form, 1); continue;
      case Key::ShiftTab:
      case Key::Up: Step(form, -1); continue;
      case Key::Untypable: Beep(); continue;
      default: break;
    }
    if (ch == 'K' - 64 && scan != 0) {
      blockPrefix = true;
      continue;
    }
    if (Edit(form, key)) continue;
    // A character: printable, or a control character typed as a glyph (no
    // scan code). Control keys and other extended keys mean nothing here.
    bool extended = ch == 0 || (ch == 0xE0 && scan != 0);
    bool controlKey = ch < 32 && scan != 0;
    if (!extended && !controlKey) Type(form, ch);
  }
}

}  // namespace

FormResult RunForm(EntryForm& form) {
  if (form.fields.empty()) return FormResult::Quit;
  form.current = std::clamp(form.current, 0, int(form.fields.size()) - 1);
  CursorShape shape = Video.shape;
  uint8_t x = Video.curX, y = Video.curY;
  FormResult r = Interact(form);
  if (r == FormResult::Done || r == FormResult::User) WriteBack(form);
  SetCursorShape(shape);
  Video.curX = x;
  Video.curY = y;
  return r;
}
