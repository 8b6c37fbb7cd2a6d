// Running programs: the direct run and the swapped run (no swapping exists on
// Linux, so both run the child while the launcher waits), and the hand-over of
// the terminal to the child and back.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exec/child_end.h"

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

// A word after the program, in code page 437.
struct CommandWord {
  std::string text;  // quotes taken away
  // Written with quotes somewhere in it, or handed over by the launcher
  // itself: it reaches the program exactly as it is.
  bool asWritten = false;
  // Where a link's document begins in text (npos: nowhere). From there on a
  // DOS path that always becomes its host path; what stands in front of it
  // (a switch glued to it) is left as written.
  size_t document = std::string::npos;
  bool operator==(const CommandWord&) const = default;
};

// A command line as the launcher builds it from a record's fields, each field
// keeping its boundaries. Everything in code page 437, DOS paths with "\".
struct CommandLine {
  // One word: the DOS name of the file the lookup found, never split at a
  // blank or a "/". Empty with the command processor: the processor itself,
  // for interactive use.
  std::string program;
  // The words after the program, each reaching it whole: split only the text
  // a user typed as parameters (SplitWords); a document is one word.
  std::vector<CommandWord> words;
  // The line as DOS shows it (program, a blank, the tail; at most 89
  // characters). For the screen only: nothing here runs it.
  std::string shown;
  // When not empty, the child's whole environment ("NAME=value", host bytes);
  // otherwise it gets the launcher's.
  std::vector<std::string> environment;
};

// Parameter text split into words as a DOS program's start-up code splits
// its command tail: blanks and tabs separate words, a pair of double quotes
// groups blanks into a word and goes, \" is a quote, a quote left open runs
// to the end. Empty words vanish, but "" is an empty word. A word with a
// quote in it (\" too) is marked asWritten. openAtEnd tells whether the text
// ends inside a word, so that text glued to it joins it.
std::vector<CommandWord> SplitWords(std::string_view text, bool* openAtEnd = nullptr);

// 0 when the child was started and has ended (its exit code is not looked
// at); otherwise the DOS error of the start (2 not found, 3 path not found,
// 5 access denied, 11 bad format, 8 out of memory, 15 another drive), and
// nothing ran. Directly, the program runs with the translated words; through
// the command processor as COMSPEC (when it names a program, else /bin/sh)
// -c "exec 'program' 'word'..."
// with every word quoted, so the shell runs the named program and nothing
// else (COMSPEC must be a POSIX shell). An empty program through the command
// processor starts it for interactive use (InteractiveProcessor below).
//
// Hand-over: the screen is presented and the terminal put in its normal
// modes; the child runs in a process group of its own, which holds the
// terminal's foreground while it runs. The launcher ignores Ctrl-C and
// Ctrl-\ from before the modes change until it has the terminal back. A
// child that stops is continued at once. Should SIGTERM or SIGHUP reach the
// launcher meanwhile, the child's group gets it (and SIGKILL after a grace
// period), the terminal's modes are put back and the launcher ends by that
// signal: these calls then do not return. Of SIGINT, SIGQUIT, SIGTERM and
// SIGHUP, those the launcher was started with ignored (nohup) stay ignored,
// for it and for the child. In restricted mode what the child leaves behind
// ends with it (EndLeftoversAfterChild, spawn.h) and input left waiting is
// dropped (FlushStaleInput).
int16_t RunSwapped(const CommandLine& line, bool viaProcessor, std::string_view swapFile);
int16_t RunDirect(const CommandLine& line, bool viaProcessor);
// How the child ended: LastChildEnd (child_end.h).
// A line given to the command processor as typed, in the shell's own syntax:
// COMSPEC (when it names a program, else /bin/sh) -c line. 0 when it ran.
// The command window uses RunShellLineFollowingDir below.
int16_t RunShellLine(std::string_view line);

