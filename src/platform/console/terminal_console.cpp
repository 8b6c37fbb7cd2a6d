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

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/console/terminal_paint.h"
#include "platform/keys/decoder.h"
#include "platform/text/text.h"
#include "platform/video/video.h"

// Last: term.h defines macros with common names.
#include <curses.h>
#include <term.h>

namespace {

// A terminal of 24 rows shows the screen without its top row.
constexpr int kMinRows = kScreenRows - 1;
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";

// Signals whose default action ends the process: each restores the terminal
// first. Those sent from outside stay ignored when they were ignored at start
// (nohup, trap '' INT); faults restore whatever was set up before us.
const int kOutsideSignals[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,
                               SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
                               SIGSTKFLT,
#endif
};
const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// How long a child's start or the end waits for the terminal's answer to the
// question of glyph width, from when it was asked.
constexpr int kProbeTimeoutMs = 150;
constexpr int kRemoteProbeTimeoutMs = 400;

// One change to the terminal's modes and how to take it back. Plain bytes and
// a termios copy, so that a signal handler can undo it with write and tcsetattr.
struct UndoStep {
  bool isTermios;
  struct termios saved;
  char bytes[128];
  size_t len;
};

// A line written over a child's output, kept so that a redraw can put it back.
struct Overlay {
  int col, row;
  std::string text;
  uint8_t attr;
};

struct TerminalState {
  bool open = false;
  bool suspended = false;
  bool mouse = false;
  struct termios original;
  // The undo list: every mode change of ApplyModes, undone newest first by
  // Suspend, by a stop, by CloseTerminalConsole and by the ending-signal
  // handler. Normal code changes it only with listSignals blocked; a step is
  // published by the count, after a signal fence.
  UndoStep undo[4];
  volatile sig_atomic_t undoCount = 0;
  volatile sig_atomic_t active = 0;     // the signal handler has something to restore
  volatile sig_atomic_t continued = 0;  // a SIGCONT came: modes and screen again
  char exitBytes[64];                   // cursor below the 80x25 screen
  size_t exitLen = 0;
  char titleBack[16];                   // the terminal's own title again, at the end
  volatile sig_atomic_t titleBackLen = 0;
  char leftovers[256];                  // resets what a child may have left on
  size_t leftoversLen = 0;
  // The top row's text goes to the terminal's title while that row is not shown.
  std::string titleStart, titleEnd, titlePush, titlePop;
  std::string title;  // as last sent
  bool titlePushed = false;
  int winchPipe[2] = {-1, -1};
  sigset_t listSignals;
  struct sigaction old[NSIG];
  bool installed[NSIG] = {};
  stack_t oldAltStack;
  bool altStack = false;
  PaintCodes codes;
  PaintState painted;
  VideoState shown;     // the picture last presented
  std::vector<Overlay> overlays;  // written since the last Present
  bool tooSmall = false;
  KeyDecoder decoder;
  // The question of glyph width goes out with the first paint; its answer
  // comes in with the keys.
  bool widthToAsk = false;
  bool widthAsked = false;  // no answer yet
  int64_t widthDeadline = 0;
  int widthTimeoutMs = kProbeTimeoutMs;
};

TerminalState T;

// A stack overflow must still be able to restore the terminal.
alignas(16) char altStackMemory[64 * 1024];

// Normal code changes the undo list only inside one of these, so that no
// handler that uses the list runs halfway through a change.
struct ListGuard {
  sigset_t saved;
  bool ok;
  ListGuard() { ok = sigprocmask(SIG_BLOCK, &T.listSignals, &saved) == 0; }
  ~ListGuard() {
    if (ok) sigprocmask(SIG_SETMASK, &saved, nullptr);
  }
  ListGuard(const ListGuard&) = delete;
  ListGuard& operator=(const ListGuard&) = delete;
};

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
  std::atomic_signal_fence(std::memory_order_acquire);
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
  std::atomic_signal_fence(std::memory_order_release);
  T.undoCount = T.undoCount + 1;  // only now may the handler see it
}

// Raw input, mouse reporting on; each step is on the undo list before it is
// made. Called inside a ListGuard.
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

// Wakes the loop through the resize pipe. A full pipe already holds a wake-up
// not yet handled: nothing is lost.
void PokeLoop() {
  char c = 0;
  if (write(T.winchPipe[1], &c, 1) < 0) {}
}

void OnWinch(int) {
  int saved = errno;
  PokeLoop();
  errno = saved;
}

