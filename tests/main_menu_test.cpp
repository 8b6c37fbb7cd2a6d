/*
 * Drives the main menu with scripted keys and mouse clicks and checks the code a pick returns, the
 * function it starts and the screen while the menu is up. Script appends to the console's queue,
 * which PullMainMenu or the whole MainMenuScreen then reads, so input is queued before the call.
 * F1 in the menu calls RecordScreen, which adds a copy of the screen to the shared list seen; Show
 * puts such a copy back into Video for the text and attribute checks. SetUp empties the list and
 * installs that hook, and tests that record in a loop empty it again for each case.
 */
#include "app/main_menu.h"

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "delete_support.h"
#include "kept_environment.h"
#include "platform/kits/pulldown.h"
#include "platform/video/video.h"
#include "screen/status.h"
#include "state/globals.h"
#include "test_support.h"

namespace {

// What the screen looked like each time F1 was pressed in the menu.
struct Seen {
  std::vector<uint16_t> cells;
  CursorShape shape;
};
std::vector<Seen> seen;
void RecordScreen() { seen.push_back({{std::begin(Video.cells), std::end(Video.cells)}, Video.shape}); }

// Just the cells go back; the cursor shape is checked in the copy itself.
void Show(const Seen& s) { std::copy(s.cells.begin(), s.cells.end(), Video.cells); }

InputEvent K(uint16_t key) { return KeyEvent(key); }
// The cast keeps a character above 0x7F from turning negative where char is signed.
InputEvent Ch(char c) { return KeyEvent(CharKey(uint8_t(c))); }

class MainMenuTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    MainMenuFault.clear();
    seen.clear();
    PullDownHelp = RecordScreen;
    env_.Keep("COMSPEC");
  }
  void TearDown() override {
    // COMSPEC goes back before the base class cleans up. Restore also empties its list, so the
    // destructor has nothing left to undo.
    env_.Restore();
    LauncherTest::TearDown();
  }
  void Script(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) console.queue.push_back(e);
  }

 private:
  KeptEnvironment env_;
};

TEST_F(MainMenuTest, ChoicesGiveTheirActionCodes) {
  // Action codes follow the place in the menu definition, counted from 1 with the headings
  // included: the first heading is 1, its picks 2 to 9, the second heading 10, its picks 11 to 19.
  // In the mouse case the second heading stands in row 8 and its picks start in row 10, so row 16
  // is the seventh pick, Filer: 10 + 7 = 17.
  struct Case {
    const char* what;
    std::vector<InputEvent> events;
    uint16_t action;
  } cases[] = {
      {"two Esc presses", {K(Key::Esc), K(Key::Esc)}, 0},
      {"Q in the open first pull-down", {Ch('Q')}, 9},
      {"S in the open first pull-down is Setup", {Ch('s')}, 3},
      {"S on the bar opens Special Functions", {K(Key::Esc), Ch('S'), K(Key::Enter)}, 11},
      {"Left wraps to Special Functions, Up to its last pick", {K(Key::Left), K(Key::Up), K(Key::Enter)}, 19},
      {"End in the first pull-down", {K(Key::End), K(Key::Enter)}, 9},
      {"Help of the second heading", {K(Key::Right), Ch('h')}, 18},
      {"Change Configuration", {K(Key::Right), Ch('C')}, 16},
      {"a click on the second heading, then on Filer",
       {MouseEvent(MouseLeft, 55, 8), MouseEvent(MouseLeft, 60, 16)},
       17},
  };
  for (const Case& c : cases) {
    Script(c.events);
    EXPECT_EQ(PullMainMenu(), c.action) << c.what;
    EXPECT_TRUE(console.queue.empty()) << c.what;
    EXPECT_EQ(Video.shape, CursorShape::Normal) << c.what;
  }
  EXPECT_TRUE(MainMenuFault.empty());
}

