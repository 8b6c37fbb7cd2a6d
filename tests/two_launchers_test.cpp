// Two launchers on one record file, each in a process of its own: writers
// take turns, readers never see half a record, a writer that waited for a
// removal writes into the new file, and deleting in one launcher while the
// other edits, runs and deletes loses, doubles or wrongly runs nothing.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "data/config.h"
#include "data/pick_entries.h"
#include "data/record_file.h"
#include "delete_support.h"
#include "editors/config_editor.h"
#include "editors/delete_link_item.h"
#include "editors/delete_menu_item.h"
#include "launch/run_menu_item.h"
#include "platform/keys/keys.h"
#include "state/globals.h"

namespace {

using TwoLaunchers = DeleteFlows;

void SleepMs(int ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

// Whether the process has the host file open.
bool HasOpen(pid_t pid, const std::string& hostPath) {
  std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    char target[4096];
    ssize_t n = readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, size_t(n)) == hostPath) found = true;
  }
  closedir(d);
  return found;
}

// Kills and reaps a child that a failed assertion would leave stopped.
struct ChildGuard {
  pid_t pid = -1;
  ~ChildGuard() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

int WaitExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST_F(TwoLaunchers, AddsInTwoProcessesLoseNoRecord) {
  WriteFile("KESTRAVO.DBF", Bytes(std::vector<MenuItemRec>{Item("FIRST"), Item("")}));
  constexpr int kEach = 40;
  pid_t pids[2];
  for (int p = 0; p < 2; ++p) {
    pids[p] = fork();
    if (pids[p] == 0) {
      for (int i = 0; i < kEach; ++i) {
        uint16_t n = 0;
        if (AddRecord("KESTRAVO.DBF", Item("P" + std::to_string(p) + "-" + std::to_string(i)), n) !=
            WriteResult::Ok)
          _exit(1);
      }
      _exit(0);
    }
    ASSERT_GT(pids[p], 0);
  }
  for (pid_t pid : pids) EXPECT_EQ(WaitExit(pid), 0);
  std::vector<std::string> titles = Titles(ReadFile("KESTRAVO.DBF"));
  std::set<std::string> distinct(titles.begin(), titles.end());
  EXPECT_EQ(titles.size(), size_t(1 + 2 * kEach));
  EXPECT_EQ(distinct.size(), titles.size());
  EXPECT_EQ(titles[0], "FIRST");
}

TEST_F(TwoLaunchers, AReaderWaitsForTheWriterToFinish) {
  MenuItemRec before = Item("OLD"), after = Item("NEW RECORD");
  WriteFile("KESTRAVO.DBF", Bytes(std::vector<MenuItemRec>{before}));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // A writer that takes its time over one record.
    int fd = open(Host("KESTRAVO.DBF").c_str(), O_RDWR);
    if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(ready[1], "x", 1) != 1) _exit(1);
    const char* bytes = reinterpret_cast<const char*>(&after);
    if (pwrite(fd, bytes, 87, 0) != 87) _exit(1);
    SleepMs(150);
    if (pwrite(fd, bytes + 87, 87, 87) != 87) _exit(1);
    _exit(close(fd) == 0 ? 0 : 1);
  }
  ASSERT_GT(pid, 0);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  MenuItemRec read;
  ASSERT_TRUE(ReadRecordOf("KESTRAVO.DBF", 1, read));
  EXPECT_EQ(std::memcmp(&read, &after, sizeof read), 0);
  LoadEntries("KESTRAVO.DBF", kMenuItemKind);
  EXPECT_EQ(PickEntries[1].text, "  NEW RECORD");
  EXPECT_EQ(WaitExit(pid), 0);
  close(ready[0]);
  close(ready[1]);
}

