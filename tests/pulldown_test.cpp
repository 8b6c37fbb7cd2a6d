/*
 * Drives the pull-down menu with queued key and mouse events and checks what it returns and draws.
 * A test fills the queue, runs PullDown on it and looks at the error, heading and pick that come
 * back; heading and pick count from 1 and are 0 after the user leaves with Esc. The menu takes
 * itself off the screen before it returns, so tests of its looks press F1 and let the help hook
 * copy the screen while the menu is up. ScreenText and clicks count columns and rows from 1,
 * CharAt and AttrAt from 0.
 */
#include "platform/kits/pulldown.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/keys/keys.h"
#include "platform/video/video.h"
#include "test_support.h"

namespace {

// Bar at column 5, row 3, two blanks around the headings:
//   row 3  ┌──────────────────────┐        columns 5..26
//   row 4  │  File  Edit  Help    │        File 8-11, Edit 14-17, Help 20-23
//   row 5  └─┬─────┬──────────────┘        the open pull-down hangs from the bar
//   row 6    │ Open│                       columns 7..13
const Text<30> kDef[] = {"\\File", " Open",  " Save",  " Quit",  "\\Edit",
                         " Copy",  " Paste", "\\Help", " About", "\\\\"};
// Counts the end entry too: three headings, six picks and the double backslash make 10.
constexpr int kDefCount = int(std::size(kDef));

// A gap of 2 puts two blanks before, between and after the headings, so the bar is 2 borders + 4 x
// 2 blanks + 12 letters = 22 columns wide. The five colours differ, so a test can tell which one a
// cell got: in order plain text, hot letter, highlighted heading, highlighted pick and border.
PullDownSettings Small() {
  PullDownSettings s;
  s.left = 5;
  s.top = 3;
  s.gap = 2;
  s.colours = {0x07, 0x0E, 0x4F, 0x1F, 0x0B};
  return s;
}

std::vector<std::vector<uint16_t>> helpScreens;
// Hook for PullDownHelp. It copies the cells first and scribbles afterwards, so a copy shows the
// menu as it stood when F1 came, and the next copy shows whether the scribble was painted over.
void RecordScreen() {
  helpScreens.emplace_back(std::begin(Video.cells), std::end(Video.cells));
  // A help viewer leaves its own output behind; the menu has to come back.
  CellAt(8, 5) = 0x0758;
}

std::vector<uint16_t> Cells() { return {std::begin(Video.cells), std::end(Video.cells)}; }

InputEvent K(uint16_t key) { return KeyEvent(key); }
InputEvent Ch(char c) { return KeyEvent(CharKey(uint8_t(c))); }
InputEvent Click(int col, int row, uint8_t buttons = MouseLeft) { return MouseEvent(buttons, col, row); }

class PullDownTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    // The screens live outside the fixture and would otherwise carry over into the next test,
    // which counts them.
    helpScreens.clear();
  }
  // Runs the menu once over the events. heading and pick go in as the starting position and come
  // out as the choice. The queue must be used up: a menu that ends too early leaves events behind,
  // which shows here even if the numbers happen to match.
  int Pull(const std::vector<InputEvent>& events, int& heading, int& pick, const Text<30>* def = kDef,
           int count = kDefCount, PullDownSettings s = Small()) {
    for (const InputEvent& e : events) console.queue.push_back(e);
    int error = PullDown(def, count, s, heading, pick);
    EXPECT_TRUE(console.queue.empty()) << console.queue.size() << " events left over";
    return error;
  }
};

