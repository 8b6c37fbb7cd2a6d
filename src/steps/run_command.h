// Running a prepared command line and coming back to the launcher.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/exec/exec.h"

struct RunRequest {
  const CommandLine& line;
  bool viaProcessor;
  bool pause;
  std::string_view fallbackNote;  // second line of the " Swap Failure! " box
  std::string_view failureText;   // text of the " ERROR! " box
  bool isLink;                    // a failed link also restores the video mode
};

// Sets LastRunResult.
void RunCommand(const RunRequest& request);

// A DOS name (in any form DosPathForm takes) made absolute against a
// directory, so that it still names the same file after the flow changes the
// current directory.
std::string AbsoluteDosName(std::string_view name, std::string_view dir);
// Changes back to dir; a failure is shown in a box, false, and the launcher goes on.
bool ChangeBackTo(std::string_view dir);
// Writes text over whatever a child left on the terminal, without a redraw,
// and waits for a key or a click (the wheel does not count).
void WaitOverChildOutput(int col, int row, std::string_view text, uint8_t attr);
// The line written over a failed program's output (" PROG.EXE ended with
// exit status 3 ", " PROG.EXE was ended by signal 15 (SIGTERM) "); empty
// when it ended well.
std::string FailedRunText(std::string_view program, const ChildEnd& end);
// A signal's number with its name, as the screen and the log tell it: "15 (SIGTERM)".
std::string SignalText(int signal);
// The " ERROR " box of a program found nowhere; where a name cut to its field
// stood for several files, a line of its own says how many begin with it.
void ProgramNotFoundBox(std::string_view name, const AmbiguousName& ambiguous);
// The text after the last separator or colon.
std::string FilePart(std::string_view name);

// The screen a run leaves its program: the window cleared in light grey and
// the name of what runs on row 1 from column 30, in the title colour. That
// name is also the run's title in a restricted session's log.
void ClearScreenForRun(std::string_view name);

constexpr std::string_view kPausePrompt = " *** Press any Key to Return to KESTRAVO *** ";
