// The hand-over, in order:
//   1. Ctrl-C and Ctrl-\ ignored, SIGTERM/SIGHUP/SIGCHLD caught, and those
//      three and SIGTTOU blocked outside the wait, all before the console puts
//      the terminal in its normal modes (ISIG on);
//   2. the child makes a process group of its own and takes the terminal's
//      foreground before it starts the program, so the terminal's keys reach
//      the child and nothing else;
//   3. the wait: a stopped child is continued, an ending signal is passed to
//      the child's group;
//   4. the launcher takes the foreground back (SIGTTOU blocked, so a child that
//      died holding the terminal cannot stop it), the console its modes, and
//      only then are the signals put back as they were.
#include "platform/exec/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/exec/exec.h"

extern char** environ;

namespace {

// How long the child's group has to end after the launcher was told to end,
// and then to go after SIGKILL.
constexpr int kGraceMs = 2000;
constexpr int kKillWaitMs = 1000;

// The ending signal (SIGTERM, SIGHUP) that came while the child ran, else 0.
volatile sig_atomic_t endSignal = 0;

ChildEnd lastEnd;

void OnEndSignal(int s) { endSignal = s; }
void OnChildSignal(int) {}  // only wakes the wait

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SleepMs(long ms) {
  timespec pause = {0, ms * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// A signal's disposition changed for the time of the run, and put back after.
struct SavedSignal {
  int signal;
  struct sigaction before = {};
  bool changed = false;
  bool ignoredBefore = false;
};

// When this fails the run goes on under the launcher's own handling.
void SetDuringRun(SavedSignal& s, void (*handler)(int)) {
  struct sigaction act = {};
  act.sa_handler = handler;
  s.changed = sigemptyset(&act.sa_mask) == 0 && sigaction(s.signal, &act, &s.before) == 0;
  s.ignoredBefore = s.changed && s.before.sa_handler == SIG_IGN;
}

// A signal the launcher was started with ignored (nohup, trap '' TERM) stays so.
void SetUnlessIgnored(SavedSignal& s, void (*handler)(int)) {
  struct sigaction now;
  if (sigaction(s.signal, nullptr, &now) != 0) return;
  if (now.sa_handler == SIG_IGN) {
    s.ignoredBefore = true;
    return;
  }
  SetDuringRun(s, handler);
}

// Putting back what sigaction itself handed out cannot fail.
void Restore(const SavedSignal& s) {
  if (s.changed) sigaction(s.signal, &s.before, nullptr);
}

struct RunSignals {
  SavedSignal intr{SIGINT}, quit{SIGQUIT}, tstp{SIGTSTP}, term{SIGTERM}, hup{SIGHUP}, chld{SIGCHLD};
  sigset_t before;  // the mask to put back
  sigset_t wait;    // the mask while waiting: the caught signals let through
  bool masked = false;
};

void TakeSignals(RunSignals& r) {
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

// Dispositions first: an ending signal still pending then reaches the
// launcher's own handler once the mask is put back.
void GiveSignalsBack(const RunSignals& r) {
  for (const SavedSignal* s : {&r.chld, &r.hup, &r.term, &r.tstp, &r.quit, &r.intr}) Restore(*s);
  if (r.masked) sigprocmask(SIG_SETMASK, &r.before, nullptr);
}

// The terminal whose foreground the child gets: standard input, when the
// launcher holds its foreground; -1 otherwise (no terminal, or another job's).
int ForegroundTerminal() {
  if (!isatty(STDIN_FILENO)) return -1;
  pid_t fg = tcgetpgrp(STDIN_FILENO);
  return fg >= 0 && fg == getpgrp() ? STDIN_FILENO : -1;
}

// With SIGTTOU blocked this works from a background group too. A failure
// (the terminal hung up) leaves nothing else to try.
void TakeForeground(int terminal, pid_t group) {
  if (terminal >= 0) tcsetpgrp(terminal, group);
}

struct ChildStart {
  char* const* argv;
  char* const* envp;
  int terminal;
  const RunSignals* signals;
  int errorPipe;
};

// The child's side: its own process group in the terminal's foreground,
// default signal handling (but what the launcher was started with ignored),
// then the program. Only async-signal-safe calls here. A failure is sent back
// as errno.
[[noreturn]] void StartChild(const ChildStart& c) {
  bool ok = setpgid(0, 0) == 0;
  // A failure here leaves the program in the background; if it wants the
  // terminal it stops, and the launcher hands it over then.
  if (ok) TakeForeground(c.terminal, getpid());
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigset_t none;
  ok = ok && sigemptyset(&dfl.sa_mask) == 0 && sigemptyset(&none) == 0;
  for (const SavedSignal* s : {&c.signals->intr, &c.signals->quit, &c.signals->term, &c.signals->hup})
    if (!s->ignoredBefore) ok = ok && sigaction(s->signal, &dfl, nullptr) == 0;
  for (int s : {SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH}) ok = ok && sigaction(s, &dfl, nullptr) == 0;
  ok = ok && sigprocmask(SIG_SETMASK, &none, nullptr) == 0;
  if (ok) execve(c.argv[0], c.argv, c.envp);
  int e = errno;
  while (write(c.errorPipe, &e, sizeof e) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// The errno a failed start sent through the pipe, or 0 when the pipe closed
// empty because the program was started.
int ChildErrno(int fd) {
  int e = 0;
  size_t got = 0;
  char* into = reinterpret_cast<char*>(&e);
  while (got < sizeof e) {
    ssize_t n = read(fd, into + got, sizeof e - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  return got == sizeof e ? e : 0;
}

// A child that stopped (kill -STOP $$, a Ctrl-Z it sent itself) is continued:
// the launcher is no job-control shell, nothing else would ever continue it,
// and the launcher would wait for ever. One stopped for want of the terminal
// is given it first: the terminal is the child's while it runs.
void ContinueChild(pid_t child, int stopSignal, int terminal) {
  if (stopSignal == SIGTTIN || stopSignal == SIGTTOU) TakeForeground(terminal, child);
  kill(-child, SIGCONT);  // a group that is gone needs nothing
}

// Waits until the child has ended, or an ending signal came; true when the
// child was reaped. Reads the start's errno from the pipe on the way.
bool WaitForChild(pid_t child, int terminal, const RunSignals& signals, int& errorPipe, int& startErrno) {
  while (true) {
    int status;
    pid_t r = waitpid(child, &status, WNOHANG | WUNTRACED);
    if (r == child && WIFSTOPPED(status)) {
      ContinueChild(child, WSTOPSIG(status), terminal);
      continue;
    }
    if (r == child) {
      if (WIFEXITED(status)) lastEnd.status = WEXITSTATUS(status);
      else if (WIFSIGNALED(status)) lastEnd.signal = WTERMSIG(status);
      return true;
    }
    // Any failure but EINTR (ECHILD: reaped behind our back) means the child is gone.
    if (r < 0 && errno != EINTR) return true;
    if (endSignal) return false;
    pollfd p = {errorPipe, POLLIN, 0};
    // Sleeps until SIGCHLD or an ending signal; the mask is let go only here,
    // so none can slip in between the checks above and the sleep.
    int n = ppoll(&p, errorPipe >= 0 ? 1 : 0, nullptr, &signals.wait);
    if (n > 0 && p.revents) {
      startErrno = ChildErrno(errorPipe);
      close(errorPipe);  // a read end: nothing to lose
      errorPipe = -1;
    } else if (n < 0 && errno != EINTR) {
      SleepMs(10);  // out of memory for the wait itself: look again soon rather than spin
    }
  }
}

// The launcher was told to end: the child's group gets the signal (and
// SIGCONT, so that a stopped member sees it), some time to end, then SIGKILL.
void EndChildGroup(pid_t child, int signal, bool reaped) {
  kill(-child, signal);
  kill(-child, SIGCONT);
  int64_t deadline = NowMs() + kGraceMs;
  bool killed = false;
  while (true) {
    if (!reaped) {
      int status;
      pid_t r = waitpid(child, &status, WNOHANG);
      reaped = r == child || (r < 0 && errno != EINTR);
    }
    bool groupGone = kill(-child, 0) != 0 && errno == ESRCH;
    if (reaped && groupGone) return;
    if (NowMs() >= deadline) {
      // What is left after SIGKILL (a zombie no one reaps) is no longer ours to wait for.
      if (killed) return;
      kill(-child, SIGKILL);
      killed = true;
      deadline = NowMs() + kKillWaitMs;
    }
    SleepMs(10);
  }
}

// Ends the launcher by the signal that told it to end, the terminal's modes
// put back first. The launcher's own handler for it (the console's, which
// restores the rest) runs as if the signal had come while it was idle.
[[noreturn]] void EndBySignal(int signal, const RunSignals& signals, bool haveModes, const struct termios& modes) {
  if (haveModes) tcsetattr(STDIN_FILENO, TCSANOW, &modes);  // on a terminal that hung up, nothing to do
  GiveSignalsBack(signals);
  sigset_t only;
  if (sigemptyset(&only) == 0 && sigaddset(&only, signal) == 0) sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Still here: the handler returned. The signal's default action ends it.
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace

ChildEnd LastChildEnd() { return lastEnd; }

int16_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  lastEnd = ChildEnd();
  // A NUL would end the word early, and a cut program name or argument is
  // another one: such a line is not run at all.
  for (const std::vector<std::string>* strings : {&argv, &environment})
    for (const std::string& s : *strings)
      if (s.find('\0') != std::string::npos) return DosError::InvalidData;
  std::vector<char*> args, env;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  char* const* envp = environment.empty() ? environ : env.data();

  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return int16_t(DosErrorFromErrno(errno));

  Console& console = TheConsole();
  console.Present();
  RunSignals signals;
  endSignal = 0;
  TakeSignals(signals);
  console.Suspend();
  // The normal modes, to leave the terminal in should the launcher be ended.
  struct termios modes;
  bool haveModes = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &modes) == 0;
  int terminal = ForegroundTerminal();

  pid_t pid = fork();
  if (pid == 0) StartChild(ChildStart{args.data(), envp, terminal, &signals, errorPipe[1]});
  int forkErrno = errno;
  // Both sides set the group, so that it exists whichever runs first; the
  // launcher's call fails harmlessly once the child has started the program.
  if (pid > 0) setpgid(pid, pid);
  // Only with our end of the pipe closed does a started program read as end of file.
  bool pipeUsable = close(errorPipe[1]) == 0;
  int readEnd = errorPipe[0];
  int startErrno = 0;
  bool reaped = false;
  if (pid > 0) {
    if (!pipeUsable) {
      close(readEnd);
      readEnd = -1;
    }
    reaped = WaitForChild(pid, terminal, signals, readEnd, startErrno);
  }
  if (endSignal) {
    int signal = endSignal;
    if (pid > 0) EndChildGroup(pid, signal, reaped);
    TakeForeground(terminal, getpgrp());
    EndBySignal(signal, signals, haveModes, modes);
  }
  // After the child has gone the pipe holds the whole story.
  if (readEnd >= 0) {
    startErrno = ChildErrno(readEnd);
    close(readEnd);
  }

  TakeForeground(terminal, getpgrp());
  console.Resume();
  GiveSignalsBack(signals);
  if (pid < 0) return int16_t(DosErrorFromErrno(forkErrno));
  if (startErrno) lastEnd = ChildEnd();  // the program never ran
  return startErrno ? int16_t(DosErrorFromErrno(startErrno)) : int16_t(0);
}
