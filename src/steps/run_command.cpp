#include "steps/run_command.h"

#include <string.h>

#include <string>

#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/exec/exec.h"
#include "platform/kits/pick_kit.h"
#include "platform/text/text.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/window.h"
#include "state/globals.h"
#include "steps/session_record.h"

void RunCommand(const RunRequest& request) {
  PickKit.mouse = false;
  bool swapped = !NoSwap;
  NoteRunStart(request);
  if (NoSwap) {
    LastRunResult = RunDirect(request.line, true);
  } else {
    std::string swapFile = SwapDir.str() + "MENU$$$.SW$";
    LastRunResult = RunSwapped(request.line, request.viaProcessor, swapFile);
  }
  if (LastRunResult != 0 && swapped) {
    MessageBox(" Swap Failure! ", request.fallbackNote);
    LastRunResult = RunDirect(request.line, true);
  }
  NoteRunEnd(LastRunResult);
  if (LastRunResult != 0) {
    PaintBackdrop();
    MessageBox(" ERROR! ", request.failureText);
    ChangeBackTo(HomeDir.view());
    if (request.isLink) SetVideoMode(StartVideoMode);
    return;
  }
  // A home that vanished is reported once the screen is the launcher's again.
  bool home = ChangeDosDir(HomeDir.view()) == 0;
  // A program that failed is never passed over: its own words stay in view.
  std::string failed = FailedRunText(FilePart(request.line.program), LastChildEnd());
  if (!failed.empty()) TheConsole().OverlayLine(15, 24, std::string_view(failed).substr(0, 66), PromptAttr);
  if (request.pause || !failed.empty()) WaitOverChildOutput(15, 25, kPausePrompt, PromptAttr);
  SetVideoMode(StartVideoMode);
  ClearWindow();
  if (!home) ChangeBackTo(HomeDir.view());
}

std::string AbsoluteDosName(std::string_view name, std::string_view dir) {
  std::string n = DosPathForm(name);
  if (n.size() >= 2 && n[1] == ':') {
    if (n.size() >= 3 && n[2] == '\\') return n;
    n.erase(0, 2);  // drive-relative: the only drive's current directory is dir
  } else if (!n.empty() && n[0] == '\\') {
    return std::string(dir.substr(0, 2)) + n;
  }
  std::string d(dir);
  if (d.empty() || d.back() != '\\') d += '\\';
  return d + n;
}

void ProgramNotFoundBox(std::string_view name, const AmbiguousName& ambiguous) {
  std::string text = " Can't find " + FilePart(name) + "! Check your program PATH.";
  std::string several;
  if (ambiguous.count > 1)
    several = " " + std::to_string(ambiguous.count) + " programs begin with " + ambiguous.prefix + " ";
  MessageBox(" ERROR ", text, several);
}

std::string FilePart(std::string_view name) {
  size_t p = name.find_last_of("\\/:");
  return std::string(p == std::string_view::npos ? name : name.substr(p + 1));
}

bool ChangeBackTo(std::string_view dir) {
  if (ChangeDosDir(dir) == 0) return true;
  MessageBox(" ERROR ", " Cannot return to " + std::string(dir) + " ");
  return false;
}

void WaitOverChildOutput(int col, int row, std::string_view text, uint8_t attr) {
  Console& c = TheConsole();
  FlushStaleInput();  // before the prompt shows: what comes after it is the answer
  c.OverlayLine(col, row, text, attr);
  InputEvent e;
  do e = c.ReadEvent(-1);
  while (e.kind == InputEvent::None || IsWheel(e));
}

std::string FailedRunText(std::string_view program, const ChildEnd& end) {
  std::string name = UpperCase(program);
  if (end.signal != 0) return " " + name + " was ended by signal " + SignalText(end.signal) + " ";
  if (end.status != 0) return " " + name + " ended with exit status " + std::to_string(end.status) + " ";
  return std::string();
}

std::string SignalText(int signal) {
  const char* abbrev = sigabbrev_np(signal);
  return std::to_string(signal) + (abbrev ? std::string(" (SIG") + abbrev + ")" : std::string());
}

void ClearScreenForRun(std::string_view name) {
  NoteRunTitle(name);
  SetTextColor(kLightGrey);
  ClearWindow();
  FastWriteAt(30, 1, name, TitleAttr);
}
