#include "editors/link_editor.h"

#include <string>

#include "data/file_search.h"
#include "data/link_file.h"
#include "data/record_file.h"
#include "editors/editor_form.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/list_status.h"
#include "screen/passed_over.h"
#include "screen/picklist.h"
#include "screen/window.h"
#include "state/globals.h"
#include "steps/chosen_record.h"
#include "steps/file_trouble.h"

namespace {

constexpr int kLabelCol = 10;
constexpr int kFieldCol = kLabelCol + 24;

EntryForm BuildForm(LinkRec& rec) {
  EntryForm form = EditorForm();
  AddTextField(form, kLabelCol, 11, "Document Name         ", kFieldCol,
               FieldPicture(rec, rec.DocumentName, '!'), rec.DocumentName);
  AddTextField(form, kLabelCol, 12, "Document Directory    ", kFieldCol,
               FieldPicture(rec, rec.DocumentDir, '!'), rec.DocumentDir);
  AddTextField(form, kLabelCol, 13, "Program Name          ", kFieldCol,
               FieldPicture(rec, rec.ProgramName, '!'), rec.ProgramName);
  AddTextField(form, kLabelCol, 14, "Program Path          ", kFieldCol,
               FieldPicture(rec, rec.ProgramPath, '!'), rec.ProgramPath);
  AddTextField(form, kLabelCol, 15, "Program Parameters    ", kFieldCol,
               FieldPicture(rec, rec.ProgramParameters, 'X'), rec.ProgramParameters);
  AddTextField(form, kLabelCol, 16, "Space After Parameter?", kFieldCol,
               FieldPicture(rec, rec.SpaceAfterParameter, '!'), rec.SpaceAfterParameter);
  AddTextField(form, kLabelCol, 17, "Password              ", kFieldCol, FieldPicture(rec, rec.Password, 'X'),
               rec.Password, true);
  return form;
}

// The document and program names: a link without either is a free slot.
constexpr int kRequired[] = {0, 2};

// A program found along the path wins over the path typed.
void PrepareLink(LinkRec& rec) {
  // Trimmed here too, since blanks may have been typed in the form after the edit flow trimmed the
  // password it read.
  rec.Password = Trim(rec.Password.view());
  std::string found;
  // The return matters: BuildLinkProgramFile is the fallback for a program the search does not
  // find, and would otherwise replace the found name.
  if (FindOnPath(rec.ProgramName.view(), found)) {
    rec.ProgramFile = found;
    return;
  }
  BuildLinkProgramFile(rec);
}

// How both link flows begin: no password typed yet, yellow text, and the
// link file as found along the path, or made empty where a new one goes.
bool LocateOrCreate(std::string_view fileName, std::string& file) {
  EnteredPassword = "";
  SetTextColor(kYellow);
  bool found = FindRecordFile(fileName, file);
  TellPassedOver();
  if (found || EnsureRecordFile(file)) return true;
  PaintBackdrop();
  MessageBox(" ERROR! ", " I am unable to create " + std::string(fileName) + "!");
  ListDone = true;
  return false;
}

void ReadingError(std::string_view fileName) {
  MessageBox(" ERROR ", " Error Encountered reading " + std::string(fileName) + " ");
}

constexpr std::string_view kFillNames = " The NAME fields HAVE to be filled!";

}  // namespace

void OpenLinkUtilityWindow() {
  OpenFrame(8, 6, 75, 20, " LINK UTILITY ", TitleAttr, kFrameAttr, kDoubleLine);
  ClearWindow();
}