// Every pick, chosen by its hot letter under its heading, gives its own code
// and starts its own function: each case sees what only that function shows
// or does. The kind is what a mode keeping the user to the lists goes by.
TEST_F(MainMenuTest, EveryPickByItsHotLetterStartsItsFunction) {
  // One record in each file lets the run, edit and delete lists open instead of a message that
  // there are no items.
  WriteFile("KESTRAVO.DBF", Bytes(std::vector<MenuItemRec>{Item("A")}));
  WriteFile("PALUDINE.DBF", Bytes(std::vector<LinkRec>{Link("A.TXT")}));
  MakeDir("bin");
  setenv("PATH", Host("bin").c_str(), 1);  // no MORVETH.COM, no QUIBLOR.EXE
  // This shell leaves a line in shell.txt when it runs, which is how the OS pick is recognised, as
  // it shows no text of its own.
  MakeScript("bin/shell", "echo ran >> '" + Host("shell.txt") + "'\n");
  setenv("COMSPEC", Host("bin/shell").c_str(), 1);
  const std::string help = " I am unable to find MORVETH.COM ";
  using enum PickKind;
  struct Case {
    char heading, letter;
    uint16_t action;
    PickKind kind;
    std::string shows;              // on the screen while it runs; empty: nothing of its own
    std::vector<InputEvent> leave;  // what ends it
  } cases[] = {
      {'K', 'R', 2, Use, " RUN MENU ", {K(Key::Esc)}},
      {'K', 'S', 3, Change, " Create MENU Item ", {K(Key::Esc)}},
      {'K', 'E', 4, Change, " EDIT MENU ", {K(Key::Esc)}},
      {'K', 'D', 5, Change, " DELETE MENU ", {K(Key::Esc)}},
      {'K', 'B', 6, Use, "Kestravo is still active!", {Ch('x')}},
      {'K', 'O', 7, System, "", {}},  // the shell leaves shell.txt
      {'K', 'H', 8, Use, help, {K(Key::Enter)}},
      {'K', 'Q', 9, Use, "", {}},
      {'S', 'R', 11, Use, " RUN LINK ", {K(Key::Esc)}},
      {'S', 'S', 12, Change, " LINK UTILITY ", {K(Key::Esc)}},
      {'S', 'E', 13, Change, " EDIT LINK ", {K(Key::Esc)}},
      {'S', 'D', 14, Change, " DELETE LINK ", {K(Key::Esc)}},
      {'S', 'W', 15, System, " Enter A DOS Command or Press \"ESC\" ", {K(Key::Esc)}},
      {'S', 'C', 16, Change, " KESTRAVO CUSTOMISATION ", {K(Key::Esc)}},
      {'S', 'F', 17, System, " I am quite unable to locate QUIBLOR.EXE ", {K(Key::Enter)}},
      {'S', 'H', 18, Use, help, {K(Key::Enter)}},
      {'S', 'Q', 19, Use, "", {}},
  };
  // Ties the table to the menu: a pick added without a case here fails.
  EXPECT_EQ(MainMenuPicks().size(), std::size(cases));
  std::string shown;
  console.beforeEvent = [&] { shown += ScreenDump(); };
  for (const Case& c : cases) {
    std::string what = std::string(1, c.heading) + " " + c.letter;
    // From the menu bar: Esc folds the open pull-down, the letters open the heading and choose.
    std::vector<InputEvent> choose = {K(Key::Esc), Ch(c.heading), Ch(char(c.letter | 0x20))};
    // This first pass stops at the returned code. The second, further down, sends the same keys
    // through MainMenuScreen so that the function really starts.
    Script(choose);
    ASSERT_EQ(PullMainMenu(), c.action) << what;
    const MainMenuPick* pick = MainMenuPickOf(c.action);
    ASSERT_NE(pick, nullptr) << what;
    EXPECT_EQ(pick->heading, c.heading == 'K' ? 1 : 2) << what;
    EXPECT_EQ(pick->hot, c.letter) << what;
    EXPECT_EQ(pick->kind, c.kind) << what;

    QuitRequested = false;
    shown.clear();
    Script(choose);
    Script(c.leave);
    MainMenuScreen();
    EXPECT_TRUE(console.queue.empty()) << what;
    EXPECT_EQ(FrameDepth, 0) << what;
    // An empty text is found at position 0 of any string, so for OS and Quit the proof lies in the
    // two checks that follow.
    EXPECT_NE(shown.find(c.shows), std::string::npos) << what << "\n" << shown;
    EXPECT_EQ(QuitRequested, c.letter == 'Q') << what;
    EXPECT_EQ(Exists("shell.txt") ? ReadFile("shell.txt") : "", c.letter == 'O' ? "ran\n" : "") << what;
    // The file must not outlive its case, or the next pick would seem to have started the shell.
    std::remove(Host("shell.txt").c_str());
  }
  EXPECT_EQ(MainMenuPickOf(0), nullptr);  // Esc on the bar: the quit of the loop, no pick's
  // 10 is the place of the second heading, which is not a pick.
  EXPECT_EQ(MainMenuPickOf(10), nullptr);
}

