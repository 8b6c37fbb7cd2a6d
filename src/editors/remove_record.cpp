#include "editors/remove_record.h"

#include <string>

#include "app/globals.h"
#include "platform/console/console.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/picklist.h"
#include "screen/window.h"

void CompleteRemoval(RemoveOutcome begun, RecordRemoval& r, std::string_view fileName,
                     std::string_view progressTitle, std::string_view key, bool clearFrame) {
  RemoveOutcome outcome = begun;
  if (outcome == RemoveOutcome::Ready) {
    OpenFrame(10, 8, 75, 15, progressTitle, TitleAttr, 0x07, 1);
    SetTextColor(14);
    ClearWindow();
    WriteLine("");
    WriteText("         Deleting " + std::string(key) + " ... ");
    // On a slow disk the copy takes a while: the frame shows meanwhile.
    TheConsole().Present();
    outcome = FinishRemoval(r);
    if (outcome == RemoveOutcome::Removed && clearFrame) ClearWindow();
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
    case RemoveOutcome::BlankFailed: message = " Error Writing to " + std::string(fileName); break;
    case RemoveOutcome::CopyFailed: message = " Error writing to " + std::string(fileName); break;
  }
  DeleteDone = true;
  PaintBackdrop();
  MessageBox(" ERROR ", message);
}
