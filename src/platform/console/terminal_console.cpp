// The terminal is driven directly: ncurses supplies the terminfo codes
// (setupterm, tigetstr) and nothing else, so no curses screen is ever set up
// and curses never clears or exits on its own. The screen is drawn on the
// terminal's alternate screen where it has one, so that the user's own screen
// comes back at the end; children get the normal screen. Input is read raw
// from fd 0 and decoded here.
#include "platform/console/terminal_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/console/terminal_modes.h"
#include "platform/console/terminal_paint.h"
#include "platform/console/terminal_profile.h"
#include "platform/keys/decoder.h"
#include "platform/text/text.h"
#include "platform/video/video.h"

// Last: term.h defines macros with common names.
#include <curses.h>
#include <term.h>

namespace {

// A terminal of 24 rows shows the screen without its top row.
constexpr int kMinRows = kScreenRows - 1;
// How long a child's start or the end waits for the terminal's answer to the
// question of glyph width, from when it was asked.
constexpr int kProbeTimeoutMs = 150;
constexpr int kRemoteProbeTimeoutMs = 400;

// A line written over a child's output, kept so that a redraw can put it back.
struct Overlay {
  int col, row;
  std::string text;
  uint8_t attr;
};

struct TerminalState {
  bool open = false;
  TerminalProfile profile;  // read at the start; the glyph answer adds to it
  bool mouse = false;
  // The top row's text goes to the terminal's title while that row is not shown.
  std::string titleStart, titleEnd, titlePush, titlePop;
  std::string title;         // as last sent
  bool titlePushed = false;  // its undo is on the list of mode changes
  PaintCodes codes;
  PaintState painted;
  VideoState shown;               // the picture last presented
  std::vector<Overlay> overlays;  // written since the last Present
  // On the alternate screen, its leaving on the list of mode changes.
  bool altScreen = false;
  // Lines written over a child's output on the normal screen since it ended:
  // the cursor goes below them before the alternate screen is entered again.
  bool linesOnNormal = false;
  int toldTop = -1;  // the rows hidden at the top as HiddenTopRows last said; -1 never asked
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

[[noreturn]] void TerminalGone() {
  CloseTerminalConsole();
  std::exit(1);
}

void CloseAtExit() { CloseTerminalConsole(); }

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

// The cursor to a line of its own below the screen.
std::string BelowScreen() { return CursorTo(T.codes, 0, kScreenRows - 1) + "\r\n"; }

bool HasAltScreen() { return !T.profile.caps.smcup.empty() && !T.profile.caps.rmcup.empty(); }

// An end or a stop puts the cursor below the screen while the launcher's own
// lines are on the normal screen: always where there is no other screen.
void SetLinesOnNormal(bool on) {
  T.linesOnNormal = on;
  ExitBelowScreen(on || !HasAltScreen());
}

// The rows at the top of the screen that a terminal of this height does not show.
int HiddenRows(int rows) { return rows == kMinRows ? 1 : 0; }

// Onto the alternate screen, where the terminal has one, before anything is
// drawn: lines left over a child's output stay on the normal screen with the
// cursor below them, which is where it comes back at the end.
void EnterAltScreen() {
  if (T.altScreen || !HasAltScreen()) return;
  const TerminalCaps& caps = T.profile.caps;
  std::string enter = (T.linesOnNormal ? BelowScreen() : std::string()) + caps.smcup;
  // The list full (or the terminal gone, which the paint finds out): drawn
  // on the normal screen then.
  if (!AddModeStep(enter, caps.rmcup)) return;
  T.altScreen = true;
  SetLinesOnNormal(false);
  ForgetTerminal(T.painted, true);
}

// Places the screen at the top left: on 24 rows without its top row. A new
// place draws everything anew.
void FitScreen(int cols, int rows) {
  int top = HiddenRows(rows);
  if (top != T.painted.top) ForgetTerminal(T.painted, true);
  T.painted.top = top;
  T.painted.lastIsCorner = cols == kScreenCols && rows == kScreenRows - top;
}

// The notice on a cleared terminal, wrapped at blanks to its width and cut to
// its height; the bottom-right cell stays empty where writing it scrolls.
void ShowNotice(int cols, int rows) {
  char text[96];
  std::snprintf(text, sizeof text, "Please make the terminal at least %dx%d (it is %dx%d)", kScreenCols,
                kMinRows, cols, rows);
  EnterAltScreen();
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
  if (!WriteToTerminal(out)) TerminalGone();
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

// After the modes were undone (the title with them): the next paint sets
// the title again.
void ForgetTitle() {
  T.titlePushed = false;
  T.title.clear();
}

void ShowTitle(std::string& out) {
  if (T.painted.top == 0 || T.titleStart.empty()) return;
  std::string title = TopRowText();
  if (title.empty() || title == T.title) return;
  if (!T.titlePushed) {
    // The terminal's own title comes back wherever the modes are undone: for
    // a child, a stop, at every end. Cleared first, where the terminal keeps
    // no stack of titles to pop.
    if (!AddModeStep(T.titlePush, T.titleStart + T.titleEnd + T.titlePop)) return;
    T.titlePushed = true;
  }
  out += T.titleStart + title + T.titleEnd;
  T.title = title;
}

// Whether the terminal draws the glyphs of ambiguous width (lines, shades,
// arrows) two cells wide, as terminals set up for CJK text do. No locale
// setting tells how a given emulator draws them, so the terminal is asked:
// a line glyph at the start of its second row, then the cursor position
// request (CSI 6n). The same question tells whether the terminal repeats a
// glyph other than ASCII (GlyphQuestion); until the answer says so, only
// ASCII is repeated. The paint that follows at once clears the glyph; the
// answer is taken from the input (TakeWidthAnswer). An answer on row 2 never
// reads as a key.
void AskWidth(std::string& out) {
  out += CursorTo(T.codes, 0, 1) + GlyphQuestion(T.codes);
  ForgetTerminal(T.painted, true);
  T.widthToAsk = false;
  T.widthAsked = true;
  T.widthDeadline = MonotonicMs() + T.widthTimeoutMs;
}

void PaintNow() {
  int cols, rows;
  TerminalSize(cols, rows);
  EnterAltScreen();
  FitScreen(cols, rows);
  std::string out;
  if (T.widthToAsk) AskWidth(out);
  ShowTitle(out);
  PaintScreen(T.codes, T.painted, T.shown, out);
  if (!WriteToTerminal(out)) TerminalGone();
}

// The lines written over a child's output since, again over the picture.
void ReplayOverlays() {
  std::string out;
  for (const Overlay& o : T.overlays) PaintOverlay(T.codes, T.painted, o.col, o.row, o.text, o.attr, out);
  if (!WriteToTerminal(out)) TerminalGone();
}

// After a resize or a continue: the notice while too small, else the whole
// picture anew. Lines over a child's output stay over it, on the normal
// screen: only they are written again.
void HandleResize() {
  int cols, rows;
  if (!LargeEnough(cols, rows)) {
    ShowNotice(cols, rows);
    return;
  }
  T.tooSmall = false;
  if (T.linesOnNormal) {
    FitScreen(cols, rows);
    ForgetTerminal(T.painted, false);
  } else {
    ForgetTerminal(T.painted, true);
    PaintNow();
  }
  ReplayOverlays();
}

// The answer to the width question, once the decoder has it: two cells wide
// gives the look-alikes (and with repaint the whole picture is drawn anew), a
// repeat done allows repeats of any glyph. A position report nobody asked for
// is dropped.
void TakeWidthAnswer(bool repaint) {
  int col = T.decoder.reportedCol;
  if (col < 0) return;
  T.decoder.reportedCol = -1;
  if (!T.widthAsked) return;
  T.widthAsked = false;
  bool wide = TakeGlyphAnswer(T.profile, col);
  LoadPaintCodes(T.codes, T.profile);
  if (wide && repaint && !T.tooSmall) HandleResize();
}

// Before a child gets the terminal or the shell gets it back: the answer
// still on its way would reach them as typed text, so it is waited for,
// until the time-out. Keys typed meanwhile go to the decoder.
void AwaitWidthAnswer() {
  while (T.widthAsked) {
    int64_t left = T.widthDeadline - MonotonicMs();
    if (left <= 0) return;
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    int r = poll(&p, 1, int(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !(p.revents & POLLIN)) return;  // hang-ups are for the next read to find
    char buf[256];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    DecoderFeed(T.decoder, std::string_view(buf, size_t(n)), MonotonicMs());
    TakeWidthAnswer(false);
  }
}

// True once after a SIGCONT: raw mode and mouse reporting are back on, and
// the terminal is to be drawn anew.
bool TakeContinue() {
  bool ok;
  bool continued = ::TakeContinue(ok);
  if (!ok) TerminalGone();
  if (continued) {
    // The modes were undone meanwhile, the alternate screen left with them.
    ForgetTitle();
    T.altScreen = false;
    T.decoder.held = 0;  // releases while stopped went to someone else
  }
  return continued;
}

// Waits for a resize (or the time-out, -1 for ever). The terminal's input is
// watched only for a hang-up; keys stay where they are.
void WaitForResize(int timeoutMs) {
  pollfd fds[2] = {{STDIN_FILENO, 0, 0}, {WakeFd(), POLLIN, 0}};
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
      if (!TakeWake() && !continued) continue;
      if (LargeEnough(cols, rows)) break;
      ShowNotice(cols, rows);
    }
    T.tooSmall = false;
  }
  PaintNow();
}

InputEvent ReadEvent(int timeoutMs) {
  if (!T.open) return InputEvent{};
  if (ModesHandedOver()) Resume();  // a prompt over a child's output reads keys raw too
  int64_t deadline = timeoutMs < 0 ? -1 : MonotonicMs() + timeoutMs;
  int cols, rows;
  if (!T.tooSmall && !LargeEnough(cols, rows)) ShowNotice(cols, rows);
  while (true) {
    if (TakeContinue()) HandleResize();
    // The screen as shown no longer has the rows the caller laid it out for.
    if (T.toldTop >= 0 && !T.tooSmall && T.painted.top != T.toldTop) return InputEvent{InputEvent::Reshape};
    int64_t now = MonotonicMs();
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
    pollfd fds[2] = {{STDIN_FILENO, short(T.tooSmall ? 0 : POLLIN), 0}, {WakeFd(), POLLIN, 0}};
    int r = poll(fds, 2, int(wait));
    if (r < 0) {
      if (errno == EINTR) continue;
      TerminalGone();
    }
    bool woken = (fds[1].revents & POLLIN) && TakeWake();
    if (TakeContinue() || woken) HandleResize();
    if (fds[0].revents & POLLIN) {
      char buf[512];
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0) {
        DecoderFeed(T.decoder, std::string_view(buf, size_t(n)), MonotonicMs());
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
  if (!T.open || ModesHandedOver()) return;
  AwaitWidthAnswer();
  ModesForChild();
  ForgetTitle();
  // The child has the normal screen, the user's, its cursor where the
  // launcher started or last left it.
  T.altScreen = false;
  SetLinesOnNormal(false);
  T.overlays.clear();
  // The child writes where it likes; what the terminal shows is not known.
  ForgetTerminal(T.painted, true);
}

void Resume() {
  if (!T.open || !ModesHandedOver()) return;
  if (!ModesAfterChild()) TerminalGone();
  // A press the child's run began with was released while mouse reports were
  // off: no button is held over.
  T.decoder.held = 0;
  ForgetTerminal(T.painted, true);
}

// The terminal's answer to the width question is no stale key: it is
// waited for, then every key decoded or still in the terminal's queue goes.
void DiscardInput() {
  if (!T.open || ModesHandedOver()) return;
  AwaitWidthAnswer();
  if (tcflush(STDIN_FILENO, TCIFLUSH) != 0) {
    // Read away instead; a terminal that cannot be read is gone.
    char buf[512];
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN))) TerminalGone();
    }
  }
  DecoderDiscard(T.decoder);
}

