#include "services/help_viewer.h"

#include <string>

#include "data/file_search.h"
#include "platform/dos/search.h"
#include "platform/exec/exec.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/window.h"
#include "state/globals.h"

namespace {

constexpr char kHelpViewer[] = "MORVETH.COM";

// The viewer that ships with the launcher, from the launcher's own places
// alone: never one planted in the current directory, the home, the per-user
// directory or along PATH. Its host path, so that nothing reads it anew.
bool ShippedHelpViewer(std::string& host) {
  for (const SearchPlace& place : LauncherPlaces()) {
    std::string dos;
    if (IsPlainFileInPlace(place, kHelpViewer, dos, host, false)) return true;
  }
  return false;
}

}  // namespace

void RunHelpViewer() {
  std::string found;
  bool there = RestrictedMode ? ShippedHelpViewer(found) : FindOnPath(kHelpViewer, found);
  CursorShape shape = Video.shape;
  // Black on black: it shows nothing and serves to save the screen.
  OpenFrame(1, 1, kScreenCols, kScreenRows, "", 0, 0, kSingleLine);
  if (there && RestrictedMode) {
    // Its own document and nothing else: no file named to it, none it can open.
    RunHostProgram({found, "--document-only"}, {});
  } else if (there) {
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
