// The terminal console itself, in a child process on a pseudo-terminal: the
// child runs a short script against the console and reports what it got
// through a pipe; the test types into the terminal and reads its modes.
#include "platform/console/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/video/video.h"

namespace {

struct ChildPipes {
  int report, control;
};
using Script = void (*)(Console& console, const ChildPipes& pipes);

void Report(const ChildPipes& p, const std::string& line) {
  std::string s = line + "\n";
  if (write(p.report, s.data(), s.size()) != ssize_t(s.size())) _exit(3);
}

void AwaitGo(const ChildPipes& p) {
  char c;
  if (read(p.control, &c, 1) != 1) _exit(3);
}

std::string Describe(const InputEvent& e) {
  char buf[32];
  if (e.kind == InputEvent::Key)
    std::snprintf(buf, sizeof buf, "key %04X", e.key);
  else if (e.kind == InputEvent::Mouse)
    std::snprintf(buf, sizeof buf, "mouse %d %d %d", e.buttons, e.col, e.row);
  else
    std::snprintf(buf, sizeof buf, "none");
  return buf;
}

struct ConsoleChild {
  pid_t pid = -1;
  int master = -1, report = -1, control = -1;
  std::string output;         // what the console wrote to the terminal
  std::string pending;        // report text not read yet
  std::string positionReply;  // sent once when the console asks for the cursor position
  struct termios before {};

  ~ConsoleChild() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      int status;
      waitpid(pid, &status, 0);
    }
    for (int fd : {master, report, control})
      if (fd >= 0) close(fd);
  }
};

void Start(ConsoleChild& c, int cols, int rows, Script script, const char* extraEnv = nullptr) {
  int rep[2], ctl[2];
  ASSERT_EQ(pipe2(rep, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(ctl, O_CLOEXEC), 0);
  winsize ws = {};
  ws.ws_col = uint16_t(cols);
  ws.ws_row = uint16_t(rows);
  c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
  ASSERT_GE(c.pid, 0);
  if (c.pid == 0) {
    close(rep[0]);
    close(ctl[1]);
    ChildPipes p = {rep[1], ctl[0]};
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("SSH_CONNECTION");
    unsetenv("SSH_TTY");
    unsetenv("STY");
    unsetenv("KESTRAVO_MOUSE");
    if (extraEnv) putenv(const_cast<char*>(extraEnv));
    AwaitGo(p);  // the parent records the modes first
    std::string error;
    Console* console = OpenTerminalConsole(error);
    if (!console) {
      Report(p, "error " + error);
      _exit(2);
    }
    Report(p, "open");
    script(*console, p);
    CloseTerminalConsole();
    _exit(0);
  }
  close(rep[1]);
  close(ctl[0]);
  c.report = rep[0];
  c.control = ctl[1];
  ASSERT_EQ(tcgetattr(c.master, &c.before), 0);
  ASSERT_EQ(write(c.control, "g", 1), 1);
}

void Go(ConsoleChild& c) { ASSERT_EQ(write(c.control, "g", 1), 1); }

void Send(ConsoleChild& c, const std::string& bytes) {
  ASSERT_EQ(write(c.master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
}

// The next report line, reading the terminal meanwhile; "" when none came in time.
std::string NextReport(ConsoleChild& c, int timeoutMs = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (c.pending.find('\n') == std::string::npos) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) return "";
    pollfd fds[2] = {{c.report, POLLIN, 0}, {c.master, POLLIN, 0}};
    if (poll(fds, 2, int(left)) <= 0) continue;
    char buf[4096];
    if (fds[1].revents & POLLIN) {
      ssize_t n = read(c.master, buf, sizeof buf);
      if (n > 0) c.output.append(buf, size_t(n));
      if (!c.positionReply.empty() && c.output.find("\x1b[6n") != std::string::npos) {
        Send(c, c.positionReply);
        c.positionReply.clear();
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(c.report, buf, sizeof buf);
      if (n <= 0) return "";  // the child is gone
      c.pending.append(buf, size_t(n));
    }
  }
  size_t nl = c.pending.find('\n');
  std::string line = c.pending.substr(0, nl);
  c.pending.erase(0, nl + 1);
  return line;
}

// Waits for the child's end, reading the terminal meanwhile; false when it
// did not end in time.
bool Reap(ConsoleChild& c, int& status) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool terminalOpen = true;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
      c.pid = -1;
      char buf[4096];
      ssize_t n;
      pollfd p = {c.master, POLLIN, 0};
      while (poll(&p, 1, 50) > 0 && (n = read(c.master, buf, sizeof buf)) > 0)
        c.output.append(buf, size_t(n));
      return true;
    }
    pollfd p = {terminalOpen ? c.master : -1, POLLIN, 0};
    if (poll(&p, 1, 10) > 0) {
      char buf[4096];
      ssize_t n = read(c.master, buf, sizeof buf);
      if (n > 0)
        c.output.append(buf, size_t(n));
      else
        terminalOpen = false;  // the child closed its side; the rest is waiting
    }
  }
  return false;
}

