// The configuration editor over a real KESTRAVO.CFG: every state the file can
// be in, the form, the range checks, and saving that never leaves a short file.
#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/main_menu.h"
#include "data/config.h"
#include "editor_test_support.h"
#include "editors/config_editor.h"
#include "state/globals.h"

namespace {

// The file is raw bytes, one for each field in the order of the form, so a record is six numbers
// below 256.
std::string Layout(std::vector<uint8_t> v) { return std::string(v.begin(), v.end()); }

}  // namespace

class ConfigEditor : public EditorTest {
 protected:
  // The six fields as the form shows them.
  std::vector<std::string> FormValues() {
    std::vector<std::string> out;
    // Row 13 is the blank line between the two groups of three. Three cells are read from column
    // 42, so a value comes with its trailing blanks, as "31 ".
    for (int row : {10, 11, 12, 14, 15, 16}) out.push_back(ScreenText(42, row, 3));
    return out;
  }
  // Takes the first snapshot, drawn before any key was handled: the values come from the file or
  // the defaults, not from what the case types.
  std::vector<std::string> ValuesShown() {
    Show(0);
    return FormValues();
  }
  std::vector<std::string> Only(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(Host(dir).c_str());
    // A directory that cannot be opened gives an empty list. A name that merely begins with
    // KESTRAVO counts too, so a second file left behind by a save would show up if named that way.
    while (struct dirent* e = d ? readdir(d) : nullptr)
      if (std::string(e->d_name).rfind("KESTRAVO", 0) == 0) names.push_back(e->d_name);
    if (d) closedir(d);
    return names;
  }
};