// Signal-safe: a child's leftovers reset, the modes undone, the cursor below
// the screen. The leftovers go first: leaving the alternate screen restores a
// saved cursor, visibility and colours included on some terminals.
void RestoreForExit() {
  WriteAll(T.leftovers, T.leftoversLen);
  UndoModes();
  WriteAll(T.exitBytes, T.exitLen);
  WriteAll(T.titleBack, size_t(T.titleBackLen));
}

// Runs with every signal blocked, on the alternate stack.
void OnEndingSignal(int sig) {
  if (T.active) {
    T.active = 0;
    RestoreForExit();
  }
  // The handler was reset to the default on entry: let this signal through
  // alone, and it ends the process the way it would have.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
}

// SIGTSTP: the shell gets the terminal as it gave it, then the process stops.
void OnStop(int) {
  int saved = errno;
  if (T.active && T.undoCount > 0) {
    UndoModes();
    WriteAll(T.exitBytes, T.exitLen);
  }
  struct sigaction dfl, mine;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  if (sigaction(SIGTSTP, &dfl, &mine) == 0) {
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(SIGTSTP);  // stops here until SIGCONT
    sigprocmask(SIG_BLOCK, &only, nullptr);
    sigaction(SIGTSTP, &mine, nullptr);
  }
  T.continued = 1;
  PokeLoop();
  errno = saved;
}

// SIGCONT, after our own stop or anyone else's: the loop takes the terminal back.
void OnContinue(int) {
  int saved = errno;
  T.continued = 1;
  PokeLoop();
  errno = saved;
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

// The terminal's size; an unknown one (a pseudo-terminal nobody sized)
// counts as 80x25.
void TerminalSize(int& cols, int& rows) {
  winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
    cols = kScreenCols;
    rows = kScreenRows;
    return;
  }
  cols = ws.ws_col;
  rows = ws.ws_row;
}

bool LargeEnough(int& cols, int& rows) {
  TerminalSize(cols, rows);
  return cols >= kScreenCols && rows >= kMinRows;
}

// Places the screen at the top left: on 24 rows without its top row. A new
// place draws everything anew.
void FitScreen(int cols, int rows) {
  int top = rows == kMinRows ? 1 : 0;
  if (top != T.painted.top) ForgetTerminal(T.painted, true);
  T.painted.top = top;
  T.painted.lastIsCorner = cols == kScreenCols && rows == kScreenRows - top;
}

// The notice on a cleared terminal, wrapped at blanks to its width and cut to
// its height; the bottom-right cell stays empty where writing it scrolls.
void ShowNotice(int cols, int rows) {
  char text[96];
  std::snprintf(text, sizeof text, "Please make the terminal at least %dx%d (it is %dx%d)", kScreenCols, kMinRows,
                cols, rows);
  std::string out = T.codes.reset + T.codes.clear;
  std::string_view rest = text;
  for (int row = 0; row < rows && !rest.empty(); ++row) {
    size_t width = size_t(cols);
    if (row == rows - 1 && T.codes.cornerScrolls) --width;
    if (width == 0) break;
    size_t cut = rest.size();
    if (cut > width) {
      cut = rest.rfind(' ', width);
      if (cut == std::string_view::npos || cut == 0) cut = width;
    }
    out += CursorTo(T.codes, 0, row);
    out += rest.substr(0, cut);
    rest.remove_prefix(cut);
    while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  }
  T.tooSmall = true;
  ForgetTerminal(T.painted, true);
  if (!WriteAll(out)) TerminalGone();
}

