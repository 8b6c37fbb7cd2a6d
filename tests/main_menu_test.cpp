#include "app/main_menu.h"

#include <string>
#include <vector>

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

void Show(const Seen& s) { std::copy(s.cells.begin(), s.cells.end(), Video.cells); }

InputEvent K(uint16_t key) { return KeyEvent(key); }
InputEvent Ch(char c) { return KeyEvent(CharKey(uint8_t(c))); }

class MainMenuTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    MainMenuFault.clear();
    seen.clear();
    PullDownHelp = RecordScreen;
  }
  void Script(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) console.queue.push_back(e);
  }
};

TEST_F(MainMenuTest, ChoicesGiveTheirActionCodes) {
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

TEST_F(MainMenuTest, LayoutAndColours) {
  struct Case {
    int colours;
    uint8_t hot, lit, border;
  } cases[] = {{256, 0x4F, 0x4F, 0x0F}, {2, 0x0F, 0x70, 0x07}};
  for (const Case& c : cases) {
    console.profile.caps.colors = c.colours;
    seen.clear();
    Script({K(Key::Down), K(Key::F1), K(Key::Esc), K(Key::Esc)});
    PullMainMenu();
    ASSERT_EQ(seen.size(), 1u);
    Show(seen[0]);
    EXPECT_EQ(seen[0].shape, CursorShape::Hidden);
    // Bar box from column 21, rows 7-9; headings from column 25 with three blanks between.
    EXPECT_EQ(CharAt(20, 6), 0xDA);
    EXPECT_EQ(CharAt(71, 6), 0xBF);
    EXPECT_EQ(ScreenText(25, 8, 23), " Kestravo Main Menu    ");
    EXPECT_EQ(ScreenText(51, 8, 18), "Special Functions ");
    EXPECT_EQ(ScreenText(25, 11, 24), " Setup  [New Menu]      ");
    EXPECT_EQ(ScreenText(25, 17, 24), " Quit   [Return to DOS] ");
    EXPECT_EQ(AttrAt(20, 6), c.border) << c.colours;
    EXPECT_EQ(AttrAt(25, 7), c.lit) << c.colours;  // K of the highlighted heading
    EXPECT_EQ(AttrAt(50, 7), c.hot) << c.colours;  // S of Special Functions
    EXPECT_EQ(AttrAt(51, 7), 0x07) << c.colours;
    EXPECT_EQ(AttrAt(24, 9), 0x07) << c.colours;    // Run no longer highlighted
    EXPECT_EQ(AttrAt(25, 10), c.lit) << c.colours;  // S of the highlighted Setup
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
    ListDone = QuitRequested = false;
    seen.clear();
    Script(c.choose);
    MainMenuScreen();
    EXPECT_TRUE(ListDone) << c.what;  // the run flow ended its loop
    EXPECT_FALSE(QuitRequested) << c.what;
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
  EXPECT_TRUE(EnteredPassword.empty());
}

}  // namespace
