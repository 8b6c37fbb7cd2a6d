// Loading a pick list from a menu item file of 65,535 records: how long it
// takes, and that only the 200 records listed are read.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "data/menu_file.h"
#include "data/pick_entries.h"
#include "platform/dos/dos.h"
#include "state/globals.h"
#include "test_dir.h"

namespace {

// Writes a menu file of generated records into a scratch directory, mounts that directory as drive
// C and loads the list from it again and again. Each load is timed, and its bytes are the
// difference between two readings of the process's own read counter. Timings are only printed; the
// exit code rests on the entries listed and the bytes read.
constexpr int kRecords = 65535;
constexpr int kRuns = 500;
// Bytes of 200 records, and room for the bench's own reads of /proc/self/io.
constexpr long long kAllowed = 200LL * int(sizeof(MenuItemRec)) + 4096;

// Bytes this process has read so far, or -1 when the kernel does not say.
long long BytesRead() {
  // rchar counts bytes returned by read calls even when they come from the page cache, so repeated
  // loads still count in full.
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

bool WriteMenuFile(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // A fixed seed gives the same titles in every run; the unsigned arithmetic wraps, and the letter
  // is taken from the upper bits because the low ones repeat quickly.
  uint32_t seed = 12345;
  for (int i = 0; i < kRecords && out; ++i) {
    MenuItemRec rec;
    std::string title;
    for (int k = 0; k < 12; ++k) {
      seed = seed * 1103515245u + 12345u;
      title += char('A' + (seed >> 16) % 26);
    }
    rec.Title = title;
    rec.ProgramName = "PROG";
    rec.ProgramExt = "EXE";
    PrepareMenuItem(rec);
    out.write(reinterpret_cast<const char*>(&rec), sizeof rec);
  }
  // Closing flushes the last buffered records, so a full disk may only show in the stream state
  // after this.
  out.close();
  return bool(out);
}

}  // namespace

int main() {
  TestDir scratch("kestravo-bench");
  if (!scratch.made()) {
    std::perror("mkdtemp");
    return 1;
  }
  std::string dir = scratch.path();
  std::string host = dir + "/KESTRAVO.DBF";
  if (!WriteMenuFile(host)) {
    std::fprintf(stderr, "cannot write %s\n", host.c_str());
    return 1;
  }
  MountDriveC(dir);

  std::vector<double> micros;
  long long most = 0;
  bool measured = true, listed = true;
  for (int run = 0; run < kRuns; ++run) {
    // Both counter readings stay outside the timed span, but the bytes of the first one fall into
    // the difference.
    long long before = BytesRead();
    auto start = std::chrono::steady_clock::now();
    LoadEntries("C:\\KESTRAVO.DBF", kMenuItemKind);
    auto end = std::chrono::steady_clock::now();
    long long after = BytesRead();
    // Two readings of -1 would differ by 0 and pass the limit, hence the flag.
    if (before < 0 || after < 0) measured = false;
    most = std::max(most, after - before);
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    if (NoItems || PickCount != 200) listed = false;
  }
  std::sort(micros.begin(), micros.end());
  double sum = 0;
  for (double m : micros) sum += m;

  std::printf("LoadEntries of menu items, %d records in the file, %d runs\n", kRecords, kRuns);
  // With 500 sorted runs this is index 250, the upper of the two middle values.
  std::printf("  time per load: median %.1f us, mean %.1f us, fastest %.1f us\n", micros[micros.size() / 2],
              sum / double(micros.size()), micros.front());
  if (measured)
    std::printf("  bytes read per load: at most %lld (200 records are %d)\n", most,
                200 * int(sizeof(MenuItemRec)));
  else
    std::printf("  bytes read per load: not available (/proc/self/io)\n");

  // Removed ahead of the checks below, since each of them may return early.
  unlink(host.c_str());
  rmdir(dir.c_str());

  if (!listed) {
    std::fprintf(stderr, "FAIL: the load did not list 200 entries\n");
    return 1;
  }
  if (!measured) {
    std::fprintf(stderr, "FAIL: cannot tell how much was read\n");
    return 2;
  }
  if (most > kAllowed) {
    std::fprintf(stderr, "FAIL: a load read %lld bytes, more than %lld\n", most, kAllowed);
    return 1;
  }
  return 0;
}
