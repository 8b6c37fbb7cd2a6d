// Files as another user would plant them on a machine the user shares: links
// to the user's own files, menus and per-user directories others can change,
// twins of the user's programs. Another user is uid 12345, made so with
// lchown, which needs root: run otherwise, every test here fails. (As root
// the user is root, whose files count as the user's own.) Afterwards the
// victim is byte for byte as it was and the other user's program never ran.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/link_file.h"
#include "data/menu_file.h"
#include "data/pick_entries.h"
#include "editor_test_support.h"
#include "editors/config_editor.h"
#include "editors/delete_menu_item.h"
#include "editors/link_editor.h"
#include "editors/menu_item_editor.h"
#include "launch/run_linked_file.h"
#include "launch/run_menu_item.h"
#include "platform/dos/dos.h"
#include "platform/dos/search.h"
#include "platform/dos/user.h"
#include "screen/picklist.h"
#include "state/globals.h"

namespace {

constexpr uid_t kOther = 12345;
const std::string kVictimBytes = "export PATH=$HOME/bin:$PATH\n";

MenuItemRec Item(const char* title, const char* name, const char* path) {
  MenuItemRec r{};
  r.Title = title;
  r.ProgramName = name;
  r.ProgramExt = "EXE";
  r.ProgramFile = std::string(name) + ".EXE";
  r.ProgramPath = path;
  r.PauseOnReturn = "N";
  return r;
}

template <typename Rec>
std::string Bytes(const std::vector<Rec>& records) {
  std::string out;
  for (const Rec& r : records) out += RecordBytes(r);
  return out;
}

class OtherUsers : public EditorTest {
 public:
  using LauncherTest::MakeDir;
  using LauncherTest::WriteFile;

  // As another user would leave it: theirs, a link itself rather than what it names.
  void Theirs(const std::string& rel) { ASSERT_EQ(lchown(Host(rel).c_str(), kOther, kOther), 0) << rel; }
  void Mode(const std::string& rel, mode_t mode) { ASSERT_EQ(chmod(Host(rel).c_str(), mode), 0) << rel; }
  void Link(const std::string& target, const std::string& rel) {
    ASSERT_EQ(symlink(Host(target).c_str(), Host(rel).c_str()), 0) << rel;
  }
  void PerUserDir() { MakeDir("HOME/.config/kestravo"); }

 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_EQ(geteuid(), 0u) << "planting another user's files needs root (lchown): not possible here";
    log_ = Host("ran.log");
    MakeDir("APPS");
    MakeScript("APPS/mine", "echo mine >> '" + log_ + "'\n");
    MakeDir("THEIRS");
    MakeScript("THEIRS/theirs", "echo theirs >> '" + log_ + "'\n");
    Theirs("THEIRS/theirs");
    MakeDir("WORK");
    // A shared directory as /tmp is: anyone may write it, each may remove only their own.
    MakeDir("SHARED");
    Mode("SHARED", 01777);
    MakeDir("HOME");
    MakeDir("HOME/.config");
    WriteFile("HOME/.profile", kVictimBytes);
  }

  // What the programs wrote, one line a run.
  std::string Ran() { return Exists("ran.log") ? ReadFile("ran.log") : std::string(); }
  // How many waits a box with this text stood through: one a box.
  size_t TimesShown(const std::string& text) const {
    size_t n = 0;
    for (size_t at = shown_.find(text); at != std::string::npos; at = shown_.find(text, at + 1)) ++n;
    return n;
  }

  std::string log_;
};

}  // namespace

