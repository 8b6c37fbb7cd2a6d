// The terminal-modes unit on its own, in a child process on a pseudo-terminal:
// what it sends and in which order, the modes the terminal is left in, and how
// the process ends on a signal.
#include "platform/console/terminal_modes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "job_shell.h"

namespace {

constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";

TerminalModeSetup Marked() {
  TerminalModeSetup s;
  s.mouse = true;
  s.drawingUndo = "<D>";
  s.exitBytes = "<X>";
  s.leftovers = "<L>";
  s.childScreen = "<C>";
  return s;
}

bool Raw() {
  struct termios t;
  return tcgetattr(STDIN_FILENO, &t) == 0 && !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_iflag & ICRNL);
}

bool Cooked(const struct termios& t) {
  return (t.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG);
}

bool CookedNow() {
  struct termios t;
  return tcgetattr(STDIN_FILENO, &t) == 0 && Cooked(t);
}

void Mark(const char* text) {
  if (!WriteToTerminal(text, strlen(text))) _exit(3);
}

// What the child wrote to the terminal and how it ended.
struct Outcome {
  std::string output;
  int status = -1;
  bool cookedAfter = false;  // the terminal's modes once the child had ended
};

// The session leader on the terminal as a small job-control shell: body runs
// as its job in the foreground; when the job stops, the shell notes in the
// output whether the terminal was handed back cooked, and continues it. It
// ends the way the job ended.
[[noreturn]] void RunAsJob(void (*body)()) {
  pid_t job = StartForegroundJob();
  if (job < 0) _exit(126);
  if (job == 0) {
    body();
    _exit(0);
  }
  while (true) {
    int status;
    if (waitpid(job, &status, WUNTRACED) != job) _exit(126);
    if (WIFSTOPPED(status)) {
      tcsetpgrp(0, getpgrp());
      Mark(CookedNow() ? "[stopped cooked]" : "[stopped raw]");
      tcsetpgrp(0, job);
      kill(-job, SIGCONT);
      continue;
    }
    EndAsJobEnded(status);
  }
}

// Runs body on a fresh pseudo-terminal (which starts cooked) and collects
// everything written to it.
Outcome OnTerminal(void (*body)()) {
  Outcome o;
  int master = -1;
  winsize ws = {25, 80, 0, 0};
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) RunAsJob(body);
  EXPECT_GT(pid, 0);
  if (pid < 0) return o;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool reaped = false;
  while (!reaped && std::chrono::steady_clock::now() < deadline) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      o.status = status;
      reaped = true;
    }
    pollfd p = {master, POLLIN, 0};
    while (poll(&p, 1, reaped ? 50 : 10) > 0) {
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      o.output.append(buf, size_t(n));
    }
  }
  if (!reaped) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ADD_FAILURE() << "the child did not end";
  }
  struct termios t;
  o.cookedAfter = tcgetattr(master, &t) == 0 && Cooked(t);
  close(master);
  return o;
}

