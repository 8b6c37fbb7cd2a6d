// The terminal is driven directly: ncurses supplies the terminfo codes
// (setupterm, tigetstr) and nothing else, so no curses screen is ever set up,
// nothing switches to the alternate screen and curses never clears or exits
// on its own. Input is read raw from fd 0 and decoded here.
#include "platform/console/terminal_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/console/terminal_paint.h"
#include "platform/keys/decoder.h"
#include "platform/video/video.h"

// Last: term.h defines macros with common names.
#include <curses.h>
#include <term.h>

namespace {

constexpr char kTooSmall[] = "Please make the terminal at least 80x25";
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";
// What a child may have left on, having died before it could switch it off:
// a scroll region, mouse modes of its own, bracketed paste, focus reports.
constexpr char kChildModesOff[] = "\x1b[r\x1b[?1003l\x1b[?1002l\x1b[?1015l\x1b[?1005l\x1b[?2004l\x1b[?1004l";
const int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kFatalCount = int(sizeof kFatalSignals / sizeof kFatalSignals[0]);

// One change to the terminal's modes and how to take it back. Plain bytes and
// a termios copy, so that a signal handler can undo it with write and tcsetattr.
struct UndoStep {
  bool isTermios;
  struct termios saved;
  char bytes[128];
  size_t len;
};

struct TerminalState {
  bool open = false;
  bool suspended = false;
  bool mouse = false;
  struct termios original;
  // The undo list: every mode change of ApplyModes, undone newest first by
  // Suspend, by CloseTerminalConsole and by the fatal-signal handler.
  UndoStep undo[4];
  volatile sig_atomic_t undoCount = 0;
  volatile sig_atomic_t active = 0;  // the signal handler has something to restore
  char exitBytes[64];                // cursor below the 80x25 screen
  size_t exitLen = 0;
  int winchPipe[2] = {-1, -1};
  struct sigaction oldWinch;
  struct sigaction oldFatal[kFatalCount];
  PaintCodes codes;
  PaintState painted;
  VideoState shown;     // the picture last presented
  bool tooSmall = false;
  KeyDecoder decoder;
};

TerminalState T;

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Safe in a signal handler. False when the terminal does not take the bytes.
bool WriteAll(const char* data, size_t len) {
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

bool WriteAll(const std::string& s) { return WriteAll(s.data(), s.size()); }

// Safe in a signal handler: failures are ignored, there is nothing else to try.
void UndoModes() {
  for (int i = T.undoCount - 1; i >= 0; --i) {
    const UndoStep& step = T.undo[i];
    if (step.isTermios) {
      while (tcsetattr(STDIN_FILENO, TCSANOW, &step.saved) != 0 && errno == EINTR) {}
    } else {
      WriteAll(step.bytes, step.len);
    }
    T.undoCount = i;
  }
}

void PushUndo(bool isTermios, const struct termios* saved, const std::string& bytes) {
  UndoStep& step = T.undo[T.undoCount];
  step.isTermios = isTermios;
  if (saved) step.saved = *saved;
  step.len = bytes.size() < sizeof step.bytes ? bytes.size() : sizeof step.bytes;
  std::memcpy(step.bytes, bytes.data(), step.len);
  T.undoCount = T.undoCount + 1;  // only now may the handler see it
}

// Raw input, mouse reporting on; each step is on the undo list before it is made.
bool ApplyModes(std::string& error) {
  struct termios raw = T.original;
  raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK | INPCK);
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  PushUndo(true, &T.original, {});
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    error = std::string("cannot set the terminal modes: ") + std::strerror(errno);
    UndoModes();
    return false;
  }
  if (T.mouse) {
    PushUndo(false, nullptr, kMouseOff);
    if (!WriteAll(kMouseOn, sizeof kMouseOn - 1)) {
      error = "cannot write to the terminal";
      UndoModes();
      return false;
    }
  }
  // What drawing leaves behind: colours, a hidden or block cursor.
  PushUndo(false, nullptr, T.codes.reset + T.codes.normalFromBlock);
  return true;
}

[[noreturn]] void TerminalGone() {
  CloseTerminalConsole();
  std::exit(1);
}

void OnWinch(int) {
  int saved = errno;
  char c = 0;
  // A full pipe already holds a resize not yet handled: nothing is lost.
  if (write(T.winchPipe[1], &c, 1) < 0) {}
  errno = saved;
}

void OnFatalSignal(int sig) {
  if (T.active) {
    T.active = 0;
    UndoModes();
    WriteAll(T.exitBytes, T.exitLen);
  }
  // The handler was reset to the default on entry: this ends the process
  // the way the signal would have.
  raise(sig);
}

void CloseAtExit() { CloseTerminalConsole(); }

