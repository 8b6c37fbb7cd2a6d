// Running programs: the direct run and the swapped run (no swapping exists on
// Linux, so both run the child while the launcher waits), and the hand-over of
// the terminal to the child and back.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Settings of the swap-and-execute facility. Kept as set; on Linux they choose nothing.
struct SwapSettings {
  bool UseEms = true;
  bool UseXms = false;
  bool EmsBeforeXms = true;
  bool SwapToAnyDrive = false;
  bool HiddenSwapFile = true;
  bool SwapMessages = true;
};
extern SwapSettings Swap;

// 0 when the child ran; otherwise the DOS error of the start (2 not found,
// 5 access denied, 11 bad format, 8 out of memory). Through the command
// processor the line runs as COMSPEC (else /bin/sh) -c line; otherwise the
// program word is resolved and run directly. An empty line with the command
// processor starts it for interactive use.
int16_t RunSwapped(std::string_view commandLine, bool viaProcessor, std::string_view swapFile);
int16_t RunDirect(std::string_view commandLine, bool viaProcessor);

// The host command a DOS command line becomes (program first), as described
// in the design: the program word resolved, .BAT under /bin/sh, file and path
// words translated to host paths, everything else unchanged.
std::vector<std::string> TranslateCommandLine(std::string_view commandLine);
// The same words quoted for the shell, so each reaches the program as it is.
std::string ShellQuoted(const std::vector<std::string>& words);