// The cases start with File open on its first pick, so one Esc just closes the pull-down and a
// second is needed to leave. Three Rights go from 1 to 2, 3 and back to 1; three Downs do the same
// over File's picks. Letters are matched against the picks while a pull-down is open and against
// the headings while it is shut, so H does nothing inside File although Help starts with it.
TEST_F(PullDownTest, KeysMoveWrapOpenAndChoose) {
  struct Case {
    const char* what;
    std::vector<InputEvent> events;
    int heading, pick;
  } cases[] = {
      {"Esc closes the pull-down, Esc on the bar leaves", {K(Key::Esc), K(Key::Esc)}, 0, 0},
      {"Enter chooses the first pick of the open pull-down", {K(Key::Enter)}, 1, 1},
      {"Up wraps to the last pick", {K(Key::Up), K(Key::Enter)}, 1, 3},
      {"Down wraps to the first pick", {K(Key::Down), K(Key::Down), K(Key::Down), K(Key::Enter)}, 1, 1},
      {"Left wraps to the last heading, its pull-down open", {K(Key::Left), K(Key::Enter)}, 3, 1},
      {"Right wraps to the first heading",
       {K(Key::Right), K(Key::Right), K(Key::Right), K(Key::Enter)},
       1,
       1},
      {"a new heading starts at its first pick", {K(Key::Down), K(Key::Right), K(Key::Enter)}, 2, 1},
      {"End and Home in a pull-down", {K(Key::End), K(Key::Enter)}, 1, 3},
      {"Home after End", {K(Key::End), K(Key::Home), K(Key::Enter)}, 1, 1},
      {"End on the bar goes to the last heading, Enter opens it",
       {K(Key::Esc), K(Key::End), K(Key::Enter), K(Key::Enter)},
       3,
       1},
      {"Home on the bar goes to the first heading",
       {K(Key::Esc), K(Key::Right), K(Key::Home), K(Key::Down), K(Key::Enter)},
       1,
       1},
      {"Right on the bar leaves the pull-down shut", {K(Key::Esc), K(Key::Right), K(Key::Esc)}, 0, 0},
      {"a pick's hot letter chooses at once, in any case", {Ch('q')}, 1, 3},
      {"a letter no pick has is ignored", {Ch('C'), Ch('1'), K(Key::Enter)}, 1, 1},
      {"a heading's hot letter on the bar opens it", {K(Key::Esc), Ch('e'), Ch('P')}, 2, 2},
      {"a heading's letter in a pull-down is no pick", {Ch('H'), K(Key::Enter)}, 1, 1},
  };
  for (const Case& c : cases) {
    int heading = 1, pick = 1;
    EXPECT_EQ(Pull(c.events, heading, pick), PullDownOk) << c.what;
    EXPECT_EQ(heading, c.heading) << c.what;
    EXPECT_EQ(pick, c.pick) << c.what;
  }
}

TEST_F(PullDownTest, StartsAtTheGivenPosition) {
  int heading = 2, pick = 2;
  Pull({K(Key::Enter)}, heading, pick);
  EXPECT_EQ(heading, 2);
  EXPECT_EQ(pick, 2);
  heading = 9, pick = 7;  // off the menu: the first pick of the first heading
  Pull({K(Key::Enter)}, heading, pick);
  EXPECT_EQ(heading, 1);
  EXPECT_EQ(pick, 1);
}

