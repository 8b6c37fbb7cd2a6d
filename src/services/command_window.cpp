#include "services/command_window.h"

#include <string>

#include "platform/console/console.h"
#include "platform/exec/exec.h"
#include "platform/kits/line_editor.h"
#include "platform/video/video.h"
#include "screen/status.h"
#include "screen/window.h"
#include "state/globals.h"
#include "steps/run_command.h"

void DosCommandWindow() {
  SetWindow(1, 1, kScreenCols, kScreenRows);
  SetTextColor(kYellow);
  PaintBackdrop();
  std::string home = HomeDir.str();
  LineEditor.mouse = true;
  for (;;) {
    FastWriteAbs(7, 15, CurrentDirText() + ">", PromptAttr);
    OpenFrame(6, 10, 75, 14, " Enter A DOS Command or Press \"ESC\" ", TitleAttr, 0x0B, kSingleLine);
    ClearWindow();
    GotoXY(1, 2);
    // Esc keeps the value the line started with: empty, like Enter on nothing.
    std::string command;
    ReadLine(7, 12, " COMMAND:\\> ", 55, 0x0B, 0x70, 0x4F, command);
    if (command.empty()) {
      LineEditor.mouse = false;
      CloseFrame();
      ChangeBackTo(home);
      return;
    }
    CloseFrame();
    ClearWindow();
    FastWriteAbs(30, 1, command, TitleAttr);
    GotoXY(1, 3);  // where the command's output begins
    Delay(200);
    // A "cd" in the line holds for the next one: the window asks there.
    RunShellLineFollowingDir(command);
    WaitOverChildOutput(20, 25, " Press any Key to Return to KESTRAVO ... ", TitleAttr);
    SetVideoMode(StartVideoMode);
    PaintBackdrop();
  }
}
