// Running a prepared command line and coming back to the launcher.
#pragma once
#include <string>
#include <string_view>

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

// A DOS name made absolute against a directory, so that it still names the
// same file after the flow changes the current directory.
std::string AbsoluteDosName(std::string_view name, std::string_view dir);
// Changes back to dir; a failure is shown in a box and the launcher goes on.
void ChangeBackTo(std::string_view dir);
// The text after the last backslash or colon.
std::string FilePart(std::string_view name);

constexpr std::string_view kPausePrompt = " *** Press any Key to Return to KESTRAVO *** ";
