// What the user is told after a write or a read went wrong is what the files
// hold: a record written whose flush failed is reported written, a removal
// that cannot finish is undone, a record file that is there but cannot be
// read or written is named with why, and a full file names its limit.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/pick_entries.h"
#include "data/record_file.h"
#include "delete_support.h"
#include "editors/delete_link_item.h"
#include "editors/delete_menu_item.h"
#include "editors/link_editor.h"
#include "editors/menu_item_editor.h"
#include "platform/keys/keys.h"
#include "state/globals.h"

namespace {

// The key texts of a file's whole records, in file order.
std::vector<std::string> Keys(const std::string& file, bool links) {
  std::vector<std::string> out;
  size_t size = links ? 233 : 174;
  for (size_t at = 0; at + size <= file.size(); at += size)
    out.push_back(std::string(file.data() + at + 1, size_t(uint8_t(file[at]))));
  return out;
}

class FileOutcomes : public DeleteFlows {
 protected:
  // Each field's text, Tab between them.
  void Fill(const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
      console.Type(fields[i]);
      if (i + 1 < fields.size()) console.Keys({Key::Tab});
    }
  }
  const char* FileOf(bool links) const { return links ? "PALUDINE.DBF" : "KESTRAVO.DBF"; }
  void Load(bool links) {
    if (links)
      LoadEntries(FileOf(true), kLinkKind);
    else
      LoadEntries(FileOf(false), kMenuItemKind);
  }
};