// Waits for the child's end; its exit code, -1 when it did not end normally.
int Finish(ConsoleChild& c) {
  int status = 0;
  if (!Reap(c, status)) return -1;
  if (!WIFEXITED(status)) ADD_FAILURE() << "child status " << status;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Deep enough to overflow any stack.
int Deep(int n) {
  volatile char pad[4096];
  pad[0] = char(n);
  if (n == -1) return 0;
  return Deep(n + 1) + pad[0];
}

bool SameModes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool RawNow(const ConsoleChild& c) {
  struct termios t;
  return tcgetattr(c.master, &t) == 0 && !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_iflag & ICRNL);
}

void EchoEvents(Console& console, const ChildPipes& p) {
  while (true) {
    InputEvent e = console.ReadEvent(-1);
    Report(p, Describe(e));
    if (e.kind == InputEvent::Key && e.key == 0x1071) return;  // q
  }
}

}  // namespace

TEST(TerminalConsole, KeysAndMouseArriveDecoded) {
  ConsoleChild c;
  Start(c, 80, 25, EchoEvents);
  ASSERT_EQ(NextReport(c), "open");
  EXPECT_TRUE(RawNow(c));
  Send(c,
       "a\r\x1b[A\x1bOP\x1b"
       "d\x1b[<0;5;6M\x1b[<2;5;6M");
  for (const char* want :
       {"key 1E61", "key 1C0D", "key 4800", "key 3B00", "key 2000", "mouse 1 5 6", "mouse 3 5 6"})
    EXPECT_EQ(NextReport(c), want);
  Send(c, "\x1b");  // alone: Esc once its time is up
  EXPECT_EQ(NextReport(c), "key 011B");
  Send(c, "q");
  EXPECT_EQ(NextReport(c), "key 1071");
  EXPECT_EQ(Finish(c), 0);
  struct termios after;
  ASSERT_EQ(tcgetattr(c.master, &after), 0);
  EXPECT_TRUE(SameModes(c.before, after));
  EXPECT_NE(c.output.find("\x1b[?1000h\x1b[?1006h"), std::string::npos);
  EXPECT_NE(c.output.find("\x1b[?1006l\x1b[?1000l"), std::string::npos);
}

// A press whose release came while a child had the terminal is not held
// over: the next press after the run is that button alone.
TEST(TerminalConsole, NoButtonIsHeldOverAChild) {
  ConsoleChild c;
  Start(c, 80, 25, [](Console& console, const ChildPipes& p) {
    Report(p, Describe(console.ReadEvent(-1)));
    console.Suspend();
    console.Resume();
    Report(p, "resumed");
    Report(p, Describe(console.ReadEvent(-1)));
  });
  ASSERT_EQ(NextReport(c), "open");
  Send(c, "\x1b[<0;5;6M");
  EXPECT_EQ(NextReport(c), "mouse 1 5 6");
  EXPECT_EQ(NextReport(c), "resumed");
  Send(c, "\x1b[<2;5;6M");
  EXPECT_EQ(NextReport(c), "mouse 2 5 6");
  EXPECT_EQ(Finish(c), 0);
}

TEST(TerminalConsole, ReadEventTimesOut) {
  ConsoleChild c;
  Start(c, 80, 25, [](Console& console, const ChildPipes& p) { Report(p, Describe(console.ReadEvent(30))); });
  ASSERT_EQ(NextReport(c), "open");
  EXPECT_EQ(NextReport(c), "none");
  EXPECT_EQ(Finish(c), 0);
}

TEST(TerminalConsole, KeysAreHeldWhileTheTerminalIsTooSmall) {
  ConsoleChild c;
  Start(c, 60, 20, [](Console& console, const ChildPipes& p) {
    AwaitGo(p);
    Report(p, Describe(console.ReadEvent(150)));
    Report(p, Describe(console.ReadEvent(-1)));
  });
  ASSERT_EQ(NextReport(c), "open");
  Send(c, "x");
  Go(c);
  EXPECT_EQ(NextReport(c), "none");
  EXPECT_NE(c.output.find("Please make the terminal at least 80x24 (it is 60x20)"), std::string::npos);
  winsize ws = {};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ASSERT_EQ(ioctl(c.master, TIOCSWINSZ, &ws), 0);  // the kernel signals the child
  EXPECT_EQ(NextReport(c), "key 2D78");
  EXPECT_EQ(Finish(c), 0);
}

