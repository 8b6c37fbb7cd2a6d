// The hand-over, in order:
//   1. Ctrl-C and Ctrl-\ ignored, SIGTERM/SIGHUP/SIGCHLD caught, and those
//      three and SIGTTOU blocked outside the wait, all before the console puts
//      the terminal in its normal modes (ISIG on);
//   2. the child makes a process group of its own and takes the terminal's
//      foreground before it starts the program, so the terminal's keys reach
//      the child and nothing else;
//   3. the wait: a stopped child is continued, an ending signal is passed to
//      the child's group; with EndLeftoversAfterChild, what the child leaves
//      behind is ended when it ends;
//   4. the launcher takes the foreground back (SIGTTOU blocked, so a child that
//      died holding the terminal cannot stop it), the console its modes, and
//      only then are the signals put back as they were.
#include "platform/exec/spawn.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/console/console.h"
#include "platform/console/terminal_modes.h"
#include "platform/dos/dos.h"
#include "platform/exec/child_end.h"

extern char** environ;

namespace {

// How long the child's group has to end after the launcher was told to end,
// and then to go after SIGKILL.
constexpr int kGraceMs = 2000;
constexpr int kKillWaitMs = 1000;
// How long what a child left behind has to end once the child has.
constexpr int kLeftoverGraceMs = 500;

ChildEnd lastEnd;

void NoteEnd(int status) {
  if (WIFEXITED(status))
    lastEnd.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    lastEnd.signal = WTERMSIG(status);
}

void SleepMs(long ms) {
  timespec pause = {0, ms * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {}
}

struct ChildStart {
  char* const* argv;
  char* const* envp;
  int terminal;
  const ChildSignals* signals;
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
  ok = ok && ChildDefaultSignals(*c.signals);
  if (ok) execve(c.argv[0], c.argv, c.envp);
  int e = errno;
  while (write(c.errorPipe, &e, sizeof e) < 0 && errno == EINTR) {}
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
// With EndLeftoversAfterChild a child that has ended is left unreaped (false,
// ended set): its zombie keeps the group's id while the rest of the group is
// told to end, so that no other process can have taken it meanwhile.
bool WaitForChild(pid_t child, int terminal, const ChildSignals& signals, int& errorPipe, int& startErrno,
                  bool& ended) {
  while (true) {
    if (EndLeftoversAfterChild) {
      // A stop is taken, an end only looked at: nothing here reaps the child.
      // (Asked for stops alone, an ended child reads as no child at all.)
      siginfo_t info = {};
      if (waitid(P_PID, id_t(child), &info, WSTOPPED | WNOHANG) == 0 && info.si_pid == child) {
        ContinueChild(child, info.si_status, terminal);
        continue;
      }
      info = {};
      int r = waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT);
      if (r == 0 && info.si_pid == child) {
        ended = true;
        return false;
      }
      if (r < 0 && errno != EINTR) return true;  // as below
    } else {
      int status;
      pid_t r = waitpid(child, &status, WNOHANG | WUNTRACED);
      if (r == child && WIFSTOPPED(status)) {
        ContinueChild(child, WSTOPSIG(status), terminal);
        continue;
      }
      if (r == child) {
        NoteEnd(status);
        return true;
      }
      // Any failure but EINTR (ECHILD: reaped behind our back) means the child is gone.
      if (r < 0 && errno != EINTR) return true;
    }
    if (EndSignalDuringChild()) return false;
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

// A process's state letter and parent, from its /proc stat (read with plain
// calls: a process that ends while it is read fails the read, which a
// stream would throw for); false when it is gone.
bool ProcessState(int procDir, const char* pid, char& state, long& parent) {
  std::string path = std::string(pid) + "/stat";
  int fd = openat(procDir, path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[512];
  ssize_t n;
  do n = read(fd, buf, sizeof buf - 1);
  while (n < 0 && errno == EINTR);
  close(fd);  // only read: nothing to report
  if (n <= 0) return false;
  buf[n] = 0;
  const char* close = std::strrchr(buf, ')');  // the name before it may hold anything
  return close && std::sscanf(close + 1, " %c %ld", &state, &parent) == 2;
}

// The launcher's own children other than the one run, alive: with
// EndLeftoversAfterChild the launcher is the subreaper of what its children
// start, so whatever a child left behind outside its group (a setsid, a
// daemon) comes here once its parent is gone. The zombies among them are
// reaped first, so that no pid listed can be another process's by the time
// it is signalled.
std::vector<pid_t> Orphans(pid_t child) {
  std::vector<pid_t> found;
  int status;
  while (waitpid(-1, &status, WNOHANG) > 0) {}
  DIR* proc = opendir("/proc");
  if (!proc) return found;  // then the group is all there is to end
  pid_t self = getpid();
  while (dirent* e = readdir(proc)) {
    char* end;
    long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end) continue;
    char state = 0;
    long parent = 0;
    if (!ProcessState(dirfd(proc), e->d_name, state, parent)) continue;  // gone meanwhile
    if (parent == self && pid != child && state != 'Z' && state != 'X') found.push_back(pid_t(pid));
  }
  closedir(proc);
  return found;
}

bool Listed(const std::vector<pid_t>& pids, pid_t pid) {
  for (pid_t p : pids)
    if (p == pid) return true;
  return false;
}

// The child's group gets the signal (and SIGCONT, so that a stopped member
// sees it), some time to end, then SIGKILL; with EndLeftoversAfterChild so
// does every orphan that came to the launcher meanwhile. A child not reaped
// yet is reaped here, its end noted.
void EndChildGroup(pid_t child, int signal, bool reaped, int graceMs) {
  // A hang-up passed on is not an order every program obeys: in restricted
  // mode SIGTERM goes with it.
  auto tell = [signal](pid_t target) {
    kill(target, signal);
    if (EndLeftoversAfterChild && signal != SIGTERM) kill(target, SIGTERM);
    kill(target, SIGCONT);
  };
  tell(-child);
  int64_t deadline = MonotonicMs() + graceMs;
  bool killed = false;
  std::vector<pid_t> told;  // orphans that have had the signal
  while (true) {
    if (!reaped) {
      int status;
      pid_t r = waitpid(child, &status, WNOHANG);
      if (r == child) NoteEnd(status);
      reaped = r == child || (r < 0 && errno != EINTR);
    }
    std::vector<pid_t> orphans = EndLeftoversAfterChild ? Orphans(child) : std::vector<pid_t>();
    for (pid_t orphan : orphans) {
      if (killed) {
        kill(orphan, SIGKILL);
      } else if (!Listed(told, orphan)) {
        tell(orphan);
        told.push_back(orphan);
      }
    }
    bool groupGone = kill(-child, 0) != 0 && errno == ESRCH;
    if (reaped && groupGone && orphans.empty()) return;
    if (MonotonicMs() >= deadline) {
      // What is left after SIGKILL (a zombie no one reaps) is no longer ours to wait for.
      if (killed) return;
      kill(-child, SIGKILL);
      for (pid_t orphan : orphans) kill(orphan, SIGKILL);
      killed = true;
      deadline = MonotonicMs() + kKillWaitMs;
    }
    SleepMs(10);
  }
}

}  // namespace

bool EndLeftoversAfterChild = false;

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
  ChildSignals signals;
  TakeSignalsForChild(signals);
  console.Suspend();
  NoteNormalModes(signals);
  int terminal = ForegroundTerminal();

  pid_t pid = fork();
  if (pid == 0) StartChild(ChildStart{args.data(), envp, terminal, &signals, errorPipe[1]});
  int forkErrno = errno;
  // Both sides set the group, so that it exists whichever runs first; the
  // launcher's call fails harmlessly once the child has started the program.
  if (pid > 0) setpgid(pid, pid);
  if (pid > 0) lastEnd.pid = int(pid);
  // Only with our end of the pipe closed does a started program read as end of file.
  bool pipeUsable = close(errorPipe[1]) == 0;
  int readEnd = errorPipe[0];
  int startErrno = 0;
  bool reaped = false, ended = false;
  if (pid > 0) {
    if (!pipeUsable) {
      close(readEnd);
      readEnd = -1;
    }
    reaped = WaitForChild(pid, terminal, signals, readEnd, startErrno, ended);
  }
  if (ended) {
    // Reaped in there, once the rest of its group has been told.
    EndChildGroup(pid, SIGTERM, false, kLeftoverGraceMs);
    reaped = true;
  }
  if (int signal = EndSignalDuringChild()) {
    if (pid > 0) EndChildGroup(pid, signal, reaped, kGraceMs);
    TakeForeground(terminal, getpgrp());
    EndForSignal(signal, signals);
  }
  // After the child has gone the pipe holds the whole story.
  if (readEnd >= 0) {
    startErrno = ChildErrno(readEnd);
    close(readEnd);
  }

  TakeForeground(terminal, getpgrp());
  console.Resume();
  // Nothing typed while it ran, nor what it or the terminal left, is read as a choice.
  FlushStaleInput();
  GiveSignalsBack(signals);
  if (pid < 0) return int16_t(DosErrorFromErrno(forkErrno));
  if (startErrno) lastEnd = ChildEnd();  // the program never ran
  return startErrno ? int16_t(DosErrorFromErrno(startErrno)) : int16_t(0);
}
