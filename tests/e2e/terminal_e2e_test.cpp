// The launcher binary on a pseudo-terminal: start, end, the terminal's modes,
// a terminal too small, and no terminal at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "e2e/pty_harness.h"
#include "test_dir.h"

namespace {

constexpr char kNotice[] = "Please make the terminal at least 80x24";

// An empty directory to start in: no record files, so the first list shows
// its box and the main menu follows.
std::string EmptyDir() {
  static TestDir dir("ke2e-empty");
  return dir.made() ? dir.path() : "/";
}

void Start(PtySession& s, PtyOptions o = PtyOptions()) {
  if (o.cwd.empty()) o.cwd = EmptyDir();
  std::string error;
  ASSERT_TRUE(StartProgram(s, o, error)) << error;
}

// Closes the "no menu items" box and quits from the main menu with two Esc.
void Leave(PtySession& s) {
  ASSERT_TRUE(WaitUntil(s, [&] { return RowText(s, 12).find("No Menu Item!") != std::string::npos; }))
      << ScreenDump(s);
  SendBytes(s, TermKey::Enter);
  ASSERT_TRUE(WaitUntil(s, [&] { return RowText(s, 8).find("Kestravo Main Menu") != std::string::npos; }))
      << ScreenDump(s);
  SendBytes(s, TermKey::Esc);
  WaitForQuiet(s);
  SendBytes(s, TermKey::Esc);
}

// The first screen with nothing to list: the box over the backdrop, the
// cursor hidden and mouse reporting on.
void AwaitIdleBox(PtySession& s) {
  ASSERT_TRUE(WaitUntil(s, [&] { return RowText(s, 12).find("No Menu Item!") != std::string::npos; }))
      << ScreenDump(s);
  WaitForQuiet(s);
}

// Mouse reporting was switched on while the launcher ran, and off at the end.
void ExpectModesBack(const PtySession& s) {
  EXPECT_TRUE(SameModes(s.before, s.after));
  EXPECT_EQ(s.mouseMode, VTERM_PROP_MOUSE_NONE);
  EXPECT_TRUE(s.cursorVisible);
  size_t on = s.output.rfind("\x1b[?1000h"), off = s.output.rfind("\x1b[?1000l");
  ASSERT_NE(on, std::string::npos);
  ASSERT_NE(off, std::string::npos);
  EXPECT_GT(off, on);
}

}  // namespace

// The Linux console has no alternate screen: the launcher draws on the one
// screen there is, and leaves it cleared, the cursor below it.
TEST(TerminalE2E, WithoutAnAlternateScreenItEndsOnAClearedYellowScreen) {
  PtySession s;
  PtyOptions o;
  o.env = {"TERM=linux"};
  Start(s, o);
  Leave(s);
  ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
  EXPECT_EQ(ExitCode(s), 0) << s.output;
  // Leaving puts the cursor below the screen, so the 25 rows moved up by one.
  for (auto [col, row] : {std::pair{1, 1}, {40, 12}, {80, 24}}) {
    EXPECT_EQ(CellText(s, col, row), " ") << col << "," << row << "\n" << ScreenDump(s);
    EXPECT_TRUE(LooksLike(s, col, row, 0x0E)) << col << "," << row;
  }
  EXPECT_FALSE(s.altScreenUsed);
}

TEST(TerminalE2E, TerminalModesAreTheSameAfterTheEnd) {
  PtySession s;
  Start(s);
  Leave(s);
  ASSERT_TRUE(WaitForExit(s));
  EXPECT_EQ(ExitCode(s), 0);
  ExpectModesBack(s);
}

