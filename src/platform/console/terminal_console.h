// The console on a real terminal (ncursesw).
#pragma once
#include <string>

#include "platform/console/console.h"

// Sets the terminal up; nullptr with a one-line reason when it cannot be
// (not a terminal, TERM unset or unknown).
Console* OpenTerminalConsole(std::string& error);
// Leaves the terminal in its normal modes. Safe to call more than once.
void CloseTerminalConsole();