// Every flush fails, as on a disk that has begun to fail. Each flow says
// what the file holds afterwards, and it holds exactly that; doing what the
// box leaves to do (nothing after a write, the delete again after one that
// was undone) leaves every item in the file once.
TEST_F(FileOutcomes, AFailedFlushIsToldAsWhatTheFileHolds) {
  struct Case {
    const char* what;
    bool links;
    std::function<void()> flow;  // its keys queued and run
    std::string message;
    std::vector<std::string> held;  // the file's keys afterwards
    std::function<void()> again;    // what the box leaves to do, on a disk that is well again
    std::vector<std::string> heldThen;
  };
  using Flow = void (*)(std::string_view, uint16_t);
  // Record 2's key field becomes "Z..." in the edit form, saved, and a key for the box.
  auto edit = [this](Flow flow, std::string_view file) {
    return [this, flow, file] {
      console.Keys({Key::Del});
      console.Type("Z");
      console.Keys({Key::F2, Key::Enter});
      flow(file, 2);
    };
  };
  // Record 1 deleted: the answer, and a key for the box when one is to come.
  auto remove = [this](Flow flow, std::string_view file, const char* keys) {
    return [this, flow, file, keys] {
      console.Type(keys);
      flow(file, 1);
    };
  };
  const std::string_view menu = MenuFileName.view(), links = LinkFileName.view();
  const std::string kChange = " The change was written, but the disk reported an error. ";
  const std::vector<Case> cases = {
      {"Setup of a menu item",
       false,
       [this] {
         Fill({"c", "show", "exe"});
         console.Keys({Key::F2, Key::Enter, CharKey('n')});  // the box, then no other item
         CreateMenuItem(MenuFileName.view(), false);
       },
       " The item was written, but the disk reported an error. ",
       {"A", "B", "C"},
       nullptr,
       {}},
      {"Setup of a link",
       true,
       [this] {
         Fill({"c.txt", "", "show.exe"});
         console.Keys({Key::F2, Key::Enter});
         CreateLinkFromList(LinkFileName.view());
       },
       " The link was written, but the disk reported an error. ",
       {"A.TXT", "B.TXT", "C.TXT"},
       nullptr,
       {}},
      {"Edit of a menu item", false, edit(EditMenuItem, menu), kChange, {"A", "Z"}, nullptr, {}},
      {"Edit of a link", true, edit(EditLinkItem, links), kChange, {"A.TXT", "Z.TXT"}, nullptr, {}},
      {"Delete of a menu item",
       false,
       remove(DeleteMenuItem, menu, "Y\r"),
       " Error writing to KESTRAVO.DBF",
       {"A", "B"},
       remove(DeleteMenuItem, menu, "Y"),
       {"B"}},
      {"Delete of a link",
       true,
       remove(DeleteLinkItem, links, "Y\r"),
       " Error writing to PALUDINE.DBF",
       {"A.TXT", "B.TXT"},
       remove(DeleteLinkItem, links, "Y"),
       {"B.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("KESTRAVO.DBF", Bytes(std::vector<MenuItemRec>{Item("A"), Item("B")}));
    WriteFile("PALUDINE.DBF", Bytes(std::vector<LinkRec>{Link("A.TXT"), Link("B.TXT")}));
    Load(c.links);
    shown_.clear();
    console.queue.clear();
    FileFaults = FileFaultSeam{};
    FileFaults.op = FileOp::Flush;
    FileFaults.at = 1;
    FileFaults.onward = true;
    c.flow();
    int flushes = FileFaults.calls[int(FileOp::Flush)];
    FileFaults = FileFaultSeam{};
    EXPECT_GT(flushes, 0);
    EXPECT_TRUE(Shown(c.message)) << shown_;
    EXPECT_FALSE(Shown("not saved"));
    EXPECT_TRUE(console.queue.empty());
    EXPECT_EQ(Keys(ReadFile(FileOf(c.links)), c.links), c.held);
    EXPECT_EQ(FrameDepth, 0);
    if (!c.again) continue;
    Load(c.links);
    shown_.clear();
    c.again();
    EXPECT_FALSE(Shown(" ERROR "));
    EXPECT_TRUE(console.queue.empty());
    EXPECT_EQ(Keys(ReadFile(FileOf(c.links)), c.links), c.heldThen);
  }
}

// A record file that is there but cannot be read, or stays locked, is named
// with why, both at the list and at Setup's write after it; a name that is
// no regular file lists as nothing there and refuses the write with why.
// The file is left as it was.
TEST_F(FileOutcomes, AFileThatIsThereButCannotBeUsedIsNamed) {
  const std::string items = Bytes(std::vector<MenuItemRec>{Item("A")});
  struct Case {
    const char* what;
    const char* listed;   // the list's box
    const char* written;  // Setup's box
  } cases[] = {
      {"unreadable", " Cannot read KESTRAVO.DBF: access denied ",
       " Cannot write KESTRAVO.DBF: access denied "},
      {"locked", " Cannot read KESTRAVO.DBF: locked by another program ",
       " Cannot write KESTRAVO.DBF: locked by another program "},
      {"every read fails", " Cannot read KESTRAVO.DBF: the disk reported an error ",
       " Error Encountered reading KESTRAVO.DBF! The item was not saved. "},
      {"a FIFO", " No MENU Item! Use the \"SETUP\" Option ", " Cannot write KESTRAVO.DBF: not a file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string what = c.what;
    unlink(Host("KESTRAVO.DBF").c_str());
    if (what == "a FIFO")
      ASSERT_EQ(mkfifo(Host("KESTRAVO.DBF").c_str(), 0600), 0);
    else
      WriteFile("KESTRAVO.DBF", items, what == "unreadable" ? 0 : 0600);
    int held = -1;
    if (what == "locked") {
      held = open(Host("KESTRAVO.DBF").c_str(), O_RDONLY);
      ASSERT_EQ(flock(held, LOCK_EX), 0);
    }
    // The list, then the form filled and saved, each with a key for its box.
    auto check = [&] {
      console.queue.clear();
      shown_.clear();
      FileFaults = FileFaultSeam{};
      if (what == "every read fails") {
        FileFaults.op = FileOp::Read;
        FileFaults.at = 1;
        FileFaults.onward = true;
      }
      console.Keys({Key::Enter});
      EditMenuItem(MenuFileName.view(), 0);
      std::string list = shown_;
      shown_.clear();
      Fill({"c", "show", "exe"});
      console.Keys({Key::F2, Key::Enter});
      CreateMenuItem(MenuFileName.view(), false);
      FileFaults = FileFaultSeam{};
      bool ok = list.find(c.listed) != std::string::npos && Shown(c.written) && console.queue.empty() &&
                FrameDepth == 0;
      if (!ok) std::fprintf(stderr, "%s\n%s", list.c_str(), shown_.c_str());
      return ok;
    };
    // Root reads whatever the mode says, but not another user: then the
    // flows run in a child as nobody, the file root's.
    if (what == "unreadable" && geteuid() == 0) {
      ASSERT_EQ(chmod(root_.substr(0, root_.rfind('/')).c_str(), 0711), 0);
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) _exit(setgid(65534) == 0 && setuid(65534) == 0 && check() ? 0 : 1);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
      EXPECT_TRUE(check());
    }
    if (held >= 0) close(held);
    if (what != "a FIFO") {
      ASSERT_EQ(chmod(Host("KESTRAVO.DBF").c_str(), 0600), 0);
      EXPECT_EQ(ReadFile("KESTRAVO.DBF"), items);
    }
  }
}

// Record numbers end at 65,535: a file whose first 65,535 records are all in
// use takes no more, whatever lies behind them, and Setup names the limit.
TEST_F(FileOutcomes, AFullFileNamesItsLimit) {
  const std::string used = Bytes(std::vector<MenuItemRec>{Item("X")});
  const std::string free = Bytes(std::vector<MenuItemRec>{Item("")});
  std::string full;
  full.reserve(65536 * used.size());
  for (int i = 0; i < 65535; ++i) full += used;
  const MenuItemRec added = Item("NEW");
  for (const std::string& before : {full, full + free}) {
    SCOPED_TRACE(before.size() / 174);
    WriteFile("KESTRAVO.DBF", before);
    uint16_t n = 0;
    EXPECT_EQ(AddRecord("KESTRAVO.DBF", added, n), WriteResult::Full);
    shown_.clear();
    Fill({"new", "show", "exe"});
    console.Keys({Key::F2, Key::Enter});
    CreateMenuItem(MenuFileName.view(), false);
    EXPECT_TRUE(Shown(" KESTRAVO.DBF is full: 65,535 records at most "));
    EXPECT_TRUE(console.queue.empty());
    EXPECT_TRUE(ReadFile("KESTRAVO.DBF") == before);
  }
  // The last number free: the record goes there.
  std::string lastFree = full.substr(0, full.size() - used.size()) + free;
  WriteFile("KESTRAVO.DBF", lastFree);
  uint16_t n = 0;
  EXPECT_EQ(AddRecord("KESTRAVO.DBF", added, n), WriteResult::Ok);
  EXPECT_EQ(n, 65535);
  MenuItemRec read;
  ASSERT_TRUE(ReadRecordOf("KESTRAVO.DBF", 65535, read));
  EXPECT_EQ(read.Title, "NEW");
}

}  // namespace
