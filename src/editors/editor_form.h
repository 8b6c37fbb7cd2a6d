// What the three editors' forms share: the look, the hint line and the loop
// that runs a form until it is abandoned or saved.
#pragma once
#include <string_view>

#include "platform/kits/entry_form.h"

constexpr std::string_view kFormHint = "   *** Alt S or F2 = SAVE/FINISH; ESC = ABANDON *** ";

// In yellow, on the current window's second inner line.
void WriteFormHint();
// A new form in the editors' colours.
void StartEditorForm(EntryForm& form);
// PgUp and PgDn bring the same form back; true when it was saved (done or
// the user command), false when it was abandoned.
bool RunEditorForm(EntryForm& form);
// The form of an edit flow on rec, in the frame the flow opened: true when
// saved with the required fields filled. Otherwise the frame is closed:
// after " Error " / missing when a required field is empty, with ListDone
// cleared (the list comes back) when abandoned.
template <class Rec>
bool EditFormSaved(Rec& rec, void (*build)(EntryForm&, Rec&), bool (*filled)(const Rec&),
                   std::string_view missing);