TEST(TerminalE2E, TooSmallTerminalWaitsForALargerOne) {
  PtySession s;
  PtyOptions o;
  o.cols = 60;
  o.rows = 20;
  Start(s, o);
  ASSERT_TRUE(WaitForText(s, 1, 1, kNotice)) << ScreenDump(s);
  EXPECT_FALSE(s.exited);
  ResizeTerminal(s, 70, 25);  // still too small: the notice is shown again
  auto notices = [&] {
    int n = 0;
    for (size_t at = s.output.find(kNotice); at != std::string::npos; at = s.output.find(kNotice, at + 1))
      ++n;
    return n;
  };
  ASSERT_TRUE(WaitUntil(s, [&] { return notices() >= 2 || s.exited; })) << s.output;
  EXPECT_FALSE(s.exited);
  ResizeTerminal(s, 80, 25);
  Leave(s);
  ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
  EXPECT_EQ(ExitCode(s), 0);
  EXPECT_TRUE(LooksLike(s, 40, 12, 0x0E)) << ScreenDump(s);
  ExpectModesBack(s);
}

// Every signal whose default action ends the process: the terminal is
// restored first, and the process still ends by that signal.
TEST(TerminalE2E, EndingSignalsRestoreTheTerminal) {
  const int signals[] = {SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGUSR1,  SIGUSR2, SIGALRM,
                         SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,   SIGSYS,  SIGSEGV,
                         SIGABRT,   SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP, SIGRTMIN, SIGRTMAX};
  for (int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    PtySession s;
    Start(s);
    AwaitIdleBox(s);
    ASSERT_FALSE(s.cursorVisible);
    ASSERT_NE(s.mouseMode, VTERM_PROP_MOUSE_NONE);
    ASSERT_EQ(kill(s.pid, sig), 0);
    ASSERT_TRUE(WaitForExit(s));
    EXPECT_TRUE(WIFSIGNALED(s.status) && WTERMSIG(s.status) == sig) << s.status;
    ExpectModesBack(s);
  }
}

// Under nohup or trap '' INT the launcher stays, and still answers keys.
TEST(TerminalE2E, SignalsIgnoredAtStartStayIgnored) {
  for (int sig : {SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    PtySession s;
    PtyOptions o;
    o.ignoredSignals = {sig};
    Start(s, o);
    AwaitIdleBox(s);
    ASSERT_EQ(kill(s.pid, sig), 0);
    WaitForQuiet(s, 300);
    ASSERT_FALSE(s.exited) << s.status;
    Leave(s);
    ASSERT_TRUE(WaitForExit(s));
    EXPECT_EQ(ExitCode(s), 0);
    ExpectModesBack(s);
  }
}

// kill -TSTP while idle: the shell gets its terminal back as it gave it; fg
// with the shell's cooked modes and its echo on the screen: raw keys again at
// once, mouse reporting again, the screen drawn anew.
TEST(TerminalE2E, StopHandsTheTerminalBackAndContinueTakesItAgain) {
  PtySession s;
  PtyOptions o;
  o.jobControl = true;
  Start(s, o);
  AwaitIdleBox(s);
  ASSERT_EQ(kill(s.program, SIGTSTP), 0);
  ASSERT_TRUE(WaitForStop(s)) << ScreenDump(s);
  struct termios now;
  ASSERT_EQ(tcgetattr(s.master, &now), 0);
  EXPECT_TRUE(SameModes(s.before, now));
  EXPECT_EQ(s.mouseMode, VTERM_PROP_MOUSE_NONE);
  EXPECT_TRUE(s.cursorVisible);
  Foreground(s);
  ASSERT_TRUE(WaitUntil(s, [&] { return RawModes(s) && s.mouseMode != VTERM_PROP_MOUSE_NONE; }))
      << ScreenDump(s);
  ASSERT_TRUE(WaitUntil(s, [&] { return RowText(s, 12).find("No Menu Item!") != std::string::npos; }))
      << ScreenDump(s);
  WaitForQuiet(s);
  EXPECT_EQ(ScreenDump(s).find("$ fg"), std::string::npos) << ScreenDump(s);
  EXPECT_EQ(CellText(s, 1, 1), "\u250C") << ScreenDump(s);
  EXPECT_FALSE(s.cursorVisible);
  SendBytes(s, TermKey::Enter);  // no line end needed: answered at once
  ASSERT_TRUE(WaitUntil(
      s, [&] { return RowText(s, 8).find("Kestravo Main Menu") != std::string::npos; }, 3000))
      << ScreenDump(s);
  SendBytes(s, TermKey::Esc);
  WaitForQuiet(s);
  SendBytes(s, TermKey::Esc);
  ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
  EXPECT_EQ(ExitCode(s), 0);
  ExpectModesBack(s);
}

// vt100: no mouse in its terminfo entry and no way to hide the cursor.
TEST(TerminalE2E, TerminalWithoutMouseOrHiddenCursor) {
  PtySession s;
  PtyOptions o;
  o.env = {"TERM=vt100"};
  Start(s, o);
  AwaitIdleBox(s);
  EXPECT_EQ(s.output.find("\x1b[?1000h"), std::string::npos);
  EXPECT_EQ(s.mouseMode, VTERM_PROP_MOUSE_NONE);
  int col, row;
  CursorPosition(s, col, row);
  EXPECT_EQ(col, 80);  // parked out of the way of the box
  EXPECT_EQ(row, 25);
  Leave(s);
  ASSERT_TRUE(WaitForExit(s));
  EXPECT_EQ(ExitCode(s), 0);
  EXPECT_TRUE(SameModes(s.before, s.after));
}

// Inside GNU screen (STY set) mouse reporting stays off, so that a lone Esc
// is not held back by screen; KESTRAVO_MOUSE turns it on or off anywhere.
TEST(TerminalE2E, MouseReportingOffInsideGnuScreenUnlessAskedFor) {
  const struct {
    std::vector<std::string> env;
    bool mouse;
  } cases[] = {
      {{}, true},
      {{"STY=4242.pts-3.host"}, false},
      {{"STY=4242.pts-3.host", "KESTRAVO_MOUSE=on"}, true},
      {{"KESTRAVO_MOUSE=off"}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.env));
    PtySession s;
    PtyOptions o;
    o.env = k.env;
    Start(s, o);
    AwaitIdleBox(s);
    EXPECT_EQ(s.output.find("\x1b[?1000h") != std::string::npos, k.mouse);
    EXPECT_EQ(s.mouseMode != VTERM_PROP_MOUSE_NONE, k.mouse);
    Leave(s);
    ASSERT_TRUE(WaitForExit(s));
    EXPECT_EQ(ExitCode(s), 0);
    EXPECT_TRUE(SameModes(s.before, s.after));
  }
}

