// The launcher against a bare curses list, both on a fresh 80x25
// pseudo-terminal (xterm-256color, read back through libvterm), alternately:
// time to the first byte and to the first paint (the screen shows
// "ITEM 001"), the bytes of the first screen, thirty Down keys (bytes and the
// time to the last byte of each), the peak resident size. The launcher shows
// a RUN MENU of 200 items; the list shows 200 items too.
//
//   bench_pty_compare [--pairs N] [KESTRAVO]   N pairs (11), ratios pair by pair
//   bench_pty_compare --once [KESTRAVO]        one start; fails unless it paints and quits cleanly
//   bench_pty_compare --big N [--pairs N] [KESTRAVO]
//       the launcher in a current directory of N entries (the menu file and
//       N-1 empty files, no KESTRAVO.CFG) against one of the menu file alone,
//       and each against the bare list, alternately
//
// KESTRAVO is the launcher to measure (default: the one built here), e.g. one
// unpacked from the package. Times vary from batch to batch; nothing fails on one.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "data/menu_file.h"
#include "e2e/pty_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0, Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(t - t0).count();
}

struct Program {
  std::string name, path;
  std::vector<const char*> quitKeys;
};

struct Run {
  bool ok = false;
  std::string why;
  double firstByteMs = 0, firstPaintMs = 0;
  size_t firstScreenBytes = 0;
  std::vector<size_t> keyBytes;
  std::vector<double> keyLastByteMs;
  long peakRssKib = 0;
  int exitCode = -1;
};

// Reads what is there within waitMs; the time of the read, or false.
bool ReadSome(PtySession& s, int waitMs, Clock::time_point& at, size_t& bytes) {
  pollfd p = {s.master, POLLIN, 0};
  if (poll(&p, 1, waitMs) <= 0 || !(p.revents & (POLLIN | POLLHUP))) return false;
  char buf[8192];
  ssize_t n = read(s.master, buf, sizeof buf);
  if (n <= 0) return false;
  at = Clock::now();
  s.output.append(buf, size_t(n));
  vterm_input_write(s.vt, buf, size_t(n));
  bytes += size_t(n);
  return true;
}

bool ScreenShows(const PtySession& s, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (RowText(s, row).find(text) != std::string::npos) return true;
  return false;
}

// Output until quietMs pass without any; the time of its last byte.
Clock::time_point UntilQuiet(PtySession& s, int quietMs, size_t& bytes, Clock::time_point last) {
  Clock::time_point at;
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < deadline && ReadSome(s, quietMs, at, bytes)) last = at;
  return last;
}

// Down as a terminal sends it: in application cursor-key mode once the
// program has asked for that (curses' keypad does).
const char* DownKey(const PtySession& s) {
  size_t on = s.output.rfind("\x1b[?1h"), off = s.output.rfind("\x1b[?1l");
  bool application = on != std::string::npos && (off == std::string::npos || off < on);
  return application ? "\x1bOB" : TermKey::Down;
}

long PeakRssKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

Run Measure(const Program& p, const std::string& cwd, int downs) {
  Run r;
  PtySession s;
  PtyOptions o;
  o.program = p.path;
  o.cwd = cwd;
  auto t0 = Clock::now();
  if (!StartProgram(s, o, r.why)) return r;
  size_t bytes = 0;
  Clock::time_point at;
  bool any = false, painted = false;
  auto deadline = t0 + std::chrono::seconds(10);
  while (!painted && Clock::now() < deadline) {
    if (!ReadSome(s, 100, at, bytes)) continue;
    if (!any) r.firstByteMs = MsSince(t0, at);
    any = true;
    if (ScreenShows(s, "ITEM 001")) {
      painted = true;
      r.firstPaintMs = MsSince(t0, at);
    }
  }
  if (!painted) {
    r.why = "no first paint within 10 s:\n" + ScreenDump(s);
    return r;
  }
  UntilQuiet(s, 100, bytes, at);
  r.firstScreenBytes = bytes;
  for (int i = 0; i < downs; ++i) {
    size_t keyBytes = 0;
    auto sent = Clock::now();
    SendBytes(s, DownKey(s));
    auto last = UntilQuiet(s, 30, keyBytes, sent);
    r.keyBytes.push_back(keyBytes);
    r.keyLastByteMs.push_back(MsSince(sent, last));
  }
  r.peakRssKib = PeakRssKib(s.pid);
  for (const char* key : p.quitKeys) {
    if (s.exited) break;
    SendBytes(s, key);
    WaitForQuiet(s, 100, 2000);
  }
  if (!WaitForExit(s, 5000)) {
    r.why = "did not end after its quit keys:\n" + ScreenDump(s);
    return r;
  }
  r.exitCode = ExitCode(s);
  r.ok = r.exitCode == 0;
  if (!r.ok) r.why = "exit code " + std::to_string(r.exitCode);
  return r;
}

