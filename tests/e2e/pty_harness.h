// Runs the real kestravo binary on a pseudo-terminal and reads its screen back
// through libvterm: characters and colours cell by cell, the terminal's modes
// before and after, the exit status.
#pragma once
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Milliseconds until deadline, 0 once it has passed.
int MsLeft(std::chrono::steady_clock::time_point deadline);

struct PtyOptions {
  int cols = 80, rows = 25;
  std::vector<std::string> args;
  // Over the defaults (TERM=xterm-256color, LANG=C.UTF-8): "NAME=value" sets,
  // a bare "NAME" removes.
  std::vector<std::string> env;
  std::string cwd;                  // empty: the test's own
  std::string program;              // empty: the kestravo that was built
  std::string argv0;                // empty: the program's path (a login shell has "-name")
  std::vector<int> ignoredSignals;  // ignored when the program starts (nohup, trap '' INT)
  // Started as a job-control shell starts a job: in a process group of its
  // own, in the terminal's foreground, with the shell waiting for it to stop.
  bool jobControl = false;
};

struct PtySession {
  pid_t pid = -1;      // the child of the test: the program, or the shell that runs it
  pid_t program = -1;  // the program itself, for signals
  int master = -1;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  std::string output;        // every byte the program wrote
  struct termios before {};  // modes of the pseudo-terminal before the program started
  struct termios after {};   // and after it ended
  bool exited = false;
  int status = 0;  // waitpid status once exited
  // Terminal properties as the program last set them.
  bool cursorVisible = true;
  int mouseMode = 0;  // VTERM_PROP_MOUSE_*
  bool altScreenUsed = false;
  bool altScreen = false;  // on the alternate screen now
  // Each change between the screens in order: '+' onto the alternate screen,
  // '-' back to the normal one.
  std::string altScreenLog;
  // The lines that scrolled off the top of the normal screen, oldest first.
  std::vector<std::string> scrollback;
  int shellReport = -1, shellControl = -1;  // the job-control shell's pipes
  std::string title;                        // the window title as last set

  PtySession() = default;
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession();
};

// Starts the program; false with a reason when it cannot.
bool StartProgram(PtySession& s, const PtyOptions& options, std::string& error);

void SendBytes(PtySession& s, std::string_view bytes);
// What a terminal sends for some keys.
namespace TermKey {
inline const char* Esc = "\x1b";
inline const char* Enter = "\r";
inline const char* Up = "\x1b[A";
inline const char* Down = "\x1b[B";
inline const char* Right = "\x1b[C";
inline const char* Left = "\x1b[D";
std::string F(int n);  // F1-F12
std::string Alt(char letter);
}  // namespace TermKey

// Bounded waits, polling the terminal: true when the condition came in time.
bool WaitUntil(PtySession& s, const std::function<bool()>& done, int timeoutMs = 10000);
bool WaitForText(PtySession& s, int col, int row, std::string_view utf8, int timeoutMs = 10000);
bool WaitForExit(PtySession& s, int timeoutMs = 10000);
// Until the program has written nothing for quietMs: a screen drawn whole.
bool WaitForQuiet(PtySession& s, int quietMs = 150, int timeoutMs = 10000);

// The exit code; -1 while running or when a signal ended it.
int ExitCode(const PtySession& s);

// One cell (1-based) as UTF-8, a blank for an empty cell.
std::string CellText(const PtySession& s, int col, int row);
std::string RowText(const PtySession& s, int row);
// The cell as libvterm holds it: colours as palette indices or RGB, attributes.
VTermScreenCell CellAt(const PtySession& s, int col, int row);
// The DOS attribute byte of a cell painted in the 16 palette colours (bold as
// bright, blink bit 7; the terminal's default colours as light grey on
// black); -1 for any other colour.
int DosAttr(const PtySession& s, int col, int row);
// Whether the cell looks like a cell of that DOS attribute: on a blank cell
// only the background shows, so the foreground is not compared there.
bool LooksLike(const PtySession& s, int col, int row, int attr);
// The screen as text, for failure messages.
std::string ScreenDump(const PtySession& s);
// A cell as the eye sees it: the glyph, and its colours (on a blank only the
// background), bold, blink and reverse.
std::string Look(const PtySession& s, int col, int row);
// Every cell of the 80x25 screen, row by row.
std::vector<std::string> Looks(const PtySession& s);
// The first cell where two screens differ; empty when none does.
std::string ScreenDifference(const std::vector<std::string>& a, const std::vector<std::string>& b,
                             bool glyphsOnly = false);

// A terminal with no program behind it, for screens read from elsewhere
// (another emulator's copy of its screen, with its colour codes).
void OpenScreen(PtySession& s, int cols, int rows);
void FeedScreen(PtySession& s, std::string_view bytes);

// Resizes the pseudo-terminal and signals the program.
void ResizeTerminal(PtySession& s, int cols, int rows);

// Under jobControl: true once the program has stopped and the shell has taken
// the terminal back (its modes as the program left them).
bool WaitForStop(PtySession& s, int timeoutMs = 10000);
// What a shell's fg does: its own modes on the terminal (as a shell leaves
// them, cooked), its echo written, the terminal to the job, SIGCONT.
void Foreground(PtySession& s);

// The terminal's cursor, 1-based.
void CursorPosition(const PtySession& s, int& col, int& row);
bool RawModes(const PtySession& s);

bool SameModes(const struct termios& a, const struct termios& b);