TEST(TerminalE2E, UnusableTerminalTypeLeavesTheTerminalAlone) {
  const struct {
    const char* env;
    const char* message;
  } cases[] = {
      {"TERM=no-such-terminal", "kestravo: unknown terminal type \"no-such-terminal\" (TERM)"},
      {"TERM", "kestravo: TERM is not set"},
      {"TERM=dumb", "kestravo: terminal type \"dumb\" cannot place the cursor"},
  };
  for (const auto& c : cases) {
    PtySession s;
    PtyOptions o;
    o.env = {c.env};
    Start(s, o);
    ASSERT_TRUE(WaitForExit(s)) << c.env;
    EXPECT_EQ(ExitCode(s), 1) << c.env;
    EXPECT_EQ(s.output, std::string(c.message) + "\r\n");  // one line and not a byte more
    EXPECT_TRUE(SameModes(s.before, s.after)) << c.env;
  }
}

TEST(TerminalE2E, StandardInputNotATerminal) {
  int err[2], out[2];
  ASSERT_EQ(pipe(err), 0);
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    execl(KESTRAVO_BIN, KESTRAVO_BIN, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  close(out[1]);
  std::string text, stdoutText;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  pollfd fds[2] = {{err[0], POLLIN, 0}, {out[0], POLLIN, 0}};
  int open = 2;
  while (open > 0 && std::chrono::steady_clock::now() < deadline) {
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[256];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0)
        (i == 0 ? text : stdoutText).append(buf, size_t(n));
      else
        fds[i].fd = -1, --open;
    }
  }
  ASSERT_EQ(open, 0) << "the program did not end";
  close(err[0]);
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(text, "kestravo: standard input is not a terminal\n");
  EXPECT_EQ(stdoutText, "");
}
