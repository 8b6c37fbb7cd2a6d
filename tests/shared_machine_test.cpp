// The launcher on a machine other users share: what another user plants at
// the name of a temporary file is never followed or written through, and a
// deletion that went through is reported as done.
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "data/pick_entries.h"
#include "data/record_file.h"
#include "delete_support.h"
#include "editors/config_editor.h"
#include "editors/delete_link_item.h"
#include "editors/delete_menu_item.h"
#include "editors/link_editor.h"
#include "editors/menu_item_editor.h"
#include "platform/dos/dos.h"
#include "state/globals.h"

namespace {

using SharedMachine = DeleteFlows;

// Another user's process holding a file open: it opens it, says so, and
// writes its own bytes at the start and at the end when told to go on.
struct Holder {
  pid_t pid = -1;
  int go = -1;
};

Holder HoldOpen(const std::string& hostPath, const std::string& planted) {
  int ready[2], go[2];
  if (pipe(ready) != 0 || pipe(go) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    close(go[1]);
    int fd = open(hostPath.c_str(), O_RDWR);
    char c = fd >= 0 ? 'r' : 'x';
    if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1 || fd < 0) _exit(1);
    off_t end = lseek(fd, 0, SEEK_END);
    bool ok = pwrite(fd, planted.data(), planted.size(), 0) == ssize_t(planted.size()) &&
              pwrite(fd, planted.data(), planted.size(), end) == ssize_t(planted.size()) && fsync(fd) == 0;
    _exit(ok ? 0 : 1);
  }
  close(ready[1]);
  close(go[0]);
  char c = 0;
  bool opened = pid > 0 && read(ready[0], &c, 1) == 1 && c == 'r';
  close(ready[0]);
  if (!opened) {
    close(go[1]);
    return {pid, -1};
  }
  return {pid, go[1]};
}

// Lets the holder write, and whether it did.
bool Release(Holder& h) {
  char c = 'g';
  bool told = write(h.go, &c, 1) == 1;
  close(h.go);
  int status = 0;
  bool ended = waitpid(h.pid, &status, 0) == h.pid;
  return told && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every path under the directory, and what kind of entry it is.
std::set<std::string>* listing = nullptr;
std::set<std::string> Tree(const std::string& dir) {
  std::set<std::string> out;
  listing = &out;
  nftw(
      dir.c_str(),
      [](const char* p, const struct stat* st, int, struct FTW*) {
        listing->insert(std::string(p) + (S_ISDIR(st->st_mode) ? "/" : ""));
        return 0;
      },
      16, FTW_PHYS);
  listing = nullptr;
  return out;
}

}  // namespace