void OverlayLine(int col, int row, std::string_view text, uint8_t attr) {
  if (!T.open) return;
  if (!T.altScreen && HasAltScreen()) SetLinesOnNormal(true);
  std::string out;
  PaintOverlay(T.codes, T.painted, col, row, text, attr, out);
  if (ModesHandedOver()) {
    out += T.codes.reset;  // cooked mode keeps the terminal's own colours
    T.painted.pen = -1;
  }
  if (!WriteToTerminal(out)) TerminalGone();
  T.overlays.push_back({col, row, std::string(text), attr});
}

struct TerminalConsole final : Console {
  void Present() override { ::Present(); }
  InputEvent ReadEvent(int timeoutMs) override { return ::ReadEvent(timeoutMs); }
  bool MousePresent() override { return T.mouse; }
  void Beep() override {
    if (T.open && !WriteToTerminal(T.codes.beep)) TerminalGone();
  }
  void Suspend() override { ::Suspend(); }
  void Resume() override { ::Resume(); }
  void OverlayLine(int col, int row, std::string_view text, uint8_t attr) override {
    ::OverlayLine(col, row, text, attr);
  }
  const TerminalProfile& Profile() override { return T.profile; }
  void DiscardInput() override { ::DiscardInput(); }
  int HiddenTopRows() override {
    int cols, rows;
    TerminalSize(cols, rows);
    T.toldTop = HiddenRows(rows);
    return T.toldTop;
  }
};

