// One menu per user: $XDG_CONFIG_HOME/kestravo (else ~/.config/kestravo) is
// searched right after the name as given, and new record and layout files
// are made there, but only while it exists. Here HOME is C:\HOME.
#include <cstdlib>
#include <string>

#include "data/file_search.h"
#include "data/link_file.h"
#include "data/menu_file.h"
#include "editor_test_support.h"
#include "editors/config_editor.h"
#include "editors/link_editor.h"
#include "editors/menu_item_editor.h"
#include "launch/run_menu_item.h"
#include "screen/passed_over.h"
#include "state/globals.h"

class PerUserDir : public EditorTest {};

TEST_F(PerUserDir, SearchedRightAfterTheNameAsGiven) {
  for (const char* d : {"HOME", "HOME/.config", "HOME/.config/kestravo", "WORK", "LAUNCHER", "bin"})
    MakeDir(d);
  for (const char* f : {"WORK/BOTH.DBF", "HOME/.config/kestravo/BOTH.DBF", "HOME/.config/kestravo/MINE.DBF",
                        "LAUNCHER/MINE.DBF", "bin/MINE.DBF"})
    WriteFile(f, "x");
  Cd("WORK");
  ASSERT_EQ(setenv("PATH", Host("bin").c_str(), 1), 0);
  const std::string mine = "C:\\HOME\\.CONFIG\\KESTRAVO\\";
  struct Case {
    const char* name;
    bool found;
    std::string fullName;
  } cases[] = {
      {"BOTH.DBF", true, "BOTH.DBF"},           // the current directory first
      {"MINE.DBF", true, mine + "MINE.DBF"},    // before the launcher's directory and PATH
      {"NEW.DBF", false, mine + "NEW.DBF"},     // where a new one goes
      {"SUB\\NEW.DBF", false, "SUB\\NEW.DBF"},  // a name with a place of its own stays there
  };
  for (const Case& c : cases) {
    std::string full;
    EXPECT_EQ(FindOnPath(c.name, full), c.found) << c.name;
    EXPECT_EQ(full, c.fullName) << c.name;
    EXPECT_EQ(LocateRecordFile(c.name), c.fullName) << c.name;  // as the flows look their files up
  }
  // XDG_CONFIG_HOME names the configuration directory; a relative one counts for nothing.
  MakeDir("xdg");
  MakeDir("xdg/kestravo");
  std::string full;
  ASSERT_EQ(setenv("XDG_CONFIG_HOME", Host("xdg").c_str(), 1), 0);
  EXPECT_FALSE(FindOnPath("NEW.DBF", full));
  EXPECT_EQ(full, "C:\\XDG\\KESTRAVO\\NEW.DBF");
  EXPECT_TRUE(FindOnPath("MINE.DBF", full));
  EXPECT_EQ(full, "C:\\LAUNCHER\\MINE.DBF");
  ASSERT_EQ(setenv("XDG_CONFIG_HOME", "xdg", 1), 0);
  EXPECT_TRUE(FindOnPath("MINE.DBF", full));
  EXPECT_EQ(full, mine + "MINE.DBF");
}

TEST_F(PerUserDir, NewFilesGoThereOnlyWhenItExists) {
  MakeDir("WORK");
  MakeDir("HOME");
  MakeDir("HOME/.config");
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "with ~/.config/kestravo" : "without it");
    if (exists) MakeDir("HOME/.config/kestravo");
    for (const char* f : {"KESTRAVO.DBF", "PALUDINE.DBF", "KESTRAVO.CFG"})
      std::remove(Host(std::string("WORK/") + f).c_str());
    const std::string dir = exists ? "HOME/.config/kestravo/" : "WORK/";
    Cd("WORK");
    FillForm({"editor", "ed", "com"});
    console.Keys({Key::F2});
    CreateMenuItem(MenuFileName.view(), true);
    OpenLinkUtilityWindow();
    FillForm({"a.txt", "", "ed.exe"});
    console.Keys({Key::F2, CharKey('n')});
    CreateLinkItem(LinkFileName.view(), false);
    DiscardFrames(0);
    console.Keys({Key::F2});
    EditConfiguration();
    for (const char* f : {"KESTRAVO.DBF", "PALUDINE.DBF", "KESTRAVO.CFG"}) {
      EXPECT_TRUE(Exists(dir + f)) << f;
      EXPECT_TRUE(!exists || !Exists(std::string("WORK/") + f)) << f;
    }
    EXPECT_EQ(ReadFile(dir + "KESTRAVO.DBF").size(), 174u);
    EXPECT_EQ(ReadFile(dir + "PALUDINE.DBF").size(), 233u);

    // From anywhere else, the launcher finds the user's menu.
    if (!exists) continue;
    Cd("HOME");
    console.Keys({Key::Esc});
    RunMenuItem();
    EXPECT_FALSE(Shown(" No Menu Item! "));
    EXPECT_TRUE(console.queue.empty());
  }
}