// A write goes through a symbolic link only when the user or root made it:
// another user's link, in the shared directory the user starts in or in the
// per-user directory, gets the write's error box and writes nothing.
TEST_F(OtherUsers, AWriteNeverGoesThroughAnotherUsersLink) {
  struct Case {
    const char* what;
    const char* link;  // to HOME/.profile
    void (*flow)(ScriptedConsole& console);
  } cases[] = {
      {"the layout, a link where the user starts", "SHARED/KESTRAVO.CFG",
       [](ScriptedConsole& k) {
         k.Keys({Key::F2, Key::Enter});
         EditConfiguration();
       }},
      {"the layout, a link in the per-user directory", "HOME/.config/kestravo/KESTRAVO.CFG",
       [](ScriptedConsole& k) {
         k.Keys({Key::F2, Key::Enter});
         EditConfiguration();
       }},
      {"a new menu item, a link in the per-user directory", "HOME/.config/kestravo/KESTRAVO.DBF",
       [](ScriptedConsole& k) {
         for (const char* field : {"NEW", "\tED", "\tCOM"}) k.Type(field);
         k.Keys({Key::F2, Key::Enter});
         CreateMenuItem(MenuFileName.view(), true);
       }},
      {"a new link item, a link where the user starts", "SHARED/PALUDINE.DBF",
       [](ScriptedConsole& k) {
         for (const char* field : {"A.TXT", "\t", "\tED.EXE"}) k.Type(field);
         k.Keys({Key::F2, Key::Enter});
         OpenLinkUtilityWindow();
         CreateLinkItem(LinkFileName.view(), false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PerUserDir();
    Cd(std::string(c.link).starts_with("SHARED") ? "SHARED" : "WORK");
    Link("HOME/.profile", c.link);
    Theirs(c.link);
    shown_.clear();
    c.flow(console);
    EXPECT_TRUE(Shown(" Error ") || Shown(" ERROR ") || Shown(" ERROR! ")) << shown_;
    EXPECT_EQ(ReadFile("HOME/.profile"), kVictimBytes);
    struct stat st;
    ASSERT_EQ(lstat(Host(c.link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(Host("HOME/.profile").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    DiscardFrames(0);
    console.queue.clear();
    ASSERT_EQ(unlink(Host(c.link).c_str()), 0);
    RemoveTree("HOME/.config/kestravo");
    Cd("");
  }
}

// The user's own links (a dotfile manager's) are followed: the file they
// name is written, and the link stays.
TEST_F(OtherUsers, TheUsersOwnLinksAreFollowedForWrites) {
  MakeDir("dotfiles");
  WriteFile("dotfiles/layout", "");
  WriteFile("dotfiles/menu", "");
  PerUserDir();
  Link("dotfiles/layout", "HOME/.config/kestravo/KESTRAVO.CFG");
  Link("dotfiles/menu", "HOME/.config/kestravo/KESTRAVO.DBF");
  Cd("WORK");
  console.Keys({Key::F2});
  EditConfiguration();
  FillForm({"NEW", "ED", "COM"});
  console.Keys({Key::F2});
  CreateMenuItem(MenuFileName.view(), true);
  EXPECT_FALSE(Shown(" Error ") || Shown(" ERROR "));
  EXPECT_EQ(ReadFile("dotfiles/layout").size(), sizeof(LayoutConfig));
  EXPECT_EQ(ReadFile("dotfiles/menu").size(), sizeof(MenuItemRec));
  struct stat st;
  ASSERT_EQ(lstat(Host("HOME/.config/kestravo/KESTRAVO.CFG").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Editing and deleting through another user's link to a menu of the user's:
// the menu may be read and listed, but neither write lands in it.
TEST_F(OtherUsers, EditAndDeleteDoNotWriteThroughAnotherUsersLink) {
  const std::string menu =
      Bytes(std::vector<MenuItemRec>{Item("ONE", "MINE", "C:\\APPS"), Item("TWO", "MINE", "C:\\APPS")});
  WriteFile("HOME/menu.dbf", menu);
  Cd("SHARED");
  Link("HOME/menu.dbf", "SHARED/KESTRAVO.DBF");
  Theirs("SHARED/KESTRAVO.DBF");
  struct Case {
    const char* what;
    void (*flow)(ScriptedConsole& console);
  } cases[] = {
      {"edit",
       [](ScriptedConsole& k) {
         k.Type("X");
         k.Keys({Key::F2, Key::Enter});
         EditMenuItem(MenuFileName.view(), 1);
       }},
      {"delete",
       [](ScriptedConsole& k) {
         k.Type("Y\r");
         DeleteMenuItem(MenuFileName.view(), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadEntries(MenuFileName.view(), kMenuItemKind);
    ASSERT_FALSE(NoItems);
    shown_.clear();
    c.flow(console);
    EXPECT_TRUE(Shown(" Error ") || Shown(" ERROR ") || Shown(" ERROR! ")) << shown_;
    EXPECT_EQ(ReadFile("HOME/menu.dbf"), menu);
    EXPECT_FALSE(Exists("SHARED/MENUFILE.$$$"));
    DiscardFrames(0);
    console.queue.clear();
  }
}

// A menu or per-user directory another user can change is passed over with
// a box naming it and why, and the search goes on as if it were not there.
// A read-only menu of its maintainer stays usable.
TEST_F(OtherUsers, FilesOthersCanChangeArePassedOverAndTold) {
  const std::string theirMenu = Bytes(std::vector<MenuItemRec>{Item("THEIRS", "THEIRS", "C:\\THEIRS")});
  const std::string myMenu = Bytes(std::vector<MenuItemRec>{Item("MINE", "MINE", "C:\\APPS")});
  const std::string perUser = "HOME/.config/kestravo";
  struct Case {
    const char* what;
    std::string dir;    // where their menu lies, made unless it is SHARED
    mode_t dirMode;     // 0: as made
    bool dirTheirs;     // the directory is theirs too
    bool linkedAsMine;  // the per-user directory is a link to it
    mode_t fileMode;    // their menu's
    const char* start;  // where the launcher starts
    std::string box;    // the box's text; empty: none
    std::string ran;
  } cases[] = {
      {"another user's per-user directory, open to all", perUser, 0777, true, false, 0666, "WORK",
       " C:\\HOME\\.CONFIG\\KESTRAVO not used: it belongs to another user ", "mine\n"},
      {"the user's per-user directory, open to all", perUser, 0777, false, false, 0644, "WORK",
       " C:\\HOME\\.CONFIG\\KESTRAVO not used: others may write it ", "mine\n"},
      {"the per-user directory a link to another user's open directory", "THEIRS/menus", 0777, true, true,
       0666, "WORK", " C:\\HOME\\.CONFIG\\KESTRAVO not used: it belongs to another user ", "mine\n"},
      {"a world-writable menu in a sticky shared directory", "SHARED", 0, false, false, 0666, "SHARED",
       " C:\\SHARED\\KESTRAVO.DBF not used: anyone may write it ", "mine\n"},
      {"another user's group-writable menu", "SHARED", 0, false, false, 0664, "SHARED",
       " C:\\SHARED\\KESTRAVO.DBF not used: its group may write it ", "mine\n"},
      {"a menu in a directory anyone may write, without the sticky bit", "OPEN", 0777, false, false, 0644,
       "OPEN", " C:\\OPEN\\KESTRAVO.DBF not used: anyone may write its directory ", "mine\n"},
      {"a read-only menu of its maintainer in a sticky shared directory", "SHARED", 0, false, false, 0644,
       "SHARED", "", "theirs\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.dir != "SHARED") MakeDir(c.dir);
    WriteFile(c.dir + "/KESTRAVO.DBF", theirMenu, int(c.fileMode));
    Theirs(c.dir + "/KESTRAVO.DBF");
    if (c.dirMode) Mode(c.dir, c.dirMode);
    if (c.dirTheirs) Theirs(c.dir);
    if (c.linkedAsMine) Link(c.dir, perUser);
    // The user's own menu stands behind, in the launcher's directory.
    MakeDir("LAUNCHER");
    WriteFile("LAUNCHER/KESTRAVO.DBF", myMenu);
    ForgetPassedOver();
    for (int pass = 0; pass < 2; ++pass) {
      Cd(c.start);  // a run ends where the launcher started
      shown_.clear();
      if (!c.box.empty() && pass == 0) console.Keys({Key::Enter});
      console.Keys({Key::Enter});
      RunMenuItem();
      EXPECT_EQ(TimesShown(c.box.empty() ? " not used: " : c.box), pass == 0 && !c.box.empty() ? 1u : 0u)
          << shown_;
      EXPECT_TRUE(console.queue.empty());
      DiscardFrames(0);
    }
    EXPECT_EQ(Ran(), c.ran + c.ran);  // told once, then the pass as before
    unlink(log_.c_str());
    Cd("");
    if (c.linkedAsMine) unlink(Host(perUser).c_str());
    if (c.dir == "SHARED")
      unlink(Host("SHARED/KESTRAVO.DBF").c_str());
    else
      RemoveTree(c.dir);
    RemoveTree("LAUNCHER");
  }
}

// A menu reached through the user's own link is judged by the directory the
// link leads into as well: another user could replace the file there.
TEST_F(OtherUsers, AMenuThroughALinkIsJudgedWhereTheLinkLeads) {
  MakeDir("OPEN");
  Mode("OPEN", 0777);
  WriteFile("OPEN/menu.dbf", "");
  WriteFile("APPS/menu.dbf", "");
  const struct {
    const char* target;
    std::string why;
  } cases[] = {
      {"OPEN/menu.dbf", "anyone may write its directory"},
      {"APPS/menu.dbf", ""},
  };
  for (const auto& c : cases) {
    unlink(Host("WORK/KESTRAVO.DBF").c_str());
    Link(c.target, "WORK/KESTRAVO.DBF");
    EXPECT_EQ(WhyOthersCanChange(Host("WORK/KESTRAVO.DBF")), c.why) << c.target;
  }
}

// Setup with the menu where the user starts passed over: the new item goes
// to the user's own place, never into the other user's file; with no place
// of the user's it goes nowhere. The per-user directory as a link to another
// user's directory gets none of the user's files, and a directory others may
// write without the sticky bit gets no new one.
TEST_F(OtherUsers, SetupNeverWritesIntoAFilePassedOver) {
  const std::string theirMenu = Bytes(std::vector<MenuItemRec>{Item("THEIRS", "THEIRS", "C:\\THEIRS")});
  enum Planted { OpenMenu, PerUserLink, Nothing };
  struct Case {
    const char* what;
    Planted planted;  // their 0666 menu in SHARED, or ~/.config/kestravo a link to THEIRS/menus
    bool perUser;     // the user's own per-user directory
    const char* start;
    const char* madeIn;  // where the new item is, or nullptr
  } cases[] = {
      {"a world-writable menu where the user starts, the user's own directory behind", OpenMenu, true,
       "SHARED", "HOME/.config/kestravo/KESTRAVO.DBF"},
      {"a world-writable menu where the user starts, no place of the user's", OpenMenu, false, "SHARED",
       nullptr},
      {"the per-user directory a link to another user's", PerUserLink, false, "WORK", "WORK/KESTRAVO.DBF"},
      {"started in a directory anyone may write, without the sticky bit", Nothing, false, "OPEN", nullptr},
  };
  MakeDir("OPEN");
  Mode("OPEN", 0777);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.perUser) PerUserDir();
    if (c.planted == PerUserLink) {
      MakeDir("THEIRS/menus");
      Mode("THEIRS/menus", 0777);
      Theirs("THEIRS/menus");
      Link("THEIRS/menus", "HOME/.config/kestravo");
    } else if (c.planted == OpenMenu) {
      WriteFile("SHARED/KESTRAVO.DBF", theirMenu, 0666);
      Theirs("SHARED/KESTRAVO.DBF");
    }
    Cd(c.start);
    shown_.clear();
    if (c.planted != Nothing) console.Keys({Key::Enter});  // the box that tells what was passed over
    FillForm({"NEW", "ED", "COM"});
    console.Keys({Key::F2});
    if (!c.madeIn) console.Keys({Key::Enter});  // the write's error box
    CreateMenuItem(MenuFileName.view(), true);
    EXPECT_EQ(Shown(" not used: "), c.planted != Nothing) << shown_;
    EXPECT_EQ(Shown(" Error Encountered Writing to Disk") || Shown(" Cannot write "), c.madeIn == nullptr)
        << shown_;
    EXPECT_TRUE(console.queue.empty());
    if (c.planted == OpenMenu) {
      EXPECT_EQ(ReadFile("SHARED/KESTRAVO.DBF"), theirMenu);
    }
    if (c.madeIn) {
      EXPECT_EQ(ReadFile(c.madeIn).size(), sizeof(MenuItemRec));
    }
    EXPECT_FALSE(Exists("THEIRS/menus/KESTRAVO.DBF"));
    EXPECT_FALSE(Exists("OPEN/KESTRAVO.DBF"));
    DiscardFrames(0);
    console.queue.clear();
    ForgetPassedOver();
    Cd("");
    unlink(Host("HOME/.config/kestravo").c_str());
    RemoveTree("HOME/.config/kestravo");
    RemoveTree("THEIRS/menus");
    unlink(Host("SHARED/KESTRAVO.DBF").c_str());
    unlink(Host("WORK/KESTRAVO.DBF").c_str());
  }
}

// Where several host files match one DOS name, the user's own (or root's)
// win over another user's, whatever their spelling; among the user's own,
// the spelling given comes first, as ever.
TEST_F(OtherUsers, TheUsersOwnTwinWinsOverAnotherUsers) {
  ASSERT_EQ(setenv("PATH", Host("SHARED").c_str(), 1), 0);
  struct Case {
    const char* mine;
    const char* other;
    bool otherIsTheirs;
    std::string ran;
  } cases[] = {
      {"mytool", "MYTOOL", true, "mine\n"},
      {"MYTOOL", "mytool", true, "mine\n"},
      {"MyTool", "mytool", true, "mine\n"},
      {"mytool", "MYTOOL", false, "other\n"},  // both the user's: as spelled in the record
  };
  MenuItemRec tool = Item("TOOL", "MYTOOL", "");
  WriteFile("WORK/KESTRAVO.DBF", Bytes(std::vector<MenuItemRec>{tool}));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mine) + " and " + c.other);
    MakeScript(std::string("SHARED/") + c.mine, "echo mine >> '" + log_ + "'\n");
    MakeScript(std::string("SHARED/") + c.other, "echo other >> '" + log_ + "'\n");
    if (c.otherIsTheirs) Theirs(std::string("SHARED/") + c.other);
    MountDriveC(root_);  // knowing none of the names yet
    Cd("WORK");          // a run ends where the launcher started
    console.Keys({Key::Enter});
    RunMenuItem();
    EXPECT_EQ(Ran(), c.ran);
    DiscardFrames(0);
    unlink(log_.c_str());
    unlink(Host(std::string("SHARED/") + c.mine).c_str());
    unlink(Host(std::string("SHARED/") + c.other).c_str());
  }

  // A document named in a link: the user's notes.txt, not another user's NOTES.TXT.
  MakeScript("APPS/show", "for a in \"$@\"; do echo \"$a\" >> '" + log_ + "'; done\n");
  WriteFile("SHARED/notes.txt", "mine");
  WriteFile("SHARED/NOTES.TXT", "theirs");
  Theirs("SHARED/NOTES.TXT");
  LinkRec link{};
  link.DocumentName = "NOTES.TXT";
  link.ProgramName = "SHOW.EXE";
  link.ProgramFile = "C:\\APPS\\SHOW.EXE";
  link.SpaceAfterParameter = "Y";
  WriteFile("SHARED/PALUDINE.DBF", Bytes(std::vector<LinkRec>{link}));
  Cd("SHARED");
  MountDriveC(root_);
  console.Keys({Key::Enter});
  RunLinkedFile();
  EXPECT_EQ(Ran(), Host("SHARED/notes.txt") + "\n");
}

// PATH matches without regard to case, like every other place: MVNDEBUG.EXE
// runs /usr/bin/mvnDebug, and a cut name's longer match planted where the
// user starts never comes into it.
TEST_F(OtherUsers, APathProgramInAnyLetterCaseRunsBeforeAPlantedLongerName) {
  MakeDir("usr");
  MakeDir("usr/bin");
  MakeScript("usr/bin/mvnDebug", "echo mvnDebug >> '" + log_ + "'\n");
  MakeScript("SHARED/mvndebug-helper", "echo theirs >> '" + log_ + "'\n");
  Theirs("SHARED/mvndebug-helper");
  ASSERT_EQ(setenv("PATH", Host("usr/bin").c_str(), 1), 0);
  WriteFile("HOME/menu.dbf", Bytes(std::vector<MenuItemRec>{Item("DEBUG", "MVNDEBUG", "")}));
  MenuFileName = "C:\\HOME\\MENU.DBF";
  Cd("SHARED");
  console.Keys({Key::Enter});
  RunMenuItem();
  EXPECT_EQ(Ran(), "mvnDebug\n");
}

// "~" without a usable home (HOME unset, empty or relative, and the password
// database's home off drive C:) names nothing: ProgramPath ~/bin never runs
// ./~/bin/mytool, nor HOME/bin/mytool of a relative HOME.
TEST_F(OtherUsers, TildeWithoutAUsableHomeNamesNothing) {
  for (const char* rel : {"SHARED/~", "SHARED/~/bin", "SHARED/home", "SHARED/home/bin"}) MakeDir(rel);
  for (const char* rel : {"SHARED/~/bin/mytool", "SHARED/home/bin/mytool"}) {
    MakeScript(rel, "echo theirs >> '" + log_ + "'\n");
    Theirs(rel);
  }
  WriteFile("HOME/menu.dbf", Bytes(std::vector<MenuItemRec>{Item("TOOL", "MYTOOL", "~/bin")}));
  MenuFileName = "C:\\HOME\\MENU.DBF";
  Cd("SHARED");
  const struct passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  for (const char* home : {static_cast<const char*>(nullptr), "", "home"}) {
    SCOPED_TRACE(home ? std::string("HOME=\"") + home + "\"" : std::string("HOME unset"));
    if (home)
      ASSERT_EQ(setenv("HOME", home, 1), 0);
    else
      ASSERT_EQ(unsetenv("HOME"), 0);
    EXPECT_EQ(HomeHostDir(), pw->pw_dir);  // the password database's, off drive C: here
    std::string host;
    EXPECT_FALSE(DosToHost("~\\bin\\MYTOOL.EXE", host)) << host;
    shown_.clear();
    console.Keys({Key::Enter, Key::Enter});
    RunMenuItem();
    EXPECT_TRUE(Shown(" Can't find MYTOOL.EXE! Check your program PATH.")) << shown_;
    EXPECT_EQ(Ran(), "");
    DiscardFrames(0);
    console.queue.clear();
  }
}

// kestravo-records follows a link for a write only when the user or root
// made it, as the launcher does.
TEST_F(OtherUsers, RecordsCommandDoesNotWriteThroughAnotherUsersLink) {
  Link("HOME/.profile", "SHARED/KESTRAVO.DBF");
  Theirs("SHARED/KESTRAVO.DBF");
  std::string err = Host("records.err"), in = Host("records.in");
  WriteFile("records.in", "Title\tProgramName\tProgramExt\nNEW\tVIM\tEXE\n");
  for (const char* command : {"add", "import"}) {
    SCOPED_TRACE(command);
    std::string line = std::string(KESTRAVO_RECORDS_BIN) + " " + command + " '" +
                       Host("SHARED/KESTRAVO.DBF") + "'" +
                       (std::string(command) == "add" ? " Title=NEW ProgramName=VIM ProgramExt=EXE" : "") +
                       " <'" + in + "' 2>'" + err + "'";
    int status = std::system(line.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    EXPECT_NE(ReadFile("records.err").find("symbolic link another user made"), std::string::npos)
        << ReadFile("records.err");
    EXPECT_EQ(ReadFile("HOME/.profile"), kVictimBytes);
    struct stat st;
    ASSERT_EQ(stat(Host("HOME/.profile").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
  }
}
