#include "editors/editor_form.h"

#include "data/link_file.h"
#include "data/menu_file.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/window.h"
#include "state/globals.h"

void WriteFormHint() {
  SetTextColor(kYellow);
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

template <class Rec>
bool EditFormSaved(Rec& rec, void (*build)(EntryForm&, Rec&), bool (*filled)(const Rec&),
                   std::string_view missing) {
  EntryForm form;
  build(form, rec);
  if (!RunEditorForm(form)) {
    CloseFrame();
    ListDone = false;
    return false;
  }
  if (filled(rec)) return true;
  MessageBox(" Error ", missing);
  CloseFrame();
  return false;
}

template bool EditFormSaved(MenuItemRec&, void (*)(EntryForm&, MenuItemRec&), bool (*)(const MenuItemRec&),
                            std::string_view);
template bool EditFormSaved(LinkRec&, void (*)(EntryForm&, LinkRec&), bool (*)(const LinkRec&), std::string_view);
