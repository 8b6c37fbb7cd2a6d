#include "screen/list_status.h"

#include "platform/console/console.h"
#include "platform/dos/machine.h"
#include "platform/kits/pick_kit.h"
#include "platform/video/video.h"
#include "screen/passed_over.h"
#include "screen/window.h"
#include "state/globals.h"

const std::string_view kListKeyLine =
    "\x11\xC4\xD9\x18\x19\xC4\x10\x11\xC4 = Select/Move; ESC; Alt E=Edit; Alt D=Delete; Alt S=Setup ";

namespace {

// Where the status texts stand, absolute: the free memory in yellow on black
// on the frame's bottom line, the key line in black on light grey below it.
constexpr int kFreeMemoryCol = 2;
constexpr int kFreeMemoryRow = kScreenRows - 1;
constexpr uint8_t kFreeMemoryAttr = 0x0E;
constexpr int kKeyLineCol = 8;
constexpr int kKeyLineRow = kScreenRows;
constexpr uint8_t kKeyLineAttr = 0x70;

}  // namespace

std::string FreeMemoryText() {
  unsigned long kb = FreeMemoryKb();
  if (!NoSwap) kb += 125;
  return " " + std::to_string(kb) + "k Free Memory ";
}

void ShowListKeyLine() { FastWriteAbs(kKeyLineCol, kKeyLineRow, kListKeyLine, kKeyLineAttr); }

void ShowListStatus() {
  FastWriteAbs(kFreeMemoryCol, kFreeMemoryRow, FreeMemoryText(), kFreeMemoryAttr);
  ShowListKeyLine();
}

void OpenBannerFrame() {
  OpenFrame(1, 1, kScreenCols, kScreenRows - 1, kBanner, TitleAttr, kBannerFrameAttr, kSingleLine);
  PaintBackdrop();
}

std::string OpenListScreen(std::string_view listFile) {
  OpenBannerFrame();
  EnteredPassword = "";
  SetTextColor(kYellow);
  std::string found = LocateRecordFile(listFile);
  ShowListStatus();
  PickKit.mouse = TheConsole().MousePresent();
  return found;
}
