#include "screen/boxes.h"

#include <algorithm>
#include <vector>

#include "platform/kits/line_editor.h"
#include "platform/video/video.h"
#include "screen/window.h"
#include "state/globals.h"
#include "test_support.h"

namespace {

struct Rect {
  int left, top, right, bottom;
  bool Holds(int col, int row) const { return col >= left && col <= right && row >= top && row <= bottom; }
};

struct Boxes : LauncherTest {
  void SetUp() override {
    LauncherTest::SetUp();
    // A screen where every cell differs from its neighbours, in a window and
    // with a cursor and attribute the boxes must give back.
    for (int i = 0; i < kScreenRows * kScreenCols; ++i) Video.cells[i] = uint16_t(0x1700 | (0x30 + i % 71));
    SetWindow(2, 2, 79, 24);
    GotoXY(5, 7);
    Video.textAttr = 0x1E;
    before.assign(std::begin(Video.cells), std::end(Video.cells));
    // The screen is copied by value, so it can be examined after the box has gone. Tests that loop
    // and read shots clear it first, or shots[0] would belong to an earlier case.
    console.beforeEvent = [this] { shots.push_back(Video); };
  }

  // After a box: the screen, window, cursor and attribute as they were.
  void ExpectRestored() {
    EXPECT_TRUE(std::equal(before.begin(), before.end(), Video.cells)) << ScreenDump();
    EXPECT_EQ(FrameDepth, 0);
    EXPECT_EQ(WindowLeft(), 1);
    EXPECT_EQ(WindowBottom(), 23);
    EXPECT_EQ(WhereX(), 5);
    EXPECT_EQ(WhereY(), 7);
    EXPECT_EQ(Video.textAttr, 0x1E);
    EXPECT_TRUE(console.queue.empty());
  }

  // While a box waits: its single-line frame in frameAttr, a black shadow two
  // columns right and one row down, and nothing else changed.
  void ExpectBoxOnly(const VideoState& v, Rect box, uint8_t frameAttr) {
    // Cell does no range check, so the box and its shadow must be known to lie on the screen
    // before cells are read.
    ASSERT_GE(box.left, 1);
    ASSERT_LE(box.right + 2, kScreenCols);
    ASSERT_LE(box.bottom + 1, kScreenRows);
    // The low byte of a cell is the character, the high byte its attribute. The shift binds
    // tighter than |, so 0x4C gives 0x4CDA here.
    EXPECT_EQ(Cell(v, box.left, box.top), 0xDA | frameAttr << 8);
    EXPECT_EQ(Cell(v, box.right, box.top), 0xBF | frameAttr << 8);
    EXPECT_EQ(Cell(v, box.left, box.bottom), 0xC0 | frameAttr << 8);
    EXPECT_EQ(Cell(v, box.right, box.bottom), 0xD9 | frameAttr << 8);
    EXPECT_EQ(Cell(v, box.left, box.top + 1), 0xB3 | frameAttr << 8);
    EXPECT_EQ(Cell(v, box.right, box.bottom - 1), 0xB3 | frameAttr << 8);
    // The shadow is the box itself moved, and the loop skips the cells of the box first, so what
    // remains is a strip at the right and one below. For {22, 10, 59, 17} that is columns 60-61 on
    // rows 11-17 and columns 24-61 on row 18.
    Rect shadow{box.left + 2, box.top + 1, box.right + 2, box.bottom + 1};
    int wrong = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenCols; ++col) {
        if (box.Holds(col, row)) continue;
        uint16_t cell = Cell(v, col, row);
        bool ok = shadow.Holds(col, row) ? (cell >> 8) == 0
                                         : cell == before[size_t((row - 1) * kScreenCols + col - 1)];
        if (!ok && wrong++ == 0) ADD_FAILURE() << "cell " << col << "," << row << " outside the box";
      }
    }
  }

  // Column and row count from 1: column 22 of row 10 on an 80-column screen is index 9 * 80 + 21 =
  // 741.
  static uint16_t Cell(const VideoState& v, int col, int row) {
    return v.cells[(row - 1) * kScreenCols + col - 1];
  }
  static uint8_t Attr(const VideoState& v, int col, int row) { return uint8_t(Cell(v, col, row) >> 8); }
  static std::string Row(const VideoState& v, int col, int row, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += char(Cell(v, col + i, row) & 0xFF);
    return s;
  }

  std::vector<uint16_t> before;
  std::vector<VideoState> shots;  // the screen at every wait for a key
};

