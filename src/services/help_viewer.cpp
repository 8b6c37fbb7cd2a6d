#include "services/help_viewer.h"

#include <string>

#include "data/file_search.h"
#include "platform/exec/exec.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/window.h"

namespace {
constexpr char kHelpViewer[] = "MORVETH.COM";
}

void RunHelpViewer() {
  std::string found;
  bool there = FindOnPath(kHelpViewer, found);
  CursorShape shape = Video.shape;
  // Black on black: it shows nothing and serves to save the screen.
  OpenFrame(1, 1, kScreenCols, kScreenRows, "", 0, 0, kSingleLine);
  if (there) {
    CommandLine line;
    line.program = found;
    line.shown = found;
    RunDirect(line, false);
  } else {
    PaintBackdrop();
    MessageBox(" ERROR! ", std::string("  I am unable to find ") + kHelpViewer + "  ");
  }
  CloseFrame();
  SetCursorShape(shape);
}