TerminalConsole theTerminal;

// How the terminal's title is set: its status line codes, else the xterm
// title, kept on xterm's title stack.
void LoadTitleCodes() {
  T.titleStart = T.titleEnd = T.titlePush = T.titlePop = "";
  ForgetTitle();
  const TerminalCaps& caps = T.profile.caps;
  if (!caps.tsl.empty() && !caps.fsl.empty()) {
    T.titleStart = caps.tsl;
    T.titleEnd = caps.fsl;
  } else if (caps.XT) {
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

// Drops a pop of the window title (CSI 23 ... t) and a clear of the screen
// from a terminfo string: the title is not ours to pop, and the normal screen
// holds the child's output.
std::string WithoutTitlePopOrClear(std::string s) {
  for (size_t at = s.find("\x1b[23"); at != std::string::npos; at = s.find("\x1b[23", at)) {
    size_t end = s.find('t', at);
    if (end == std::string::npos) break;
    s.erase(at, end + 1 - at);
  }
  for (size_t at = s.find("\x1b[2J"); at != std::string::npos; at = s.find("\x1b[2J", at)) s.erase(at, 4);
  return s;
}

bool AnsiCursor() { return T.profile.caps.cup.compare(0, 2, "\x1b[") == 0; }

// What a child may leave of its screen, and how to take it back with the
// cursor kept where the child left it (leaving an alternate screen restores
// a saved cursor even where none is on, and a new scroll region homes it):
// the normal screen, the whole screen as the scroll region, origin mode off,
// inside a save and restore of the cursor. Terminfo codes where the type has
// them; the DEC private modes that terminfo has no name for go only to
// terminals that address the cursor the ANSI way.
std::string ChildScreen(int rows) {
  const TerminalCaps& caps = T.profile.caps;
  bool ansi = AnsiCursor();
  std::string out = WithoutTitlePopOrClear(caps.rmcup);
  if (ansi && caps.csr.compare(0, 2, "\x1b[") == 0)
    out += "\x1b[r";  // no margins: the whole screen
  else
    out += FormatCap(caps.csr, 0, rows - 1);
  if (ansi) out += "\x1b[?6l";
  if (!caps.sc.empty() && !caps.rc.empty()) out = caps.sc + out + caps.rc;
  return out;
}

// The rest of what a child may leave on besides the modes on the undo list:
// character set G0, insert mode off, no motion mouse reports or other mouse
// encodings, no focus reports, no bracketed paste, and last plain colours and
// a visible cursor.
std::string ChildLeftovers() {
  const TerminalCaps& caps = T.profile.caps;
  bool ansi = AnsiCursor();
  std::string out;
  std::string g0 = caps.enacs + caps.rmacs;
  if (ansi && g0.find("\x1b(B") == std::string::npos) out += "\x1b(B";
  out += g0;
  out += caps.rmir;
  if (T.mouse) out += "\x1b[?1003l\x1b[?1002l\x1b[?1015l\x1b[?1005l";  // motion reports, other encodings
  if (ansi) out += "\x1b[?1004l";                                      // focus reports
  out += !caps.BD.empty() ? caps.BD : ansi ? std::string("\x1b[?2004l") : std::string();
  return out + T.codes.reset + T.codes.normal;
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
  if (!LoadTerminalProfile(T.profile)) {
    error = "terminal type \"" + Printable(term) + "\" cannot place the cursor";
    return nullptr;
  }
  LoadPaintCodes(T.codes, T.profile);
  T.mouse = MouseWanted(T.profile);
  LoadTitleCodes();
  TerminalModeSetup setup;
  setup.mouse = T.mouse;
  // What drawing leaves behind: colours, a hidden or block cursor.
  setup.drawingUndo = T.codes.reset + T.codes.normalFromBlock;
  setup.exitBytes = BelowScreen();
  setup.exitBelow = !HasAltScreen();
  int cols, rows;
  LargeEnough(cols, rows);
  setup.childScreen = ChildScreen(rows);
  setup.leftovers = ChildLeftovers();
  T.painted = PaintState();
  T.decoder = KeyDecoder();
  // Over a network an arrow key may arrive in pieces further apart.
  if (T.profile.remote) T.decoder.escTimeoutMs = kRemoteEscTimeoutMs;
  T.tooSmall = false;
  T.overlays.clear();
  T.altScreen = T.linesOnNormal = false;
  T.toldTop = -1;
  if (!OpenTerminalModes(setup, error)) return nullptr;
  T.widthToAsk = T.profile.utf8;
  T.widthAsked = false;
  T.widthTimeoutMs = T.profile.remote ? kRemoteProbeTimeoutMs : kProbeTimeoutMs;
  T.open = true;
  static bool registered = false;
  if (!registered) registered = std::atexit(CloseAtExit) == 0;
  return &theTerminal;
}

void CloseTerminalConsole() {
  if (!T.open) return;
  if (!ModesHandedOver()) AwaitWidthAnswer();
  T.open = false;
  CloseTerminalModes();
}