// What the pull-down is given, entry by entry: its headings, picks and end
// mark, and the rest of the 60 entries empty.
TEST_F(MainMenuTest, TheDefinitionHandedToThePullDown) {
  const std::vector<std::string> expected = {
      "\\ Kestravo Main Menu    ", " Run    [Menu Item]     ",
      " Setup  [New Menu]      ",  " Edit   [Menu Item]     ",
      " Delete [Menu Item]     ",  " Blank  [The Screen]    ",
      " OS     [Shell to DOS]  ",  " Help   [Load MORVETH]  ",
      " Quit   [Return to DOS] ",  "\\Special Functions ",
      " Run    [LINKED File]   ",  " Setup  [New LINK]      ",
      " Edit   [Linked Item]   ",  " Delete [Linked Item]   ",
      " Window [DOS Command]   ",  " Change [Configuration] ",
      " Filer  [File Manager]  ",  " Help   [Load MORVETH]  ",
      " Quit   [Return to DOS] ",  "\\\\",
  };
  // Old text in all entries shows that building also clears those behind the end mark: 20 are
  // filled, so 40 of the 60 must come out empty.
  for (auto& d : MainMenuDef) d = "stale";
  BuildMainMenu();
  for (size_t i = 0; i < std::size(MainMenuDef); ++i)
    EXPECT_EQ(MainMenuDef[i].str(), i < expected.size() ? expected[i] : "") << i;
}

TEST_F(MainMenuTest, LayoutAndColours) {
  struct Case {
    int colours;
    uint8_t hot, lit, border;
  } cases[] = {{256, 0x4F, 0x4F, 0x0F}, {2, 0x0F, 0x70, 0x07}};
  for (const Case& c : cases) {
    // The second case has two colours, where the highlight is reverse video, 0x70.
    console.profile.caps.colors = c.colours;
    seen.clear();
    // Down moves the highlight to Setup, F1 records that screen, and the two Escs leave the menu.
    Script({K(Key::Down), K(Key::F1), K(Key::Esc), K(Key::Esc)});
    PullMainMenu();
    ASSERT_EQ(seen.size(), 1u);
    Show(seen[0]);
    EXPECT_EQ(seen[0].shape, CursorShape::Hidden);
    // Bar box from column 21, rows 7-9; headings from column 25 with three blanks between.
    EXPECT_EQ(CharAt(20, 6), 0xDA);
    EXPECT_EQ(CharAt(71, 6), 0xBF);
    EXPECT_EQ(ScreenText(25, 8, 23), " Kestravo Main Menu    ");
    // The first heading is 23 cells wide from column 25, and with the three blanks the second
    // starts at 25 + 23 + 3 = 51.
    EXPECT_EQ(ScreenText(51, 8, 18), "Special Functions ");
    EXPECT_EQ(ScreenText(25, 11, 24), " Setup  [New Menu]      ");
    EXPECT_EQ(ScreenText(25, 17, 24), " Quit   [Return to DOS] ");
    EXPECT_EQ(AttrAt(20, 6), c.border) << c.colours;
    EXPECT_EQ(AttrAt(25, 7), c.lit) << c.colours;  // K of the highlighted heading
    EXPECT_EQ(AttrAt(50, 7), c.hot) << c.colours;  // S of Special Functions
    EXPECT_EQ(AttrAt(51, 7), 0x07) << c.colours;
    EXPECT_EQ(AttrAt(24, 9), 0x07) << c.colours;    // Run no longer highlighted
    EXPECT_EQ(AttrAt(25, 10), c.lit) << c.colours;  // S of the highlighted Setup
    // Cell 47 is column 48, the last of the 24-wide entry: the highlight covers its whole width.
    EXPECT_EQ(AttrAt(47, 10), c.lit) << c.colours;
    EXPECT_EQ(AttrAt(25, 11), c.hot) << c.colours;  // E of Edit
  }
}

