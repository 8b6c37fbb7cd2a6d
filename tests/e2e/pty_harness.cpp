/*
 * Forks a child on a pseudo-terminal, drives it with bytes and deadlines, and keeps both the raw
 * output and a libvterm picture of it. StartProgram fills the PtySession that the other functions
 * share; OpenScreen alone is enough for a screen with no program. Output moves only while a wait
 * runs, because the waits call Pump, which reads the master, appends to output and feeds libvterm,
 * whose callbacks update the session. Cell and row queries therefore show the state as of the last
 * wait. Under jobControl a small shell process stands between test and program and talks over two
 * pipes.
 */
#include "e2e/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "job_shell.h"
#include "platform/text/text.h"

namespace {

int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
  PtySession& s = *static_cast<PtySession*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) s.cursorVisible = val->boolean;
  if (prop == VTERM_PROP_MOUSE) s.mouseMode = val->number;
  if (prop == VTERM_PROP_ALTSCREEN) {
    // Compared with the old value before that is overwritten, so a repeated request logs nothing:
    // on, on, off from the normal screen gives "+-".
    if (bool(val->boolean) != s.altScreen) s.altScreenLog += val->boolean ? '+' : '-';
    s.altScreen = val->boolean;
    if (val->boolean) s.altScreenUsed = true;
  }
  if (prop == VTERM_PROP_TITLE && val->string) s.title = val->string;
  return 1;
}

// Terminal replies (none are expected) go back to the program.
void ToProgram(const char* bytes, size_t len, void* user) {
  PtySession& s = *static_cast<PtySession*>(user);
  // A screen opened without a program has master -1 and drops its replies. The empty body uses up
  // the result of write, since a lost reply is not an error here.
  if (s.master >= 0 && write(s.master, bytes, len) < 0) {}
}

// The characters of a cell as UTF-8; an empty cell is a blank.
std::string CellChars(const VTermScreenCell& cell) {
  if (cell.chars[0] == 0) return " ";
  std::string out;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) AppendUtf8(out, cell.chars[i]);
  return out;
}

// libvterm hands over a line as it leaves the top of the screen. It is kept at full width,
// trailing blanks included.
int PushLine(int cols, const VTermScreenCell* cells, void* user) {
  PtySession& s = *static_cast<PtySession*>(user);
  std::string line;
  for (int c = 0; c < cols; ++c) line += CellChars(cells[c]);
  s.scrollback.push_back(line);
  return 1;
}

// Filled by position, so the order must be that of VTermScreenCallbacks. libvterm keeps the
// pointer, hence an object that outlives every session.
const VTermScreenCallbacks kCallbacks = {nullptr, nullptr, nullptr,  SetTermProp,
                                         nullptr, nullptr, PushLine, nullptr};

using Clock = std::chrono::steady_clock;

// Reads what the program wrote, waiting up to timeoutMs for the first byte.
// False when nothing came (or the terminal is closed).
bool Pump(PtySession& s, int timeoutMs) {
  if (s.master < 0) return false;
  pollfd p = {s.master, POLLIN, 0};
  int r = poll(&p, 1, timeoutMs);
  // A hangup still goes on to read, as the last output may be waiting behind it.
  if (r <= 0 || !(p.revents & (POLLIN | POLLHUP))) return false;
  char buf[4096];
  ssize_t n = read(s.master, buf, sizeof buf);
  if (n <= 0) return false;  // EIO: the program's side is closed
  s.output.append(buf, size_t(n));
  vterm_input_write(s.vt, buf, size_t(n));
  return true;
}

// Collects the child without blocking. Once exited is set waitpid is not called again, since the
// pid may by then belong to another process.
bool Reap(PtySession& s) {
  if (s.exited) return true;
  int status = 0;
  pid_t r = waitpid(s.pid, &status, WNOHANG);
  if (r == s.pid) {
    s.exited = true;
    s.status = status;
  }
  return s.exited;
}

