#include "screen/list_status.h"

#include "state/globals.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/kits/pick_kit.h"
#include "platform/video/video.h"
#include "screen/status.h"
#include "screen/window.h"

const std::string_view kListKeyLine =
    "\x11\xC4\xD9\x18\x19\xC4\x10\x11\xC4 = Select/Move; ESC; Alt E=Edit; Alt D=Delete; Alt S=Setup ";

std::string FreeMemoryText() {
  unsigned long kb = FreeMemoryKb();
  if (!NoSwap) kb += 125;
  return " " + std::to_string(kb) + "k Free Memory ";
}

void ShowListStatus() {
  FastWriteAbs(2, 24, FreeMemoryText(), 0x0E);
  FastWriteAbs(8, 25, kListKeyLine, 0x70);
}

std::string OpenListScreen(std::string_view listFile) {
  OpenFrame(1, 1, 80, 24, kBanner, TitleAttr, 0x0F, 1);
  PaintBackdrop();
  EnteredPassword = "";
  SetTextColor(14);
  std::string found;
  FindOnPath(listFile, found);
  ShowListStatus();
  PickKit.mouse = TheConsole().MousePresent();
  return found;
}