TEST_F(PullDownTest, DrawsBarAndPullDownInTheirColours) {
  PullDownHelp = RecordScreen;
  int heading = 1, pick = 1;
  Pull({K(Key::F1), K(Key::Esc), K(Key::Esc)}, heading, pick);
  ASSERT_EQ(helpScreens.size(), 1u);
  // The menu is gone from the live screen by now, so the copy made during F1 is put back for the
  // checks to look at.
  std::copy(helpScreens[0].begin(), helpScreens[0].end(), Video.cells);

  // Box characters are code page 437 bytes: DA, C4 and BF make the top edge, B3 the sides, C0 and
  // D9 the lower corners, and C2 is the tee where the pull-down hangs from the bar.
  EXPECT_EQ(ScreenText(5, 3, 22), "\xDA" + std::string(20, '\xC4') + "\xBF");
  EXPECT_EQ(ScreenText(5, 4, 22), "\xB3  File  Edit  Help  \xB3");
  EXPECT_EQ(ScreenText(5, 5, 22), "\xC0\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC2" + std::string(12, '\xC4') + "\xD9");
  EXPECT_EQ(ScreenText(7, 6, 7), "\xB3 Open\xB3");
  EXPECT_EQ(ScreenText(7, 8, 7), "\xB3 Quit\xB3");
  EXPECT_EQ(ScreenText(7, 9, 7), "\xC0\xC4\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(ScreenText(1, 10, 20), std::string(20, ' '));

  // The bar's corner at column 5, row 3 is (4, 2) here. The highlighted pick covers columns 8 to
  // 12, the blank before Open included, and its O gets no hot colour.
  EXPECT_EQ(AttrAt(4, 2), 0x0B);  // border
  EXPECT_EQ(AttrAt(7, 3), 0x4F);  // F of the highlighted heading: no hot colour there
  EXPECT_EQ(AttrAt(10, 3), 0x4F);
  EXPECT_EQ(AttrAt(13, 3), 0x0E);  // E, hot letter
  EXPECT_EQ(AttrAt(14, 3), 0x07);
  EXPECT_EQ(AttrAt(23, 3), 0x07);  // blank after the last heading
  for (int col = 8; col <= 12; ++col) EXPECT_EQ(AttrAt(col - 1, 5), 0x1F) << col;  // highlighted pick
  EXPECT_EQ(AttrAt(7, 6), 0x07);
  EXPECT_EQ(AttrAt(8, 6), 0x0E);  // S of Save
  EXPECT_EQ(AttrAt(6, 5), 0x0B);
}

// Placed under BBBB, the pull-down's box would run from 56 to 86. It is pushed left until its
// right edge is column 80, so its 31 columns start at 50, right under the bar's left corner. There
// the two frames share cells and need joining characters instead of plain corners.
TEST_F(PullDownTest, PullDownAtTheRightEdgeMovesLeftAndJoinsTheBar) {
  const Text<30> def[] = {"\\AAAA", " A", "\\BBBB", " " + std::string(28, 'B'), "\\\\"};
  PullDownSettings s = Small();
  s.left = 50;
  s.gap = 1;
  PullDownHelp = RecordScreen;
  int heading = 2, pick = 1;
  Pull({K(Key::F1), K(Key::Enter)}, heading, pick, def, 5, s);
  ASSERT_EQ(helpScreens.size(), 1u);
  std::copy(helpScreens[0].begin(), helpScreens[0].end(), Video.cells);
  // Bar 50..62; a 29-wide pull-down under column 57 would end at 86.
  EXPECT_EQ(CharAt(49, 4), 0xC3);  // ├ the pull-down's left edge under the bar's corner
  EXPECT_EQ(CharAt(61, 4), 0xC1);  // ┴ the bar's right corner on the pull-down's top edge
  EXPECT_EQ(CharAt(79, 4), 0xBF);
  EXPECT_EQ(CharAt(79, 5), 0xB3);
  EXPECT_EQ(ScreenText(51, 6, 29), " " + std::string(28, 'B'));
}

TEST_F(PullDownTest, RestoresTheScreenUnderIt) {
  // 251 has no factor in common with the 80 columns, so no two rows hold the same characters and a
  // row put back in the wrong place would show.
  for (int i = 0; i < kScreenRows * kScreenCols; ++i) Video.cells[i] = uint16_t(0x1E00 | (i % 251));
  // Window, cursor and attribute have to come back along with the cells. WindowLeft and
  // WindowBottom count from 0, hence 1 and 22 below for the 2 and 23 set here.
  SetWindow(2, 2, 79, 23);
  GotoXY(4, 5);
  Video.textAttr = 0x1E;
  std::vector<uint16_t> before = Cells();
  int heading = 1, pick = 1;
  Pull({K(Key::Right), K(Key::Down), K(Key::Esc), K(Key::Left), K(Key::Enter), K(Key::Enter)}, heading, pick);
  EXPECT_EQ(heading, 1);
  EXPECT_TRUE(Cells() == before);
  EXPECT_EQ(WindowLeft(), 1);
  EXPECT_EQ(WindowBottom(), 22);
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 5);
  EXPECT_EQ(Video.textAttr, 0x1E);
}

TEST_F(PullDownTest, HelpKeyLeavesTheMenuAsItWas) {
  PullDownHelp = RecordScreen;
  int heading = 1, pick = 1;
  Pull({K(Key::Down), K(Key::F1), K(Key::F1), K(Key::Enter)}, heading, pick);
  ASSERT_EQ(helpScreens.size(), 2u);
  EXPECT_TRUE(helpScreens[0] == helpScreens[1]);  // redrawn over what the help left
  EXPECT_EQ(heading, 1);
  EXPECT_EQ(pick, 2);

  PullDownHelp = nullptr;  // no hook: F1 does nothing
  heading = pick = 1;
  Pull({K(Key::F1), K(Key::Enter)}, heading, pick);
  EXPECT_EQ(pick, 1);
}

