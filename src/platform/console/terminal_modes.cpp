#include "platform/console/terminal_modes.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";

// Signals whose default action ends the process: each restores the terminal
// first. Those sent from outside stay ignored when they were ignored at start
// (nohup, trap '' INT); faults restore whatever was set up before us.
const int kOutsideSignals[] = {
    SIGTERM,   SIGHUP,    SIGINT,  SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// One change to the terminal's modes and how to take it back. Plain bytes and
// a termios copy, so that a signal handler can undo it with write and tcsetattr.
struct UndoStep {
  bool isTermios;
  struct termios saved;
  char bytes[128];
  size_t len;
};

struct ModesState {
  bool open = false;
  volatile sig_atomic_t handedOver = 0;
  bool mouse = false;
  std::string drawingUndo;
  struct termios original;
  // The undo list: every mode change of ApplyModes and AddModeStep, undone
  // newest first by ModesForChild, by a stop, by CloseTerminalModes and by
  // the ending-signal handler. Normal code changes it only with listSignals
  // blocked; a step is published by the count, after a signal fence.
  UndoStep undo[6];
  volatile sig_atomic_t undoCount = 0;
  volatile sig_atomic_t active = 0;     // the signal handler has something to restore
  volatile sig_atomic_t continued = 0;  // a SIGCONT came: modes and screen again
  char exitBytes[64];
  size_t exitLen = 0;
  volatile sig_atomic_t exitBelow = 1;
  char leftovers[256];
  size_t leftoversLen = 0;
  char childScreen[128];
  size_t childScreenLen = 0;
  int wakePipe[2] = {-1, -1};
  sigset_t listSignals;
  struct sigaction old[NSIG];
  bool installed[NSIG] = {};
  stack_t oldAltStack;
  bool altStack = false;
};

ModesState M;

// The ending signal that came while a child had the terminal.
volatile sig_atomic_t endSignal = 0;

void (*volatile endingNote)(int) = nullptr;

// A stack overflow must still be able to restore the terminal.
alignas(16) char altStackMemory[64 * 1024];

// Normal code changes the undo list only inside one of these, so that no
// handler that uses the list runs halfway through a change.
struct ListGuard {
  sigset_t saved;
  bool ok;
  ListGuard() { ok = sigprocmask(SIG_BLOCK, &M.listSignals, &saved) == 0; }
  ~ListGuard() {
    if (ok) sigprocmask(SIG_SETMASK, &saved, nullptr);
  }
  ListGuard(const ListGuard&) = delete;
  ListGuard& operator=(const ListGuard&) = delete;
};

// Safe in a signal handler: failures are ignored, there is nothing else to try.
void UndoModes() {
  std::atomic_signal_fence(std::memory_order_acquire);
  for (int i = M.undoCount - 1; i >= 0; --i) {
    const UndoStep& step = M.undo[i];
    if (step.isTermios) {
      while (tcsetattr(STDIN_FILENO, TCSANOW, &step.saved) != 0 && errno == EINTR) {}
    } else {
      WriteToTerminal(step.bytes, step.len);
    }
    M.undoCount = i;
  }
}

void PushUndo(bool isTermios, const struct termios* saved, const std::string& bytes) {
  UndoStep& step = M.undo[M.undoCount];
  step.isTermios = isTermios;
  if (saved) step.saved = *saved;
  step.len = bytes.size() < sizeof step.bytes ? bytes.size() : sizeof step.bytes;
  std::memcpy(step.bytes, bytes.data(), step.len);
  std::atomic_signal_fence(std::memory_order_release);
  M.undoCount = M.undoCount + 1;  // only now may the handler see it
}

// Raw input, mouse reporting on; each step is on the undo list before it is
// made. Called inside a ListGuard.
bool ApplyModes(std::string& error) {
  struct termios raw = M.original;
  raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK | INPCK);
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  PushUndo(true, &M.original, {});
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    error = std::string("cannot set the terminal modes: ") + std::strerror(errno);
    UndoModes();
    return false;
  }
  if (M.mouse) {
    PushUndo(false, nullptr, kMouseOff);
    if (!WriteToTerminal(kMouseOn, sizeof kMouseOn - 1)) {
      error = "cannot write to the terminal";
      UndoModes();
      return false;
    }
  }
  PushUndo(false, nullptr, M.drawingUndo);
  return true;
}

// Wakes the console's loop through the pipe. A full pipe already holds a
// wake-up not yet handled: nothing is lost.
void PokeLoop() {
  char c = 0;
  if (write(M.wakePipe[1], &c, 1) < 0) {}
}

void OnWinch(int) {
  int saved = errno;
  PokeLoop();
  errno = saved;
}