// The text of the screen's top row without its frame lines, for the title.
std::string TopRowText() {
  std::string text;
  for (int col = 0; col < kScreenCols; ++col) {
    uint8_t ch = uint8_t(T.shown.cells[col]);
    bool blank = ch <= 0x20 || ch == 0xFF || (ch >= 0xB0 && ch <= 0xDF);
    if (blank) {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += char(ch);
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return Cp437ToUtf8(text);
}

void ShowTitle(std::string& out) {
  if (T.painted.top == 0 || T.titleStart.empty()) return;
  std::string title = TopRowText();
  if (title.empty() || title == T.title) return;
  if (!T.titlePushed && !T.titlePush.empty()) {
    // The terminal's own title comes back at the end.
    out += T.titlePush;
    T.titlePushed = true;
    if (T.titlePop.size() <= sizeof T.titleBack) {
      std::memcpy(T.titleBack, T.titlePop.data(), T.titlePop.size());
      T.titleBackLen = sig_atomic_t(T.titlePop.size());  // only now may the handler see it
    }
  }
  out += T.titleStart + title + T.titleEnd;
  T.title = title;
}

// Whether the terminal draws the glyphs of ambiguous width (lines, shades,
// arrows) two cells wide, as terminals set up for CJK text do. No locale
// setting tells how a given emulator draws them, so the terminal is asked:
// a line glyph at the start of its second row, then the cursor position
// request (CSI 6n); the answer says column 3 when it took two cells. The
// paint that follows at once clears the glyph; the answer is taken from the
// input (TakeWidthAnswer). An answer on row 2 never reads as a key.
void AskWidth(std::string& out) {
  out += CursorTo(T.codes, 0, 1) + "\u2500\x1b[6n";
  ForgetTerminal(T.painted, true);
  T.widthToAsk = false;
  T.widthAsked = true;
  T.widthDeadline = NowMs() + T.widthTimeoutMs;
}

void PaintNow() {
  int cols, rows;
  TerminalSize(cols, rows);
  FitScreen(cols, rows);
  std::string out;
  if (T.widthToAsk) AskWidth(out);
  ShowTitle(out);
  PaintScreen(T.codes, T.painted, T.shown, out);
  if (!WriteAll(out)) TerminalGone();
}

// The lines written over a child's output since, again over the picture.
void ReplayOverlays() {
  std::string out;
  for (const Overlay& o : T.overlays)
    PaintOverlay(T.codes, T.painted, o.col, o.row, o.text, o.attr, out);
  if (!WriteAll(out)) TerminalGone();
}

// After a resize: the notice while too small, else the whole picture anew.
void HandleResize() {
  int cols, rows;
  if (!LargeEnough(cols, rows)) {
    ShowNotice(cols, rows);
    return;
  }
  T.tooSmall = false;
  ForgetTerminal(T.painted, true);
  PaintNow();
  ReplayOverlays();
}

// The answer to the width question, once the decoder has it: two cells wide
// gives the look-alikes, and with repaint the whole picture is drawn anew.
// A position report nobody asked for is dropped.
void TakeWidthAnswer(bool repaint) {
  int col = T.decoder.reportedCol;
  if (col < 0) return;
  T.decoder.reportedCol = -1;
  if (!T.widthAsked) return;
  T.widthAsked = false;
  if (col != 3) return;
  T.codes.wideAmbiguous = true;
  if (repaint && !T.tooSmall) HandleResize();
}

// Before a child gets the terminal or the shell gets it back: the answer
// still on its way would reach them as typed text, so it is waited for,
// until the time-out. Keys typed meanwhile go to the decoder.
void AwaitWidthAnswer() {
  while (T.widthAsked) {
    int64_t left = T.widthDeadline - NowMs();
    if (left <= 0) return;
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    int r = poll(&p, 1, int(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !(p.revents & POLLIN)) return;  // hang-ups are for the next read to find
    char buf[256];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    DecoderFeed(T.decoder, std::string_view(buf, size_t(n)), NowMs());
    TakeWidthAnswer(false);
  }
}

// Our modes again, whatever the shell or a stopped child left.
void ReapplyModes() {
  ListGuard guard;
  UndoModes();
  std::string error;
  if (!ApplyModes(error)) TerminalGone();
}

// True once after a SIGCONT: raw mode and mouse reporting are back on, and
// the terminal is to be drawn anew. While a child has the terminal it is its own.
bool TakeContinue() {
  if (!T.continued) return false;
  T.continued = 0;
  TakeResize();  // its wake-up; whoever redraws looks at the size anyway
  if (T.suspended) return false;
  ReapplyModes();
  return true;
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
  if (TakeContinue()) ForgetTerminal(T.painted, true);
  T.overlays.clear();  // the launcher's own screen again
  T.shown = Video;
  int cols, rows;
  if (!LargeEnough(cols, rows)) {
    // Nothing goes on until the screen fits: the notice stays up meanwhile.
    ShowNotice(cols, rows);
    while (true) {
      WaitForResize(-1);
      bool continued = TakeContinue();
      if (!TakeResize() && !continued) continue;
      if (LargeEnough(cols, rows)) break;
      ShowNotice(cols, rows);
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
  if (!T.tooSmall && !LargeEnough(cols, rows)) ShowNotice(cols, rows);
  while (true) {
    if (TakeContinue()) HandleResize();
    int64_t now = NowMs();
    InputEvent e;
    if (!T.tooSmall) {
      DecoderTick(T.decoder, now);
      if (DecoderTake(T.decoder, e)) {
        // Row r of a 24-row terminal is row r + 1 of the screen.
        if (e.kind == InputEvent::Mouse) e.row = uint8_t(e.row + T.painted.top);
        return e;
      }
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
    bool woken = (fds[1].revents & POLLIN) && TakeResize();
    if (TakeContinue() || woken) HandleResize();
    if (fds[0].revents & POLLIN) {
      char buf[512];
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0) {
        DecoderFeed(T.decoder, std::string_view(buf, size_t(n)), NowMs());
        TakeWidthAnswer(true);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        TerminalGone();
      }
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      TerminalGone();
    }
  }
}

void Suspend() {
  if (!T.open || T.suspended) return;
  AwaitWidthAnswer();
  {
    ListGuard guard;
    UndoModes();
  }
  T.suspended = true;
  T.overlays.clear();
  // The child writes where it likes; what the terminal shows is not known.
  ForgetTerminal(T.painted, true);
}

void Resume() {
  if (!T.open || !T.suspended) return;
  // A child that ended badly may have left its own modes on; a SIGCONT that
  // came meanwhile is answered by what follows.
  if (!WriteAll(T.leftovers, T.leftoversLen)) TerminalGone();
  T.continued = 0;
  {
    ListGuard guard;
    std::string error;
    if (!ApplyModes(error)) TerminalGone();
  }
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
  T.overlays.push_back({col, row, std::string(text), attr});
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

// How the terminal's title is set: its status line codes, else the xterm
// title, kept on xterm's title stack.
void LoadTitleCodes() {
  T.titleStart = T.titleEnd = T.titlePush = T.titlePop = T.title = "";
  T.titlePushed = false;
  T.titleBackLen = 0;
  const char* tsl = tigetstr("tsl");
  const char* fsl = tigetstr("fsl");
  auto present = [](const char* s) { return s && s != reinterpret_cast<const char*>(-1) && *s; };
  if (present(tsl) && present(fsl)) {
    T.titleStart = tsl;
    T.titleEnd = fsl;
  } else if (tigetflag("XT") > 0) {
    T.titleStart = "\x1b]2;";
    T.titleEnd = "\a";
    T.titlePush = "\x1b[22;2t";
    T.titlePop = "\x1b[23;2t";
  }
}

// TERM as it can go into a one-line message.
std::string Printable(const char* s) {
  std::string out;
  for (; *s && out.size() < 40; ++s) out += (*s >= 0x20 && *s < 0x7F) ? *s : '?';
  return out;
}

// Every handler runs with all signals blocked, so none interrupts another
// halfway through the terminal.
bool Install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigfillset(&sa.sa_mask);
  sa.sa_handler = handler;
  sa.sa_flags = flags | SA_ONSTACK;
  if (sigaction(sig, &sa, &T.old[sig]) != 0) return false;
  T.installed[sig] = true;
  return true;
}

bool IgnoredNow(int sig) {
  struct sigaction now;
  return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

// An outside signal is handled (and blocked while the undo list changes)
// unless it was ignored when we started.
bool InstallOutside(int sig, void (*handler)(int), int flags) {
  if (IgnoredNow(sig)) return true;
  if (!Install(sig, handler, flags)) return false;
  sigaddset(&T.listSignals, sig);
  return true;
}

bool InstallHandlers(std::string& error) {
  sigemptyset(&T.listSignals);
  // Without an alternate stack only a stack overflow goes unrestored; that is
  // no reason to refuse the terminal.
  stack_t ss;
  ss.ss_sp = altStackMemory;
  ss.ss_size = sizeof altStackMemory;
  ss.ss_flags = 0;
  T.altStack = sigaltstack(&ss, &T.oldAltStack) == 0;
  if (!Install(SIGWINCH, OnWinch, SA_RESTART)) {
    error = std::string("cannot watch the terminal size: ") + std::strerror(errno);
    return false;
  }
  bool ok = Install(SIGCONT, OnContinue, SA_RESTART) && InstallOutside(SIGTSTP, OnStop, SA_RESTART);
  for (int sig : kOutsideSignals) ok = ok && InstallOutside(sig, OnEndingSignal, SA_RESETHAND);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) ok = ok && InstallOutside(sig, OnEndingSignal, SA_RESETHAND);
  for (int sig : kFaultSignals) ok = ok && Install(sig, OnEndingSignal, SA_RESETHAND);
  if (!ok) error = std::string("cannot install a signal handler: ") + std::strerror(errno);
  return ok;
}

// Putting back what was there before can only fail for a signal number that
// was accepted a moment ago.
void RestoreHandlers() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (T.installed[sig]) sigaction(sig, &T.old[sig], nullptr);
    T.installed[sig] = false;
  }
  if (T.altStack) sigaltstack(&T.oldAltStack, nullptr);
  T.altStack = false;
}

// Closing a pipe has no failure that matters.
void ClosePipe() {
  for (int& fd : T.winchPipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

// Drops a pop of the window title (CSI 23 ... t) from a terminfo string: the
// title is not ours to pop.
std::string WithoutTitlePop(std::string s) {
  for (size_t at = s.find("\x1b[23"); at != std::string::npos; at = s.find("\x1b[23", at)) {
    size_t end = s.find('t', at);
    if (end == std::string::npos) break;
    s.erase(at, end + 1 - at);
  }
  return s;
}

// What a child may leave on besides the modes on the undo list, and how to
// take it back: the normal screen, character set G0, the whole screen as the
// scroll region, origin and insert mode off, no motion mouse reports or other
// mouse encodings, no focus reports, no bracketed paste, and last plain
// colours and a visible cursor (leaving the
// alternate screen restores a saved cursor, hidden on some terminals).
// Terminfo codes where the type has them; the DEC private modes that terminfo
// has no name for go only to terminals that address the cursor the ANSI way.
std::string ChildLeftovers(int rows) {
  bool ansi = T.codes.cup.compare(0, 2, "\x1b[") == 0;
  std::string out = WithoutTitlePop(T.codes.leaveAltScreen);
  std::string g0 = TerminfoString("enacs") + TerminfoString("rmacs");
  if (ansi && g0.find("\x1b(B") == std::string::npos) out += "\x1b(B";
  out += g0;
  std::string csr = TerminfoString("csr");
  if (ansi && csr.compare(0, 2, "\x1b[") == 0) out += "\x1b[r";  // no margins: the whole screen
  else if (const char* all = csr.empty() ? nullptr : tiparm(csr.c_str(), 0, rows - 1)) out += all;
  if (ansi) out += "\x1b[?6l";
  out += TerminfoString("rmir");
  if (T.mouse) out += "\x1b[?1003l\x1b[?1002l\x1b[?1015l\x1b[?1005l";  // motion reports, other encodings
  if (ansi) out += "\x1b[?1004l";  // focus reports
  std::string paste = TerminfoString("BD");
  out += !paste.empty() ? paste : ansi ? std::string("\x1b[?2004l") : std::string();
  return out + T.codes.reset + T.codes.normal;
}

bool Remote() {
  for (const char* name : {"SSH_CONNECTION", "SSH_TTY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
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
  // Mouse reports only where the terminal type says it sends them.
  T.mouse = !TerminfoString("kmous").empty();
  LoadTitleCodes();
  std::string below = CursorTo(T.codes, 0, kScreenRows - 1) + "\r\n";
  T.exitLen = below.size() < sizeof T.exitBytes ? below.size() : 0;
  std::memcpy(T.exitBytes, below.data(), T.exitLen);
  int cols, rows;
  LargeEnough(cols, rows);
  std::string leftovers = ChildLeftovers(rows);
  T.leftoversLen = leftovers.size() < sizeof T.leftovers ? leftovers.size() : 0;
  std::memcpy(T.leftovers, leftovers.data(), T.leftoversLen);
  T.painted = PaintState();
  T.decoder = KeyDecoder();
  bool remote = Remote();
  // Over a network an arrow key may arrive in pieces further apart.
  if (remote) T.decoder.escTimeoutMs = kRemoteEscTimeoutMs;
  T.suspended = false;
  T.tooSmall = false;
  T.continued = 0;
  T.overlays.clear();
  T.active = 1;  // from the first mode change on, a fatal signal undoes it
  bool applied = InstallHandlers(error);
  if (applied) {
    ListGuard guard;
    applied = ApplyModes(error);
  }
  if (!applied) {
    T.active = 0;
    RestoreHandlers();
    ClosePipe();
    return nullptr;
  }
  T.widthToAsk = utf8;
  T.widthAsked = false;
  T.widthTimeoutMs = remote ? kRemoteProbeTimeoutMs : kProbeTimeoutMs;
  T.open = true;
  static bool registered = false;
  if (!registered) registered = std::atexit(CloseAtExit) == 0;
  return &theTerminal;
}

void CloseTerminalConsole() {
  if (!T.open) return;
  if (!T.suspended) AwaitWidthAnswer();
  T.open = false;
  {
    ListGuard guard;
    T.active = 0;
    RestoreForExit();  // on a terminal that went away there is nothing to do
    RestoreHandlers();
  }
  ClosePipe();
}