// MENUFILE.$$$ as another user in the same directory would prepare it: a
// symbolic link to a file of the victim's elsewhere, or a file of their own
// that they keep open to write into once it has become the record file.
TEST_F(SharedMachine, WhatIsPlantedAtTheTemporaryNameIsNeitherFollowedNorKept) {
  MakeDir("ELSEWHERE");
  const std::string victim = "ELSEWHERE/victim", victimBytes = "the victim's own file\n";
  MenuItemRec plantedItem = Item("PLANTED");
  const std::string planted(reinterpret_cast<const char*>(&plantedItem), sizeof plantedItem);
  struct Case {
    const char* what;
    bool links;
    bool symlink;  // else a file held open
  } cases[] = {
      {"menu items, a link to another file", false, true},
      {"menu items, a file held open", false, false},
      {"links, a link to another file", true, true},
      {"links, a file held open", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const char* name = c.links ? "PALUDINE.DBF" : "KESTRAVO.DBF";
    std::string before = c.links ? Bytes(std::vector<LinkRec>{Link("A.TXT"), Link("B.TXT"), Link("C.TXT")})
                                 : Bytes(std::vector<MenuItemRec>{Item("A"), Item("B"), Item("C")});
    std::string expected = c.links ? LinkCompacted(before, 2) : MenuCompacted(before, 2);
    WriteFile(name, before);
    WriteFile(victim, victimBytes, 0666);
    Holder holder;
    if (c.symlink) {
      ASSERT_EQ(symlink(Host(victim).c_str(), Host("MENUFILE.$$$").c_str()), 0);
    } else {
      WriteFile("MENUFILE.$$$", "", 0666);
      holder = HoldOpen(Host("MENUFILE.$$$"), planted);
      ASSERT_GE(holder.go, 0);
    }
    if (c.links)
      LoadEntries(name, kLinkKind);
    else
      LoadEntries(name, kMenuItemKind);
    shown_.clear();
    console.queue.clear();
    console.Type("Y");
    DeleteDone = false;
    if (c.links)
      DeleteLinkItem(LinkFileName.view(), 2);
    else
      DeleteMenuItem(MenuFileName.view(), 2);
    if (!c.symlink) {
      EXPECT_TRUE(Release(holder));
    }

    EXPECT_FALSE(Shown(" ERROR "));
    EXPECT_TRUE(console.queue.empty());
    struct stat st;
    ASSERT_EQ(lstat(Host(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0644u);  // the record file's own, not what was planted
    EXPECT_EQ(ReadFile(name), expected);
    EXPECT_EQ(ReadFile(victim), victimBytes);
    ASSERT_EQ(stat(Host(victim).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_FALSE(Exists("MENUFILE.$$$"));
    EXPECT_EQ(lstat(Host("MENUFILE.$$$").c_str(), &st), -1);
  }
}

// Once the records that remain have the file's name, a directory that cannot
// be flushed or a close that complains changes nothing of that.
TEST_F(SharedMachine, ADeletionWhoseRenameWorkedIsReportedAsDone) {
  for (bool links : {false, true}) {
    const char* name = links ? "PALUDINE.DBF" : "KESTRAVO.DBF";
    std::string before = links ? Bytes(std::vector<LinkRec>{Link("A.TXT"), Link("B.TXT")})
                               : Bytes(std::vector<MenuItemRec>{Item("A"), Item("B")});
    std::string expected = links ? LinkCompacted(before, 1) : MenuCompacted(before, 1);
    auto deleteA = [&](FileOp op, int at) {
      WriteFile(name, before);
      if (links)
        LoadEntries(name, kLinkKind);
      else
        LoadEntries(name, kMenuItemKind);
      FileFaults = FileFaultSeam{};
      FileFaults.op = op;
      FileFaults.at = at;
      shown_.clear();
      console.queue.clear();
      console.Type("Y\r");  // the answer, and a key for a box should one come
      DeleteDone = false;
      if (links)
        DeleteLinkItem(LinkFileName.view(), 1);
      else
        DeleteMenuItem(MenuFileName.view(), 1);
    };
    deleteA(FileOp::Write, 0);
    int renames = FileFaults.calls[int(FileOp::Rename)], closes = FileFaults.calls[int(FileOp::Close)];
    ASSERT_EQ(renames, 1);
    // The last three closes come after the rename: the new file, the directory, the old file.
    struct Fault {
      FileOp op;
      int at;
    };
    std::vector<Fault> faults = {{FileOp::DirFlush, 1}};
    for (int k = closes; k > closes - 3; --k) faults.push_back({FileOp::Close, k});
    for (const Fault& f : faults) {
      SCOPED_TRACE(std::string(name) + (f.op == FileOp::DirFlush ? ": directory flush" : ": close ") +
                   std::to_string(f.at));
      deleteA(f.op, f.at);
      EXPECT_FALSE(Shown(" ERROR "));
      EXPECT_EQ(console.queue.size(), 1u);  // the spare key: no box took it
      EXPECT_FALSE(DeleteDone);
      EXPECT_EQ(ReadFile(name), expected);
      EXPECT_FALSE(Exists("MENUFILE.$$$"));
    }
  }
}

// Another terminal removes the directory the launcher stands in. What would
// have been written there shows its box and is written nowhere else: not in
// C:\ (the mount root here), not in the host's root.
TEST_F(SharedMachine, WithTheCurrentDirectoryGoneNothingIsWrittenInItsPlace) {
  struct Case {
    const char* what;
    void (*fill)(ScriptedConsole& console);
    void (*flow)();
  } cases[] = {
      {"creating a menu item",
       [](ScriptedConsole& k) {
         for (const char* field : {"NEW", "\tED", "\tCOM"}) k.Type(field);
         k.Keys({Key::F2});
       },
       [] { CreateMenuItem(MenuFileName.view(), true); }},
      // The link file is made before the form shows; so is the layout file.
      {"creating a link", [](ScriptedConsole&) {}, [] { CreateLinkFromList(LinkFileName.view()); }},
      {"editing a menu item", [](ScriptedConsole&) {}, [] { EditMenuItem(MenuFileName.view(), 1); }},
      {"deleting a menu item", [](ScriptedConsole&) {}, [] { DeleteMenuItem(MenuFileName.view(), 1); }},
      {"deleting a link", [](ScriptedConsole&) {}, [] { DeleteLinkItem(LinkFileName.view(), 1); }},
      {"changing the layout", [](ScriptedConsole&) {}, [] { EditConfiguration(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeDir("WORK");
    WriteFile("WORK/KESTRAVO.DBF", Bytes(std::vector<MenuItemRec>{Item("A")}));
    WriteFile("WORK/PALUDINE.DBF", Bytes(std::vector<LinkRec>{Link("A.TXT")}));
    Cd("WORK");
    LoadEntries(MenuFileName.view(), kMenuItemKind);
    ASSERT_EQ(std::system(("rm -r '" + Host("WORK") + "'").c_str()), 0);
    std::set<std::string> before = Tree(root_);
    shown_.clear();
    console.queue.clear();
    c.fill(console);
    console.Keys({Key::Enter});  // for the box
    ListDone = DeleteDone = false;
    c.flow();
    EXPECT_TRUE(Shown(" ERROR ") || Shown(" Error ") || Shown(" ERROR! "));
    EXPECT_TRUE(console.queue.empty());
    EXPECT_EQ(Tree(root_), before);
    for (const char* name : {"KESTRAVO.DBF", "PALUDINE.DBF", "KESTRAVO.CFG"}) {
      struct stat st;
      EXPECT_NE(lstat((std::string("/") + name).c_str(), &st), 0) << name;
      EXPECT_NE(lstat(name, &st), 0) << name;  // nor where the launcher stands
    }
    EXPECT_EQ(FrameDepth, 0);
    Cd("");
  }
}

// The files the launcher makes when they are missing (a record file, the
// layout file) are made new: a link of that name that leads nowhere is not
// followed to make the file it names.
TEST_F(SharedMachine, AMissingFileIsNotMadeThroughALinkToNothing) {
  MakeDir("ELSEWHERE");
  const std::string target = Host("ELSEWHERE/made");
  struct Case {
    const char* name;
    bool (*make)(const std::string& name);
  } cases[] = {
      {"KESTRAVO.DBF",
       [](const std::string& name) {
         uint16_t n = 0;
         return AddRecord(name, Item("NEW"), n) == WriteResult::Ok;
       }},
      {"PALUDINE.DBF", [](const std::string& name) { return EnsureRecordFile(name); }},
      {"KESTRAVO.CFG",
       [](const std::string& name) {
         DosFile f;
         bool made = CreateDosFile(name, f) == 0;
         (void)CloseDosFile(f);
         return made;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(symlink(target.c_str(), Host(c.name).c_str()), 0);
    EXPECT_FALSE(c.make(c.name));
    struct stat st;
    EXPECT_NE(lstat(target.c_str(), &st), 0);
    ASSERT_EQ(unlink(Host(c.name).c_str()), 0);
    EXPECT_TRUE(c.make(c.name));  // with the name free it is made
    ASSERT_EQ(lstat(Host(c.name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
  }
}