std::string Letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += char('a' + i % 26);
  return s;
}

const char kDeleteLine[] = " This Menu Item is to be DELETED ";
const char kDeletePrompt[] = " Should I delete it? (Y/N/Esc) : ";

}  // namespace

TEST_F(Boxes, MessageBoxGeometryTextAndButton) {
  struct Case {
    int rememberedLeft;  // 20 for the first box of a run
    int length;
    int left, right, buttonCol;
    int second = 0;  // the length of a second line
  } cases[] = {
      {20, 20, 22, 59, 39},
      {22, 20, 23, 58, 39},  // the second short box of a run
      {23, 20, 23, 58, 39},
      {20, 40, 19, 62, 38},
      {20, 100, 6, 75, 38},  // shown as its first 67 characters
      // The longer line sets the width.
      {20, 20, 19, 62, 38, 40},
      {20, 40, 19, 62, 38, 20},
      {20, 10, 6, 75, 38, 100},
  };
  for (const Case& c : cases) {
    shots.clear();
    MessageBoxLeft = uint8_t(c.rememberedLeft);
    std::string text = Letters(c.length);
    std::string second(size_t(c.second), '2');
    console.Keys({Key::Enter});
    MessageBox(" ERROR ", text, second);
    ExpectRestored();
    EXPECT_EQ(MessageBoxLeft, c.left);
    EXPECT_EQ(Video.shape, CursorShape::Normal);
    ASSERT_EQ(shots.size(), 1u);
    const VideoState& v = shots[0];
    ExpectBoxOnly(v, Rect{c.left, 10, c.right, 17}, 0x4C);
    int width = c.right - c.left + 1;
    int titleCol = c.left + (width - 7) / 2;
    EXPECT_EQ(Row(v, titleCol, 10, 7), " ERROR ") << c.length;
    EXPECT_EQ(Attr(v, titleCol, 10), 0x4E);
    EXPECT_EQ(Attr(v, c.left + 1, 11), 0x4F);
    EXPECT_EQ(Attr(v, c.right - 1, 16), 0x4F);
    int shown = std::min(c.length, 67);
    EXPECT_EQ(Row(v, c.left + 1, 12, shown), text.substr(0, size_t(shown))) << c.length;
    EXPECT_EQ(Row(v, c.left + 1 + shown, 12, c.right - c.left - 1 - shown),
              std::string(size_t(c.right - c.left - 1 - shown), ' '));
    int under = std::min(c.second, 67);
    EXPECT_EQ(Row(v, c.left + 1, 13, c.right - c.left - 1),
              second.substr(0, size_t(under)) + std::string(size_t(c.right - c.left - 1 - under), ' '));
    EXPECT_EQ(Row(v, c.buttonCol, 14, 6), "\xD6\xC4\xC4\xC4\xC4\xB7") << c.length;
    EXPECT_EQ(Row(v, c.buttonCol - 1, 15, 8), " \xBA OK \xBA ");
    EXPECT_EQ(Row(v, c.buttonCol, 16, 6), "\xD3\xC4\xC4\xC4\xC4\xBD");
    EXPECT_EQ(Attr(v, c.buttonCol + 5, 16), TitleAttr);
    EXPECT_EQ(v.shape, CursorShape::Hidden);
  }
}