// Reads exactly len bytes; false at the end or on an error.
bool ReadFull(int fd, void* into, size_t len) {
  char* p = static_cast<char*>(into);
  while (len > 0) {
    ssize_t n = read(fd, p, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    len -= size_t(n);
  }
  return true;
}

[[noreturn]] void ExecProgram(const PtyOptions& o) {
  // An ignored signal stays ignored across execv, which is how the program comes to start with it.
  for (int sig : o.ignoredSignals) signal(sig, SIG_IGN);
  const char* program = o.program.empty() ? KESTRAVO_BIN : o.program.c_str();
  // The pointers borrow from o, which stays alive until execv replaces the process.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(o.argv0.empty() ? program : o.argv0.c_str()));
  for (const std::string& a : o.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program, argv.data());
  _exit(127);
}

// The test's child as a small job-control shell: the program runs as its job;
// when it stops, the shell takes the terminal back and says so ('S'); told
// to ('f'), it does what fg does. It ends the way the job ended.
[[noreturn]] void RunAsJob(const PtyOptions& o, int report, int control) {
  // Taken before the job can change anything: these are the modes put back at each fg.
  struct termios shellModes;
  if (tcgetattr(0, &shellModes) != 0) _exit(126);
  pid_t job = StartForegroundJob();
  if (job < 0) _exit(126);
  if (job == 0) {
    close(report);
    close(control);
    ExecProgram(o);
  }
  // The job's pid is the first thing on the report pipe; StartProgram reads it before any 'S' can
  // be taken for part of it.
  if (write(report, &job, sizeof job) != ssize_t(sizeof job)) _exit(126);
  while (true) {
    int status;
    if (waitpid(job, &status, WUNTRACED) != job) _exit(126);
    if (WIFSTOPPED(status)) {
      // The terminal is taken back before 'S' is sent, so a test that has seen the stop finds the
      // shell in front. The modes stay as the program left them until the answer comes.
      tcsetpgrp(0, getpgrp());
      char c = 'S';
      // Blocks until Foreground writes its byte; if the test's end closes instead, the shell ends
      // with 126.
      if (write(report, &c, 1) != 1 || !ReadFull(control, &c, 1)) _exit(126);
      // The order matters: modes and echo first, then the terminal, SIGCONT last. A job woken
      // earlier could run in the background or have its own new modes overwritten.
      tcsetattr(0, TCSADRAIN, &shellModes);
      const char echo[] = "$ fg\r\n";
      if (write(1, echo, sizeof echo - 1) < 0) _exit(126);
      tcsetpgrp(0, job);
      kill(-job, SIGCONT);
      continue;
    }
    EndAsJobEnded(status);
  }
}

// F1 is at index 0. The numbered codes skip 16 and 22, so they cannot be computed from n: F5 is
// 15, F6 is 17, F11 is 23.
const char* const kKeys[12] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~", "\x1b[17~",
                               "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"};

}  // namespace