TEST_F(ConfigEditor, EveryStateOfTheFile) {
  const std::string record = Layout({10, 5, 2, 20, 6, 3});
  const std::vector<std::string> defaults = {"31 ", "3  ", "1  ", "5  ", "3  ", "4  "};
  struct Case {
    const char* what;
    bool exists;
    std::string before;
    bool save;
    bool existsAfter;
    std::string after;
    std::vector<std::string> shown;
  } cases[] = {
      {"missing, abandoned", false, "", false, false, "", defaults},
      {"missing, saved", false, "", true, true, Layout({20, 3, 1, 5, 3, 4}), defaults},
      {"short, abandoned: not made by the form, it stays", true, "\x01\x02\x03", false, true, "\x01\x02\x03",
       defaults},
      {"short, saved", true, "\x01\x02\x03", true, true, Layout({20, 3, 1, 5, 3, 4}), defaults},
      {"a record, abandoned",
       true,
       record + "more",
       false,
       true,
       record + "more",
       {"10 ", "5  ", "2  ", "20 ", "6  ", "3  "}},
      {"a record, saved: the bytes beyond it go",
       true,
       record + "more",
       true,
       true,
       Layout({20, 5, 2, 20, 6, 3}),
       {"10 ", "5  ", "2  ", "20 ", "6  ", "3  "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.exists)
      WriteFile("KESTRAVO.CFG", c.before);
    else
      std::remove(Host("KESTRAVO.CFG").c_str());
    // Show(0) has to find the first screen of this case, not one of an earlier case.
    snapshots.clear();
    console.beforeEvent = [this] { Snapshot(); };
    // The first field becomes 20.
    console.Keys({Key::Del, Key::Del, Key::Del});
    // Saved over the defaults this gives 20, 3, 1, 5, 3, 4: one field typed, the rest as shown.
    console.Type("20");
    console.Keys({c.save ? Key::F2 : Key::Esc});
    EditConfiguration();
    EXPECT_EQ(ValuesShown(), c.shown);
    EXPECT_EQ(Exists("KESTRAVO.CFG"), c.existsAfter);
    if (c.existsAfter) {
      EXPECT_EQ(ReadFile("KESTRAVO.CFG"), c.after);
    }
    EXPECT_EQ(FrameDepth, 0);
  }
}

TEST_F(ConfigEditor, TheFormAndItsRanges) {
  console.beforeEvent = [this] { Snapshot(); };
  // 40 in the menu's left margin and 0 in its columns are refused, and the
  // cursor stays; 35 and 3 pass. Ctrl-Enter saves.
  console.Keys({Key::Del, Key::Del});
  console.Type("40");
  console.Keys({Key::Tab, Key::Backspace, Key::Backspace});
  console.Type("35");
  // The first Down leaves the field with 35 accepted, the second passes the untouched second
  // field, and Del clears the 1 of the third.
  console.Keys({Key::Down, Key::Down, Key::Del});
  console.Type("0");
  console.Keys({Key::Enter, Key::Backspace});
  console.Type("3");
  console.Keys({Key::CtrlEnter});
  EditConfiguration();
  // One beep for the 40 at Tab, one for the 0 at Enter.
  EXPECT_EQ(console.beeps, 2);
  EXPECT_EQ(ReadFile("KESTRAVO.CFG"), Layout({35, 3, 3, 5, 3, 4}));

  Show(0);
  EXPECT_EQ(ScreenText(10, 3, 59), " Change Default Settings for RUN, EDIT & DELETE Pick Lists ");
  // AttrAt counts from 0 and ScreenText from 1, so 9,2 here is the cell 10,3 of the line above,
  // and 41,9 below is the first field's cell at column 42, row 10.
  EXPECT_EQ(AttrAt(9, 2), TitleAttr);
  EXPECT_EQ(ScreenText(10, 6, 1), "\xDA");  // single line, 10,6 to 68,18
  EXPECT_EQ(ScreenText(68, 18, 1), "\xD9");
  EXPECT_NE(ScreenText(10, 6, 59).find(" KESTRAVO CUSTOMISATION "), std::string::npos);
  EXPECT_EQ(ScreenText(11, 8, int(kHint.size())), kHint);
  EXPECT_EQ(ScreenText(15, 10, 25), "      Left Margin (Menu) ");
  EXPECT_EQ(ScreenText(15, 16, 25), "Number of Columns (Link) ");
  EXPECT_EQ(ScreenText(50, 12, 17), " Range = 1 to 3  ");
  EXPECT_EQ(AttrAt(49, 11), TitleAttr);
  EXPECT_EQ(ScreenText(15, 13, 40), std::string(40, ' '));  // between the two groups
  EXPECT_EQ(AttrAt(41, 9), 0x20);
  EXPECT_EQ(AttrAt(41, 10), 0x70);
  // The cursor after the refused 40 was still in the first field.
  Show(5);
  // Snapshots are numbered from 0, one before each key: two Dels, 4, 0 and Tab are 0 to 4, so
  // number 5 was taken after Tab was refused and before the first Backspace.
  EXPECT_EQ(AttrAt(41, 9), 0x20);
}

TEST_F(ConfigEditor, AFileAlongThePathIsTheOneEditedAndKeepsItsPermissions) {
  MakeDir("LAUNCHER");
  WriteFile("LAUNCHER/KESTRAVO.CFG", Layout({31, 3, 1, 5, 3, 4}), 0640);
  console.Keys({Key::Del, Key::Del});
  console.Type("9");
  console.Keys({Key::AltS});
  EditConfiguration();
  // The editor found the file in LAUNCHER, so no second one may appear outside it.
  EXPECT_FALSE(Exists("KESTRAVO.CFG"));
  EXPECT_EQ(ReadFile("LAUNCHER/KESTRAVO.CFG"), Layout({9, 3, 1, 5, 3, 4}));
  struct stat st;
  ASSERT_EQ(stat(Host("LAUNCHER/KESTRAVO.CFG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Only("LAUNCHER"), std::vector<std::string>{"KESTRAVO.CFG"});
}

TEST_F(ConfigEditor, ASaveThatFailsLeavesTheOldFileWhole) {
  const std::string old = Layout({10, 5, 2, 20, 6, 3});
  WriteFile("KESTRAVO.CFG", old);
  console.Keys({Key::Del, Key::Del});
  console.Type("9");
  console.Keys({Key::F2, Key::Enter});
  {
    // The limit ends with its block, before the checks below. The Enter queued after F2 is for the
    // error box.
    FileSizeLimit full(0);  // not a byte more on the disk
    EditConfiguration();
  }
  EXPECT_TRUE(Shown(" Error Encountered Writing to Disk! "));
  EXPECT_EQ(ReadFile("KESTRAVO.CFG"), old);
  EXPECT_EQ(Only(""), std::vector<std::string>{"KESTRAVO.CFG"});
  EXPECT_EQ(FrameDepth, 0);

  // Made by the editor a moment before, it goes again.
  std::remove(Host("KESTRAVO.CFG").c_str());
  console.Keys({Key::F2, Key::Enter});
  {
    FileSizeLimit full(0);
    EditConfiguration();
  }
  EXPECT_FALSE(Exists("KESTRAVO.CFG"));
  EXPECT_TRUE(Only("").empty());
}

TEST_F(ConfigEditor, AFileThatCannotBeOpened) {
  // A directory under the file's name makes opening it fail.
  MakeDir("KESTRAVO.CFG");
  console.Keys({Key::Enter});
  EditConfiguration();
  EXPECT_TRUE(Shown(" Error Encountered Opening KESTRAVO.CFG "));
  EXPECT_EQ(FrameDepth, 0);
}

TEST_F(ConfigEditor, TheNextListUsesWhatWasSaved) {
  // Change [Configuration] from Special Functions; the menu's left margin becomes 2.
  console.Keys({Key::Right, CharKey('c'), Key::Del, Key::Del});
  console.Type("2");
  console.Keys({Key::F2});
  MainMenuScreen();
  EXPECT_EQ(LiveLayout.MenuLeftMargin, 2);
  // There was no file before, so this is the default of the sixth field, which reached the live
  // layout together with the new margin.
  EXPECT_EQ(LiveLayout.LinkColumns, 4);
}