// After the undo list: the cursor below the launcher's lines where they are
// on the normal screen.
void SendExitBytes() {
  if (M.exitBelow) WriteToTerminal(M.exitBytes, M.exitLen);
}

// Signal-safe: a child's leftovers reset, the modes undone, the cursor below
// the screen. The leftovers go first: leaving an alternate screen restores a
// saved cursor, visibility and colours included on some terminals.
void RestoreForExit() {
  if (M.handedOver) WriteToTerminal(M.childScreen, M.childScreenLen);
  WriteToTerminal(M.leftovers, M.leftoversLen);
  UndoModes();
  SendExitBytes();
}

// Blocks or unblocks sig alone; safe in a signal handler. A failure leaves
// the mask as it was, and the caller nothing else to try.
void MaskOne(int how, int sig) {
  sigset_t only;
  if (sigemptyset(&only) == 0 && sigaddset(&only, sig) == 0) sigprocmask(how, &only, nullptr);
}

// Runs with every signal blocked, on the alternate stack.
void OnEndingSignal(int sig) {
  if (M.active) {
    M.active = 0;
    RestoreForExit();
  }
  if (void (*note)(int) = endingNote) note(sig);
  // The handler was reset to the default on entry: let this signal through
  // alone, and it ends the process the way it would have.
  MaskOne(SIG_UNBLOCK, sig);
  raise(sig);
}

// SIGTSTP: the shell gets the terminal as it gave it, then the process stops.
void OnStop(int) {
  int saved = errno;
  if (M.active && M.undoCount > 0) {
    UndoModes();
    SendExitBytes();
  }
  struct sigaction dfl, mine;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  if (sigaction(SIGTSTP, &dfl, &mine) == 0) {
    MaskOne(SIG_UNBLOCK, SIGTSTP);
    raise(SIGTSTP);  // stops here until SIGCONT
    MaskOne(SIG_BLOCK, SIGTSTP);
    sigaction(SIGTSTP, &mine, nullptr);
  }
  M.continued = 1;
  PokeLoop();
  errno = saved;
}

// SIGCONT, after our own stop or anyone else's: the loop takes the terminal back.
void OnContinue(int) {
  int saved = errno;
  M.continued = 1;
  PokeLoop();
  errno = saved;
}

// Every handler runs with all signals blocked, so none interrupts another
// halfway through the terminal.
bool Install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigfillset(&sa.sa_mask);
  sa.sa_handler = handler;
  sa.sa_flags = flags | SA_ONSTACK;
  if (sigaction(sig, &sa, &M.old[sig]) != 0) return false;
  M.installed[sig] = true;
  return true;
}

bool IgnoredNow(int sig) {
  struct sigaction now;
  return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

// An outside signal is handled (and blocked while the undo list changes)
// unless it was ignored when we started. One call: installed, and put back
// when the old action was to ignore it; the caller blocks every signal
// meanwhile, so an ignored one never reaches the handler. One that cannot be
// caught but reads as ignored (valgrind keeps one for itself) is left so.
bool InstallOutside(int sig, void (*handler)(int), int flags) {
  if (!Install(sig, handler, flags)) return IgnoredNow(sig);
  if (M.old[sig].sa_handler == SIG_IGN) {
    M.installed[sig] = false;
    return sigaction(sig, &M.old[sig], nullptr) == 0;
  }
  sigaddset(&M.listSignals, sig);
  return true;
}

bool InstallHandlers(std::string& error) {
  sigemptyset(&M.listSignals);
  // Without an alternate stack only a stack overflow goes unrestored; that is
  // no reason to refuse the terminal.
  stack_t ss;
  ss.ss_sp = altStackMemory;
  ss.ss_size = sizeof altStackMemory;
  ss.ss_flags = 0;
  M.altStack = sigaltstack(&ss, &M.oldAltStack) == 0;
  if (!Install(SIGWINCH, OnWinch, SA_RESTART)) {
    error = std::string("cannot watch the terminal size: ") + std::strerror(errno);
    return false;
  }
  sigset_t all, before;
  if (sigfillset(&all) != 0 || sigprocmask(SIG_BLOCK, &all, &before) != 0) {
    error = std::string("cannot block signals: ") + std::strerror(errno);
    return false;
  }
  bool ok = Install(SIGCONT, OnContinue, SA_RESTART) && InstallOutside(SIGTSTP, OnStop, SA_RESTART);
  for (int sig : kOutsideSignals) ok = ok && InstallOutside(sig, OnEndingSignal, SA_RESETHAND);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    ok = ok && InstallOutside(sig, OnEndingSignal, SA_RESETHAND);
  for (int sig : kFaultSignals) ok = ok && Install(sig, OnEndingSignal, SA_RESETHAND);
  if (!ok) error = std::string("cannot install a signal handler: ") + std::strerror(errno);
  // Putting back the mask sigprocmask handed out cannot fail.
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return ok;
}

// Putting back what was there before can only fail for a signal number that
// was accepted a moment ago.
void RestoreHandlers() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (M.installed[sig]) sigaction(sig, &M.old[sig], nullptr);
    M.installed[sig] = false;
  }
  if (M.altStack) sigaltstack(&M.oldAltStack, nullptr);
  M.altStack = false;
}