TEST_F(MainMenuTest, EscTwiceQuits) {
  Script({K(Key::Esc), K(Key::Esc)});
  MainMenuScreen();
  EXPECT_TRUE(QuitRequested);
  EXPECT_EQ(ScreenText(1, 25, 80), std::string(80, ' '));
  EXPECT_EQ(AttrAt(0, 24), 0x00);
  EXPECT_EQ(AttrAt(79, 24), 0x00);
}

TEST_F(MainMenuTest, TheRunListsComeBackToTheMenuAtItsFirstPick) {
  struct Case {
    const char* what;
    std::vector<InputEvent> choose;
  } cases[] = {{"Run [Menu Item]", {K(Key::Enter), K(Key::Enter)}},  // the second closes "no items"
               {"Run [LINKED File]", {K(Key::Right), Ch('R'), K(Key::Enter)}}};
  for (const Case& c : cases) {
    // Both flags are left over from the pass before, which ends with QuitRequested set.
    ListDone = QuitRequested = false;
    seen.clear();
    Script(c.choose);
    MainMenuScreen();
    EXPECT_TRUE(ListDone) << c.what;  // the run flow ended its loop
    EXPECT_FALSE(QuitRequested) << c.what;
    // The menu is entered a second time and F1 records where the highlight starts. Even after a
    // pick under the second heading it has to be back on Run of the first.
    Script({K(Key::F1), K(Key::Esc), K(Key::Esc)});
    MainMenuScreen();
    EXPECT_TRUE(QuitRequested) << c.what;
    ASSERT_EQ(seen.size(), 1u);
    Show(seen[0]);
    EXPECT_EQ(ScreenText(25, 10, 24), " Run    [Menu Item]     ") << c.what;
    EXPECT_EQ(AttrAt(24, 9), 0x4F) << c.what;
  }
}

TEST_F(MainMenuTest, ScreenAndStatusLineWithALongDirectory) {
  MakeDir("averylongdirectoryname");
  MakeDir("averylongdirectoryname/subdirectory");
  Cd("averylongdirectoryname/subdirectory");
  std::string dir = CurrentDirText();
  // The two directory names alone have 34 characters, so the text has to be cut to the 29 columns
  // before the key help.
  ASSERT_GT(dir.size(), 29u);
  EnteredPassword = "secret";
  Script({K(Key::F1), K(Key::Esc), K(Key::Esc)});
  MainMenuScreen();
  ASSERT_EQ(seen.size(), 1u);
  Show(seen[0]);

  EXPECT_EQ(ScreenText(1, 25, 29), dir.substr(0, 29));
  EXPECT_EQ(ScreenText(30, 25, 29), " \x18\x19\xC4\x10\x11\xC4 = Move; \x11\xC4\xD9 = Select ");
  EXPECT_EQ(ScreenText(61, 25, DateText.size()), DateText.str());
  EXPECT_EQ(DateText.str(), MakeDateText());
  // The line holds the directory in columns 1 to 29, the key help in 30 to 58 and the date from
  // 61. AttrAt counts from 0, so cells 28 and 29 lie on either side of the first border.
  EXPECT_EQ(AttrAt(0, 24), TitleAttr);
  EXPECT_EQ(AttrAt(28, 24), TitleAttr);
  EXPECT_EQ(AttrAt(29, 24), 0x70);
  EXPECT_EQ(AttrAt(57, 24), 0x70);
  EXPECT_EQ(AttrAt(60, 24), TitleAttr);

  EXPECT_EQ(CharAt(0, 0), 0xDA);
  EXPECT_EQ(CharAt(79, 23), 0xD9);
  EXPECT_EQ(ScreenText(27, 1, 27), " KESTRAVO Program Launcher ");
  EXPECT_EQ(AttrAt(26, 0), TitleAttr);
  EXPECT_EQ(CharAt(1, 1), 0xB0);  // backdrop
  EXPECT_EQ(CharAt(78, 22), 0xB0);
  // A password entered earlier is forgotten once the main menu has run.
  EXPECT_TRUE(EnteredPassword.empty());
}

}  // namespace