TEST(TerminalConsole, SuspendHandsBackTheModesAndAPromptReadsRawKeys) {
  ConsoleChild c;
  Start(c, 80, 25, [](Console& console, const ChildPipes& p) {
    for (uint16_t& cell : Video.cells) cell = 0x1E41;
    console.Present();
    console.Suspend();
    Report(p, "suspended");
    AwaitGo(p);
    console.OverlayLine(15, 25, " *** Press any Key to Return *** ", 0x1B);
    Report(p, Describe(console.ReadEvent(-1)));  // no Resume first: still raw
    console.Resume();
    console.Present();
    Report(p, "presented");
    AwaitGo(p);
  });
  ASSERT_EQ(NextReport(c), "open");
  ASSERT_EQ(NextReport(c), "suspended");
  struct termios now;
  ASSERT_EQ(tcgetattr(c.master, &now), 0);
  EXPECT_TRUE(SameModes(c.before, now));
  Go(c);
  Send(c, "k");  // no Enter: only raw input delivers it
  EXPECT_EQ(NextReport(c), "key 256B");
  EXPECT_EQ(NextReport(c), "presented");
  EXPECT_TRUE(RawNow(c));
  Go(c);
  EXPECT_EQ(Finish(c), 0);
  // Mouse off for the child, the prompt over its screen, then the whole
  // screen again: cleared and every cell drawn.
  size_t overlayAt = c.output.find(" *** Press any Key to Return *** ");
  ASSERT_NE(overlayAt, std::string::npos);
  EXPECT_NE(c.output.rfind("\x1b[?1006l\x1b[?1000l", overlayAt), std::string::npos);
  size_t clearAt = c.output.find("\x1b[2J", overlayAt);
  ASSERT_NE(clearAt, std::string::npos);
  for (int row = 2; row <= 25; ++row)
    EXPECT_NE(c.output.find("\x1b[" + std::to_string(row) + ";1HA", clearAt), std::string::npos) << row;
}

// Where the terminal draws lines and shades two cells wide (its answer to the
// position question says so), they are painted as ASCII look-alikes and rows
// keep their width. The question goes out with the first paint, which does
// not wait for the answer: the answer, early or late, repaints the screen and
// never reads as a key, and a key typed before it is not lost.
TEST(TerminalConsole, AmbiguousGlyphsTwoCellsWideGetSingleWidthLookAlikes) {
  const struct {
    const char* typed;
    const char* late;
    bool wide;
  } cases[] = {
      {"x\x1b[2;3R", "", true},
      {"x\x1b[2;2R", "", false},
      {"x", "\x1b[2;3R", true},  // the answer after the key was read
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(k.typed) + k.late));
    ConsoleChild c;
    c.positionReply = k.typed;
    Start(c, 80, 25, [](Console& console, const ChildPipes& p) {
      for (uint16_t& cell : Video.cells) cell = 0x07B0;              // light shade: one cell everywhere
      for (int col = 0; col < 80; ++col) Video.cells[col] = 0x07C4;  // a line across row 1
      Video.cells[80] = 0x0782;                                      // e acute: ambiguous too
      console.Present();
      Report(p, Describe(console.ReadEvent(-1)));
      Report(p, Describe(console.ReadEvent(300)));
    });
    ASSERT_EQ(NextReport(c), "open");
    EXPECT_EQ(NextReport(c), "key 2D78");
    if (*k.late) Send(c, k.late);
    EXPECT_EQ(NextReport(c), "none");
    EXPECT_EQ(Finish(c), 0);
    // The glyph asked about is cleared by the paint that follows the question.
    size_t asked = c.output.find("\x1b[6n");
    ASSERT_NE(asked, std::string::npos);
    ASSERT_NE(c.output.find("\x1b[2J", asked), std::string::npos);
    // What the terminal shows in the end: the last full paint.
    std::string screen = c.output.substr(c.output.rfind("\x1b[2J"));
    EXPECT_EQ(screen.find("\u2500") == std::string::npos, k.wide);
    EXPECT_EQ(screen.find("\u00e9") == std::string::npos, k.wide);
    EXPECT_EQ(screen.find('-') != std::string::npos, k.wide);  // the line's look-alike
    EXPECT_NE(screen.find("\u2591"), std::string::npos);
  }
}