// The other launcher holds the file while it renames a compacted copy over
// it; a rewrite that waited meanwhile must land in the new file, on the
// record it read.
TEST_F(TwoLaunchers, AWriterThatWaitedForARemovalWritesIntoTheNewFile) {
  std::vector<MenuItemRec> items = {Item("A"), Item("B"), Item("C")};
  WriteFile("KESTRAVO.DBF", Bytes(items));
  WriteFile("NEW.DBF", Bytes(std::vector<MenuItemRec>{items[1], items[2]}));
  int held = open(Host("KESTRAVO.DBF").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  MenuItemRec edited = Item("C2");
  int closed[2];
  ASSERT_EQ(pipe(closed), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // The lock stays with the parent's descriptor.
    if (close(held) != 0 || write(closed[1], "x", 1) != 1) _exit(4);
    // C, which the compacted file holds as record 2.
    WriteResult result = RewriteRecordIf("KESTRAVO.DBF", 2, items[2], edited);
    _exit(result == WriteResult::Ok ? 0 : result == WriteResult::Changed ? 1 : 2);
  }
  ASSERT_GT(pid, 0);
  char c;
  ASSERT_EQ(read(closed[0], &c, 1), 1);
  close(closed[0]);
  close(closed[1]);
  // The child has the old file open and waits for its lock.
  for (int i = 0; i < 2000 && !HasOpen(pid, Host("KESTRAVO.DBF")); ++i) SleepMs(1);
  ASSERT_TRUE(HasOpen(pid, Host("KESTRAVO.DBF")));
  ASSERT_EQ(rename(Host("NEW.DBF").c_str(), Host("KESTRAVO.DBF").c_str()), 0);
  ASSERT_EQ(close(held), 0);

  EXPECT_EQ(WaitExit(pid), 0);
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), Bytes(std::vector<MenuItemRec>{items[1], edited}));
}