// The part of the output after a mark up to the next mark (or the end).
std::string After(const std::string& out, const std::string& mark) {
  size_t at = out.find(mark);
  if (at == std::string::npos) return "(no " + mark + ")";
  at += mark.size();
  size_t end = out.find('|', at);
  return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

// Every change is taken back newest first: for a child (and its screen and
// leftovers reset before the modes come back), and at the end, where a step
// of the caller's own (the title) goes first and the cursor below the screen
// last. The signals are the process's own again afterwards.
TEST(TerminalModes, UndoListTakenBackNewestFirstForAChildAndAtTheEnd) {
  Outcome o = OnTerminal([] {
    std::string error;
    if (!OpenTerminalModes(Marked(), error)) _exit(2);
    Mark(Raw() ? "|open raw|" : "|open cooked|");
    ModesForChild();
    Mark(CookedNow() && ModesHandedOver() ? "|child cooked|" : "|child raw|");
    if (!ModesAfterChild()) _exit(2);
    Mark(Raw() && !ModesHandedOver() ? "|back raw|" : "|back cooked|");
    if (!AddModeStep("<t>", "<T>")) _exit(2);
    Mark("|titled|");
    CloseTerminalModes();
    CloseTerminalModes();  // a second close sends nothing
    struct sigaction term;
    bool dfl = sigaction(SIGTERM, nullptr, &term) == 0 && term.sa_handler == SIG_DFL;
    Mark(CookedNow() && dfl ? "|closed cooked|" : "|closed wrong|");
  });
  ASSERT_TRUE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0) << o.output;
  EXPECT_EQ(o.output.substr(0, o.output.find('|')), kMouseOn);
  EXPECT_EQ(After(o.output, "|open raw|"), std::string("<D>") + kMouseOff);
  EXPECT_EQ(After(o.output, "|child cooked|"), std::string("<C><L>") + kMouseOn);
  EXPECT_EQ(After(o.output, "|back raw|"), "<t>");
  EXPECT_EQ(After(o.output, "|titled|"), std::string("<L><T><D>") + kMouseOff + "<X>");
  EXPECT_EQ(After(o.output, "|closed cooked|"), "");
}

// A signal that ends the process, from outside or a fault: the terminal is
// restored first, and the process still ends by that signal.
TEST(TerminalModes, EndingSignalsRestoreTheTerminalAndStillEndTheProcess) {
  static int sig;
  for (int s : {SIGTERM, SIGHUP, SIGUSR1, SIGSEGV, SIGABRT}) {
    sig = s;
    Outcome o = OnTerminal([] {
      std::string error;
      if (!OpenTerminalModes(Marked(), error)) _exit(2);
      if (!AddModeStep("", "<T>")) _exit(2);
      Mark("|open|");
      raise(sig);
      _exit(4);
    });
    ASSERT_TRUE(WIFSIGNALED(o.status)) << s << " " << o.output;
    EXPECT_EQ(WTERMSIG(o.status), s);
    EXPECT_EQ(After(o.output, "|open|"), std::string("<L><T><D>") + kMouseOff + "<X>") << s;
    EXPECT_TRUE(o.cookedAfter) << s;
  }
}

// nohup and trap '' keep their meaning: a signal ignored at the start stays
// ignored while the modes are held (raised, it changes nothing), and the
// signal mask is the caller's again once the handlers are in.
TEST(TerminalModes, SignalsIgnoredAtTheStartStayIgnored) {
  static int sig;
  for (int s : {SIGHUP, SIGTERM, SIGTSTP, SIGRTMIN + 3}) {
    sig = s;
    Outcome o = OnTerminal([] {
      signal(sig, SIG_IGN);
      sigset_t one, before, after;
      sigemptyset(&one);
      sigaddset(&one, SIGUSR2);
      if (sigprocmask(SIG_BLOCK, &one, &before) != 0) _exit(2);
      std::string error;
      if (!OpenTerminalModes(Marked(), error)) _exit(2);
      if (sigprocmask(SIG_SETMASK, nullptr, &after) != 0) _exit(2);
      Mark(sigismember(&after, SIGUSR2) && !sigismember(&after, SIGUSR1) ? "|mask kept|" : "|mask changed|");
      raise(sig);
      struct sigaction now;
      Mark(sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN ? "|still ignored|" : "|handled|");
      CloseTerminalModes();
      _exit(0);
    });
    ASSERT_TRUE(WIFEXITED(o.status)) << s << " " << o.output;
    EXPECT_EQ(WEXITSTATUS(o.status), 0) << s;
    EXPECT_NE(o.output.find("|mask kept|"), std::string::npos) << s << " " << o.output;
    EXPECT_NE(o.output.find("|still ignored|"), std::string::npos) << s << " " << o.output;
  }
}

