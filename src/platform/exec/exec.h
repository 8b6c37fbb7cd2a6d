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

// 0 when the child was started and has ended (its exit code is not looked
// at); otherwise the DOS error of the start (2 not found, 5 access denied,
// 11 bad format, 8 out of memory, 15 another drive), and nothing ran.
// Directly, the translated words run as they are; through the command
// processor as COMSPEC (else /bin/sh) -c with every word quoted, so the shell
// runs the named program and nothing else. COMSPEC must be a POSIX shell. An
// empty line with the command processor starts it for interactive use
// (COMSPEC, else SHELL, else /bin/sh). The screen is presented and the
// terminal handed to the child; the launcher ignores Ctrl-C and Ctrl-\ while
// it waits.
int16_t RunSwapped(std::string_view commandLine, bool viaProcessor, std::string_view swapFile);
int16_t RunDirect(std::string_view commandLine, bool viaProcessor);
// The command window's line, given to the command processor as typed, in the
// shell's own syntax: COMSPEC (else /bin/sh) -c line. 0 when it ran.
int16_t RunShellLine(std::string_view line);

// The host command a DOS command line becomes, program first. Words are split
// at blanks; the program word also ends at "/" (PROG/X is PROG and /X) and is
// resolved with DosToHost; a .BAT program runs as /bin/sh <script>. Any other word:
//   - a DOS absolute path (C:\... or \...) becomes its host path, found parts in
//     host spelling, the rest as given. C:\ and a lone \ are the mount root, and
//     a trailing backslash stays a trailing slash (C:\TEMP\ -> <root>/TEMP/);
//   - a switch (a word starting with "/") is never taken for a file, but a
//     path in it is translated: /RC:\A.TXT, /OUT=C:\TMP, /R\A.TXT, /R:\A.TXT;
//   - a word naming an existing file or directory, case-insensitively and
//     relative to the current directory, becomes its host path. So does "C:"
//     alone: it names the current directory;
//   - anything else, paths on other drives included, stays as it is.
// Everything comes out in UTF-8.
std::vector<std::string> TranslateCommandLine(std::string_view commandLine);
// The words single-quoted for /bin/sh and joined by blanks, so each reaches
// the program exactly as it is.
std::string ShellQuoted(const std::vector<std::string>& words);