// The layout file takes the writers' lock too: a save waits for the other
// writer (kestravo-records, another launcher), and the file that writer
// renamed into place is the one it replaces.
TEST_F(TwoLaunchers, ALayoutSaveWaitsForTheOtherWriter) {
  LayoutConfig mine = kDefaultLayout, theirs = kDefaultLayout;
  mine.MenuColumns = 4;
  theirs.MenuColumns = 2;
  WriteFile("KESTRAVO.CFG",
            std::string(reinterpret_cast<const char*>(&kDefaultLayout), sizeof kDefaultLayout));
  WriteFile("NEW.CFG", std::string(reinterpret_cast<const char*>(&theirs), sizeof theirs));
  int held = open(Host("KESTRAVO.CFG").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  int closed[2];
  ASSERT_EQ(pipe(closed), 0);
  pid_t pid = fork();
  if (pid == 0) {
    if (close(held) != 0 || write(closed[1], "x", 1) != 1) _exit(4);
    _exit(SaveConfiguration("KESTRAVO.CFG", mine) ? 0 : 1);
  }
  ASSERT_GT(pid, 0);
  char c;
  ASSERT_EQ(read(closed[0], &c, 1), 1);
  close(closed[0]);
  close(closed[1]);
  for (int i = 0; i < 2000 && !HasOpen(pid, Host("KESTRAVO.CFG")); ++i) SleepMs(1);
  ASSERT_TRUE(HasOpen(pid, Host("KESTRAVO.CFG")));
  SleepMs(20);  // time for a save that does not wait to be done
  ASSERT_EQ(rename(Host("NEW.CFG").c_str(), Host("KESTRAVO.CFG").c_str()), 0);
  ASSERT_EQ(close(held), 0);
  EXPECT_EQ(WaitExit(pid), 0);
  EXPECT_EQ(ReadFile("KESTRAVO.CFG"), std::string(reinterpret_cast<const char*>(&mine), sizeof mine));
}

// Launcher A opens the layout form where there is no KESTRAVO.CFG (the form
// makes it, empty); while A's form is open another launcher saves its layout
// there, or another program writes into the empty file; then A leaves its
// form with Esc. What the other one wrote stays.
TEST_F(TwoLaunchers, TheLayoutFormsEscKeepsWhatAnotherSavedMeanwhile) {
  const std::string theirs = "\x09\x03\x01\x05\x03\x04";
  struct Case {
    const char* what;
    bool inPlace;  // written into the file A made, not renamed over it
  } cases[] = {{"another launcher's form saves", false}, {"another program writes the file", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(Host("KESTRAVO.CFG").c_str());
    int other = -1;
    console.queue.clear();
    console.Keys({Key::Esc});
    console.beforeEvent = [&] {
      if (other >= 0) return;
      ASSERT_TRUE(Exists("KESTRAVO.CFG"));
      if (c.inPlace) {
        int fd = open(Host("KESTRAVO.CFG").c_str(), O_WRONLY);
        other = fd >= 0 && pwrite(fd, theirs.data(), theirs.size(), 0) == ssize_t(theirs.size()) ? 0 : 1;
        if (fd >= 0) close(fd);
        return;
      }
      pid_t pid = fork();
      if (pid == 0) {
        // B's own form: the first field becomes 9, then F2.
        other = 0;  // B's waits come here too, and go on
        console.queue.clear();
        console.Keys({Key::Del, Key::Del});
        console.Type("9");
        console.Keys({Key::F2});
        EditConfiguration();
        _exit(console.queue.empty() ? 0 : 1);
      }
      other = pid > 0 ? WaitExit(pid) : 2;
    };
    EditConfiguration();
    EXPECT_EQ(other, 0);
    EXPECT_TRUE(console.queue.empty());
    ASSERT_TRUE(Exists("KESTRAVO.CFG"));
    EXPECT_EQ(ReadFile("KESTRAVO.CFG"), theirs);
  }
  // Alone, A's Esc takes the file it made away again.
  unlink(Host("KESTRAVO.CFG").c_str());
  console.beforeEvent = nullptr;
  console.Keys({Key::Esc});
  EditConfiguration();
  EXPECT_FALSE(Exists("KESTRAVO.CFG"));
}

// Launcher A deletes menu items and links by record number; launcher B, on
// the same files at the same time, edits, runs and deletes menu items. Each
// writes down what it did; at the end every item is there exactly once unless
// one of them deleted it, with all of B's edits, and every run was of the
// item B chose.
TEST_F(TwoLaunchers, DeletingWhileTheOtherEditsRunsAndDeletesLosesNothing) {
  constexpr int kItems = 40, kLinks = 20;
  std::vector<MenuItemRec> items;
  for (int i = 0; i < kItems; ++i) {
    std::string title = "I" + std::to_string(10 + i);
    MenuItemRec r = Item(title);
    r.Parameters = title + " 0";  // the edit count follows the title
    items.push_back(r);
  }
  std::vector<LinkRec> links;
  for (int i = 0; i < kLinks; ++i) links.push_back(Link("L" + std::to_string(10 + i) + ".TXT"));
  WriteFile("KESTRAVO.DBF", Bytes(items));
  WriteFile("PALUDINE.DBF", Bytes(links));

  // One launcher's session; what it did goes to its journal, one line a step.
  auto session = [this](char who, int steps) {
    console.onEmpty = [](const std::string&) { _exit(3); };
    std::ofstream journal(Host(std::string("journal-") + who));
    unsigned seed = who == 'A' ? 7 : 11;
    auto random = [&seed](unsigned n) { return (seed = seed * 1103515245u + 12345u) / 65536u % n; };
    bool waited = false;
    console.beforeEvent = [&] {
      shown_ += ScreenDump();
      // While a list or a question waits, the other launcher goes on.
      if (!waited) SleepMs(int(random(4)));
      waited = true;
    };
    auto listedTitle = [](uint16_t record) {
      for (int i = 1; i <= PickCount; ++i)
        if (PickEntries[i].record == record) return PickEntries[i].text.str().substr(2);
      return std::string();
    };
    for (int step = 0; step < steps; ++step) {
      int what = who == 'A' ? int(step % 2) * 3 : int(random(3));  // A: 0 items, 3 links
      shown_.clear();
      waited = false;
      console.queue.clear();
      if (what == 3) {
        LoadEntries("PALUDINE.DBF", kLinkKind);
        if (NoItems) continue;
        uint16_t n = PickEntries[1 + random(PickCount)].record;
        std::string doc = listedTitle(n);
        SleepMs(int(random(3)));
        console.Type("Y\r");
        DeleteLinkItem(LinkFileName.view(), uint16_t(n));
        if (shown_.find(" ERROR ") == std::string::npos) journal << "L " << doc << "\n";
        continue;
      }
      LoadEntries("KESTRAVO.DBF", kMenuItemKind);
      if (NoItems) continue;
      uint16_t n = PickEntries[1 + random(PickCount)].record;
      std::string title = listedTitle(n);
      SleepMs(int(random(3)));
      if (what == 0) {  // delete by record number
        console.Type("Y\r");
        DeleteMenuItem(MenuFileName.view(), uint16_t(n));
        if (shown_.find(" ERROR ") == std::string::npos) journal << "D " << title << "\n";
      } else if (what == 1) {  // edit: read, change, write back only over what was read
        MenuItemRec read;
        if (!ReadRecordOf("KESTRAVO.DBF", n, read) || !StillListed(n, read)) continue;
        SleepMs(int(random(3)));
        std::istringstream params(read.Parameters.str());
        std::string t;
        int count = 0;
        params >> t >> count;
        MenuItemRec edited = read;
        edited.Parameters = t + " " + std::to_string(count + 1);
        if (RewriteRecordIf("KESTRAVO.DBF", n, read, edited) == WriteResult::Ok) journal << "E " << t << "\n";
      } else {  // run the first entry of the list
        console.Keys({Key::Enter, Key::Enter});
        ListDone = false;
        RunMenuItem();
        bool boxed =
            shown_.find(" ERROR ") != std::string::npos || shown_.find(" ATTENTION ") != std::string::npos;
        if (!boxed) journal << "R " << listedTitle(ChosenRecord) << "\n";
      }
    }
    journal.close();
    _exit(journal ? 0 : 4);
  };

  pid_t a = fork();
  if (a == 0) session('A', 24);
  ASSERT_GT(a, 0);
  pid_t b = fork();
  if (b == 0) session('B', 45);
  ASSERT_GT(b, 0);
  EXPECT_EQ(WaitExit(a), 0);
  EXPECT_EQ(WaitExit(b), 0);

  std::multiset<std::string> deleted, deletedLinks;
  std::map<std::string, int> edits;
  std::vector<std::string> runs;
  for (const char* journal : {"journal-A", "journal-B"}) {
    std::istringstream in(ReadFile(journal));
    std::string kind, name;
    while (in >> kind >> name) {
      if (kind == "D") deleted.insert(name);
      if (kind == "L") deletedLinks.insert(name);
      if (kind == "E") ++edits[name];
      if (kind == "R") runs.push_back(name);
    }
  }
  EXPECT_GT(deleted.size(), 5u);
  EXPECT_FALSE(edits.empty());
  EXPECT_FALSE(runs.empty());

  // Menu items: each once, unless deleted (and then by one launcher only).
  std::map<std::string, int> present;
  std::string file = ReadFile("KESTRAVO.DBF");
  ASSERT_EQ(file.size() % 174, 0u);
  for (size_t at = 0; at < file.size(); at += 174) {
    MenuItemRec r;
    std::memcpy(&r, file.data() + at, sizeof r);
    std::istringstream params(r.Parameters.str());
    std::string t;
    int count = -1;
    params >> t >> count;
    EXPECT_EQ(t, r.Title.str());
    EXPECT_EQ(count, edits[t]) << t;
    ++present[r.Title.str()];
  }
  for (const MenuItemRec& r : items) {
    std::string t = r.Title.str();
    EXPECT_LE(deleted.count(t), 1u) << t;
    EXPECT_EQ(present[t], deleted.count(t) ? 0 : 1) << t;
  }
  EXPECT_EQ(file.size() / 174 + deleted.size(), size_t(kItems));

  // Links, deleted beside the menu items through the same MENUFILE.$$$.
  std::string linkFile = ReadFile("PALUDINE.DBF");
  std::multiset<std::string> linksLeft;
  for (size_t at = 0; at + 233 <= linkFile.size(); at += 233) {
    LinkRec r;
    std::memcpy(&r, linkFile.data() + at, sizeof r);
    linksLeft.insert(r.DocumentName.str());
  }
  EXPECT_EQ(linkFile.size(), (kLinks - deletedLinks.size()) * 233);
  for (const LinkRec& r : links) {
    std::string d = r.DocumentName.str();
    EXPECT_EQ(linksLeft.count(d) + deletedLinks.count(d), 1u) << d;
  }

  // Each run ran the item chosen: the program wrote that item's parameters.
  std::istringstream ran(ReadFile("run.log"));
  std::string line;
  size_t i = 0;
  while (std::getline(ran, line)) {
    ASSERT_LT(i, runs.size()) << line;
    EXPECT_EQ(line.substr(0, line.find(' ')), runs[i]) << "run " << i;
    ++i;
  }
  EXPECT_EQ(i, runs.size());
  EXPECT_FALSE(Exists("MENUFILE.$$$"));
}

// A menu item removal holds MENUFILE.$$$, written and about to be renamed,
// when a link removal in the same directory starts: the second waits, then
// makes a temporary file of its own instead of emptying the first one's.
TEST_F(TwoLaunchers, TwoRemovalsInOneDirectoryTakeTurnsWithTheTemporaryFile) {
  std::vector<MenuItemRec> items = {Item("A"), Item("B"), Item("C")};
  std::vector<LinkRec> links = {Link("A.TXT"), Link("B.TXT")};
  WriteFile("KESTRAVO.DBF", Bytes(items));
  WriteFile("PALUDINE.DBF", Bytes(links));

  auto removal = [](bool link, bool stopBeforeRename) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    FileFaults = FileFaultSeam{};
    if (stopBeforeRename) {
      FileFaults.op = FileOp::Rename;
      FileFaults.at = 1;
      FileFaults.stop = true;
    }
    RecordRemoval r;
    RemoveOutcome begun;
    if (link) {
      LinkRec first;
      begun = ReadRecordOf("PALUDINE.DBF", 1, first) ? BeginRemoval("PALUDINE.DBF", 1, first, r)
                                                     : RemoveOutcome::ReadFailed;
    } else {
      MenuItemRec first;
      begun = ReadRecordOf("KESTRAVO.DBF", 1, first) ? BeginRemoval("KESTRAVO.DBF", 1, first, r)
                                                     : RemoveOutcome::ReadFailed;
    }
    _exit(begun == RemoveOutcome::Ready && FinishRemoval(r) == RemoveOutcome::Removed ? 0 : 1);
  };
  pid_t first = removal(false, true);
  ASSERT_GT(first, 0);
  ChildGuard firstGuard{first};
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, WUNTRACED), first);
  ASSERT_TRUE(WIFSTOPPED(status));

  pid_t second = removal(true, false);
  ASSERT_GT(second, 0);
  ChildGuard secondGuard{second};
  // The second waits for its turn on the directory, its file locked.
  for (int i = 0; i < 2000 && !(HasOpen(second, root_) && HasOpen(second, Host("PALUDINE.DBF"))); ++i)
    SleepMs(1);
  ASSERT_TRUE(HasOpen(second, root_));
  EXPECT_FALSE(HasOpen(second, Host("MENUFILE.$$$")));
  kill(first, SIGCONT);

  EXPECT_EQ(WaitExit(first), 0);
  EXPECT_EQ(WaitExit(second), 0);
  firstGuard.pid = secondGuard.pid = -1;
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), Bytes(std::vector<MenuItemRec>{items[1], items[2]}));
  EXPECT_EQ(ReadFile("PALUDINE.DBF"), Bytes(std::vector<LinkRec>{links[1]}));
  EXPECT_FALSE(Exists("MENUFILE.$$$"));
}
