#include "editors/editor_form.h"

#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/window.h"
#include "state/globals.h"

void WriteFormHint() {
  SetTextColor(kYellow);
  WriteLine("");
  WriteLine(kFormHint);
}

EntryForm EditorForm() {
  EntryForm form;
  form.colours = FormColours{0x0E, 0x70, 0x20, 0x0B};
  return form;
}

bool RunEditorForm(EntryForm& form) {
  for (;;) {
    switch (RunForm(form)) {
      case FormResult::Quit: return false;
      case FormResult::Done:
      case FormResult::User: return true;
      case FormResult::PageUp:
      case FormResult::PageDown: break;
    }
  }
}

namespace {

// Gives the first empty field in the order of required, not of the screen, or -1 when all are
// filled. The indexes are not checked against the form's size.
int FirstEmpty(const EntryForm& form, std::span<const int> required) {
  for (int i : required)
    if (form.fields[size_t(i)].text.empty()) return i;
  return -1;
}

}  // namespace

bool RunFilledForm(EntryForm& form, std::span<const int> required, std::string_view missing) {
  for (;;) {
    if (!RunEditorForm(form)) return false;
    int empty = FirstEmpty(form, required);
    if (empty < 0) return true;
    MessageBox(" Error ", missing);
    // The field the save left has been left already: nothing to trim there.
    form.current = empty;
    form.pos = 0;
    // The form is entered again on this field, so entered has to hold this field's text and not
    // that of the field just left.
    form.entered = form.fields[size_t(empty)].text;
  }
}

bool EditFormSaved(EntryForm form, std::span<const int> required, std::string_view missing) {
  if (RunFilledForm(form, required, missing)) return true;
  CloseFrame();
  ListDone = false;
  return false;
}