template <typename T>
double Median(std::vector<T> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? double(v[n / 2]) : (double(v[n / 2 - 1]) + double(v[n / 2])) / 2;
}

// The scratch directory with the launcher's 200 menu items (and, for the
// large-directory case, empty files beside them), removed through its
// descriptor at the end.
struct Scratch {
  std::string path;
  int fd = -1;
  int extra = 0;

  static std::string ExtraName(int i) {
    char name[24];
    std::snprintf(name, sizeof name, "entry-%05d.txt", i);
    return name;
  }
  bool AddEmptyFiles(int count) {
    for (; extra < count; ++extra) {
      int file =
          openat(fd, ExtraName(extra).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (file < 0 || close(file) != 0) return false;
    }
    return true;
  }
  bool Make() {
    char templ[] = "/tmp/kestravo-pty-XXXXXX";
    if (!mkdtemp(templ)) return false;
    path = templ;
    fd = open(templ, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int file = openat(fd, "KESTRAVO.DBF", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) return false;
    std::string all;
    for (int i = 1; i <= 200; ++i) {
      MenuItemRec rec;
      char title[16];
      std::snprintf(title, sizeof title, "ITEM %03d", i);
      rec.Title = title;
      rec.ProgramName = "TRUE";
      rec.ProgramExt = "EXE";
      PrepareMenuItem(rec);
      all.append(reinterpret_cast<const char*>(&rec), sizeof rec);
    }
    bool ok = write(file, all.data(), all.size()) == ssize_t(all.size());
    return close(file) == 0 && ok;
  }
  ~Scratch() {
    if (fd < 0) return;
    unlinkat(fd, "KESTRAVO.DBF", 0);
    for (int i = 0; i < extra; ++i) unlinkat(fd, ExtraName(i).c_str(), 0);
    close(fd);
    rmdir(path.c_str());
  }
};

void PrintRun(const char* label, const std::vector<Run>& runs) {
  std::vector<double> byte, paint, keyMs, keyBytes, rss, screen;
  for (const Run& r : runs) {
    byte.push_back(r.firstByteMs);
    paint.push_back(r.firstPaintMs);
    screen.push_back(double(r.firstScreenBytes));
    keyMs.push_back(Median(r.keyLastByteMs));
    keyBytes.push_back(Median(r.keyBytes));
    rss.push_back(double(r.peakRssKib));
  }
  std::printf(
      "  %-10s first byte %6.2f ms, first paint %6.2f ms, first screen %5.0f bytes, "
      "Down %3.0f bytes in %5.3f ms, peak RSS %5.0f KiB\n",
      label, Median(byte), Median(paint), Median(screen), Median(keyBytes), Median(keyMs), Median(rss));
}

bool Failed(const Run& r, const std::string& program) {
  if (r.ok) return false;
  std::fprintf(stderr, "bench_pty_compare: %s: %s\n", program.c_str(), r.why.c_str());
  return true;
}

// First paint in a directory of entries against one of the menu file alone,
// and both against the bare list as the floor, in the same run.
int CompareDirectories(const Program& kestravo, const Program& bare, Scratch& one, int entries, int pairs) {
  Scratch large;
  if (!large.Make() || !large.AddEmptyFiles(entries - 1)) {
    std::fprintf(stderr, "bench_pty_compare: cannot make the large directory: %s\n", std::strerror(errno));
    return 1;
  }
  std::vector<double> bigMs, oneMs, floorMs, bigOne, bigFloor, oneFloor;
  for (int i = 0; i < pairs; ++i) {
    Run a = Measure(kestravo, large.path, 0);
    Run b = Measure(kestravo, one.path, 0);
    Run c = Measure(bare, one.path, 0);
    if (Failed(a, kestravo.path) || Failed(b, kestravo.path) || Failed(c, bare.path)) return 1;
    bigMs.push_back(a.firstPaintMs);
    oneMs.push_back(b.firstPaintMs);
    floorMs.push_back(c.firstPaintMs);
    bigOne.push_back(a.firstPaintMs / b.firstPaintMs);
    bigFloor.push_back(a.firstPaintMs / c.firstPaintMs);
    oneFloor.push_back(b.firstPaintMs / c.firstPaintMs);
  }
  std::printf("first paint, %d rounds, medians: %d entries %.2f ms, one entry %.2f ms, bare list %.2f ms\n",
              pairs, entries, Median(bigMs), Median(oneMs), Median(floorMs));
  std::printf("  ratios, median of the rounds: %d / one %.2fx, %d / bare list %.2fx, one / bare list %.2fx\n",
              entries, Median(bigOne), entries, Median(bigFloor), Median(oneFloor));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 11, big = 0;
  bool once = false;
  std::string launcher = KESTRAVO_BIN;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--once")
      once = true;
    else if (a == "--pairs" && i + 1 < argc)
      pairs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--big" && i + 1 < argc)
      big = std::max(2, std::atoi(argv[++i]));
    else if (!a.empty() && a[0] != '-')
      launcher = a;
    else {
      std::fprintf(stderr, "usage: bench_pty_compare [--pairs N | --once | --big N] [KESTRAVO]\n");
      return 2;
    }
  }
  char real[4096];
  if (!realpath(launcher.c_str(), real)) {
    std::fprintf(stderr, "bench_pty_compare: %s: %s\n", launcher.c_str(), std::strerror(errno));
    return 1;
  }
  Scratch scratch;
  if (!scratch.Make()) {
    std::fprintf(stderr, "bench_pty_compare: cannot make the scratch directory: %s\n", std::strerror(errno));
    return 1;
  }
  // The list, then the main menu, then leave.
  Program kestravo{"kestravo", real, {TermKey::Esc, TermKey::Esc, TermKey::Esc, TermKey::Esc}};
  Program bare{"bare list", BARE_LIST_BIN, {TermKey::Enter}};
  constexpr int kDowns = 30;

  if (once) {
    Run r = Measure(kestravo, scratch.path, 1);
    if (!r.ok) {
      std::fprintf(stderr, "bench_pty_compare: %s: %s\n", real, r.why.c_str());
      return 1;
    }
    std::printf("%s: first paint %.2f ms, %zu bytes, ended with 0\n", real, r.firstPaintMs,
                r.firstScreenBytes);
    return 0;
  }

  if (big) return CompareDirectories(kestravo, bare, scratch, big, pairs);

  std::vector<Run> ours, theirs;
  std::vector<double> byteRatio, paintRatio, keyRatio, rssRatio;
  for (int i = 0; i < pairs; ++i) {
    Run a = Measure(kestravo, scratch.path, kDowns);
    Run b = Measure(bare, scratch.path, kDowns);
    for (const Run* r : {&a, &b}) {
      if (!r->ok) {
        std::fprintf(stderr, "bench_pty_compare: %s: %s\n", r == &a ? real : BARE_LIST_BIN, r->why.c_str());
        return 1;
      }
    }
    byteRatio.push_back(a.firstByteMs / b.firstByteMs);
    paintRatio.push_back(a.firstPaintMs / b.firstPaintMs);
    keyRatio.push_back(Median(a.keyLastByteMs) / Median(b.keyLastByteMs));
    rssRatio.push_back(double(a.peakRssKib) / double(b.peakRssKib));
    ours.push_back(a);
    theirs.push_back(b);
  }
  std::printf("pty comparison: %s against the bare list, %d pairs, 80x25 xterm-256color, medians\n", real,
              pairs);
  PrintRun("kestravo", ours);
  PrintRun("bare list", theirs);
  std::printf(
      "  ratios, median of the pairs: first byte %.2fx, first paint %.2fx, Down last byte %.2fx, "
      "peak RSS %.2fx\n",
      Median(byteRatio), Median(paintRatio), Median(keyRatio), Median(rssRatio));
  return 0;
}