int MsLeft(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

// Under jobControl the program is a separate process that would outlive its shell, so both are
// killed. The waitpid leaves no zombie behind; a child already collected is not signalled.
PtySession::~PtySession() {
  if (pid > 0 && !exited) {
    if (program > 0 && program != pid) kill(program, SIGKILL);
    kill(pid, SIGKILL);
    int ended;
    waitpid(pid, &ended, 0);
  }
  for (int fd : {master, shellReport, shellControl})
    if (fd >= 0) close(fd);
  if (vt) vterm_free(vt);
}

// The child is held on the sync pipe until the parent has read the modes into before. Once the
// fork has succeeded the screen is opened even if a later step fails.
bool StartProgram(PtySession& s, const PtyOptions& o, std::string& error) {
  int sync[2], report[2] = {-1, -1}, control[2] = {-1, -1};
  // Close-on-exec keeps the pipe ends out of the program that is started.
  if (pipe2(sync, O_CLOEXEC) != 0 ||
      (o.jobControl && (pipe2(report, O_CLOEXEC) != 0 || pipe2(control, O_CLOEXEC) != 0))) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  winsize ws = {};
  ws.ws_col = uint16_t(o.cols);
  ws.ws_row = uint16_t(o.rows);
  s.pid = forkpty(&s.master, nullptr, nullptr, &ws);
  if (s.pid < 0) {
    error = std::string("forkpty: ") + std::strerror(errno);
    close(sync[0]);
    close(sync[1]);
    return false;
  }
  if (s.pid == 0) {
    // Wait until the parent has recorded the terminal's modes.
    close(sync[1]);
    char go;
    // Ends with 126 when the parent goes away without writing. That end of file shows only because
    // the child closed its own copy of the write end.
    if (read(sync[0], &go, 1) != 1) _exit(126);
    if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
    rlimit noCore = {0, 0};  // tests that end it with a signal leave no core files
    setrlimit(RLIMIT_CORE, &noCore);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    for (const char* name : {"LC_ALL", "LC_CTYPE", "NO_COLOR", "COLUMNS", "LINES", "STY", "KESTRAVO_MOUSE"})
      unsetenv(name);
    // The user's own menu directory stays out of the tests (/dev/null/kestravo is none).
    setenv("XDG_CONFIG_HOME", "/dev/null", 1);
    // Applied last, so an entry can override any default above. The split is at the first '=':
    // "A=b=c" sets A to "b=c", and "A=" sets it empty.
    for (const std::string& e : o.env) {
      size_t eq = e.find('=');
      if (eq == std::string::npos)
        unsetenv(e.c_str());
      else
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    if (o.jobControl) {
      close(report[0]);
      close(control[1]);
      RunAsJob(o, report[1], control[0]);
    }
    ExecProgram(o);
  }
  close(sync[0]);
  // Right for a direct start; under jobControl the pid read from the shell replaces it below.
  s.program = s.pid;
  if (o.jobControl) {
    // With the parent's copies closed, a shell that dies early gives end of file on the report
    // pipe, not an endless read.
    close(report[1]);
    close(control[0]);
    s.shellReport = report[0];
    s.shellControl = control[1];
  }
  // Must come before the "g" below, which lets the program run and change the modes.
  bool ok = tcgetattr(s.master, &s.before) == 0;
  if (!ok) error = std::string("tcgetattr: ") + std::strerror(errno);
  if (write(sync[1], "g", 1) != 1 && ok) {
    error = std::string("cannot start the program: ") + std::strerror(errno);
    ok = false;
  }
  close(sync[1]);
  if (ok && o.jobControl && !ReadFull(s.shellReport, &s.program, sizeof s.program)) {
    error = "the shell did not start the program";
    ok = false;
  }
  OpenScreen(s, o.cols, o.rows);
  return ok;
}

// The callbacks hold the address of s, so the session must stay where it is. Without
// enable_altscreen libvterm would ignore the program's switch to the alternate screen.
void OpenScreen(PtySession& s, int cols, int rows) {
  s.vt = vterm_new(rows, cols);
  vterm_set_utf8(s.vt, 1);
  vterm_output_set_callback(s.vt, ToProgram, &s);
  s.screen = vterm_obtain_screen(s.vt);
  vterm_screen_set_callbacks(s.screen, &kCallbacks, &s);
  vterm_screen_enable_altscreen(s.screen, 1);
  vterm_screen_reset(s.screen, 1);
}

// Goes to the screen only; output does not record these bytes.
void FeedScreen(PtySession& s, std::string_view bytes) {
  vterm_input_write(s.vt, bytes.data(), bytes.size());
}

// Repeats after a partial write. On any error but EINTR the rest is dropped and the caller is not
// told.
void SendBytes(PtySession& s, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(s.master, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(size_t(n));
  }
}

// A number outside 1 to 12 gives an empty string, so nothing is sent.
std::string TermKey::F(int n) { return n >= 1 && n <= 12 ? kKeys[n - 1] : ""; }
std::string TermKey::Alt(char letter) { return std::string("\x1b") + letter; }

// The condition is tested before the clock, so it is tried at least once even with a timeout of 0.
bool WaitUntil(PtySession& s, const std::function<bool()>& done, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    if (done()) return true;
    if (Reap(s)) {
      // The child has ended, but its last output may still be unread; it is drained before the
      // condition is tried a final time.
      while (Pump(s, 50)) {}
      return done();
    }
    if (MsLeft(deadline) == 0) return false;
    // Short slices, so that an exit or a condition that does not depend on output is noticed
    // within about 20 ms.
    Pump(s, MsLeft(deadline) < 20 ? MsLeft(deadline) : 20);
  }
}

bool WaitForText(PtySession& s, int col, int row, std::string_view utf8, int timeoutMs) {
  return WaitUntil(
      s,
      [&] {
        std::string text;
        // Counts bytes, not cells: a two-byte character in one cell ends a two-byte search after
        // that cell. Past the right edge CellText adds nothing, and the limit of 500 ends the
        // loop.
        for (int c = col; text.size() < utf8.size() && c <= 500; ++c) text += CellText(s, c, row);
        return text == utf8;
      },
      timeoutMs);
}

// The silence is measured afresh after each read. A closed terminal also counts as quiet, and the
// last wait can overrun timeoutMs by up to quietMs.
bool WaitForQuiet(PtySession& s, int quietMs, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (MsLeft(deadline) > 0) {
    if (!Pump(s, quietMs)) return true;
  }
  return false;
}

bool WaitForExit(PtySession& s, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!Reap(s)) {
    if (MsLeft(deadline) == 0) return false;
    // Reading goes on during the wait, because a program blocked on a full terminal buffer could
    // never exit.
    Pump(s, MsLeft(deadline) < 20 ? MsLeft(deadline) : 20);
  }
  while (Pump(s, 50)) {}  // the rest of the output, up to the closed end
  if (tcgetattr(s.master, &s.after) != 0) return false;
  return true;
}