// Whether out repeats a glyph that is not ASCII (rep right after a byte of
// a UTF-8 sequence).
bool RepeatsNonAscii(const std::string& out) {
  for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    if (at == 0 || uint8_t(out[at - 1]) < 0x80) continue;
    size_t end = at + 2;
    while (end < out.size() && isdigit(uint8_t(out[end]))) ++end;
    if (end > at + 2 && end < out.size() && out[end] == 'b') return true;
  }
  return false;
}

// The width question also asks whether the terminal repeats a line glyph;
// glyphs other than ASCII are repeated only once the answer says it did
// (tmux, which ignores such a repeat, answers column 2); never before the
// answer, nor when none comes.
TEST(TerminalConsole, GlyphsOtherThanAsciiRepeatedOnlyOnceTheTerminalShowedItRepeatsThem) {
  const struct {
    const char* reply;
    bool repeats;
  } cases[] = {
      {"\x1b[2;2R", false},
      {"\x1b[2;4R", true},
      {"", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.reply));
    ConsoleChild c;
    c.positionReply = k.reply;
    Start(c, 80, 25, [](Console& console, const ChildPipes& p) {
      for (uint16_t& cell : Video.cells) cell = 0x07B0;
      console.Present();
      Report(p, Describe(console.ReadEvent(300)));
      console.Suspend();  // as for a child: the whole screen anew afterwards
      console.Resume();
      console.Present();
      Report(p, "again");
    });
    ASSERT_EQ(NextReport(c), "open");
    EXPECT_EQ(NextReport(c), "none");
    EXPECT_EQ(NextReport(c), "again");
    EXPECT_EQ(Finish(c), 0);
    // A line glyph, repeated twice, then the position request.
    size_t asked = c.output.find("\u2500\x1b[2b\x1b[6n");
    ASSERT_NE(asked, std::string::npos);
    size_t first = c.output.find("\x1b[2J", asked), again = c.output.rfind("\x1b[2J");
    ASSERT_LT(first, again);
    EXPECT_FALSE(RepeatsNonAscii(c.output.substr(first, again - first)));
    EXPECT_EQ(RepeatsNonAscii(c.output.substr(again)), k.repeats);
  }
}

// A child started right after the first paint reads only what is typed: the
// terminal's answer to the width question does not reach it.
TEST(TerminalConsole, TheWidthAnswerNeverReachesAChild) {
  ConsoleChild c;
  c.positionReply = "\x1b[2;2R";
  Start(c, 80, 25, [](Console& console, const ChildPipes& p) {
    console.Present();
    console.Suspend();
    Report(p, "suspended");
    char line[64];
    ssize_t n = read(STDIN_FILENO, line, sizeof line);  // cooked: one line
    std::string got;
    for (ssize_t i = 0; i < n; ++i) got += line[i] == '\x1b' ? std::string("^[") : std::string(1, line[i]);
    Report(p, "read " + got.substr(0, got.find('\n')));
  });
  ASSERT_EQ(NextReport(c), "open");
  ASSERT_EQ(NextReport(c), "suspended");
  Send(c, "ok\n");
  EXPECT_EQ(NextReport(c), "read ok");
  EXPECT_EQ(Finish(c), 0);
}

// Over SSH an arrow key may come in two pieces further apart than the local
// Esc time-out; it is still the arrow.
TEST(TerminalConsole, RemoteSessionWaitsLongerForTheRestOfAKey) {
  ConsoleChild c;
  Start(c, 80, 25, EchoEvents, "SSH_CONNECTION=10.0.0.1 50000 10.0.0.2 22");
  ASSERT_EQ(NextReport(c), "open");
  Send(c, "\x1b");
  usleep(50 * 1000);
  Send(c, "[Aq");
  EXPECT_EQ(NextReport(c), "key 4800");
  EXPECT_EQ(NextReport(c), "key 1071");
  EXPECT_EQ(Finish(c), 0);
}

// A stack overflow leaves no stack for a handler; the alternate one still
// restores the terminal, and the process ends by the fault.
TEST(TerminalConsole, StackOverflowStillRestoresTheTerminal) {
  ConsoleChild c;
  Start(c, 80, 25, [](Console&, const ChildPipes& p) {
    AwaitGo(p);
    Report(p, std::to_string(Deep(0)));
  });
  ASSERT_EQ(NextReport(c), "open");
  EXPECT_TRUE(RawNow(c));
  Go(c);
  int status = 0;
  ASSERT_TRUE(Reap(c, status));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
  struct termios after;
  ASSERT_EQ(tcgetattr(c.master, &after), 0);
  EXPECT_TRUE(SameModes(c.before, after));
  EXPECT_NE(c.output.find("\x1b[?1006l\x1b[?1000l"), std::string::npos);
}
