// The terminal's modes and the signals that guard them, in one place: every
// mode change is on an undo list before it is made, and the same list is
// undone for a child, for a stop (Ctrl-Z, kill -TSTP), at the end and by a
// signal that ends the process. The console presents and reads on top of it;
// exec hands the terminal to a child through it.
#pragma once
#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Called by the handler of a signal that ends the launcher, before it ends
// (restricted mode logs the session's end so); must be async-signal-safe.
void SetEndingSignalNote(void (*note)(int signal));

// The monotonic clock in milliseconds.
int64_t MonotonicMs();

// Writes everything to the terminal (standard output); safe in a signal
// handler. False when the terminal does not take the bytes.
bool WriteToTerminal(const char* data, size_t len);
bool WriteToTerminal(const std::string& s);

// What the modes unit sends besides the termios change.
struct TerminalModeSetup {
  bool mouse = false;       // mouse reporting on while the modes are ours
  std::string drawingUndo;  // takes back what drawing leaves: colours, cursor shape
  // After the modes at an end or a stop, while the launcher's own lines are
  // on the normal screen (ExitBelowScreen): the cursor below the screen.
  std::string exitBytes;
  bool exitBelow = true;  // so from the start (a terminal without an alternate screen)
  std::string leftovers;  // resets what a child may have left on; sent after each child and at every end
  // After a child, and at an end while one has the terminal: out of an
  // alternate screen it left on, the scroll region whole, the cursor where
  // the child left it.
  std::string childScreen;
};

// Raw input (and mouse reporting) on, the signals watched. False with a
// one-line reason, and nothing changed, when it cannot be done.
bool OpenTerminalModes(const TerminalModeSetup& setup, std::string& error);
// Every mode undone, the leftovers reset, the cursor below the screen, the
// signals as they were. Safe to call more than once.
void CloseTerminalModes();

// A change of the caller's own (the alternate screen, the title): undo goes on
// the list, then change is sent, with no signal between them; undo is sent
// wherever the list is undone (for a child, a stop, at every end). False when
// the list is full (nothing sent) or the terminal does not take the change.
bool AddModeStep(const std::string& change, const std::string& undo);

// Whether an end or a stop sends exitBytes: while the launcher's own lines
// are on the normal screen. Not while they are on the alternate screen
// (leaving it gives the user's screen back, cursor and all), nor while the
// normal screen holds only a child's output, whose cursor stays where it is.
void ExitBelowScreen(bool on);

// The terminal in its normal modes for a child, and ours again afterwards
// (the leftovers reset first). False from ModesAfterChild when the terminal
// is gone.
void ModesForChild();
bool ModesAfterChild();
bool ModesHandedOver();

// The read end of the wake-up pipe: readable after a resize, a stop or a
// continue. TakeWake empties it; true when anything was in it.
int WakeFd();
bool TakeWake();
// True once after a SIGCONT (our own stop or anyone else's): the modes are
// ours again, unless a child has the terminal. False from ok when the
// terminal is gone.
bool TakeContinue(bool& ok);

// The signal side of handing the terminal to a child: Ctrl-C and Ctrl-\ (quit)
// ignored, SIGTERM/SIGHUP noted and SIGCHLD caught, and those three and
// SIGTTOU blocked outside the wait; the normal modes kept to leave the
// terminal in should the launcher be ended meanwhile.
struct SavedSignal {
  int signal;
  struct sigaction before = {};
  bool changed = false;
  bool ignoredBefore = false;
};
struct ChildSignals {
  SavedSignal intr{SIGINT}, quit{SIGQUIT}, tstp{SIGTSTP}, term{SIGTERM}, hup{SIGHUP}, chld{SIGCHLD};
  sigset_t before;  // the mask to put back
  sigset_t wait;    // the mask while waiting: the caught signals let through
  bool masked = false;
  struct termios modes;
  bool haveModes = false;
};
// Before the console hands the terminal over (its modes then turn ISIG on).
void TakeSignalsForChild(ChildSignals& s);
// After the hand-over: the terminal's normal modes, for EndForSignal.
void NoteNormalModes(ChildSignals& s);
// The ending signal (SIGTERM, SIGHUP) that came meanwhile, else 0.
int EndSignalDuringChild();
// Dispositions first: an ending signal still pending then reaches the
// launcher's own handler once the mask is put back.
void GiveSignalsBack(const ChildSignals& s);
// In the forked child, before exec: default handling but for what the
// launcher was started with ignored, nothing blocked. Async-signal-safe.
bool ChildDefaultSignals(const ChildSignals& s);
// Ends the launcher by the signal, the normal modes put back first; the
// launcher's own handler for it runs as if the signal had come while idle.
[[noreturn]] void EndForSignal(int signal, const ChildSignals& s);

// Restricted mode: SIGTSTP, SIGTTIN and SIGTTOU ignored for good, so that
// nothing stops the launcher (raw mode already reads Ctrl-Z as a key), before
// or after the terminal is opened; a child still gets them at their defaults.
// False with errno's reason when one cannot be ignored.
bool IgnoreStopSignals();

// The terminal whose foreground a child gets: standard input, when the
// launcher holds its foreground; -1 otherwise (no terminal, or another job's).
int ForegroundTerminal();
// With SIGTTOU blocked this works from a background group too. A failure
// (the terminal hung up) leaves nothing else to try.
void TakeForeground(int terminal, pid_t group);