int ExitCode(const PtySession& s) {
  if (!s.exited || !WIFEXITED(s.status)) return -1;
  return WEXITSTATUS(s.status);
}

// Outside the screen gives an empty string, which differs from the " " of an empty cell.
std::string CellText(const PtySession& s, int col, int row) {
  VTermScreenCell cell;
  VTermPos pos = {row - 1, col - 1};
  int rows, cols;
  vterm_get_size(s.vt, &rows, &cols);
  if (row < 1 || col < 1 || row > rows || col > cols || !vterm_screen_get_cell(s.screen, pos, &cell))
    return "";
  return CellChars(cell);
}

std::string RowText(const PtySession& s, int row) {
  int rows, cols;
  vterm_get_size(s.vt, &rows, &cols);
  std::string out;
  for (int c = 1; c <= cols; ++c) out += CellText(s, c, row);
  return out;
}

VTermScreenCell CellAt(const PtySession& s, int col, int row) {
  VTermScreenCell cell = {};
  vterm_screen_get_cell(s.screen, VTermPos{row - 1, col - 1}, &cell);
  return cell;
}

int DosAttr(const PtySession& s, int col, int row) {
  // The terminal palette has red in bit 0 and blue in bit 2, DOS the reverse. Foreground index 12
  // gives 4, then 1, then 9 with the bright bit; background index 4 gives 1; together 0x19.
  static const int kTermToDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(s.screen, VTermPos{row - 1, col - 1}, &cell)) return -1;
  int fg, bg;
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg))
    fg = 7;
  else if (VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx < 16)
    fg = kTermToDos[cell.fg.indexed.idx & 7] | (cell.fg.indexed.idx & 8);
  else
    return -1;
  // Only indices below 8 fit: the attribute has three background bits, as bit 7 is blink.
  if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))
    bg = 0;
  else if (VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx < 8)
    bg = kTermToDos[cell.bg.indexed.idx];
  else
    return -1;
  if (cell.attrs.bold) fg |= 8;
  return (cell.attrs.blink ? 0x80 : 0) | bg << 4 | fg;
}

