#include "services/filer.h"

#include <string>

#include "data/file_search.h"
#include "data/filer_pass_phrase.h"
#include "platform/console/console.h"
#include "platform/exec/exec.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/window.h"
#include "state/globals.h"

namespace {
constexpr char kPleaseWait[] = " Please Wait ... ";
}

void RunFiler() {
  SetWindow(1, 1, kScreenCols, kScreenRows);
  ClearWindow();
  std::string found;
  if (!FindOnPath("QUIBLOR.EXE", found)) {
    PaintBackdrop();
    MessageBox(" ERROR ", " I am quite unable to locate QUIBLOR.EXE ");
    return;
  }
  FastWriteAbs(30, 12, kPleaseWait, TitleAttr);
  // Glued to the name, as DOS has it; quiblor gets it as a word of its own.
  CommandLine line;
  line.program = found;
  line.words = {CommandWord{FilerPassPhrase(), true}};
  line.shown = found + line.words[0].text;
  RunDirect(line, true);
  // Again on the launcher's own screen, drawn anew (on the alternate screen
  // where the terminal has one): what the file manager left on the normal
  // screen is the user's.
  FastWriteAbs(30, 12, kPleaseWait, TitleAttr);
  TheConsole().Present();
}
