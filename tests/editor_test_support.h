// What the editor flow tests share: the launcher started as at program start,
// the boxes' texts as they were shown, forms filled field by field, and a
// full disk on demand.
#pragma once
#include <ftw.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <ostream>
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

// Where a form's fields stand: the column they start in, the row of the
// first (one a row), and each one's width.
struct FormPlace {
  int col, row;
  std::vector<int> widths;
};

// The fields of a form as the screen shows them, blank-padded, and the cursor.
struct FormSeen {
  std::vector<std::string> fields;
  int col = 0, row = 0;
  bool operator==(const FormSeen&) const = default;
};

inline FormSeen Seen(const FormPlace& place, std::vector<std::string> fields, int cursorRow) {
  for (size_t i = 0; i < fields.size(); ++i) fields[i].resize(size_t(place.widths[i]), ' ');
  return {fields, place.col, cursorRow};
}

inline std::ostream& operator<<(std::ostream& os, const FormSeen& s) {
  for (const std::string& f : s.fields) os << '[' << f << ']';
  return os << " cursor " << s.col << "," << s.row;
}

// A pass through a form saved with a required field empty.
struct BoxCase {
  const char* what;
  bool edit;                       // the edit form on the first record listed, else the create form
  int erase;                       // Del at the start of the form: the stored first field goes
  std::vector<std::string> typed;  // into each field from its start
  std::vector<std::string> shown;  // the form after the box (the password as stars)
  int cursorRow;                   // the first empty required field
  std::vector<std::string> fill;   // typed from there on before F2
  std::vector<std::string> saved;  // the seven fields of the record then written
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
    nftw(
        Host(rel).c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 8,
        FTW_DEPTH | FTW_PHYS);
  }

  // Queues the pass up to the box: Enter in the list for an edit, the Dels,
  // the typed fields, F2 and a key for the box. Then Esc, or the fill, F2
  // and, for a create, N at the " Success! " question. Gives how many keys
  // follow the box.
  size_t QueueThroughBox(const BoxCase& c, bool thenEsc) {
    if (c.edit) console.Keys({Key::Enter});
    for (int i = 0; i < c.erase; ++i) console.Keys({Key::Del});
    FillForm(c.typed);
    console.Keys({Key::F2, Key::Enter});
    size_t before = console.queue.size();
    if (thenEsc) {
      console.Keys({Key::Esc});
    } else {
      FillForm(c.fill);
      console.Keys({Key::F2});
      if (!c.edit) console.Keys({CharKey('n')});
    }
    return console.queue.size() - before;
  }
  // Runs flow on the keys queued and gives the form as it stood at the wait
  // where only the last `rest` of them were left.
  template <class Flow>
  FormSeen SeenWhenLeft(const FormPlace& place, size_t rest, Flow flow) {
    FormSeen seen;
    console.beforeEvent = [&] {
      Record();
      if (console.queue.size() != rest) return;
      seen.fields.clear();
      for (size_t i = 0; i < place.widths.size(); ++i)
        seen.fields.push_back(ScreenText(place.col, place.row + int(i), place.widths[i]));
      seen.col = Video.curX + 1;
      seen.row = Video.curY + 1;
    };
    flow();
    console.beforeEvent = [this] { Record(); };
    return seen;
  }

  std::string shown_;
  std::vector<std::vector<uint16_t>> snapshots;
};