// Empties the resize pipe; true when a resize came.
bool TakeResize() {
  char buf[64];
  bool any = false;
  while (true) {
    ssize_t n = read(T.winchPipe[0], buf, sizeof buf);
    if (n > 0) {
      any = true;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return any;  // EAGAIN: empty
    }
  }
}

// An unknown size (a pseudo-terminal nobody sized) counts as large enough.
bool LargeEnough(int& cols, int& rows) {
  winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
    cols = kScreenCols;
    rows = kScreenRows;
    return true;
  }
  cols = ws.ws_col;
  rows = ws.ws_row;
  return cols >= kScreenCols && rows >= kScreenRows;
}

// The notice on a cleared terminal, wrapped at blanks to its width.
void ShowNotice(int cols) {
  std::string out = T.codes.reset + T.codes.clear;
  std::string_view text = kTooSmall;
  int row = 0;
  while (!text.empty()) {
    size_t cut = text.size();
    if (cut > size_t(cols)) {
      cut = text.rfind(' ', size_t(cols));
      if (cut == std::string_view::npos || cut == 0) cut = size_t(cols);
    }
    out += CursorTo(T.codes, 0, row++);
    out += text.substr(0, cut);
    text.remove_prefix(cut);
    while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  }
  T.tooSmall = true;
  ForgetTerminal(T.painted, true);
  if (!WriteAll(out)) TerminalGone();
}

void PaintNow() {
  std::string out;
  PaintScreen(T.codes, T.painted, T.shown, out);
  if (!WriteAll(out)) TerminalGone();
}

// After a resize: the notice while too small, else the whole picture anew.
void HandleResize() {
  int cols, rows;
  if (!LargeEnough(cols, rows)) {
    ShowNotice(cols);
    return;
  }
  T.tooSmall = false;
  ForgetTerminal(T.painted, true);
  PaintNow();
}

// Waits for a resize (or the time-out, -1 for ever). The terminal's input is
// watched only for a hang-up; keys stay where they are.
void WaitForResize(int timeoutMs) {
  pollfd fds[2] = {{STDIN_FILENO, 0, 0}, {T.winchPipe[0], POLLIN, 0}};
  int r = poll(fds, 2, timeoutMs);
  if (r < 0 && errno != EINTR) TerminalGone();
  if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) TerminalGone();
}

void Resume();

void Present() {
  if (!T.open) return;
  T.shown = Video;
  int cols, rows;
  if (!LargeEnough(cols, rows)) {
    // Nothing goes on until the screen fits: the notice stays up meanwhile.
    ShowNotice(cols);
    while (true) {
      WaitForResize(-1);
      if (!TakeResize()) continue;
      if (LargeEnough(cols, rows)) break;
      ShowNotice(cols);
    }
    T.tooSmall = false;
  }
  PaintNow();
}

InputEvent ReadEvent(int timeoutMs) {
  if (!T.open) return InputEvent{};
  if (T.suspended) Resume();  // a prompt over a child's output reads keys raw too
  int64_t deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
  int cols, rows;
  if (!T.tooSmall && !LargeEnough(cols, rows)) ShowNotice(cols);
  while (true) {
    int64_t now = NowMs();
    InputEvent e;
    if (!T.tooSmall) {
      DecoderTick(T.decoder, now);
      if (DecoderTake(T.decoder, e)) return e;
    }
    if (deadline >= 0 && now >= deadline) return InputEvent{};
    int64_t wait = deadline >= 0 ? deadline - now : -1;
    int64_t due = T.tooSmall ? -1 : DecoderDeadline(T.decoder);
    if (due >= 0) {
      int64_t w = due > now ? due - now : 0;
      wait = wait < 0 || w < wait ? w : wait;
    }
    pollfd fds[2] = {{STDIN_FILENO, short(T.tooSmall ? 0 : POLLIN), 0}, {T.winchPipe[0], POLLIN, 0}};
    int r = poll(fds, 2, int(wait));
    if (r < 0) {
      if (errno == EINTR) continue;
      TerminalGone();
    }
    if ((fds[1].revents & POLLIN) && TakeResize()) HandleResize();
    if (fds[0].revents & POLLIN) {
      char buf[512];
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0) DecoderFeed(T.decoder, std::string_view(buf, size_t(n)), NowMs());
      else if (n == 0 || (errno != EINTR && errno != EAGAIN)) TerminalGone();
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      TerminalGone();
    }
  }
}

void Suspend() {
  if (!T.open || T.suspended) return;
  UndoModes();
  T.suspended = true;
  // The child writes where it likes; what the terminal shows is not known.
  ForgetTerminal(T.painted, true);
}

void Resume() {
  if (!T.open || !T.suspended) return;
  // Back to the normal screen, where the launcher draws, before its own modes.
  std::string off = T.codes.leaveAltScreen;
  if (T.mouse) off += kChildModesOff;  // the xterm family's private modes
  if (!WriteAll(off)) TerminalGone();
  std::string error;
  if (!ApplyModes(error)) TerminalGone();
  T.suspended = false;
  ForgetTerminal(T.painted, true);
}

