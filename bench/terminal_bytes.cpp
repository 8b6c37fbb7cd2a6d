// Bytes the terminal is sent by the launcher's own screens: the RUN MENU list
// of 200 items as it first appears, a highlight move, a page, an error box
// opening and closing, the main menu opening and a move in it. The real start
// and main loop run on a console that paints through the terminal painter and
// counts what each key costs. Each terminal type is measured as it is before
// the terminal has answered the glyph question (ASCII repeated only), after
// it answered that it repeats other glyphs too, and without rep at all.
// Fails when xterm-256color exceeds its budgets, or when a first screen costs
// more than the same screen without rep.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "data/menu_file.h"
#include "platform/console/console.h"
#include "platform/console/terminal_paint.h"
#include "platform/dos/dos.h"
#include "platform/video/video.h"
#include "test_dir.h"

// Last: term.h defines macros with common names.
#include <curses.h>
#include <term.h>

namespace {

constexpr size_t kDownBudget = 60;
constexpr size_t kWholeScreenBudget = 2500;  // once the terminal repeats any glyph

// How the terminal is taken: before the answer to the glyph question, after
// an answer that it repeats glyphs other than ASCII, or with no rep at all.
enum Stage { kBeforeAnswer, kRepeatsAll, kNoRep, kStages };
const char* const kStageNames[] = {"before answer", "repeats all", "without rep"};

// Presents through the painter; each key read closes the count of the bytes
// since the last one. With the script done it answers Esc, which ends every
// flow.
struct MeteredConsole final : Console {
  TerminalProfile profile;
  PaintCodes codes;
  PaintState state;
  std::string pending;
  std::deque<uint16_t> keys;
  std::vector<size_t> bytes;  // bytes[i]: what was sent before key i was read