// Events that choose nothing, such as F1 or a click at 1,1 outside the box, still close it.
// ExpectRestored also finds the queue empty, so the one event was used up.
TEST_F(Boxes, MessageBoxClosesOnAnyKeyOrClick) {
  const InputEvent events[] = {KeyEvent(Key::Enter),
                               KeyEvent(Key::Esc),
                               KeyEvent(CharKey('x')),
                               KeyEvent(Key::F1),
                               KeyEvent(Key::F12),
                               KeyEvent(AltKey('D')),
                               MouseEvent(MouseLeft, 1, 1),
                               MouseEvent(MouseRight, 40, 12),
                               MouseEvent(MouseLeft | MouseRight, 40, 12),
                               MouseEvent(MouseMiddle, 80, 25)};
  for (const InputEvent& e : events) {
    console.queue.push_back(e);
    MessageBox(" Error ", " Something went wrong ");
    ExpectRestored();
  }
}

TEST_F(Boxes, MonochromeColours) {
  console.profile.caps.colors = 2;
  ChooseColourScheme();
  console.Keys({Key::Enter, Key::Esc});
  MessageBox(" ATTENTION ", Letters(20));
  PasswordPrompt();
  ASSERT_EQ(shots.size(), 2u);
  const VideoState& message = shots[0];
  ExpectBoxOnly(message, Rect{22, 10, 59, 17}, 0x70);
  EXPECT_EQ(Attr(message, 36, 10), 0x70);  // title
  EXPECT_EQ(Attr(message, 23, 12), 0x70);
  EXPECT_EQ(Attr(message, 58, 16), 0x70);
  EXPECT_EQ(Attr(message, 39, 15), 0x70);  // OK button in the monochrome title colour
  const VideoState& password = shots[1];
  ExpectBoxOnly(password, Rect{20, 10, 61, 14}, 0x70);
  EXPECT_EQ(Attr(password, 21, 11), 0x7F);
  EXPECT_EQ(Attr(password, 60, 12), 0x7F);
  EXPECT_EQ(Attr(password, 21, 12), 0x0F);
}

TEST_F(Boxes, QuestionBoxGeometryAndAnswerCell) {
  console.Type("y");
  EXPECT_EQ(QuestionBox(" ATTENTION ", kDeleteLine, kDeletePrompt, YesNoKeys()), 'Y');
  ExpectRestored();
  EXPECT_EQ(QuestionBoxLeft, 22);
  EXPECT_EQ(MessageBoxLeft, 20);
  ASSERT_EQ(shots.size(), 1u);
  const VideoState& v = shots[0];
  ExpectBoxOnly(v, Rect{22, 10, 59, 16}, 0x4C);
  EXPECT_EQ(Row(v, 23, 12, 33), kDeleteLine);
  EXPECT_EQ(Row(v, 23, 14, 33), kDeletePrompt);
  EXPECT_EQ(Attr(v, 23, 14), 0x4F);
  // The prompt's 33 characters start at column 23 and end at 55, so the answer goes to column 56.
  // The cursor fields count from zero, hence the + 1 below.
  EXPECT_EQ(Cell(v, 56, 14), 0x0F20);
  EXPECT_EQ(Attr(v, 57, 14), 0x4F);
  EXPECT_EQ(v.curX + 1, 56);
  EXPECT_EQ(v.curY + 1, 14);
  EXPECT_EQ(v.shape, CursorShape::Normal);
}

// Letters come back in upper case. A left click counts as Enter and gives 13, a right click as Esc
// and gives 27. Other keys, and both buttons together, are passed over, and the box waits again.
TEST_F(Boxes, QuestionBoxKeys) {
  struct Case {
    std::vector<InputEvent> events;
    uint8_t result;
  } cases[] = {
      {{KeyEvent(CharKey('y'))}, 'Y'},
      {{KeyEvent(CharKey('x')), KeyEvent(Key::F1), MouseEvent(MouseLeft | MouseRight, 30, 12),
        KeyEvent(CharKey('N'))},
       'N'},
      {{KeyEvent(Key::Enter)}, 13},
      {{MouseEvent(MouseLeft, 30, 12)}, 13},
      {{KeyEvent(Key::Esc)}, 27},
      {{MouseEvent(MouseRight, 30, 12)}, 27},
  };
  for (const Case& c : cases) {
    shots.clear();
    for (const InputEvent& e : c.events) console.queue.push_back(e);
    EXPECT_EQ(QuestionBox(" ATTENTION ", kDeleteLine, kDeletePrompt, YesNoKeys()), c.result);
    ExpectRestored();
    EXPECT_EQ(shots.size(), c.events.size());
  }
}

