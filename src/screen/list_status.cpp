#include "screen/list_status.h"

#include "app/globals.h"
#include "platform/dos/dos.h"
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
