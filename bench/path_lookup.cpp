// What the file search costs at start-up with a short and a long PATH: the
// configuration looked for (and not found), then the menu file twice (the
// list, then its status line), in a fresh process each time; and a program
// at the end of PATH looked up again, as before every run of an item with no
// path, once found in lower case and once only in another letter case. The
// PATH directories lie in a directory of 20,000 entries; the start-up
// lookups also go along the PATH the benchmark was started with. Prints
// times and the directories read; there is no budget.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "data/config.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_names.h"
#include "platform/dos/search.h"
#include "test_dir.h"

namespace {

constexpr int kBigEntries = 20000;
constexpr int kPathDirs = 200;
constexpr int kRuns = 30;

bool Touch(const std::string& path, mode_t mode = 0644) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  return fd >= 0 && close(fd) == 0;
}

std::string PathDir(const std::string& big, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "/p%03d", i);
  return big + name;
}

struct Result {
  double micros;
  uint64_t reads;
};

// Median over the runs; each starts as a fresh process does, knowing nothing.
Result Time(const std::function<void()>& run, bool cold) {
  std::vector<double> t;
  uint64_t reads = 0;
  for (int i = 0; i < kRuns; ++i) {
    if (cold) MountDriveC("/");
    uint64_t before = DirectoryReads();
    auto start = std::chrono::steady_clock::now();
    run();
    auto end = std::chrono::steady_clock::now();
    reads = DirectoryReads() - before;
    t.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(t.begin(), t.end());
  return {t[t.size() / 2], reads};
}

// As the launcher looks for its record files: passing over what others could change.
void StartUpLookups() {
  ReadConfiguration();
  std::string found;
  SearchDosPath("KESTRAVO.DBF", found, {}, Sought::DecidesWhatRuns);
  SearchDosPath("KESTRAVO.DBF", found, {}, Sought::DecidesWhatRuns);
}

}  // namespace

int main() {
  const char* pathNow = std::getenv("PATH");
  const std::string callerPath = pathNow ? pathNow : "";
  TestDir scratch("kestravo-bench");
  if (!scratch.made()) {
    std::perror("mkdtemp");
    return 2;
  }
  std::string root = scratch.path(), big = root + "/Big", work = root + "/work";
  bool ok = mkdir(big.c_str(), 0755) == 0 && mkdir(work.c_str(), 0755) == 0;
  for (int i = 0; ok && i < kBigEntries - kPathDirs; ++i) ok = Touch(big + "/f" + std::to_string(i));
  for (int i = 0; ok && i < kPathDirs; ++i) {
    ok = mkdir(PathDir(big, i).c_str(), 0755) == 0;
    for (int k = 0; ok && k < 3; ++k) ok = Touch(PathDir(big, i) + "/tool" + std::to_string(k), 0755);
  }
  ok = ok && Touch(PathDir(big, kPathDirs - 1) + "/true", 0755) &&
       Touch(PathDir(big, kPathDirs - 1) + "/mvnDebug", 0755) && chdir(work.c_str()) == 0;
  if (!ok) {
    std::fprintf(stderr, "cannot set up %s\n", root.c_str());
    return 2;
  }
  // PATH directories are old on a real system: their names are kept once read.
  sleep(3);

  std::string shortPath = PathDir(big, 0) + ":" + PathDir(big, 1);
  std::string longPath, samePath;
  for (int i = 0; i < kPathDirs; ++i) {
    longPath += (i ? ":" : "") + PathDir(big, i);
    samePath += (i ? ":" : "") + PathDir(big, 0);
  }
  const struct {
    const char* name;
    const std::string& value;
  } paths[] = {{"  2 entries", shortPath}, {"200 entries", longPath}, {"200 x one  ", samePath}};

  std::printf("start-up lookups (configuration missing, menu file twice), median of %d fresh starts\n",
              kRuns);
  for (bool menuHere : {true, false}) {
    std::string menu = work + "/KESTRAVO.DBF";
    if (menuHere ? !Touch(menu) : unlink(menu.c_str()) != 0) return 2;
    std::printf(menuHere ? " menu file in the current directory:\n" : " no menu file anywhere:\n");
    double first = 0;
    for (const auto& p : paths) {
      setenv("PATH", p.value.c_str(), 1);
      Result r = Time(StartUpLookups, true);
      if (first == 0) first = r.micros;
      std::printf("  PATH of %s  %9.1f us  (%.2fx)  %3llu directories read\n", p.name, r.micros,
                  r.micros / first, static_cast<unsigned long long>(r.reads));
    }
  }

  // "true" is found as the lower case of its name; "mvnDebug" only in any
  // letter case, once no place has it as spelled.
  std::printf("a program at the end of a 200-entry PATH, looked up again before each run\n");
  setenv("PATH", longPath.c_str(), 1);
  for (const char* program : {"TRUE.EXE", "MVNDEBUG.EXE"}) {
    auto lookUp = [program] {
      std::string f;
      SearchDosPath(program, f);
    };
    Result first = Time(lookUp, true);
    MountDriveC("/");
    lookUp();
    Result again = Time(lookUp, false);
    std::printf("  %-12s  first lookup  %9.1f us  %3llu directories read\n", program, first.micros,
                static_cast<unsigned long long>(first.reads));
    std::printf("  %-12s  next lookups  %9.1f us  %3llu directories read\n", program, again.micros,
                static_cast<unsigned long long>(again.reads));
  }

  // This machine's own PATH, its directories as they are.
  if (!callerPath.empty()) {
    setenv("PATH", callerPath.c_str(), 1);
    Result r = Time(StartUpLookups, true);
    std::printf(
        "start-up lookups along the PATH this ran with, menu file nowhere  %9.1f us  %3llu directories "
        "read\n",
        r.micros, static_cast<unsigned long long>(r.reads));
  }

  // No configuration file in a current directory of 20,000 entries: the one
  // case-blind read of it, against a directory of one entry, and against the
  // bare read of the same directory (open, getdents64 to the end, close).
  std::printf("start-up lookups, configuration missing, in a current directory of 20,000 entries and of 1\n");
  setenv("PATH", shortPath.c_str(), 1);
  std::string one = root + "/one";
  if (mkdir(one.c_str(), 0755) != 0 || !Touch(one + "/KESTRAVO.DBF") || !Touch(big + "/KESTRAVO.DBF"))
    return 2;
  sleep(3);
  double small = 0;
  for (const std::string& dir : {one, big}) {
    if (chdir(dir.c_str()) != 0) return 2;
    Result r = Time(StartUpLookups, true);
    if (small == 0) small = r.micros;
    std::printf("  %6s entries  %9.1f us  (%.2fx)  %3llu directories read\n", dir == one ? "1" : "20,000",
                r.micros, r.micros / small, static_cast<unsigned long long>(r.reads));
  }
  Result bare = Time(
      [&] {
        int fd = open(big.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        alignas(8) static char buf[32768];
        while (fd >= 0 && getdents64(fd, buf, sizeof buf) > 0) {}
        if (fd >= 0) close(fd);
      },
      false);
  std::printf("  the bare read of the 20,000 entries  %9.1f us\n", bare.micros);

  return 0;
}