// The host command a CommandLine becomes, program first; empty without a
// program. The program is resolved with DosToHost as one name; a .BAT runs as
// /bin/sh <script>. A document becomes its host path. Every other word stays
// as written, for Linux programs take regular expressions, escapes and URLs,
// unless it can only be meant as a DOS name; relative to the current
// directory, where the program runs:
//   - a word marked asWritten stays as it is;
//   - "~" alone or before "/" is HOME, the rest as written (~/notes/x);
//   - a word that names an existing file or directory as written stays;
//   - a word not starting with "/" that names one only when read as DOS
//     does (letter case ignored, "\" a separator, a drive) gets its host
//     spelling: a relative one stays relative (FOO.TXT: Foo.txt, ..\W:
//     ../w), a drive or root path becomes the host path. So does a path
//     behind a switch in the same word (/RC:\A.TXT, /OUT=C:\TMP, /R\A.TXT);
//   - a drive path that names nothing yet becomes its host path, found parts
//     in host spelling, the rest as given (C:\NEW\OUT.TXT), behind a switch
//     too; so that a program can be told where to write;
//   - anything else stays: \d+, \n, s/a/b/, -la, /R, https://x/y, paths on
//     other drives. A character no DOS name holds (+ , ; = [ ] | < > " * ?)
//     makes a word no DOS name: \d+ stays even where C:\D+ exists.
// Everything comes out in UTF-8.
std::vector<std::string> TranslateCommandLine(const CommandLine& line);
// Whether a program name is a .BAT, which runs as /bin/sh <script>.
bool IsBatchProgram(std::string_view program);
// The words single-quoted for /bin/sh and joined by blanks, so each reaches
// the program exactly as it is.
std::string ShellQuoted(const std::vector<std::string>& words);
// One word as a fish string literal (in single quotes only \\ and \' are special).
std::string FishQuoted(const std::string& word);

// What a shell is, told by its name (or the name its link leads to): how a
// prompt can be given to it and how it can say where it ended.
enum class ShellKind { Bash, Zsh, Fish, Posix, Other };
ShellKind ShellKindOf(const std::string& hostPath);

// The shell of the DOS shell and the command window, a host path: COMSPEC
// when it names a program, else SHELL when it does, else /bin/sh.
std::string InteractiveProcessor();

// Runs host words exactly as they are, the program's host path first, in the
// environment given ("NAME=value"; the launcher's own when empty), with the
// terminal handed over as for every child. 0, or the DOS error of the start.
int16_t RunHostProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

// The command window's line, as typed, run by InteractiveProcessor() -c.
// bash, zsh, fish and the POSIX shells also tell where the line left them,
// and the launcher's current directory follows, so that a "cd" in one line
// holds for the next; with any other shell the directory stays. 0 when it ran.
int16_t RunShellLineFollowingDir(std::string_view line);

// Where private files go: TMPDIR when it is an absolute path, else /tmp. A
// relative one would name another place once a child changed directory.
std::string TempDirBase();

// A private directory (0700) under TempDirBase(), else /tmp, for files a child
// reads at its start or writes for the launcher. Its name is public (a child's
// command line shows it), so it is held open from its making to its end, and
// every file in it is made, read and removed through that hold: a name that
// someone replaced with a link or another directory is never walked.
struct ScratchDir {
  std::string path;  // host path, for the child
  int fd = -1;       // the directory made
  int parent = -1;   // the directory that holds it
  std::string name;  // its name there
};
// False when none can be made.
bool MakeScratchDir(ScratchDir& dir);
// A new file (owner only) in it; never one that is there already.
bool WriteScratchFile(const ScratchDir& dir, const char* name, std::string_view text);
// A plain file the child left in it, whole; false when there is none.
bool ReadScratchFile(const ScratchDir& dir, const char* name, std::string& text);
// Removes the files of these names from the directory made, then the
// directory itself while its name still leads to it, and lets go of both.
void RemoveScratchDir(ScratchDir& dir, std::initializer_list<const char*> files);
