// The launcher inside the terminals people use: tmux (with its own TERM and
// with the ones often set in its place), GNU screen, libvterm with and without
// the repeat capability, the Linux console and a vt100 entry. Each shows the
// first screen, a highlight moved, a box opened and closed, the main menu, a
// form, and a list closed; what the emulator holds (tmux's capture-pane,
// screen's hardcopy and display) is compared cell by cell with a fresh
// drawing of the same screen on libvterm, the screen the launcher meant.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_harness.h"
#include "test_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Record layout as the file holds it: a length byte, then the text.
std::string MenuRecord(const std::string& title, const std::string& name) {
  std::string r(174, '\0');
  auto put = [&](size_t at, const std::string& v) {
    r[at] = char(v.size());
    r.replace(at + 1, v.size(), v);
  };
  put(0, title);
  put(22, name);
  put(31, name + ".EXE");
  put(45, "EXE");
  put(172, "N");
  return r;
}

std::string FindTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string full = (dir.empty() ? "." : dir) + "/" + name;
    if (access(full.c_str(), X_OK) == 0) return full;
  }
  return "";
}

// Runs a tool to its end, bounded: its output, and whether it exited with 0.
// env as in PtyOptions: "NAME=value" sets, "NAME" removes.
bool RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string& out,
             int timeoutMs = 5000) {
  out.clear();
  int pipeFd[2];
  if (pipe2(pipeFd, O_CLOEXEC) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    for (const std::string& e : env) {
      size_t eq = e.find('=');
      if (eq == std::string::npos)
        unsetenv(e.c_str());
      else
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0 || dup2(pipeFd[1], 1) < 0 || dup2(pipeFd[1], 2) < 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipeFd[1]);
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    pollfd p = {pipeFd[0], POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    ssize_t n = read(pipeFd[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, size_t(n));
  }
  close(pipeFd[0]);
  int status = 0;
  if (Clock::now() >= deadline) kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What an emulator holds: each cell as Look gives it (empty when it shows no
// colours or glyphs in full), and, from screen's hardcopy, the low byte of
// each cell's character, which is all that it writes.
struct Shown {
  std::vector<std::string> looks;
  std::string lowBytes;
};

std::string Glyph(const std::string& look) { return look.substr(0, look.rfind('/')); }

char32_t CodePoint(const std::string& utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  if (utf8.empty()) return ' ';
  if (p[0] < 0x80) return p[0];
  if (p[0] < 0xE0 && utf8.size() >= 2) return char32_t((p[0] & 0x1F) << 6 | (p[1] & 0x3F));
  if (p[0] < 0xF0 && utf8.size() >= 3)
    return char32_t((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
  if (utf8.size() >= 4)
    return char32_t((p[0] & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F));
  return 0xFFFD;
}

// The free memory figure changes between runs: its digits count as nines.
void SteadyLooks(std::vector<std::string>& looks) {
  for (size_t row = 0; row < 25; ++row) {
    std::string text;
    for (size_t col = 0; col < 80; ++col)
      text += Glyph(looks[row * 80 + col]).size() == 1 ? Glyph(looks[row * 80 + col]) : "?";
    size_t at = text.find("k Free Memory");
    while (at != std::string::npos && at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9') {
      --at;
      std::string& cell = looks[row * 80 + at];
      cell = "9" + cell.substr(cell.rfind('/'));
    }
  }
}

void SteadyBytes(std::string& cells) {
  for (size_t row = 0; row < 25; ++row) {
    size_t at = cells.find("k Free Memory", row * 80);
    if (at == std::string::npos || at >= row * 80 + 80) continue;
    while (at > row * 80 && cells[at - 1] >= '0' && cells[at - 1] <= '9') cells[--at] = '9';
  }
}

// The first cell where the emulator differs from the intended screen; empty
// when none does.
std::string Difference(std::vector<std::string> meant, Shown shown, bool colours) {
  SteadyLooks(meant);
  if (!shown.looks.empty()) {
    SteadyLooks(shown.looks);
    for (size_t i = 0; i < meant.size(); ++i) {
      std::string want = colours ? meant[i] : Glyph(meant[i]);
      std::string got = colours ? shown.looks[i] : Glyph(shown.looks[i]);
      if (want != got)
        return "cell " + std::to_string(i % 80 + 1) + "," + std::to_string(i / 80 + 1) + ": meant " + want +
               ", shown " + got;
    }
  }
  if (!shown.lowBytes.empty()) {
    SteadyBytes(shown.lowBytes);
    std::string want;
    for (const std::string& look : meant) want += char(CodePoint(Glyph(look)) & 0xFF);
    SteadyBytes(want);
    for (size_t i = 0; i < want.size(); ++i)
      if (want[i] != shown.lowBytes[i])
        return "hardcopy cell " + std::to_string(i % 80 + 1) + "," + std::to_string(i / 80 + 1) + ": meant " +
               std::to_string(uint8_t(want[i])) + " (" + Glyph(meant[i]) + "), shown " +
               std::to_string(uint8_t(shown.lowBytes[i]));
  }
  return "";
}

std::string Dump(const std::vector<std::string>& looks) {
  std::string out;
  for (size_t i = 0; i < looks.size(); ++i) out += Glyph(looks[i]) + (i % 80 == 79 ? "|\n" : "");
  return out;
}

std::string Dump(const Shown& shown) {
  if (!shown.looks.empty()) return Dump(shown.looks);
  std::string out;
  for (size_t i = 0; i < shown.lowBytes.size(); ++i) {
    uint8_t c = uint8_t(shown.lowBytes[i]);
    out += c >= 0x20 && c < 0x7F ? char(c) : '.';
    if (i % 80 == 79) out += "|\n";
  }
  return out;
}

// The keys of the walk through the screens, and what the intended screen
// shows once each has been answered.
struct Step {
  const char* what;
  const char* key;
  int row;  // where the text stands; 0: no new text
  const char* text;
};
const Step kSteps[] = {
    {"the first screen", "", 3, "RUN MENU"},
    {"a highlight moved", "\x1b[B", 0, ""},
    {"the last item", "\x1b[F", 0, ""},
    {"a box opened", "\r", 12, "Can't find NOSUCH.EXE"},
    {"the box closed", "\r", 3, "RUN MENU"},
    {"the list closed: the main menu", "\x1b", 8, "Kestravo Main Menu"},
    {"a form", "s", 12, "Menu Item Title"},
    {"the form closed", "\x1b", 8, "Kestravo Main Menu"},
    {"the menu closed", "\x1b", 8, "Kestravo Main Menu"},
};
constexpr size_t kStepCount = sizeof kSteps / sizeof kSteps[0];

// Where every run starts, the same for all (the status line shows it): the
// menu file and nothing else.
const std::string& StartDir() {
  static TestDir dir("ke2e-terms");
  static bool written = [] {
    std::ofstream out(dir.path() + "/KESTRAVO.DBF", std::ios::binary);
    out << MenuRecord("ALPHA", "SHOW") << MenuRecord("BETA", "SHOW") << MenuRecord("MISSING", "NOSUCH");
    return bool(out);
  }();
  (void)written;
  return dir.path();
}

// The intended screens: on libvterm, each drawn anew (a resize to the same
// size) once the launcher has answered the key.
const std::vector<std::vector<std::string>>& MeantScreens() {
  static std::vector<std::vector<std::string>> screens;
  if (!screens.empty()) return screens;
  PtySession s;
  PtyOptions o;
  o.cwd = StartDir();
  std::string error;
  if (!StartProgram(s, o, error)) {
    ADD_FAILURE() << error;
    return screens;
  }
  std::vector<std::vector<std::string>> found;
  for (const Step& step : kSteps) {
    SendBytes(s, step.key);
    WaitForQuiet(s, 200);
    if (step.row && RowText(s, step.row).find(step.text) == std::string::npos) {
      ADD_FAILURE() << "the intended screen of " << step.what << " does not show " << step.text << "\n"
                    << ScreenDump(s);
      break;
    }
    ResizeTerminal(s, 80, 25);
    WaitForQuiet(s, 200);
    found.push_back(Looks(s));
  }
  if (found.size() == kStepCount) screens = found;
  return screens;
}

// One terminal the launcher runs in.
struct Emulator {
  virtual ~Emulator() = default;
  virtual bool Start(const std::string& cwd, std::string& error) = 0;
  virtual void Send(const std::string& key) = 0;
  virtual Shown Read() = 0;
  // The launcher has ended (and, where the emulator tells, with 0); how it
  // ended, or did not.
  virtual bool Ended(std::string& how) = 0;
};

// libvterm, as the other end-to-end tests use it.
struct Vterm : Emulator {
  PtyOptions o;
  PtySession s;
  explicit Vterm(std::vector<std::string> env = {}) { o.env = std::move(env); }
  bool Start(const std::string& cwd, std::string& error) override {
    o.cwd = cwd;
    return StartProgram(s, o, error);
  }
  void Send(const std::string& key) override { SendBytes(s, key); }
  Shown Read() override {
    WaitForQuiet(s, 30, 1000);
    return Shown{Looks(s), ""};
  }
  bool Ended(std::string& how) override {
    bool ended = WaitForExit(s);
    how = ended ? "status " + std::to_string(s.status) : "still running";
    return ended && ExitCode(s) == 0;
  }
};

int sessions = 0;
std::string SessionName() {
  return "kestravo-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
}

// A detached tmux session on a private socket (in a directory of its own, so
// that nothing is left behind); its pane read with capture-pane.
struct Tmux : Emulator {
  std::string tmux, term, socket = SessionName();
  TestDir scratch{"ke2e-terms"};
  explicit Tmux(std::string t) : tmux(FindTool("tmux")), term(std::move(t)) {}
  ~Tmux() override {
    std::string out;
    RunTool({tmux, "-L", socket, "kill-server"}, Env(), out);
  }
  std::vector<std::string> Env() const { return {"TMUX", "TMUX_TMPDIR=" + scratch.path()}; }
  bool Run(std::vector<std::string> args, std::string& out) {
    args.insert(args.begin(), {tmux, "-L", socket});
    return RunTool(args, Env(), out);
  }
  bool Start(const std::string& cwd, std::string& error) override {
    std::string conf = scratch.path() + "/tmux.conf";
    std::ofstream(conf) << "set -g status off\n";
    // Started by a shell, as from a prompt, which notes how it ended: tmux
    // 3.3 may lose the status of a pane whose terminal closed first.
    return Run({"-f",           conf,           "new-session",
                "-d",           "-s",           "k",
                "-x",           "80",           "-y",
                "25",           "-c",           cwd,
                "sh",           "-c",           "\"$@\"; echo $? > '" + scratch.path() + "/status'",
                "sh",           "env",          "-u",
                "NO_COLOR",     "-u",           "LC_ALL",
                "-u",           "LC_CTYPE",     "-u",
                "COLUMNS",      "-u",           "LINES",
                "TERM=" + term, "LANG=C.UTF-8", KESTRAVO_BIN},
               error);
  }
  void Send(const std::string& key) override {
    std::vector<std::string> args = {"send-keys", "-t", "k", "-H"};
    char hex[4];
    for (char c : key) {
      std::snprintf(hex, sizeof hex, "%02x", unsigned(uint8_t(c)));
      args.push_back(hex);
    }
    std::string out;
    if (!key.empty()) Run(args, out);
  }
  Shown Read() override {
    std::string captured;
    if (!Run({"capture-pane", "-t", "k", "-e", "-p", "-N"}, captured)) return Shown{};
    // The pane's rows again, each at its place, on a terminal of its size.
    PtySession screen;
    OpenScreen(screen, 80, 25);
    std::stringstream lines(captured);
    int row = 1;
    for (std::string line; row <= 25 && std::getline(lines, line); ++row)
      FeedScreen(screen, "\x1b[" + std::to_string(row) + ";1H" + line);
    return Shown{Looks(screen), ""};
  }
  bool Ended(std::string& how) override {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    how = "still running";
    while (Clock::now() < deadline) {
      std::ifstream in(scratch.path() + "/status");
      std::string status;
      if (std::getline(in, status) && in.good()) {
        how = "exit status " + status;
        return status == "0";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
};

// GNU screen on a pseudo-terminal of its own, with a private socket
// directory and session name: keys typed at its terminal, its window read
// with hardcopy (characters) and from its terminal (glyphs and colours).
struct GnuScreen : Vterm {
  std::string screen = FindTool("screen"), name = SessionName();
  TestDir scratch{"ke2e-terms"};
  int copies = 0;
  ~GnuScreen() override {
    std::string out;
    if (!s.exited) RunTool({screen, "-S", name, "-X", "quit"}, Env(), out);
  }
  std::vector<std::string> Env() const {
    return {"SCREENDIR=" + scratch.path() + "/sockets", "SYSSCREENRC=/dev/null", "STY"};
  }
  bool Start(const std::string& cwd, std::string& error) override {
    if (mkdir((scratch.path() + "/sockets").c_str(), 0700) != 0) {
      error = "mkdir: " + std::string(std::strerror(errno));
      return false;
    }
    std::string rc = scratch.path() + "/screenrc";
    std::ofstream(rc) << "startup_message off\nterm screen\n";
    o.program = screen;
    o.args = {"-U", "-S", name, "-c", rc, KESTRAVO_BIN};
    o.env = Env();
    return Vterm::Start(cwd, error);
  }
  Shown Read() override {
    Shown shown = Vterm::Read();
    std::string file = scratch.path() + "/hardcopy" + std::to_string(++copies), out;
    if (!RunTool({screen, "-S", name, "-X", "hardcopy", file}, Env(), out)) return Shown{};
    // The session writes it in its own time: whole once it has all 25 lines.
    auto deadline = Clock::now() + std::chrono::seconds(5);
    std::string text;
    while (Clock::now() < deadline) {
      std::ifstream in(file, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (std::count(text.begin(), text.end(), '\n') >= 25) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::stringstream lines(text);
    for (std::string line; shown.lowBytes.size() < 2000 && std::getline(lines, line);)
      shown.lowBytes += line.substr(0, 80) + std::string(80 - std::min<size_t>(line.size(), 80), ' ');
    shown.lowBytes.resize(2000, ' ');
    return shown;
  }
  // screen ends with the launcher, and does not pass on its status.
  bool Ended(std::string& how) override {
    how = "screen did not end";
    return WaitForExit(s);
  }
};

// A copy of a terminfo entry without the repeat capability.
std::string EntryWithoutRep(const std::string& term, const std::string& dir, std::string& error) {
  std::string infocmp = FindTool("infocmp"), tic = FindTool("tic"), source;
  if (infocmp.empty() || tic.empty()) return "";
  if (!RunTool({infocmp, "-1", "-x", term}, {}, source)) {
    error = "infocmp: " + source;
    return "";
  }
  std::stringstream in(source);
  std::string kept, out;
  for (std::string line; std::getline(in, line);)
    if (line.find("\trep=") != 0) kept += line + "\n";
  std::ofstream(dir + "/entry.src") << kept;
  if (!RunTool({tic, "-x", "-o", dir + "/terminfo", dir + "/entry.src"}, {}, out)) {
    error = "tic: " + out;
    return "";
  }
  return dir + "/terminfo";
}

// Whether the output holds a repeat of the last character (CSI n b).
bool SendsRepeats(const std::string& output) {
  for (size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < output.size() && output[end] >= '0' && output[end] <= '9') ++end;
    if (end > at + 2 && end < output.size() && output[end] == 'b') return true;
  }
  return false;
}

enum class Where { Vterm, VtermWithoutRep, Tmux, Screen };
struct Row {
  const char* name;
  Where where;
  const char* term;
  bool colours;  // the terminal type shows colours
  bool repeats;  // its entry offers rep, and the launcher uses it (looked at where its output is at hand)
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class RealTerminals : public ::testing::TestWithParam<Row> {};

TEST_P(RealTerminals, EveryScreenIsTheOneMeant) {
  const Row& row = GetParam();
  const auto& meant = MeantScreens();
  ASSERT_EQ(meant.size(), kStepCount);
  TestDir scratch{"ke2e-terms"};
  ASSERT_TRUE(scratch.made());
  std::unique_ptr<Emulator> terminal;
  Vterm* vterm = nullptr;  // where the launcher's own output can be looked at too
  std::string error;
  switch (row.where) {
    case Where::Vterm:
      terminal = std::make_unique<Vterm>(std::vector<std::string>{std::string("TERM=") + row.term});
      vterm = static_cast<Vterm*>(terminal.get());
      break;
    case Where::VtermWithoutRep: {
      std::string terminfo = EntryWithoutRep(row.term, scratch.path(), error);
      if (terminfo.empty() && error.empty()) GTEST_SKIP() << "infocmp and tic are not installed";
      ASSERT_FALSE(terminfo.empty()) << error;
      terminal = std::make_unique<Vterm>(
          std::vector<std::string>{std::string("TERM=") + row.term, "TERMINFO=" + terminfo});
      vterm = static_cast<Vterm*>(terminal.get());
      break;
    }
    case Where::Tmux:
      if (FindTool("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
      terminal = std::make_unique<Tmux>(row.term);
      break;
    case Where::Screen:
      if (FindTool("screen").empty()) GTEST_SKIP() << "GNU screen is not installed";
      terminal = std::make_unique<GnuScreen>();
      break;
  }
  ASSERT_TRUE(terminal->Start(StartDir(), error)) << error;
  for (size_t i = 0; i < kStepCount; ++i) {
    SCOPED_TRACE(kSteps[i].what);
    terminal->Send(kSteps[i].key);
    // Until the emulator shows the intended screen, twice in a row (a screen
    // part drawn that happens to match does not count), or the time is up.
    auto deadline = Clock::now() + std::chrono::seconds(10);
    std::string difference;
    Shown shown;
    for (bool matchedOnce = false; Clock::now() < deadline;) {
      shown = terminal->Read();
      difference = shown.looks.empty() && shown.lowBytes.empty() ? "nothing read"
                                                                 : Difference(meant[i], shown, row.colours);
      if (difference.empty() && matchedOnce) break;
      matchedOnce = difference.empty();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(difference, "") << "meant:\n" << Dump(meant[i]) << "shown:\n" << Dump(shown);
  }
  terminal->Send("\x1b");
  std::string how;
  EXPECT_TRUE(terminal->Ended(how)) << how;
  // The row drew what its name says: with repeats where the entry has them.
  if (vterm) {
    EXPECT_EQ(SendsRepeats(vterm->s.output), row.repeats);
  }
}

const Row kRows[] = {
    {"TmuxWithItsOwnTerm", Where::Tmux, "tmux-256color", true, false},
    {"TmuxWithScreenTerm", Where::Tmux, "screen-256color", true, false},
    {"TmuxWithXtermTerm", Where::Tmux, "xterm-256color", true, true},  // misconfigured, and common
    {"GnuScreen", Where::Screen, "screen", true, false},
    {"Libvterm", Where::Vterm, "xterm-256color", true, true},
    {"LibvtermWithoutRep", Where::VtermWithoutRep, "xterm-256color", true, false},
    {"LibvtermAsLinuxConsole", Where::Vterm, "linux", true, false},
    {"LibvtermAsVt100", Where::Vterm, "vt100", false, false},
};
INSTANTIATE_TEST_SUITE_P(Terminals, RealTerminals, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

}  // namespace
