// Deleting menu items and links over real record files: the lists, the
// password and the confirmation, the blank-and-compact removal and what it
// leaves on disk when a write, flush, close or rename fails or the launcher
// is killed, and two launchers working on one file.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/startup.h"
#include "data/link_file.h"
#include "data/menu_file.h"
#include "data/pick_entries.h"
#include "data/record_file.h"
#include "delete_support.h"
#include "editors/delete_link_item.h"
#include "editors/delete_menu_item.h"
#include "launch/run_linked_file.h"
#include "launch/run_menu_item.h"
#include "platform/dos/files.h"
#include "state/globals.h"

// Each round writes a fresh file, picks from the sorted list, answers y and compares the bytes
// left on disk with a result worked out from the bytes before.
TEST_F(DeleteFlows, TheDeleteMenuListRemovesTheChosenItemAndDropsBlankRecords) {
  struct Case {
    const char* what;
    std::vector<MenuItemRec> records;
    // A blank record sorts ahead of the titles and takes an entry of its own. In the second case
    // two Downs go past the blank and A to B, which is record 2 in the file.
    int downs;  // from the first entry of the sorted list
    size_t record;
    bool done;  // DeleteDone: nothing remains
  } cases[] = {
      {"the only record", {Item("ONLY")}, 0, 1, true},
      {"record 2 of 5, a blank record after it",
       {Item("A"), Item("B"), Item(""), Item("C"), Item("D"), Item("E")},
       2,
       2,
       false},
      {"the last record", {Item("A"), Item("B"), Item("C")}, 2, 3, false},
  };
  for (const Case& c : cases) {
    std::string before = Bytes(c.records);
    WriteFile("KESTRAVO.DBF", before);
    DeleteDone = false;
    console.queue.clear();
    for (int i = 0; i < c.downs; ++i) console.Keys({Key::Down});
    console.Keys({Key::Enter});
    console.Type("y");
    // Record number 0 asks for the list; a number above 0 names the record and goes straight to
    // the password or the question, as later tests do.
    DeleteMenuItem(MenuFileName.view(), 0);
    EXPECT_EQ(ReadFile("KESTRAVO.DBF"), MenuCompacted(before, c.record)) << c.what;
    EXPECT_EQ(DeleteDone, c.done) << c.what;
    EXPECT_FALSE(Exists("MENUFILE.$$$")) << c.what;
    EXPECT_EQ(FrameDepth, 0) << c.what;
    // No key may be left over: one that remains means a prompt that was expected did not appear.
    EXPECT_TRUE(console.queue.empty()) << c.what;
  }
  EXPECT_TRUE(Shown(" This Menu Item is to be DELETED "));
  EXPECT_TRUE(Shown(" ONLY "));
  EXPECT_EQ(ReadFile("KESTRAVO.DBF").size(), 2u * 174);

  // The list and Esc.
  shown_.clear();
  console.Keys({Key::Esc});
  DeleteDone = false;
  DeleteMenuItem(MenuFileName.view(), 0);
  // Two records remain, so here DeleteDone tells that the list was left with Esc.
  EXPECT_TRUE(DeleteDone);
  EXPECT_TRUE(Shown(" DELETE MENU "));
}

TEST_F(DeleteFlows, TheDeleteLinkListRemovesTheChosenLink) {
  std::vector<LinkRec> links = {Link("B.TXT"), Link(""), Link("A.TXT"), Link("C.TXT")};
  std::string before = Bytes(links);
  WriteFile("PALUDINE.DBF", before);
  console.Keys({Key::Down, Key::Down, Key::Enter});  // blank, A.TXT, B.TXT
  console.Type("Y");
  DeleteLinkItem(LinkFileName.view(), 0);
  // The sorted entries are blank, A.TXT, B.TXT, C.TXT, so the choice is record 1; the blank record
  // 2 goes with it.
  EXPECT_EQ(ReadFile("PALUDINE.DBF"), LinkCompacted(before, 1));
  EXPECT_FALSE(DeleteDone);
  EXPECT_EQ(FrameDepth, 0);
  EXPECT_TRUE(Shown(" DELETE LINK "));
  EXPECT_TRUE(Shown(" B.TXT "));
  EXPECT_TRUE(Shown(" This Link Item is to be DELETED "));
  EXPECT_FALSE(Exists("MENUFILE.$$$"));
}

