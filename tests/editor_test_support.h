// What the editor flow tests share: the launcher started as at program start,
// the boxes' texts as they were shown, forms filled field by field, and a
// full disk on demand.
#pragma once
#include <ftw.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/keys/keys.h"
#include "platform/video/video.h"
#include "screen/window.h"
#include "test_support.h"

inline const std::string kHint = "   *** Alt S or F2 = SAVE/FINISH; ESC = ABANDON *** ";

template <typename Rec>
std::string RecordBytes(const Rec& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// The file's bytes with record n (from 1) put in; the file grows as needed.
inline std::string WithRecord(const std::string& before, int n, const std::string& rec, size_t size) {
  size_t at = size_t(n - 1) * size;
  std::string out = before.substr(0, at) + rec;
  if (before.size() > at + size) out += before.substr(at + size);
  return out;
}

// Files may not grow past the limit while it is in force.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old);
    oldSignal = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
  }
  struct rlimit old {};
  sighandler_t oldSignal;
};

class EditorTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    StartUp({});
    // Keep the screen as it was at each wait, for the texts of boxes and frames.
    console.beforeEvent = [this] { Record(); };
  }
  void Record() {
    for (int row = 1; row <= kScreenRows; ++row) shown_ += ScreenText(1, row, kScreenCols) + "\n";
  }
  bool Shown(std::string_view text) const { return shown_.find(text) != std::string::npos; }
  // Types each field's text and moves on with Tab; the last is left as it is.
  void FillForm(const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
      console.Type(fields[i]);
      if (i + 1 < fields.size()) console.Keys({Key::Tab});
    }
  }
  void Snapshot() { snapshots.emplace_back(std::begin(Video.cells), std::end(Video.cells)); }
  void Show(size_t i) { std::copy(snapshots[i].begin(), snapshots[i].end(), Video.cells); }
  void RemoveTree(const std::string& rel) {
    nftw(Host(rel).c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 8,
         FTW_DEPTH | FTW_PHYS);
  }

  std::string shown_;
  std::vector<std::vector<uint16_t>> snapshots;
};
