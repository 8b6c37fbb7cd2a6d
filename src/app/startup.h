// Start-up, the command line and the two outer loops.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text.h"

struct CommandSwitch {
  Text<3> Key;
  Text<75> Value;
};

CommandSwitch SplitSwitch(std::string_view argument);
// The arguments as DOS sees them: split at blanks, in code page 437.
std::vector<std::string> DosArguments(int argc, char** argv);
void StartUp(const std::vector<std::string>& arguments);
// The swap facility's settings from the switches.
void ConfigureSwapping();
// Runs the loops to the end and gives the exit code.
int MainLoop();