TEST_F(DeleteFlows, EmptyOrMissingFilesSayThereIsNothingToDelete) {
  for (bool present : {false, true}) {
    if (present) {
      WriteFile("KESTRAVO.DBF", "");
      WriteFile("PALUDINE.DBF", "");
    }
    shown_.clear();
    // One Enter for each of the two message boxes.
    console.Keys({Key::Enter, Key::Enter});
    DeleteDone = false;
    DeleteMenuItem(MenuFileName.view(), 0);
    EXPECT_TRUE(DeleteDone);
    EXPECT_TRUE(Shown(" No Menu Item! Use the \"SETUP\" Option "));
    // Reset between the two calls, so that the link flow has to set it by itself.
    DeleteDone = false;
    DeleteLinkItem(LinkFileName.view(), 0);
    EXPECT_TRUE(DeleteDone);
    EXPECT_TRUE(Shown(" No LINKED File! Use the \"SETUP\" Option "));
    EXPECT_EQ(FrameDepth, 0);
  }
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), "");
}

TEST_F(DeleteFlows, OnlyYesAndTheRightPasswordDelete) {
  struct Case {
    const char* what;
    const char* password;
    std::string typed;  // then Enter; empty: no prompt expected
    const char* answer;
    bool deleted;
    const char* message;  // or empty
  } cases[] = {
      {"N", "", "", "n", false, ""},
      {"Enter", "", "", "\r", false, ""},
      {"Esc", "", "", "\x1b", false, ""},
      {"password prompt escaped", "Secret", "\x1b", "", false, ""},
      {"wrong password", "Secret", "secret\r", "", false, " You have supplied an Invalid Password!! "},
      {"right password with blanks around it", "Secret", "  Secret \r", "Y", true, ""},
  };
  for (const Case& c : cases) {
    std::string before = Bytes(std::vector<MenuItemRec>{Item("A"), Item("B", c.password)});
    WriteFile("KESTRAVO.DBF", before);
    LoadEntries("KESTRAVO.DBF", kMenuItemKind);
    shown_.clear();
    console.queue.clear();
    DeleteDone = false;
    console.Type(c.typed);
    console.Type(c.answer);
    if (*c.message) console.Keys({Key::Enter});
    DeleteMenuItem(MenuFileName.view(), 2);
    EXPECT_EQ(ReadFile("KESTRAVO.DBF"), c.deleted ? MenuCompacted(before, 2) : before) << c.what;
    EXPECT_FALSE(DeleteDone) << c.what;
    EXPECT_TRUE(console.queue.empty()) << c.what;
    EXPECT_EQ(Shown(" ERROR "), *c.message != 0) << c.what;
    if (*c.message) {
      EXPECT_TRUE(Shown(c.message)) << c.what;
    }
  }
}

TEST_F(DeleteFlows, LinkPasswordsCountTheirFirstFifteenCharacters) {
  struct Case {
    const char* typed;
    bool deleted;
  } cases[] = {
      {"ABCDEFGHIJKLMNO", true},
      {"ABCDEFGHIJKLMNOPQRS", true},  // what is past 15 is not compared
      {"ABCDEFGHIJKLMN", false},
      {"abcdefghijklmno", false},
  };
  for (const Case& c : cases) {
    std::string before = Bytes(std::vector<LinkRec>{Link("A.TXT", "ABCDEFGHIJKLMNO"), Link("B.TXT")});
    WriteFile("PALUDINE.DBF", before);
    LoadEntries("PALUDINE.DBF", kLinkKind);
    console.queue.clear();
    shown_.clear();
    console.Type(std::string(c.typed) + "\r");
    console.Type(c.deleted ? "Y" : "\r");
    DeleteLinkItem(LinkFileName.view(), 1);
    EXPECT_EQ(ReadFile("PALUDINE.DBF"), c.deleted ? LinkCompacted(before, 1) : before) << c.typed;
    EXPECT_EQ(Shown(" You have supplied an Invalid Password!! "), !c.deleted) << c.typed;
  }
}