void CreateLinkItem(std::string_view fileName, bool fromList) {
  std::string file;
  if (!LocateOrCreate(fileName, file)) return;
  ClearWindow();
  WriteFormHint();
  LinkRec rec{};

  EntryForm form = BuildForm(rec);
  if (!RunFilledForm(form, kRequired, kFillNames)) {
    ListDone = true;
    return;
  }
  PrepareLink(rec);
  uint16_t recordNo = 0;
  WriteResult written = AddRecord(file, rec, recordNo);
  std::string trouble = WriteTroubleText(file, written);
  if (!trouble.empty()) {
    MessageBox(" ERROR ", trouble);
    return;
  }
  if (written == WriteResult::CannotOpen || written == WriteResult::ReadFailed) {
    ReadingError(fileName);
    return;
  }
  // Told it was not saved, the user would add it a second time.
  if (written == WriteResult::Unflushed) MessageBox(" ATTENTION ", UnflushedText("link"));
  if (written != WriteResult::Ok && written != WriteResult::Unflushed) {
    MessageBox(" ERROR ", " Error Encountered Writing to Disk! The link was not saved. ");
    return;
  }
  if (fromList) {
    CloseFrame();
    PaintBackdrop();
    return;
  }
  ClearWindow();
  uint8_t answer =
      QuestionBox(" Success! ", " Will you now Create Another Link Item? ", " Y/N/Esc : ", YesNoKeys());
  ListDone = answer != 'Y';
}

void CreateLinkFromList(std::string_view fileName) {
  // With a depth of 2 the window makes it 3. A save brings it back to 2 and the test below does
  // nothing; an abandoned form or a failed write leaves 3, and the window is closed there.
  uint16_t depth = FrameDepth;
  OpenLinkUtilityWindow();
  CreateLinkItem(fileName, true);
  // A save closes the window itself.
  if (FrameDepth > depth) CloseFrame();
}

namespace {

const RecordList kEditLinkList = {
    PickList::EditLink, " EDIT LINK ", " ERROR! ", " No LINK Item! Use the \"SETUP\" Option ", false,
    &ListDone};

// The LINK UTILITY form on the link as read (its password trimmed), written
// back in place while the file still holds what was read.
void EditChosenLink(std::string_view fileName, const std::string& file, const LinkRec& asRead) {
  LinkRec rec = asRead;
  rec.Password = Trim(rec.Password.view());
  PaintBackdrop();
  OpenLinkUtilityWindow();
  WriteFormHint();
  if (!EditFormSaved(BuildForm(rec), kRequired, kFillNames)) return;
  PrepareLink(rec);
  WriteResult written = RewriteRecordIf(file, ChosenRecord, asRead, rec);
  if (written == WriteResult::Changed) {
    CloseFrame();
    ShowListChanged();
    return;
  }
  std::string trouble = WriteTroubleText(file, written);
  if (!trouble.empty()) {
    MessageBox(" ERROR ", trouble);
    CloseFrame();
    return;
  }
  if (written == WriteResult::CannotOpen) {
    ReadingError(fileName);
    CloseFrame();
    return;
  }
  if (written == WriteResult::Unflushed) MessageBox(" ATTENTION ", UnflushedText("change"));
  // Lost silently, the user would believe the change was kept.
  if (written != WriteResult::Ok && written != WriteResult::Unflushed)
    MessageBox(" ERROR ", " Error Encountered Writing to Disk! The change was not saved. ");
  CloseFrame();
  PaintBackdrop();
}

}  // namespace

void EditLinkItem(std::string_view fileName, uint16_t recordNo) {
  std::string file;
  // Runs before the list, so a missing link file is created empty and the list then reports that
  // there is nothing to edit.
  if (!LocateOrCreate(fileName, file)) return;
  PaintBackdrop();

  int chosen = ChooseRecord(kEditLinkList, file, recordNo);
  if (chosen == 0) return;
  LinkRec read;
  // No beforePrompt: the password is asked over whatever the screen shows. A Ready record goes on
  // to the form with ChosenRecord naming its place in the file.
  switch (TakeChosenRecord(file, chosen, read, {EnteredPassword.capacity, true, nullptr})) {
    case Chosen::Ready: EditChosenLink(fileName, file, read); return;
    case Chosen::Unread:
      PaintBackdrop();
      MessageBox(" Error ", " Error Encountered Reading from Disk! ");
      // An unreadable record ends the loop. The refused, abandoned and changed outcomes leave
      // ListDone alone, so the list can be shown again.
      ListDone = true;
      return;
    case Chosen::Abandoned: PaintBackdrop(); return;
    case Chosen::Refused:
      PaintBackdrop();
      MessageBox(" Error ", " You have supplied an Invalid Password!!");
      return;
    case Chosen::Changed: return;
  }
}
