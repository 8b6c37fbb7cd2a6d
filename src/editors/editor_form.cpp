#include "editors/editor_form.h"

#include "platform/video/video.h"

void WriteFormHint() {
  SetTextColor(14);
  WriteLine("");
  WriteLine(kFormHint);
}

void StartEditorForm(EntryForm& form) {
  form = EntryForm{};
  form.colours = FormColours{0x0E, 0x70, 0x20, 0x0B};
}

bool RunEditorForm(EntryForm& form) {
  for (;;) {
    switch (RunForm(form)) {
      case FormResult::Quit: return false;
      case FormResult::Done: case FormResult::User: return true;
      case FormResult::PageUp: case FormResult::PageDown: break;
    }
  }
}