  void Present() override { PaintScreen(codes, state, Video, pending); }
  InputEvent ReadEvent(int) override {
    bytes.push_back(pending.size());
    pending.clear();
    if (keys.empty()) return KeyEvent(Key::Esc);
    uint16_t k = keys.front();
    keys.pop_front();
    return KeyEvent(k);
  }
  bool MousePresent() override { return true; }
  void Beep() override {}
  void Suspend() override { ForgetTerminal(state, true); }
  void Resume() override {}
  void OverlayLine(int col, int row, std::string_view text, uint8_t attr) override {
    PaintOverlay(codes, state, col, row, text, attr, pending);
  }
  const TerminalProfile& Profile() override { return profile; }
  int HiddenTopRows() override { return 0; }
};

bool WriteMenuFile(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (int i = 1; i <= 200 && out; ++i) {
    MenuItemRec rec;
    char title[16];
    std::snprintf(title, sizeof title, "ITEM %03d", i);
    rec.Title = title;
    rec.ProgramName = "NOSUCH";  // not found: Enter shows the error box
    rec.ProgramExt = "EXE";
    PrepareMenuItem(rec);
    out.write(reinterpret_cast<const char*>(&rec), sizeof rec);
  }
  out.close();
  return bool(out);
}

struct Figures {
  bool applies = false;  // the stage means something for this type
  size_t first = 0, downMedian = 0, downMax = 0, page = 0, boxOpen = 0, boxClose = 0, menuOpen = 0,
         menuMedian = 0, menuMax = 0;
};

size_t Median(std::vector<size_t> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The script: 10 Downs (moves within the visible rows), PgDn, Enter (the
// error box), Enter (closing it), Esc (to the main menu), Right, Left and
// four Downs in the menu, then Esc Esc to leave.
bool Measure(const char* term, Stage stage, Figures& f) {
  int err = 0;
  if (setupterm(term, STDOUT_FILENO, &err) != OK) {
    std::fprintf(stderr, "no terminfo entry for %s\n", term);
    return false;
  }
  static MeteredConsole console;
  if (!LoadTerminalProfile(console.profile)) {
    std::fprintf(stderr, "%s: cannot place the cursor\n", term);
    return false;
  }
  console.profile.utf8 = true;
  LoadPaintCodes(console.codes, console.profile);
  f.applies = stage == kBeforeAnswer || (stage == kRepeatsAll && console.codes.repAnyGlyph) ||
              (stage == kNoRep && !console.codes.rep.empty());
  if (!f.applies) return true;
  if (stage == kRepeatsAll) console.profile.repeatsNonAscii = true;
  if (stage == kNoRep) console.profile.caps.rep.clear();
  LoadPaintCodes(console.codes, console.profile);
  for (int i = 0; i < 10; ++i) console.keys.push_back(Key::Down);
  for (uint16_t k : {Key::PgDn, Key::Enter, Key::Enter, Key::Esc, Key::Right, Key::Left})
    console.keys.push_back(k);
  for (int i = 0; i < 4; ++i) console.keys.push_back(Key::Down);
  SetConsole(&console);
  StartUp({});
  MainLoop();
  const std::vector<size_t>& b = console.bytes;
  if (b.size() < 22) {
    std::fprintf(stderr, "%s: the flows read only %zu keys\n", term, b.size());
    return false;
  }
  f.first = b[0];
  std::vector<size_t> downs(b.begin() + 1, b.begin() + 11);
  f.downMedian = Median(downs);
  f.downMax = *std::max_element(downs.begin(), downs.end());
  f.page = b[11];
  f.boxOpen = b[12];
  f.boxClose = b[13];
  f.menuOpen = b[14];
  std::vector<size_t> moves(b.begin() + 15, b.begin() + 21);
  f.menuMedian = Median(moves);
  f.menuMax = *std::max_element(moves.begin(), moves.end());
  return true;
}

}  // namespace

int main() {
  TestDir scratch("kestravo-bench");
  if (!scratch.made()) {
    std::perror("mkdtemp");
    return 2;
  }
  std::string dir = scratch.path();
  if (!WriteMenuFile(dir + "/KESTRAVO.DBF") || chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "cannot set up %s\n", dir.c_str());
    return 2;
  }
  setenv("PATH", (dir + "/bin").c_str(), 1);  // nothing to find there
  unsetenv("NO_COLOR");

  // xterm-256color has bce and rep; tmux-256color and screen have neither.
  const char* const terms[] = {"xterm-256color", "tmux-256color", "screen", "linux", "vt100"};
  std::printf("bytes sent, UTF-8                 first   Down    Down  PgDn   box   box  main  menu  menu\n");
  std::printf("                                 screen median    max        open close  menu  move   max\n");
  int status = 0;
  for (const char* term : terms) {
    Figures stages[kStages];
    for (int stage = 0; stage < kStages; ++stage) {
      int fds[2];
      if (pipe(fds) != 0) return 2;
      pid_t pid = fork();
      if (pid < 0) return 2;
      if (pid == 0) {
        // Each measurement in a process of its own: the launcher's globals start fresh.
        close(fds[0]);
        Figures f;
        bool ok = Measure(term, Stage(stage), f);
        if (write(fds[1], &f, sizeof f) != ssize_t(sizeof f)) ok = false;
        _exit(ok ? 0 : 1);
      }
      close(fds[1]);
      Figures& f = stages[stage];
      bool got = read(fds[0], &f, sizeof f) == ssize_t(sizeof f);
      close(fds[0]);
      int ended = 0;
      waitpid(pid, &ended, 0);
      if (!got || !WIFEXITED(ended) || WEXITSTATUS(ended) != 0) {
        std::fprintf(stderr, "FAIL: %s could not be measured\n", term);
        status = 2;
        f.applies = false;
        continue;
      }
      if (!f.applies) continue;
      std::printf("%-17s %-13s %7zu %6zu %6zu %5zu %5zu %5zu %5zu %5zu %5zu\n", term, kStageNames[stage],
                  f.first, f.downMedian, f.downMax, f.page, f.boxOpen, f.boxClose, f.menuOpen, f.menuMedian,
                  f.menuMax);
    }
    const Figures& before = stages[kBeforeAnswer];
    const Figures& noRep = stages[kNoRep];
    if (before.applies && noRep.applies && before.first > noRep.first) {
      std::fprintf(stderr, "FAIL: %s: the first screen costs %zu bytes, more than %zu without rep\n", term,
                   before.first, noRep.first);
      status = 1;
    }
    if (std::string(term) == "xterm-256color") {
      const Figures* measured[] = {&before, &stages[kRepeatsAll]};
      for (const Figures* f : measured) {
        if (f->applies && f->downMax > kDownBudget) {
          std::fprintf(stderr, "FAIL: a highlight move costs %zu bytes, more than %zu\n", f->downMax,
                       kDownBudget);
          status = 1;
        }
      }
      const Figures& all = stages[kRepeatsAll];
      if (!all.applies || all.first > kWholeScreenBudget) {
        std::fprintf(stderr, "FAIL: a whole screen costs %zu bytes once any glyph repeats, more than %zu\n",
                     all.first, kWholeScreenBudget);
        status = 1;
      }
    }
  }
  unlink((dir + "/KESTRAVO.DBF").c_str());
  rmdir(dir.c_str());
  return status;
}