// Positions refer to the map above kDef. Edit's pull-down has Copy in row 6 and Paste in row 7, so
// (16, 7) is pick 2. Column 7 and row 9 are File's left and bottom border, and column 12 is a
// blank between File and Edit. Cases that expect 1 and 1 end with Enter, which shows that the
// click moved nothing.
TEST_F(PullDownTest, MouseClicks) {
  struct Case {
    const char* what;
    std::vector<InputEvent> events;
    int heading, pick;
  } cases[] = {
      {"a heading opens its pull-down, a pick chooses", {Click(15, 4), Click(16, 7)}, 2, 2},
      {"a heading on the bar with nothing open", {K(Key::Esc), Click(20, 4), Click(22, 6)}, 3, 1},
      {"a click off the menu folds the pull-down", {Click(40, 20), K(Key::Esc)}, 0, 0},
      {"a click off the menu on the bar stays",
       {K(Key::Esc), Click(40, 20), K(Key::Enter), K(Key::Enter)},
       1,
       1},
      {"the pull-down's border is no pick", {Click(7, 7), Click(12, 9), K(Key::Enter)}, 1, 1},
      {"blanks of the bar open nothing", {K(Key::Esc), Click(12, 4), K(Key::Esc)}, 0, 0},
      {"only the left button acts", {Click(15, 4, MouseRight), K(Key::Enter)}, 1, 1},
  };
  for (const Case& c : cases) {
    int heading = 1, pick = 1;
    Pull(c.events, heading, pick);
    EXPECT_EQ(heading, c.heading) << c.what;
    EXPECT_EQ(pick, c.pick) << c.what;
  }
}

TEST_F(PullDownTest, RefusesUnsoundDefinitions) {
  auto headings = [](int n, int picks) {
    std::vector<Text<30>> d;
    for (int h = 0; h < n; ++h) {
      d.push_back("\\H" + std::to_string(h));
      for (int p = 0; p < picks; ++p) d.push_back(" P" + std::to_string(p));
    }
    d.push_back("\\\\");
    return d;
  };
  // Headings of 29 letters fill a Text<30> together with the backslash. With gap 1 the bar takes 2
  // + 3 + 58 = 63 columns, so left 18 ends at column 80 and 19 would end at 81.
  std::vector<Text<30>> twoWide = {"\\" + std::string(29, 'W'), " a", "\\" + std::string(29, 'X'), " b",
                                   "\\\\"};
  struct Case {
    const char* what;
    std::vector<Text<30>> def;
    int left, top, error;
  } cases[] = {
      {"8 headings and 10 picks", headings(8, 10), 1, 1, PullDownOk},
      {"9 headings", headings(9, 1), 1, 1, PullDownTooManyHeadings},
      {"1 heading", headings(1, 3), 1, 1, PullDownTooFewHeadings},
      {"11 picks", headings(2, 11), 1, 1, PullDownTooManyPicks},
      {"a bar that just fits", twoWide, 18, 1, PullDownOk},
      {"a bar one column too wide", twoWide, 19, 1, PullDownTooWide},
      {"no end entry", {"\\A", " a", "\\B", " b"}, 1, 1, PullDownNoEnd},
      {"a pick first", {" a", "\\A", " a", "\\B", " b", "\\\\"}, 1, 1, PullDownPickFirst},
      {"a heading without picks", {"\\A", " a", "\\B", "\\\\"}, 1, 1, PullDownNoPicks},
      {"10 picks that just fit", headings(2, 10), 1, 12, PullDownOk},
      {"10 picks one row too low", headings(2, 10), 1, 13, PullDownTooLow},
  };
  // The lowest row used is top + 3 + picks: three rows of bar, the picks and the bottom border.
  // With 10 picks, top 12 ends in row 25, the last one, and top 13 would need row 26.
  for (const Case& c : cases) {
    ResetVideo();
    std::vector<uint16_t> before = Cells();
    PullDownSettings s = Small();
    s.left = c.left;
    s.top = c.top;
    s.gap = 1;
    int heading = 1, pick = 1;
    // A sound menu gets its two Esc presses; a refused one reads nothing.
    std::vector<InputEvent> keys;
    if (c.error == PullDownOk) keys = {K(Key::Esc), K(Key::Esc)};
    EXPECT_EQ(Pull(keys, heading, pick, c.def.data(), int(c.def.size()), s), c.error) << c.what;
    EXPECT_TRUE(Cells() == before) << c.what;
    // A refusal leaves heading at its 1, whereas leaving a sound menu with Esc gives 0.
    if (c.error != PullDownOk) {
      EXPECT_EQ(heading, 1) << c.what;
      EXPECT_FALSE(PullDownErrorText(c.error).empty()) << c.what;
    }
  }
}

}  // namespace