void OverlayLine(int col, int row, std::string_view text, uint8_t attr) {
  if (!T.open) return;
  std::string out;
  PaintOverlay(T.codes, T.painted, col, row, text, attr, out);
  if (T.suspended) {
    out += T.codes.reset;  // cooked mode keeps the terminal's own colours
    T.painted.pen = -1;
  }
  if (!WriteAll(out)) TerminalGone();
}

struct TerminalConsole final : Console {
  void Present() override { ::Present(); }
  InputEvent ReadEvent(int timeoutMs) override { return ::ReadEvent(timeoutMs); }
  bool MousePresent() override { return T.mouse; }
  void Beep() override {
    if (T.open && !WriteAll(T.codes.beep)) TerminalGone();
  }
  void Suspend() override { ::Suspend(); }
  void Resume() override { ::Resume(); }
  void OverlayLine(int col, int row, std::string_view text, uint8_t attr) override {
    ::OverlayLine(col, row, text, attr);
  }
  int Colours() override { return T.codes.colours; }
};

TerminalConsole theTerminal;

// TERM as it can go into a one-line message.
std::string Printable(const char* s) {
  std::string out;
  for (; *s && out.size() < 40; ++s) out += (*s >= 0x20 && *s < 0x7F) ? *s : '?';
  return out;
}

bool InstallHandlers(std::string& error) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnWinch;
  sa.sa_flags = SA_RESTART;
  if (sigaction(SIGWINCH, &sa, &T.oldWinch) != 0) {
    error = std::string("cannot watch the terminal size: ") + std::strerror(errno);
    return false;
  }
  sa.sa_handler = OnFatalSignal;
  sa.sa_flags = SA_RESETHAND;
  for (int i = 0; i < kFatalCount; ++i) {
    if (sigaction(kFatalSignals[i], &sa, &T.oldFatal[i]) != 0) {
      error = std::string("cannot install a signal handler: ") + std::strerror(errno);
      return false;
    }
  }
  return true;
}

// Putting back what was there before can only fail for a signal number that
// was accepted a moment ago, and closing a pipe has no failure that matters.
void RestoreHandlers() {
  sigaction(SIGWINCH, &T.oldWinch, nullptr);
  for (int i = 0; i < kFatalCount; ++i) sigaction(kFatalSignals[i], &T.oldFatal[i], nullptr);
}

void ClosePipe() {
  for (int& fd : T.winchPipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace

Console* OpenTerminalConsole(std::string& error) {
  if (T.open) return &theTerminal;
  if (!isatty(STDIN_FILENO)) {
    error = "standard input is not a terminal";
    return nullptr;
  }
  if (!isatty(STDOUT_FILENO)) {
    error = "standard output is not a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (!term || !*term) {
    error = "TERM is not set";
    return nullptr;
  }
  int err = 0;
  if (setupterm(term, STDOUT_FILENO, &err) != OK) {
    error = "unknown terminal type \"" + Printable(term) + "\" (TERM)";
    return nullptr;
  }
  // Only the character set follows the host locale: numbers and dates are
  // the launcher's own, formatted the DOS way.
  std::setlocale(LC_CTYPE, "");
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (!LoadPaintCodes(T.codes, utf8, error)) {
    error = "terminal type \"" + Printable(term) + "\" cannot place the cursor";
    return nullptr;
  }
  if (tcgetattr(STDIN_FILENO, &T.original) != 0) {
    error = std::string("cannot read the terminal modes: ") + std::strerror(errno);
    return nullptr;
  }
  if (pipe2(T.winchPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  std::string name = term;
  T.mouse = name.compare(0, 5, "linux") != 0 && name != "dumb";
  std::string below = CursorTo(T.codes, 0, kScreenRows - 1) + "\r\n";
  T.exitLen = below.size() < sizeof T.exitBytes ? below.size() : 0;
  std::memcpy(T.exitBytes, below.data(), T.exitLen);
  T.painted = PaintState();
  T.decoder = KeyDecoder();
  T.suspended = false;
  T.tooSmall = false;
  T.active = 1;  // from the first mode change on, a fatal signal undoes it
  if (!InstallHandlers(error) || !ApplyModes(error)) {
    T.active = 0;
    RestoreHandlers();
    ClosePipe();
    return nullptr;
  }
  T.open = true;
  static bool registered = false;
  if (!registered) registered = std::atexit(CloseAtExit) == 0;
  return &theTerminal;
}

void CloseTerminalConsole() {
  if (!T.open) return;
  T.open = false;
  T.active = 0;
  UndoModes();
  WriteAll(T.exitBytes, T.exitLen);  // on a terminal that went away there is nothing to do
  RestoreHandlers();
  ClosePipe();
}
