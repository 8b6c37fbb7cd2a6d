#include "services/blanker.h"

#include <bitset>

#include "platform/kits/line_editor.h"
#include "platform/video/video.h"

void BlankScreen() {
  LineEditor.mouse = true;
  SetWindow(1, 1, kScreenCols, kScreenRows);
  SetTextBackground(0);
  SetTextColor(8);
  ClearWindow();
  // One blocking wait: nothing is timed or drawn until the key comes.
  std::bitset<256> anyKey;
  anyKey.set();
  ReadKeyAt(10, 13, "Kestravo is still active! Press any key to Restore the Screen ... ", 0x08, anyKey);
  SetTextColor(kYellow);
  ClearWindow();
}
