#include "editors/config_editor.h"

#include <string>

#include "data/config.h"
#include "editors/editor_form.h"
#include "platform/dos/files.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/passed_over.h"
#include "screen/window.h"
#include "state/globals.h"

namespace {

constexpr int kLabelCol = 15;
// Fields start at column 15 + 27 = 42 and notes at 42 + 8 = 50. The labels are 25 characters long,
// so a longer one could run into its field.
constexpr int kFieldCol = kLabelCol + 27;
constexpr int kNoteCol = kFieldCol + 8;

struct LayoutField {
  int row;
  const char* label;
  // A pointer to member, so one loop can reach each number of whichever LayoutConfig it is given,
  // as layout.*f.value.
  uint8_t LayoutConfig::*value;
  // The limits handed to the form. The note repeats them as text, so a changed limit needs its
  // note changed as well.
  uint8_t lo, hi;
  const char* note;
};

const LayoutField kFields[] = {
    {10, "      Left Margin (Menu) ", &LayoutConfig::MenuLeftMargin, 2, 35, " Range = 2 to 35 "},
    {11, "       Top Margin (Menu) ", &LayoutConfig::MenuTopMargin, 3, 20, " Range = 3 to 20 "},
    {12, "Number of Columns (Menu) ", &LayoutConfig::MenuColumns, 1, 3, " Range = 1 to 3  "},
    {14, "      Left Margin (Link) ", &LayoutConfig::LinkLeftMargin, 2, 35, " Range = 2 to 35 "},
    {15, "       Top Margin (Link) ", &LayoutConfig::LinkTopMargin, 3, 20, " Range = 3 to 20 "},
    {16, "Number of Columns (Link) ", &LayoutConfig::LinkColumns, 1, 5, " Range = 1 to 5  "},
};

}  // namespace

void EditConfiguration() {
  std::string file = LocateRecordFile(kConfigFileName);  // not found: where a new one goes
  LayoutConfig layout = kDefaultLayout;
  DosFile made;
  ConfigFile state = OpenConfigurationForEdit(file, layout, made);
  switch (state) {
    case ConfigFile::CannotCreate:
      PaintBackdrop();
      MessageBox(" ERROR ", " Error Encountered Writing to Disk ");
      return;
    case ConfigFile::CannotOpen:
      PaintBackdrop();
      MessageBox(" ERROR ", " Error Encountered Opening KESTRAVO.CFG ");
      return;
    case ConfigFile::CannotRead:
      PaintBackdrop();
      MessageBox(" ERROR ", " Error Encountered Reading KESTRAVO.CFG ");
      return;
    default: break;
  }
  bool newFile = state != ConfigFile::Record;

  PaintBackdrop();
  FastWriteAbs(10, 3, " Change Default Settings for RUN, EDIT & DELETE Pick Lists ", TitleAttr);
  OpenFrame(10, 6, 68, 18, " KESTRAVO CUSTOMISATION ", TitleAttr, kFrameAttr, kSingleLine);
  SetTextColor(kYellow);
  ClearWindow();
  WriteFormHint();
  if (newFile) layout = kDefaultLayout;
  for (const LayoutField& f : kFields) FastWriteAbs(kNoteCol, f.row, f.note, TitleAttr);

  EntryForm form = EditorForm();
  for (const LayoutField& f : kFields)
    AddByteField(form, kLabelCol, f.row, f.label, kFieldCol, layout.*f.value, f.lo, f.hi);
  // Left or not saved, the empty file this form made goes again; a file that
  // was there before, or that another launcher has filled since, stays.
  if (!RunEditorForm(form)) {
    CloseFrame();
    LetGoOfMadeConfiguration(file, made, true);
    ClearWindow();
    return;
  }
  if (!SaveConfiguration(file, layout)) {
    LetGoOfMadeConfiguration(file, made, true);
    PaintBackdrop();
    MessageBox(" Error ", " Error Encountered Writing to Disk! ");
    CloseFrame();
    return;
  }
  LetGoOfMadeConfiguration(file, made, false);
  CloseFrame();
  ClearWindow();
}