TEST_F(DeleteFlows, AFileAlongThePathIsCompactedInItsOwnDirectoryOverAnOldTemporaryFile) {
  // Found beside the launcher, not in the current directory; a MENUFILE.$$$
  // left by an earlier failure lies there, larger and open to everyone.
  std::string before = Bytes(std::vector<MenuItemRec>{Item("A"), Item("B"), Item("C")});
  WriteFile("LAUNCHER/KESTRAVO.DBF", before, 0640);
  WriteFile("LAUNCHER/MENUFILE.$$$", std::string(5000, 'z'), 0666);
  LoadEntries("C:\\LAUNCHER\\KESTRAVO.DBF", kMenuItemKind);
  console.Type("Y");
  DeleteMenuItem(MenuFileName.view(), 1);
  EXPECT_EQ(ReadFile("LAUNCHER/KESTRAVO.DBF"), MenuCompacted(before, 1));
  EXPECT_FALSE(Exists("LAUNCHER/MENUFILE.$$$"));
  EXPECT_FALSE(Exists("MENUFILE.$$$"));
  EXPECT_FALSE(Exists("KESTRAVO.DBF"));
  struct stat st;
  ASSERT_EQ(stat(Host("LAUNCHER/KESTRAVO.DBF").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, geteuid());

  // The link file, found the same way, shares the name of the temporary file.
  std::string links = Bytes(std::vector<LinkRec>{Link("A.TXT"), Link("B.TXT")});
  WriteFile("LAUNCHER/PALUDINE.DBF", links, 0604);
  WriteFile("LAUNCHER/MENUFILE.$$$", "old");
  LoadEntries("C:\\LAUNCHER\\PALUDINE.DBF", kLinkKind);
  console.Type("Y");
  DeleteLinkItem(LinkFileName.view(), 2);
  EXPECT_EQ(ReadFile("LAUNCHER/PALUDINE.DBF"), LinkCompacted(links, 2));
  EXPECT_FALSE(Exists("LAUNCHER/MENUFILE.$$$"));
  ASSERT_EQ(stat(Host("LAUNCHER/PALUDINE.DBF").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST_F(DeleteFlows, ALinkedFileIsCompactedWhereItLiesAndTheLinkStays) {
  std::string before = Bytes(std::vector<MenuItemRec>{Item("A"), Item("B")});
  WriteFile("LAUNCHER/REAL.DBF", before, 0640);
  ASSERT_EQ(symlink(Host("LAUNCHER/REAL.DBF").c_str(), Host("KESTRAVO.DBF").c_str()), 0);
  LoadEntries("KESTRAVO.DBF", kMenuItemKind);
  console.Type("Y");
  DeleteMenuItem(MenuFileName.view(), 1);
  struct stat st;
  ASSERT_EQ(lstat(Host("KESTRAVO.DBF").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile("LAUNCHER/REAL.DBF"), MenuCompacted(before, 1));
  EXPECT_FALSE(Exists("MENUFILE.$$$"));
  EXPECT_FALSE(Exists("LAUNCHER/MENUFILE.$$$"));
}

// A console that lets the test look at the files at each Present.
struct WatchedConsole : ScriptedConsole {
  std::function<void()> onPresent;
  void Present() override {
    // The base class runs first, so the callback sees the files as they are once the frame has
    // been sent.
    ScriptedConsole::Present();
    if (onPresent) onPresent();
  }
};

// The progress frame reaches the terminal while the file is still whole: a
// slow disk does not freeze the screen on the confirmation.
TEST_F(DeleteFlows, TheProgressFrameIsShownBeforeTheCompactionBegins) {
  std::string menu = Bytes(std::vector<MenuItemRec>{Item("A"), Item("B")});
  std::string links = Bytes(std::vector<LinkRec>{Link("A.TXT"), Link("B.TXT")});
  const struct {
    const char* file;
    const std::string& before;
    const char* progress;
    std::function<void()> flow;
    std::string after;
  } cases[] = {
      {"KESTRAVO.DBF", menu, "Deleting A ... ", [] { DeleteMenuItem(MenuFileName.view(), 0); },
       MenuCompacted(menu, 1)},
      {"PALUDINE.DBF", links, "Deleting A.TXT ... ", [] { DeleteLinkItem(LinkFileName.view(), 0); },
       LinkCompacted(links, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(c.file, c.before);
    WatchedConsole watched;
    watched.Keys({Key::Enter});
    watched.Type("Y");
    std::vector<std::string> atProgress;  // the file, and the temporary one, when the frame was shown
    watched.onPresent = [&] {
      // Frames without the progress text are passed over; each frame with it adds two entries, so
      // a size of 2 means exactly one such frame.
      if (ScreenDump().find(c.progress) == std::string::npos) return;
      atProgress.push_back(ReadFile(c.file));
      atProgress.push_back(Exists("MENUFILE.$$$") ? ReadFile("MENUFILE.$$$") : "none");
    };
    SetConsole(&watched);
    DeleteDone = false;
    c.flow();
    // Goes back to the usual console before the ASSERT, which may return early, because watched
    // ends with this round.
    SetConsole(&console);
    ASSERT_EQ(atProgress.size(), 2u) << "the progress frame was shown once";
    EXPECT_EQ(atProgress[0], c.before) << "nothing blanked yet";
    // Empty and not "none": the temporary file has been created by now but holds nothing.
    EXPECT_EQ(atProgress[1], "") << "nothing copied yet";
    EXPECT_EQ(ReadFile(c.file), c.after);
  }
}

TEST_F(DeleteFlows, AltDInTheRunListsDeletesAndTheRunListComesBack) {
  WriteFile("KESTRAVO.DBF", Bytes(std::vector<MenuItemRec>{Item("B"), Item("A")}));
  WriteFile("PALUDINE.DBF", Bytes(std::vector<LinkRec>{Link("B.TXT"), Link("A.TXT")}));
  // The first entry of each sorted list is record 2.
  console.Keys({Key::AltD});
  console.Type("Y");
  // Both flows have to return with this still false, which leaves the run list to be opened again
  // after the deletion.
  ListDone = false;
  RunMenuItem();
  EXPECT_FALSE(ListDone);
  EXPECT_EQ(Titles(ReadFile("KESTRAVO.DBF")), std::vector<std::string>{"B"});

  console.Keys({Key::AltD});
  console.Type("Y");
  RunLinkedFile();
  EXPECT_FALSE(ListDone);
  EXPECT_EQ(ReadFile("PALUDINE.DBF"), Bytes(std::vector<LinkRec>{Link("B.TXT")}));
  EXPECT_EQ(FrameDepth, 0);
  EXPECT_EQ(Ran(), "");
}

TEST_F(DeleteFlows, AltEAndAltSInTheDeleteListsOpenTheEditorsAndTheListComesBack) {
  struct Case {
    const char* what;
    uint16_t key;
    bool links;
    const char* form;  // on the screen while the form waits
  } cases[] = {
      {"Alt-E in DELETE MENU", Key::AltE, false, " Menu Editor "},
      {"Alt-S in DELETE MENU", Key::AltS, false, " Create MENU Item "},
      {"Alt-E in DELETE LINK", Key::AltE, true, "B.TXT"},
      {"Alt-S in DELETE LINK", Key::AltS, true, " LINK UTILITY "},
  };
  for (const Case& c : cases) {
    std::string items = Bytes(std::vector<MenuItemRec>{Item("A"), Item("B")});
    std::string links = Bytes(std::vector<LinkRec>{Link("A.TXT"), Link("B.TXT")});
    WriteFile("KESTRAVO.DBF", items);
    WriteFile("PALUDINE.DBF", links);
    shown_.clear();
    console.Keys({Key::Down, c.key, Key::Esc});  // the second entry; Esc abandons the form
    DeleteDone = false;
    if (c.links)
      DeleteLinkItem(LinkFileName.view(), 0);
    else
      DeleteMenuItem(MenuFileName.view(), 0);
    EXPECT_TRUE(Shown(c.form)) << c.what;
    EXPECT_TRUE(Shown("SAVE/FINISH")) << c.what;
    EXPECT_FALSE(DeleteDone) << c.what;
    // B is second in the list and in the file, so the highlighted entry has to arrive as record 2.
    EXPECT_EQ(ChosenRecord, 2) << c.what;
    EXPECT_TRUE(console.queue.empty()) << c.what;
    EXPECT_EQ(FrameDepth, 0) << c.what;
    EXPECT_EQ(ReadFile("KESTRAVO.DBF"), items) << c.what;
    EXPECT_EQ(ReadFile("PALUDINE.DBF"), links) << c.what;
  }
}

TEST_F(DeleteFlows, TheMainMenuRepeatsEachDeleteListUntilItIsLeft) {
  struct Case {
    const char* what;
    std::vector<uint16_t> toPick;
  } cases[] = {
      {"Delete [Menu Item]", {CharKey('d')}},
      {"Delete [Linked Item]", {Key::Right, CharKey('d')}},
  };
  for (const Case& c : cases) {
    WriteFile("KESTRAVO.DBF", Bytes(std::vector<MenuItemRec>{Item("A"), Item("B")}));
    WriteFile("PALUDINE.DBF", Bytes(std::vector<LinkRec>{Link("A.TXT"), Link("B.TXT")}));
    for (uint16_t k : c.toPick) console.Keys({k});
    // Delete the first entry, then the list comes back with the other one.
    console.Keys({Key::Enter});
    console.Type("Y");
    console.Keys({Key::Esc});
    shown_.clear();
    MainMenuScreen();
    EXPECT_TRUE(console.queue.empty()) << c.what;
    EXPECT_FALSE(QuitRequested) << c.what;
    EXPECT_EQ(FrameDepth, 0) << c.what;
    // The number of keys tells the two cases apart: the link list needs Key::Right first. A new
    // case has to keep to that.
    bool links = c.toPick.size() == 2;
    // After one deletion a file holds one record, 174 bytes for a menu item or 233 for a link; the
    // other file keeps both of its records.
    EXPECT_EQ(ReadFile("KESTRAVO.DBF").size(), (links ? 2u : 1u) * 174) << c.what;
    EXPECT_EQ(ReadFile("PALUDINE.DBF").size(), (links ? 1u : 2u) * 233) << c.what;
  }
}

// Another launcher changes the file while this one shows its list or its
// question: nothing is run or written on a record number that now names
// another record.
TEST_F(DeleteFlows, AChangedListIsShownAgainWithNothingRunOrWritten) {
  std::vector<MenuItemRec> items = {Item("A"), Item("B"), Item("C")};
  std::vector<LinkRec> links = {Link("A.TXT"), Link("B.TXT"), Link("C.TXT")};
  // What another launcher does meanwhile: remove the first record, so that
  // every later one moves up.
  auto removeFirstItem = [] {
    MenuItemRec first;
    RecordRemoval r;
    ASSERT_TRUE(ReadRecordOf("KESTRAVO.DBF", 1, first));
    ASSERT_EQ(BeginRemoval("KESTRAVO.DBF", 1, first, r), RemoveOutcome::Ready);
    ASSERT_EQ(FinishRemoval(r), RemoveOutcome::Removed);
  };
  auto removeFirstLink = [] {
    LinkRec first;
    RecordRemoval r;
    ASSERT_TRUE(ReadRecordOf("PALUDINE.DBF", 1, first));
    ASSERT_EQ(BeginRemoval("PALUDINE.DBF", 1, first, r), RemoveOutcome::Ready);
    ASSERT_EQ(FinishRemoval(r), RemoveOutcome::Removed);
  };
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;  // the first one is taken after the other launcher's change
    int changeAtEvent;           // 1: while the list waits; 3: while the question waits
    void (*flow)();
    bool linkFile;
  } cases[] = {
      {"running a menu item", {Key::Down, Key::Enter, Key::Enter}, 1, [] { RunMenuItem(); }, false},
      {"running a link", {Key::Down, Key::Enter, Key::Enter}, 1, [] { RunLinkedFile(); }, true},
      {"deleting from the list",
       {Key::Down, Key::Enter, Key::Enter},
       1,
       [] { DeleteMenuItem(MenuFileName.view(), 0); },
       false},
      {"deleting a link from the list",
       {Key::Down, Key::Enter, Key::Enter},
       1,
       [] { DeleteLinkItem(LinkFileName.view(), 0); },
       true},
      {"confirming a deletion",
       {Key::Down, Key::Enter, CharKey('Y'), Key::Enter},
       3,
       [] { DeleteMenuItem(MenuFileName.view(), 0); },
       false},
      {"confirming a link deletion",
       {Key::Down, Key::Enter, CharKey('Y'), Key::Enter},
       3,
       [] { DeleteLinkItem(LinkFileName.view(), 0); },
       true},
  };
  for (const Case& c : cases) {
    WriteFile("KESTRAVO.DBF", Bytes(items));
    WriteFile("PALUDINE.DBF", Bytes(links));
    std::string expected = c.linkFile ? Bytes(std::vector<LinkRec>{links[1], links[2]})
                                      : Bytes(std::vector<MenuItemRec>{items[1], items[2]});
    int events = 0;
    bool changeLinks = c.linkFile;
    int at = c.changeAtEvent;
    console.beforeEvent = [&] {
      shown_ += ScreenDump();
      if (++events == at) changeLinks ? removeFirstLink() : removeFirstItem();
    };
    shown_.clear();
    console.queue.clear();
    for (uint16_t k : c.keys) console.Keys({k});
    ListDone = DeleteDone = false;
    c.flow();
    EXPECT_TRUE(Shown(" The list has changed - please choose again ")) << c.what;
    EXPECT_TRUE(console.queue.empty()) << c.what;
    EXPECT_FALSE(ListDone) << c.what;
    EXPECT_FALSE(DeleteDone) << c.what;
    EXPECT_EQ(ReadFile(c.linkFile ? "PALUDINE.DBF" : "KESTRAVO.DBF"), expected) << c.what;
    EXPECT_EQ(FrameDepth, 0) << c.what;
  }
  EXPECT_EQ(Ran(), "");
}

TEST_F(DeleteFlows, AConditionalRewriteWritesOnlyOverTheRecordThatWasRead) {
  std::vector<MenuItemRec> items = {Item("A"), Item("B")};
  WriteFile("KESTRAVO.DBF", Bytes(items));
  MenuItemRec edited = Item("B2");
  EXPECT_EQ(RewriteRecordIf("KESTRAVO.DBF", 2, items[0], edited), WriteResult::Changed);
  EXPECT_EQ(RewriteRecordIf("KESTRAVO.DBF", 3, items[1], edited), WriteResult::Changed);
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), Bytes(items));
  EXPECT_EQ(RewriteRecordIf("KESTRAVO.DBF", 2, items[1], edited), WriteResult::Ok);
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), Bytes(std::vector<MenuItemRec>{items[0], edited}));
  EXPECT_EQ(RewriteRecordIf("NOFILE.DBF", 1, items[0], edited), WriteResult::CannotOpen);
}

// Every write, flush, close, rename, directory flush and read the deletion
// makes fails in turn. Afterwards the file holds all its records or the
// records that remain, never the chosen one blanked alone (a blank that
// cannot be finished is put back); a box said so unless the deletion went
// through; no MENUFILE.$$$ is left.
TEST_F(DeleteFlows, EveryFileFaultLeavesTheRecordsWholeAndSaysSo) {
  const char* opNames[kFileOps] = {"write", "flush", "close", "rename", "directory flush", "read"};
  bool copyMessage = false;
  for (bool links : {false, true}) {
    std::string before =
        links ? Bytes(std::vector<LinkRec>{Link("A.TXT"), Link(""), Link("B.TXT"), Link("C.TXT")})
              : Bytes(std::vector<MenuItemRec>{Item("A"), Item(""), Item("B"), Item("C")});
    const char* name = links ? "PALUDINE.DBF" : "KESTRAVO.DBF";
    size_t size = links ? 233 : 174;
    const auto& fields = links ? kLinkFields : kMenuFields;
    std::string compacted = Compacted(before, 3, size, fields);
    auto deleteB = [&] {
      WriteFile(name, before);
      if (links)
        LoadEntries(name, kLinkKind);
      else
        LoadEntries(name, kMenuItemKind);
      shown_.clear();
      console.queue.clear();
      console.Type("Y\r");  // the answer, then a key for a box
      DeleteDone = false;
      if (links)
        DeleteLinkItem(LinkFileName.view(), 3);
      else
        DeleteMenuItem(MenuFileName.view(), 3);
    };
    FileFaults = FileFaultSeam{};
    deleteB();
    ASSERT_EQ(ReadFile(name), compacted);
    FileFaultSeam counted = FileFaults;
    for (int op = 0; op < kFileOps; ++op) {
      ASSERT_GT(counted.calls[op], 0) << opNames[op];
      for (int k = 1; k <= counted.calls[op]; ++k) {
        FileFaults = FileFaultSeam{};
        FileFaults.op = FileOp(op);
        FileFaults.at = k;
        deleteB();
        std::string after = ReadFile(name);
        std::string what = std::string(name) + ": " + opNames[op] + " " + std::to_string(k);
        bool boxed = Shown(" ERROR ");
        copyMessage =
            copyMessage || Shown(" Error writing to KESTRAVO.DBF") || Shown(" Error writing to PALUDINE.DBF");
        if (FileOp(op) == FileOp::DirFlush) {
          // After the rename: the deletion is done.
          EXPECT_FALSE(boxed) << what;
          EXPECT_EQ(after, compacted) << what;
        } else if ((FileOp(op) == FileOp::Close || (FileOp(op) == FileOp::Read && k == 1)) && !boxed) {
          // Every close comes after what it closed was flushed or only read;
          // the list's one read is tried again record by record.
          EXPECT_EQ(after, compacted) << what;
        } else {
          EXPECT_TRUE(boxed) << what;
          EXPECT_TRUE(after == before || after == compacted) << what;
          EXPECT_TRUE(DeleteDone) << what;
        }
        EXPECT_FALSE(Exists("MENUFILE.$$$")) << what;
        EXPECT_EQ(FrameDepth, 0) << what;
      }
    }
  }
  EXPECT_TRUE(copyMessage);
}

// Each failure has its box, and the file is as the box says: as it was
// while the blank could be put back, else with the item blanked.
TEST_F(DeleteFlows, FailuresShowTheirOwnMessages) {
  std::string before = Bytes(std::vector<MenuItemRec>{Item("A"), Item("B")});
  const std::string blanked = MenuBlanked(before, 2);
  const char* kNotCompacted = " Item deleted, but KESTRAVO.DBF is not yet compacted ";
  struct Case {
    const char* what;
    FileOp op;
    int at;
    bool onward;  // the disk fails from then on: the blank cannot be put back
    const char* message;
    const std::string& after;
  } cases[] = {
      {"the blank record cannot be written", FileOp::Write, 1, false, " Error Writing to KESTRAVO.DBF",
       before},
      {"a copied record cannot be written", FileOp::Write, 2, false, " Error writing to KESTRAVO.DBF",
       before},
      {"every flush fails", FileOp::Flush, 1, true, " Error writing to KESTRAVO.DBF", before},
      {"the copy cannot take the name", FileOp::Rename, 1, false, " Error writing to KESTRAVO.DBF", before},
      {"the copy cannot read a record", FileOp::Read, 3, false, " Error Reading from Disk! ", before},
      {"nothing can be written after the blank", FileOp::Write, 2, true, kNotCompacted, blanked},
  };
  for (const Case& c : cases) {
    WriteFile("KESTRAVO.DBF", before);
    LoadEntries("KESTRAVO.DBF", kMenuItemKind);
    FileFaults = FileFaultSeam{};
    FileFaults.op = c.op;
    FileFaults.at = c.at;
    FileFaults.onward = c.onward;
    shown_.clear();
    console.Type("Y\r");
    DeleteMenuItem(MenuFileName.view(), 2);
    EXPECT_TRUE(Shown(c.message)) << c.what;
    EXPECT_EQ(Shown(kNotCompacted), &c.after == &blanked) << c.what;
    EXPECT_EQ(ReadFile("KESTRAVO.DBF"), c.after) << c.what;
    EXPECT_FALSE(Exists("MENUFILE.$$$")) << c.what;
  }
  FileFaults = FileFaultSeam{};

  // MENUFILE.$$$ cannot be made: a directory stands in its way.
  WriteFile("KESTRAVO.DBF", before);
  MakeDir("MENUFILE.$$$");
  shown_.clear();
  console.Type("Y\r");
  DeleteMenuItem(MenuFileName.view(), 2);
  EXPECT_TRUE(Shown(" Error Encountered Writing to Disk!"));
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), before);
  EXPECT_TRUE(DeleteDone);

  // A record that is not there.
  shown_.clear();
  console.Type("\r");
  DeleteDone = false;
  DeleteMenuItem(MenuFileName.view(), 7);
  EXPECT_TRUE(Shown(" Error Reading from Disk! "));
  EXPECT_TRUE(DeleteDone);
}

