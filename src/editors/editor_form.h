// What the three editors' forms share: the look, the hint line and the loop
// that runs a form until it is abandoned or saved.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "data/record_kind.h"
#include "platform/kits/entry_form.h"

constexpr std::string_view kFormHint = "   *** Alt S or F2 = SAVE/FINISH; ESC = ABANDON *** ";

// The picture of a record's field, as wide as the form takes it (the record
// kind's table, which kestravo-records checks its values against, says how
// wide): FieldPicture(rec, rec.Title, '!').
template <KindedRecord Rec, int N>
std::string FieldPicture(const Rec& rec, const Text<N>& field, char c) {
  return std::string(FormWidth(rec, field), c);
}

// In yellow, on the current window's second inner line.
void WriteFormHint();
// A new form in the editors' colours.
EntryForm EditorForm();
// PgUp and PgDn bring the same form back; true when it was saved (done or
// the user command), false when it was abandoned.
bool RunEditorForm(EntryForm& form);
// RunEditorForm until it is abandoned (false) or saved with every required
// field (indexes into the form) filled (true). A save with one empty shows
// " Error " / missing, then the form again as it was typed, the cursor on
// the first empty one: the typing is never lost to the box.
bool RunFilledForm(EntryForm& form, std::span<const int> required, std::string_view missing);
// The form of an edit flow on its record, in the frame the flow opened: true
// when saved with the required fields filled. Abandoned, the frame is closed
// and ListDone cleared (the list comes back).
bool EditFormSaved(EntryForm form, std::span<const int> required, std::string_view missing);
