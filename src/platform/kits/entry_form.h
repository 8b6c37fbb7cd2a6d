// The entry-form kit: labelled fields at fixed places on the screen, edited
// one at a time and ended by a small table of result keys. It draws straight
// into video memory and reads input through WaitEvent. Values go back into
// the caller's variables only when the form is finished (done or the user
// command); between runs the form keeps what was typed, so a caller that runs
// it again after PgUp or PgDn shows it exactly as it was left.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text.h"

enum class FormResult : uint8_t {
  Quit,    // Esc: nothing is written back
  Done,    // Ctrl-Enter, Ctrl-K Ctrl-D, Ctrl-K Ctrl-Q: after every field has passed its check
  User,    // a key added with AddFormUserKey
  PageUp,  // PgUp and PgDn: the caller decides; the form keeps its state
  PageDown,
};

struct FormColours {
  uint8_t label = 0x0E;
  uint8_t field = 0x70;    // field contents
  uint8_t edit = 0x20;     // the field the cursor is in
  uint8_t control = 0x0B;  // control characters inside a field, shown as their letter
};

// Picture characters, one per cell: '!' stores upper case, 'X' any character
// as typed, '9' a digit or a blank.
struct FormField {
  int labelCol = 1, row = 1, col = 1;  // absolute, 1-based
  std::string label;
  std::string picture;
  bool masked = false;  // every character shows as '*'
  // A string field writes into a length byte and its characters ...
  uint8_t* len = nullptr;
  char* chars = nullptr;
  int capacity = 0;
  // ... a byte field into one unsigned byte within lo..hi.
  uint8_t* byte = nullptr;
  uint8_t lo = 0, hi = 255;
  std::string text;     // what the field holds now
  std::string initial;  // what it held when it was added
};

struct EntryForm {
  FormColours colours;
  bool trimBlanks = false;  // a changed field loses its leading and trailing blanks when left
  std::vector<FormField> fields;
  int current = 0;      // the field being edited
  int pos = 0;          // cursor inside it
  bool insert = true;   // Ins toggles overwrite
  std::string entered;  // the current field's text when the cursor came into it
};

// Settings kept for the whole run.
constexpr int kFormUserKeys = 8;
struct FormKitSettings {
  bool mouse = false;        // a left click on a field moves there
  void (*help)() = nullptr;  // F1; the form comes back exactly as it was
  uint16_t userKeys[kFormUserKeys] = {};
  int userKeyCount = 0;
};
extern FormKitSettings FormKit;

// Binds a key to the user command; false when the table is full.
bool AddFormUserKey(uint16_t key);

void AddStringField(EntryForm& form, int labelCol, int row, std::string_view label, int col,
                    std::string_view picture, uint8_t& len, char* chars, int capacity, bool masked = false);
template <int N>
void AddTextField(EntryForm& form, int labelCol, int row, std::string_view label, int col,
                  std::string_view picture, Text<N>& target, bool masked = false) {
  AddStringField(form, labelCol, row, label, col, picture, target.len, target.ch, N, masked);
}
// Picture "999"; the value is checked against lo..hi when the cursor leaves.
void AddByteField(EntryForm& form, int labelCol, int row, std::string_view label, int col, uint8_t& target,
                  uint8_t lo, uint8_t hi);

// Runs the form until a result key; the cursor shape is given back afterwards.
FormResult RunForm(EntryForm& form);