TEST_F(Boxes, LongQuestionLinesStayOnTheScreen) {
  // The width rule alone would move a box with a 200-character line to columns
  // 2-79 by the third question, its shadow to column 81.
  std::string longLine = Letters(200);
  // The edge remembered from one question widens the next, here from 6-75 to 3-78, where it stays:
  // the shadow then ends at column 80.
  const Rect expected[] = {{6, 10, 75, 16}, {3, 10, 78, 16}, {3, 10, 78, 16}};
  for (const Rect& box : expected) {
    shots.clear();
    console.Keys({Key::Esc});
    EXPECT_EQ(QuestionBox(" ATTENTION ", Letters(67), longLine, YesNoKeys()), 27);
    ExpectRestored();
    ASSERT_EQ(shots.size(), 1u);
    const VideoState& v = shots[0];
    ExpectBoxOnly(v, box, 0x4C);
    EXPECT_EQ(Row(v, box.left + 1, 12, 67), Letters(67));
    // The second line fills its two rows up to the answer cell; nothing scrolled.
    int inner = box.right - box.left - 1;
    // inner is 68 for the first box and 74 for the others. The last inner column of the second row
    // is the answer cell, so 68 + 67 = 135 or 74 + 73 = 147 of the 200 letters are shown.
    EXPECT_EQ(Row(v, box.left + 1, 14, inner), longLine.substr(0, size_t(inner)));
    EXPECT_EQ(Row(v, box.left + 1, 15, inner - 1), longLine.substr(size_t(inner), size_t(inner - 1)));
    EXPECT_EQ(v.curY + 1, 15);
    EXPECT_EQ(v.curX + 1, box.right - 1);
    EXPECT_EQ(Cell(v, box.right - 1, 15), 0x0F20);
  }
}

TEST_F(Boxes, PasswordPrompt) {
  std::string full = Letters(39);
  struct Case {
    std::string typed;
    uint16_t last;
    std::string result;
  } cases[] = {
      {"", Key::Esc, ""},
      {"secret", Key::Esc, ""},
      {"secret", Key::Enter, "secret"},
      {full + "X", Key::Enter, full},  // a 40th character is not taken
  };
  for (const Case& c : cases) {
    shots.clear();
    console.Type(c.typed);
    console.Keys({c.last});
    EXPECT_EQ(PasswordPrompt(), c.result) << c.typed;
    ExpectRestored();
    EXPECT_FALSE(LineEditor.hiddenEcho);
    // One wait for each typed character, taken or not, and one for the closing key: the 40
    // characters of the last case give 41 screens.
    ASSERT_EQ(shots.size(), c.typed.size() + 1);
    const VideoState& v = shots.back();
    ExpectBoxOnly(v, Rect{20, 10, 61, 14}, 0x4C);
    int titleCol = 20 + (42 - 16) / 2;
    EXPECT_EQ(Row(v, titleCol, 10, 16), " Enter Password ");
    EXPECT_EQ(Attr(v, titleCol, 10), 0x4E);
    EXPECT_EQ(Attr(v, 21, 11), 0x4F);
    EXPECT_EQ(Attr(v, 60, 12), 0x4F);
    // The field is a black bar from column 21 to 59; typed characters show as empty cells.
    int typed = std::min(int(c.typed.size()), 39);
    // Typed places hold character 0 and the others a space, so the cells tell how much was typed
    // but not what.
    for (int col = 21; col <= 59; ++col)
      EXPECT_EQ(Cell(v, col, 12), col < 21 + typed ? 0x0F00 : 0x0F20) << col;
    EXPECT_EQ(v.curX + 1, 21 + typed);
    EXPECT_EQ(v.curY + 1, 12);
  }
}
