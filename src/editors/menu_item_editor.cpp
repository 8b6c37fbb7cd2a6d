#include "editors/menu_item_editor.h"

#include <string>

#include "data/menu_file.h"
#include "data/record_file.h"
#include "editors/editor_form.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/list_status.h"
#include "screen/picklist.h"
#include "screen/window.h"
#include "state/globals.h"
#include "steps/chosen_record.h"
#include "steps/file_trouble.h"

namespace {

constexpr int kLabelCol = 15;
constexpr int kFieldCol = kLabelCol + 18;

// Parameters keep the letter case typed: programs here read their arguments
// case-sensitively. Names and paths are found without regard to case.
EntryForm BuildForm(MenuItemRec& rec) {
  EntryForm form = EditorForm();
  form.trimBlanks = true;
  AddTextField(form, kLabelCol, 12, "Menu Item Title    ", kFieldCol, FieldPicture(rec, rec.Title, '!'),
               rec.Title);
  AddTextField(form, kLabelCol, 13, "Program Name       ", kFieldCol, FieldPicture(rec, rec.ProgramName, '!'),
               rec.ProgramName);
  AddTextField(form, kLabelCol, 14, "Program Extension  ", kFieldCol, FieldPicture(rec, rec.ProgramExt, '!'),
               rec.ProgramExt);
  AddTextField(form, kLabelCol, 15, "Program Path       ", kFieldCol, FieldPicture(rec, rec.ProgramPath, '!'),
               rec.ProgramPath);
  AddTextField(form, kLabelCol, 16, "Parameters         ", kFieldCol, FieldPicture(rec, rec.Parameters, 'X'),
               rec.Parameters);
  AddTextField(form, kLabelCol, 17, "Password           ", kFieldCol, FieldPicture(rec, rec.Password, 'X'),
               rec.Password, true);
  AddTextField(form, kLabelCol, 18, "Pause on Return?   ", kFieldCol,
               FieldPicture(rec, rec.PauseOnReturn, '!'), rec.PauseOnReturn);
  return form;
}

// Title, program name and extension: the form's first three fields.
constexpr int kRequired[] = {0, 1, 2};

constexpr std::string_view kFillFirstThree = " The First Three fields HAVE to be filled!";

// A write that failed with nothing of it in the file; a file that could not
// be read is named.
std::string NotSavedText(std::string_view file, WriteResult written, std::string_view what) {
  std::string failed = written == WriteResult::ReadFailed
                           ? " Error Encountered reading " + std::string(file) + "!"
                           : std::string(" Error Encountered Writing to Disk!");
  return failed + " The " + std::string(what) + " was not saved. ";
}

}  // namespace

void CreateMenuItem(std::string_view fileName, bool fromList) {
  std::string file = BeginMenuPass(fileName);
  OpenFrame(12, 8, 71, 20, " Create MENU Item ", TitleAttr, kFrameAttr, kDoubleLine);
  SetTextColor(kYellow);
  ClearWindow();
  WriteFormHint();
  MenuItemRec rec{};

  EntryForm form = BuildForm(rec);
  if (!RunFilledForm(form, kRequired, kFillFirstThree)) {
    ListDone = true;
    CloseFrame();
    return;
  }
  PrepareMenuItem(rec);
  uint16_t recordNo = 0;
  WriteResult written = AddRecord(file, rec, recordNo);
  if (written != WriteResult::Ok && written != WriteResult::Unflushed) {
    PaintBackdrop();
    std::string trouble = WriteTroubleText(file, written);
    if (!trouble.empty())
      MessageBox(" ERROR ", trouble);
    else if (written == WriteResult::CannotOpen)
      MessageBox(" Error ", " Error Encountered Writing to Disk!");
    else
      MessageBox(" ERROR ", NotSavedText(file, written, "item"));
    CloseFrame();
    ListDone = true;
    return;
  }
  // Told it was not saved, the user would add it a second time.
  if (written == WriteResult::Unflushed) {
    PaintBackdrop();
    MessageBox(" ATTENTION ", UnflushedText("item"));
  }
  ClearWindow();
  CloseFrame();
  if (fromList) return;
  uint8_t answer =
      QuestionBox(" Success! ", " Will you now Create Another Menu Item? ", " Y/N/Esc : ", YesNoKeys());
  if (answer == 'Y') {
    ListDone = false;
  } else {
    ListDone = true;
    ClearWindow();
  }
}

namespace {

const RecordList kEditMenuList = {
    PickList::EditMenu, " EDIT MENU ", " ERROR! ", " No MENU Item! Use the \"SETUP\" Option ", false,
    &ListDone};

// The " Menu Editor " form on the record as read (its password trimmed),
// written back in place while the file still holds what was read.
void EditChosenMenuItem(const std::string& file, const MenuItemRec& asRead) {
  MenuItemRec rec = asRead;
  rec.Password = Trim(rec.Password.view());
  OpenFrame(10, 6, 70, 20, " Menu Editor ", TitleAttr, kFrameAttr, kDoubleLine);
  SetTextColor(kYellow);
  ClearWindow();
  WriteFormHint();
  if (!EditFormSaved(BuildForm(rec), kRequired, kFillFirstThree)) return;
  PrepareMenuItem(rec);
  WriteResult written = RewriteRecordIf(file, ChosenRecord, asRead, rec);
  CloseFrame();
  if (written == WriteResult::Changed) {
    ShowListChanged();
    return;
  }
  if (written == WriteResult::Ok) return;
  PaintBackdrop();
  if (written == WriteResult::Unflushed) {
    MessageBox(" ATTENTION ", UnflushedText("change"));
    return;
  }
  // Lost silently, the user would believe the change was kept.
  std::string trouble = WriteTroubleText(file, written);
  MessageBox(" ERROR ", trouble.empty() ? NotSavedText(file, written, "change") : trouble);
}

}  // namespace

void EditMenuItem(std::string_view fileName, uint16_t recordNo) {
  std::string file = BeginMenuPass(fileName);
  SetTextColor(kYellow);
  // Also over a record handed on, which shows no list.
  ShowListKeyLine();

  // With a recordNo above 0 this shows no list and gives the same number back; 0 here means that
  // the pass ends.
  int chosen = ChooseRecord(kEditMenuList, file, recordNo);
  if (chosen == 0) return;
  MenuItemRec rec;
  // No beforePrompt, so the password is asked over the screen as it stands. What is typed is kept
  // in EnteredPassword, whose capacity sets the compared length.
  switch (TakeChosenRecord(file, chosen, rec, {EnteredPassword.capacity, true, nullptr})) {
    case Chosen::Ready: EditChosenMenuItem(file, rec); return;
    case Chosen::Unread:
      ClearWindow();
      MessageBox(" Error ", " Error Encountered Reading from Disk! ");
      // Stops the loop, as the next pass would read the same file. A refused password leaves
      // ListDone alone, and the list can come back.
      ListDone = true;
      return;
    case Chosen::Refused:
      MessageBox(" Error ", " You have supplied an Invalid Password!!");
      PaintBackdrop();
      return;
    // Changed has had its box from TakeChosenRecord, and an abandoned prompt needs none.
    case Chosen::Changed:
    case Chosen::Abandoned: return;
  }
}
