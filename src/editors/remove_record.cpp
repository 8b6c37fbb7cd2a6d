#include "editors/remove_record.h"

#include <string>

#include "data/record_file.h"
#include "platform/console/console.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/picklist.h"
#include "screen/window.h"
#include "state/globals.h"

bool ChosenForRemoval(Chosen outcome, bool hadPassword) {
  switch (outcome) {
    case Chosen::Ready:
      // Takes the password prompt off the window; without a password there was no prompt to clear.
      if (hadPassword) ClearWindow();
      return true;
    case Chosen::Unread:
      PaintBackdrop();
      MessageBox(" ERROR ", " Error Reading from Disk! ");
      DeleteDone = true;
      return false;
    case Chosen::Refused:
      PaintBackdrop();
      MessageBox(" ERROR ", " You have supplied an Invalid Password!! ");
      // DeleteDone is left alone, so a wrong password leads back to the list and not out of the
      // loop.
      return false;
    case Chosen::Changed:
    case Chosen::Abandoned: return false;
  }
  return false;
}

void ConfirmAndRemove(const std::string& file, RecordView rec, const RemovalTexts& texts) {
  std::string key(KeyText(rec));
  PaintBackdrop();
  uint8_t answer = QuestionBox(" " + key + " ", texts.question, texts.prompt, YesNoKeys());
  if (answer != 'Y') return;

  RecordRemoval r;
  RemoveOutcome outcome = BeginRemoval(file, ChosenRecord, rec, r);
  if (outcome == RemoveOutcome::Ready) {
    OpenFrame(10, 8, 75, 15, texts.progressTitle, TitleAttr, kFrameAttr, kSingleLine);
    SetTextColor(kYellow);
    ClearWindow();
    WriteLine("");
    WriteText("         Deleting " + key + " ... ");
    // On a slow disk the copy takes a while: the frame shows meanwhile.
    TheConsole().Present();
    outcome = FinishRemoval(r);
    if (outcome == RemoveOutcome::Removed && texts.clearFrame) ClearWindow();
    CloseFrame();
  }
  std::string message;
  switch (outcome) {
    case RemoveOutcome::Ready:  // not left by FinishRemoval
    case RemoveOutcome::Removed:
      if (r.copied == 0) DeleteDone = true;
      return;
    case RemoveOutcome::Changed: ShowListChanged(); return;
    case RemoveOutcome::ReadFailed: message = " Error Reading from Disk! "; break;
    case RemoveOutcome::TempFailed: message = " Error Encountered Writing to Disk!"; break;
    case RemoveOutcome::BlankFailed: message = " Error Writing to " + file; break;
    case RemoveOutcome::CopyFailed: message = " Error writing to " + file; break;
    // The blank could not be taken back: the item is gone all the same.
    case RemoveOutcome::NotCompacted:
      message = " Item deleted, but " + file + " is not yet compacted ";
      break;
  }
  DeleteDone = true;
  PaintBackdrop();
  MessageBox(" ERROR ", message);
}