// Closing a pipe has no failure that matters.
void ClosePipe() {
  for (int& fd : M.wakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

// Kept for a signal handler, which cannot look at a std::string; what does not
// fit is not kept at all rather than cut.
template <size_t N>
size_t Keep(char (&into)[N], const std::string& bytes) {
  size_t len = bytes.size() <= N ? bytes.size() : 0;
  std::memcpy(into, bytes.data(), len);
  return len;
}

void SetDuringRun(SavedSignal& s, void (*handler)(int)) {
  struct sigaction act = {};
  act.sa_handler = handler;
  s.changed = sigemptyset(&act.sa_mask) == 0 && sigaction(s.signal, &act, &s.before) == 0;
  s.ignoredBefore = s.changed && s.before.sa_handler == SIG_IGN;
}

// A signal the launcher was started with ignored (nohup, trap '' TERM) stays so.
void SetUnlessIgnored(SavedSignal& s, void (*handler)(int)) {
  if (IgnoredNow(s.signal)) {
    s.ignoredBefore = true;
    return;
  }
  SetDuringRun(s, handler);
}

// Putting back what sigaction itself handed out cannot fail.
void Restore(const SavedSignal& s) {
  if (s.changed) sigaction(s.signal, &s.before, nullptr);
}

void OnEndSignal(int s) { endSignal = s; }
void OnChildSignal(int) {}  // only wakes the wait

}  // namespace

void SetEndingSignalNote(void (*note)(int signal)) { endingNote = note; }

int64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool WriteToTerminal(const char* data, size_t len) {
  while (len > 0) {
    ssize_t n = write(STDOUT_FILENO, data, len);
    if (n > 0) {
      data += n;
      len -= size_t(n);
    } else if (n < 0 && errno == EAGAIN) {
      // Someone made the terminal non-blocking; a terminal that takes
      // nothing for a second is given up.
      pollfd p = {STDOUT_FILENO, POLLOUT, 0};
      int r = poll(&p, 1, 1000);
      if (r == 0 || (r < 0 && errno != EINTR)) return false;
    } else if (n == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool WriteToTerminal(const std::string& s) { return WriteToTerminal(s.data(), s.size()); }

bool OpenTerminalModes(const TerminalModeSetup& setup, std::string& error) {
  if (M.open) return true;
  if (tcgetattr(STDIN_FILENO, &M.original) != 0) {
    error = std::string("cannot read the terminal modes: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(M.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  M.mouse = setup.mouse;
  M.drawingUndo = setup.drawingUndo;
  M.exitLen = Keep(M.exitBytes, setup.exitBytes);
  M.exitBelow = setup.exitBelow;
  M.leftoversLen = Keep(M.leftovers, setup.leftovers);
  M.childScreenLen = Keep(M.childScreen, setup.childScreen);
  M.handedOver = 0;
  M.continued = 0;
  M.active = 1;  // from the first mode change on, a fatal signal undoes it
  bool applied = InstallHandlers(error);
  if (applied) {
    ListGuard guard;
    applied = ApplyModes(error);
  }
  if (!applied) {
    M.active = 0;
    RestoreHandlers();
    ClosePipe();
    return false;
  }
  M.open = true;
  return true;
}

void CloseTerminalModes() {
  if (!M.open) return;
  M.open = false;
  {
    ListGuard guard;
    M.active = 0;
    RestoreForExit();  // on a terminal that went away there is nothing to do
    RestoreHandlers();
  }
  ClosePipe();
}

bool AddModeStep(const std::string& change, const std::string& undo) {
  if (!M.open) return false;
  ListGuard guard;
  if (M.undoCount >= sig_atomic_t(sizeof M.undo / sizeof M.undo[0])) return false;
  PushUndo(false, nullptr, undo);
  return WriteToTerminal(change);
}

void ModesForChild() {
  if (!M.open || M.handedOver) return;
  {
    ListGuard guard;
    UndoModes();
  }
  M.handedOver = 1;
}

bool ModesAfterChild() {
  if (!M.open || !M.handedOver) return true;
  // A child that ended badly may have left its own modes on; a SIGCONT that
  // came meanwhile is answered by what follows.
  if (!WriteToTerminal(M.childScreen, M.childScreenLen) || !WriteToTerminal(M.leftovers, M.leftoversLen))
    return false;
  M.continued = 0;
  ListGuard guard;
  std::string error;
  if (!ApplyModes(error)) return false;
  M.handedOver = 0;
  return true;
}

bool ModesHandedOver() { return M.handedOver; }

void ExitBelowScreen(bool on) { M.exitBelow = on; }

int WakeFd() { return M.wakePipe[0]; }

bool TakeWake() {
  char buf[64];
  bool any = false;
  while (true) {
    ssize_t n = read(M.wakePipe[0], buf, sizeof buf);
    if (n > 0) {
      any = true;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return any;  // EAGAIN: empty
    }
  }
}

bool TakeContinue(bool& ok) {
  ok = true;
  if (!M.continued) return false;
  M.continued = 0;
  TakeWake();                      // its wake-up; whoever redraws looks at the size anyway
  if (M.handedOver) return false;  // while a child has the terminal it is its own
  // Our modes again, whatever the shell or a stopped child left.
  ListGuard guard;
  UndoModes();
  std::string error;
  ok = ApplyModes(error);
  return true;
}

void TakeSignalsForChild(ChildSignals& r) {
  endSignal = 0;
  SetDuringRun(r.intr, SIG_IGN);
  SetDuringRun(r.quit, SIG_IGN);
  // Ctrl-Z no longer reaches the launcher (the child has the terminal); a
  // SIGTSTP sent to it stops it plainly rather than redrawing over the child.
  SetUnlessIgnored(r.tstp, SIG_DFL);
  SetUnlessIgnored(r.term, OnEndSignal);
  SetUnlessIgnored(r.hup, OnEndSignal);
  // Caught, so that it wakes the wait and children are not reaped behind
  // waitpid's back when the launcher was started with it ignored.
  SetDuringRun(r.chld, OnChildSignal);
  sigset_t block;
  sigemptyset(&r.before);  // what the wait lets through should the mask not be had
  r.masked = sigemptyset(&block) == 0 && sigaddset(&block, SIGCHLD) == 0 && sigaddset(&block, SIGTERM) == 0 &&
             sigaddset(&block, SIGHUP) == 0 && sigaddset(&block, SIGTTOU) == 0 &&
             sigprocmask(SIG_BLOCK, &block, &r.before) == 0;
  r.wait = r.before;
  for (int s : {SIGCHLD, SIGTERM, SIGHUP}) sigdelset(&r.wait, s);
}

void NoteNormalModes(ChildSignals& s) {
  s.haveModes = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &s.modes) == 0;
}

int EndSignalDuringChild() { return endSignal; }

void GiveSignalsBack(const ChildSignals& r) {
  for (const SavedSignal* s : {&r.chld, &r.hup, &r.term, &r.tstp, &r.quit, &r.intr}) Restore(*s);
  if (r.masked) sigprocmask(SIG_SETMASK, &r.before, nullptr);
}

bool ChildDefaultSignals(const ChildSignals& r) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigset_t none;
  bool ok = sigemptyset(&dfl.sa_mask) == 0 && sigemptyset(&none) == 0;
  for (const SavedSignal* s : {&r.intr, &r.quit, &r.term, &r.hup})
    if (!s->ignoredBefore) ok = ok && sigaction(s->signal, &dfl, nullptr) == 0;
  for (int s : {SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH})
    ok = ok && sigaction(s, &dfl, nullptr) == 0;
  return ok && sigprocmask(SIG_SETMASK, &none, nullptr) == 0;
}

void EndForSignal(int signal, const ChildSignals& s) {
  if (s.haveModes) tcsetattr(STDIN_FILENO, TCSANOW, &s.modes);  // on a terminal that hung up, nothing to do
  GiveSignalsBack(s);
  MaskOne(SIG_UNBLOCK, signal);
  raise(signal);
  // Still here: the handler returned. The signal's default action ends it.
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  raise(signal);
  _exit(128 + signal);
}

bool IgnoreStopSignals() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  if (sigemptyset(&ignore.sa_mask) != 0) return false;
  for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    if (sigaction(sig, &ignore, nullptr) != 0) return false;
    // Ignored it stays, also once the terminal is closed.
    M.installed[sig] = false;
  }
  return true;
}

int ForegroundTerminal() {
  if (!isatty(STDIN_FILENO)) return -1;
  pid_t fg = tcgetpgrp(STDIN_FILENO);
  return fg >= 0 && fg == getpgrp() ? STDIN_FILENO : -1;
}

void TakeForeground(int terminal, pid_t group) {
  if (terminal >= 0) tcsetpgrp(terminal, group);
}