// A removal in a child process, killed at many moments: before each of its
// file operations in turn, and at spread-out times while it runs.
TEST_F(DeleteFlows, AKilledRemovalLeavesTheRecordsWhole) {
  std::vector<MenuItemRec> items;
  for (int i = 0; i < 3000; ++i) items.push_back(Item(i % 7 == 3 ? "" : "ITEM" + std::to_string(i)));
  std::string before = Bytes(items);
  const size_t n = 2;
  std::string blanked = MenuBlanked(before, n), compacted = MenuCompacted(before, n);

  // Starts the child; it deletes record n and ends. The fault seam, when
  // given, stops it before the at-th call of op.
  auto start = [&](int op, int at) {
    WriteFile("KESTRAVO.DBF", before);
    LoadEntries("KESTRAVO.DBF", kMenuItemKind);
    console.queue.clear();
    console.Type("Y\r");
    pid_t pid = fork();
    if (pid == 0) {
      FileFaults = FileFaultSeam{};
      FileFaults.op = FileOp(op);
      FileFaults.at = at;
      FileFaults.stop = true;
      DeleteMenuItem(MenuFileName.view(), uint16_t(n));
      _exit(0);
    }
    return pid;
  };
  auto check = [&](const std::string& what) {
    std::string after = ReadFile("KESTRAVO.DBF");
    EXPECT_TRUE(after == before || after == blanked || after == compacted)
        << what << ": " << after.size() / 174 << " records";
  };

  FileFaults = FileFaultSeam{};
  for (int op = 0; op < kFileOps; ++op) {
    for (int at = 1;; ++at) {
      pid_t pid = start(op, at);
      ASSERT_GT(pid, 0);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
      if (!WIFSTOPPED(status)) {  // it ran to the end: no such call
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        check("op " + std::to_string(op) + " past its last call");
        break;
      }
      kill(pid, SIGKILL);
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      check("killed before call " + std::to_string(at) + " of op " + std::to_string(op));
    }
  }

  // How long a whole removal takes, then kills spread over that time.
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = start(0, 0);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  long whole = long(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
  constexpr int kMoments = 40;
  for (int i = 0; i < kMoments; ++i) {
    pid = start(0, 0);
    ASSERT_GT(pid, 0);
    long us = whole * i / kMoments;
    struct timespec wait = {us / 1000000, (us % 1000000) * 1000L};
    nanosleep(&wait, nullptr);
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    check("killed after " + std::to_string(whole * i / kMoments) + " us");
  }

  // A MENUFILE.$$$ that a killed removal left behind is taken over by the next.
  WriteFile("MENUFILE.$$$", "left behind");
  WriteFile("KESTRAVO.DBF", before);
  LoadEntries("KESTRAVO.DBF", kMenuItemKind);
  console.queue.clear();
  console.Type("Y");
  DeleteMenuItem(MenuFileName.view(), uint16_t(n));
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), compacted);
  EXPECT_FALSE(Exists("MENUFILE.$$$"));
}