bool LooksLike(const PtySession& s, int col, int row, int attr) {
  int shown = DosAttr(s, col, row);
  if (shown < 0) return false;
  // The mask drops blink as well as the foreground: a blank shown as 0x17 matches 0x1F, both being
  // 0x10.
  if (CellText(s, col, row) == " ") return (shown & 0x70) == (attr & 0x70);
  return shown == attr;
}

std::string ScreenDump(const PtySession& s) {
  int rows, cols;
  vterm_get_size(s.vt, &rows, &cols);
  std::string out;
  for (int r = 1; r <= rows; ++r) out += RowText(s, r) + "|\n";
  return out;
}

// A white A on blue, 0x1F, reads "A/31", a blank there " /16"; reverse video adds an "r".
std::string Look(const PtySession& s, int col, int row) {
  std::string text = CellText(s, col, row);
  VTermScreenCell cell = CellAt(s, col, row);
  int attr = DosAttr(s, col, row);
  if (text == " ") attr &= 0x70;
  return text + "/" + std::to_string(attr) + (cell.attrs.reverse ? "r" : "");
}

// Cell (col, row) lands at index (row - 1) * 80 + col - 1, the layout ScreenDifference turns back
// into a position.
std::vector<std::string> Looks(const PtySession& s) {
  std::vector<std::string> v;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) v.push_back(Look(s, col, row));
  return v;
}

std::string ScreenDifference(const std::vector<std::string>& a, const std::vector<std::string>& b,
                             bool glyphsOnly) {
  // Only the common length is compared. Index 165 is reported as cell 6,3.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    std::string x = a[i], y = b[i];
    if (glyphsOnly) x = x.substr(0, x.find('/')), y = y.substr(0, y.find('/'));
    if (x != y)
      return "cell " + std::to_string(i % 80 + 1) + "," + std::to_string(i / 80 + 1) + ": " + x + " vs " + y;
  }
  return "";
}

// libvterm is resized first, so that output drawn for the new size meets a screen of that size.
// The kernel signals only a real change of size; the explicit SIGWINCH also makes a resize to the
// same size count.
void ResizeTerminal(PtySession& s, int cols, int rows) {
  winsize ws = {};
  ws.ws_col = uint16_t(cols);
  ws.ws_row = uint16_t(rows);
  vterm_set_size(s.vt, rows, cols);
  if (ioctl(s.master, TIOCSWINSZ, &ws) != 0) return;
  kill(s.pid, SIGWINCH);
}

// Compares the four flag words and the control characters; line speeds are left out.
bool SameModes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool WaitForStop(PtySession& s, int timeoutMs) {
  if (s.shellReport < 0) return false;
  return WaitUntil(
      s,
      [&] {
        pollfd p = {s.shellReport, POLLIN, 0};
        char c;
        // The zero timeout keeps the test from blocking, so WaitUntil goes on reading the
        // terminal. The byte is consumed, so each stop is reported once.
        return poll(&p, 1, 0) > 0 && read(s.shellReport, &c, 1) == 1 && c == 'S';
      },
      timeoutMs);
}

// The shell takes one byte per stop. One sent early stays in the pipe and answers the next stop at
// once.
void Foreground(PtySession& s) {
  if (s.shellControl >= 0 && write(s.shellControl, "f", 1) != 1) {}
}

void CursorPosition(const PtySession& s, int& col, int& row) {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(s.vt), &pos);
  col = pos.col + 1;
  row = pos.row + 1;
}

// Asks the terminal now, through the master, so it can be used while the program runs. With ICRNL
// off, Enter reaches the program as a carriage return.
bool RawModes(const PtySession& s) {
  struct termios t;
  return tcgetattr(s.master, &t) == 0 && !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_iflag & ICRNL);
}