// Ctrl-Z: the shell gets the terminal cooked (and its title) while stopped;
// the continue is seen once, and the modes are ours again.
TEST(TerminalModes, AStopHandsTheModesBackAndTheContinueTakesThemAgain) {
  Outcome o = OnTerminal([] {
    std::string error;
    if (!OpenTerminalModes(Marked(), error) || !AddModeStep("", "<T>")) _exit(2);
    Mark("|open|");
    raise(SIGTSTP);
    bool ok = false;
    bool first = TakeContinue(ok);
    bool second = TakeContinue(ok);
    Mark(first && !second && ok && Raw() ? "|continued raw|" : "|continued wrong|");
    CloseTerminalModes();
  });
  ASSERT_TRUE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0) << o.output;
  EXPECT_EQ(After(o.output, "|open|"), std::string("<T><D>") + kMouseOff + "<X>[stopped cooked]" + kMouseOn);
  EXPECT_NE(o.output.find("|continued raw|"), std::string::npos) << o.output;
}

// While a child has the terminal, Ctrl-C does not reach the launcher, and a
// SIGTERM waits for the wait; ended by it, the launcher leaves the terminal
// in its normal modes (whatever the child set) and restored, and ends by it.
TEST(TerminalModes, AnEndingSignalDuringAChildLeavesTheNormalModes) {
  Outcome o = OnTerminal([] {
    std::string error;
    if (!OpenTerminalModes(Marked(), error)) _exit(2);
    ChildSignals s;
    TakeSignalsForChild(s);
    ModesForChild();
    NoteNormalModes(s);
    raise(SIGINT);
    raise(SIGTERM);
    bool heldBack = EndSignalDuringChild() == 0;
    ppoll(nullptr, 0, nullptr, &s.wait);  // the wait lets it in
    Mark(heldBack && EndSignalDuringChild() == SIGTERM ? "|noted|" : "|wrong|");
    struct termios childs = s.modes;
    childs.c_lflag &= ~tcflag_t(ECHO | ICANON);  // what a child may leave
    tcsetattr(STDIN_FILENO, TCSANOW, &childs);
    EndForSignal(SIGTERM, s);
  });
  ASSERT_TRUE(WIFSIGNALED(o.status)) << o.output;
  EXPECT_EQ(WTERMSIG(o.status), SIGTERM);
  EXPECT_NE(o.output.find("|noted|"), std::string::npos) << o.output;
  EXPECT_EQ(After(o.output, "|noted|"), "<C><L><X>");
  EXPECT_TRUE(o.cookedAfter);
}

// The cursor goes below the screen at an end or a stop only while the
// launcher's own lines are on the normal screen: not once the alternate
// screen is left (the user's cursor comes back with it), nor while a child's
// output is there alone.
TEST(TerminalModes, TheCursorGoesBelowTheScreenOnlyWhileTheLaunchersLinesAreThere) {
  enum End { Close, Signal, Stop, SignalDuringChild };
  static End end;
  static bool below;
  for (End e : {Close, Signal, Stop, SignalDuringChild}) {
    for (bool b : {true, false}) {
      end = e;
      below = b;
      SCOPED_TRACE(std::to_string(e) + (b ? " below" : " not below"));
      Outcome o = OnTerminal([] {
        std::string error;
        TerminalModeSetup setup = Marked();
        setup.exitBelow = !below;
        if (!OpenTerminalModes(setup, error)) _exit(2);
        ExitBelowScreen(below);
        ChildSignals s;
        if (end == SignalDuringChild) {
          TakeSignalsForChild(s);
          ModesForChild();
          NoteNormalModes(s);
        }
        Mark("|ending|");
        if (end == Close) CloseTerminalModes();
        if (end == Signal) raise(SIGTERM);
        if (end == Stop) raise(SIGTSTP);
        if (end == SignalDuringChild) EndForSignal(SIGTERM, s);
        Mark("|");
        _exit(0);
      });
      std::string sent = After(o.output, "|ending|");
      EXPECT_EQ(sent.find("<X>") != std::string::npos, below) << sent;
    }
  }
}
