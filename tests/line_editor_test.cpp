/*
 * Feeds scripted keys and mouse clicks to ReadLine and ReadKeyAt, then checks their results and
 * the screens they drew. The input is queued before each call, because the call itself takes the
 * events from the console. At every wait for input a hook copies the global Video into shots, so a
 * test can look at intermediate screens after the call has returned. The tests also set switches
 * in the global LineEditor, such as the mouse and the hidden echo, before they call.
 */
#include "platform/kits/line_editor.h"

#include <vector>

#include "platform/video/video.h"
#include "test_support.h"

namespace {

struct LineEdit : LauncherTest {
  void SetUp() override {
    LauncherTest::SetUp();
    // A full copy is kept because Video is one global that the next key draws over.
    console.beforeEvent = [this] { shots.push_back(Video); };
  }
  // Values below 256 are typed characters, the rest BIOS key codes.
  void Feed(const std::vector<uint16_t>& script) {
    for (uint16_t k : script) console.Keys({k < 256 ? CharKey(uint8_t(k)) : k});
  }
  std::vector<VideoState> shots;  // the screen at every wait
};

// Columns and rows count from 1, so column 1 of row 2 is cells[kScreenCols]. The low byte of a
// cell is the character, the high byte its colours.
uint16_t At(const VideoState& v, int col, int row) { return v.cells[(row - 1) * kScreenCols + col - 1]; }

std::string Row(const VideoState& v, int col, int row, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += char(At(v, col + i, row) & 0xFF);
  return s;
}

std::bitset<256> AllKeys() { return std::bitset<256>().set(); }

}  // namespace

TEST_F(LineEdit, EditingKeys) {
  using namespace Key;
  // In the fifth case Backspace at the start and Del at the end change nothing; the cursor then
  // goes from 3 to 1 and back to 2, so Z lands between b and c. An initial value longer than
  // maxLen is cut when Enter accepts it, but Esc returns it whole.
  struct Case {
    std::string initial;
    int maxLen;
    std::vector<uint16_t> keys;
    std::string result;
    bool accepted;
  } cases[] = {
      {"", 10, {'a', 'b', 'c', Enter}, "abc", true},
      {"abc", 10, {Home, 'X', Enter}, "Xabc", true},
      {"abc", 10, {Left, Backspace, Enter}, "ac", true},
      {"abc", 10, {Home, Del, End, '!', Enter}, "bc!", true},
      {"abc", 10, {Home, Backspace, End, Del, Left, Left, Right, 'Z', Enter}, "abZc", true},
      // Ins switches to overwrite; past the end it appends again.
      {"abc", 10, {Home, Ins, 'W', 'X', 'Y', 'Z', Enter}, "WXYZ", true},
      {"abc", 10, {Ins, Ins, Home, 'X', Enter}, "Xabc", true},
      // A full field takes no more characters, but can be overwritten.
      {"abcd", 5, {'e', 'f', Home, 'g', Enter}, "abcde", true},
      {"abcde", 5, {Home, Ins, 'X', End, 'Y', Enter}, "Xbcde", true},
      {"abcdefgh", 5, {Enter}, "abcde", true},
      // Control keys and function keys are not typed into the line.
      {"ab", 10, {CtrlKey('A'), Tab, F1, CtrlEnter, Enter}, "ab", true},
      // Esc gives back the value the input started with, even one too long.
      {"keep", 10, {'x', Backspace, Home, Del, Esc}, "keep", false},
      {"abcdefgh", 5, {Backspace, Esc}, "abcdefgh", false},
  };
  for (const Case& c : cases) {
    Feed(c.keys);
    std::string value = c.initial;
    EXPECT_EQ(ReadLine(5, 5, "", c.maxLen, 0x0B, 0x70, 0x4F, value), c.accepted) << c.initial;
    EXPECT_EQ(value, c.result) << c.initial;
    EXPECT_TRUE(console.queue.empty());
    // Keys left over by a failing case must not be read by the next one.
    console.queue.clear();
  }
}

TEST_F(LineEdit, DrawsPromptFieldControlCharactersAndCursor) {
  GotoXY(3, 4);
  Feed({'b', Key::Home, Key::Enter});
  std::string value = "a\x01z";
  ASSERT_TRUE(ReadLine(10, 5, "Name: ", 8, 0x0B, 0x70, 0x4F, value));
  EXPECT_EQ(value, "a\x01zb");
  // One screen for each of the three keys: before b, after b, and after Home.
  ASSERT_EQ(shots.size(), 3u);
  const VideoState& first = shots[0];
  EXPECT_EQ(Row(first, 10, 5, 6), "Name: ");
  EXPECT_EQ(At(first, 10, 5) >> 8, 0x0B);
  // The prompt is six wide from column 10, so the field starts at 16. The character 1 shows as a
  // letter A in the colour 0x4F, the last colour passed in.
  EXPECT_EQ(Row(first, 16, 5, 8), "aAz     ");
  for (int col = 16; col < 24; ++col) EXPECT_EQ(At(first, col, 5) >> 8, col == 17 ? 0x4F : 0x70) << col;
  EXPECT_EQ(At(first, 24, 5), 0x0720);  // the bar is maxLen long
  // The cursor starts behind the three characters, at 16 + 3; curX and curY count from 0.
  EXPECT_EQ(first.curX + 1, 19);
  EXPECT_EQ(first.curY + 1, 5);
  EXPECT_EQ(first.shape, CursorShape::Normal);
  EXPECT_EQ(Row(shots[1], 16, 5, 8), "aAzb    ");
  EXPECT_EQ(shots[1].curX + 1, 20);
  EXPECT_EQ(shots[2].curX + 1, 16);
  // The caller's cursor is where it was.
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 4);
}

TEST_F(LineEdit, HiddenEchoShowsOnlyTheEchoCharacter) {
  for (uint8_t echo : {uint8_t('*'), uint8_t(0)}) {
    shots.clear();
    LineEditor.hiddenEcho = true;
    LineEditor.echoChar = echo;
    console.Type("pw!");
    console.Keys({Key::Enter});
    std::string value;
    ASSERT_TRUE(ReadLine(21, 12, "", 39, 0x1B, 0x0F, 0, value));
    EXPECT_EQ(value, "pw!");
    // The last wait is the one for Enter, when all three characters have been echoed.
    const VideoState& last = shots.back();
    for (int col = 21; col < 24; ++col) EXPECT_EQ(At(last, col, 12), 0x0F00 | echo) << col;
    // The rest of the field is blank even when the echo character is 0.
    EXPECT_EQ(At(last, 24, 12), 0x0F20);
    EXPECT_EQ(last.curX + 1, 24);
  }
}

TEST_F(LineEdit, FieldStopsAtTheScreenEdge) {
  console.Type("0123456789");
  console.Keys({Key::Enter});
  std::string value;
  // The prompt leaves columns 72 to 80, nine cells, so the tenth digit is dropped although maxLen
  // is 20.
  ASSERT_TRUE(ReadLine(70, 1, "> ", 20, 0x0B, 0x70, 0x4F, value));
  EXPECT_EQ(value, "012345678");
  EXPECT_EQ(Row(shots.back(), 72, 1, 9), "012345678");
  // Nine characters would put the cursor at column 81; it stays on the last column.
  EXPECT_EQ(shots.back().curX + 1, 80);
  EXPECT_EQ(At(shots.back(), 1, 2), 0x0720);
}

TEST_F(LineEdit, MouseButtonsAcceptAndAbandonWhenSwitchedOn) {
  struct Case {
    bool mouse;
    uint8_t buttons;
    std::string result;
    bool accepted;
  } cases[] = {
      {true, MouseLeft, "startX", true},
      {true, MouseRight, "start", false},
      {true, MouseMiddle, "start", false},
      {true, MouseLeft | MouseRight, "startX", true},  // F1: ignored, then Enter
      {false, MouseRight, "startX", true},             // ignored, then Enter
  };
  for (const Case& c : cases) {
    LineEditor.mouse = c.mouse;
    console.Type("X");
    console.Click(c.buttons, 40, 20);
    console.Keys({Key::Enter});
    std::string value = "start";
    EXPECT_EQ(ReadLine(5, 5, "", 10, 0x0B, 0x70, 0x4F, value), c.accepted) << int(c.buttons);
    EXPECT_EQ(value, c.result) << int(c.buttons);
    // A click that ends the input leaves the Enter unread, and the next case would take it.
    console.queue.clear();
  }
}

TEST_F(LineEdit, SingleKeyMapping) {
  LineEditor.mouse = true;
  // Letters come back in upper case, and keys without a character as their scan code plus 128: F1
  // is 0x3B + 128 = 187. The middle button gives Esc whatever else is pressed with it.
  struct Case {
    InputEvent event;
    uint8_t code;
  } cases[] = {
      {KeyEvent(CharKey('a')), 'A'},
      {KeyEvent(CharKey(0x87)), 0x80},  // c cedilla
      {KeyEvent(CharKey('7')), '7'},
      {KeyEvent(Key::Enter), 13},
      {KeyEvent(Key::Esc), 27},
      {KeyEvent(Key::F1), 0x3B + 128},
      {KeyEvent(Key::Left), 0x4B + 128},
      {KeyEvent(AltKey('D')), 0x20 + 128},
      {MouseEvent(MouseLeft, 1, 1), 13},
      {MouseEvent(MouseRight, 1, 1), 27},
      {MouseEvent(MouseLeft | MouseRight, 1, 1), 0x3B + 128},
      {MouseEvent(MouseMiddle, 1, 1), 27},
      {MouseEvent(MouseMiddle | MouseLeft | MouseRight, 1, 1), 27},
  };
  for (const Case& c : cases) {
    console.queue.push_back(c.event);
    EXPECT_EQ(ReadKeyAt(5, 5, "", 0, AllKeys()), c.code) << c.event.key << " " << int(c.event.buttons);
  }
}

TEST_F(LineEdit, SingleKeyIgnoresKeysOutsideTheSetAndEchoesNothing) {
  std::bitset<256> yesNo;
  // Only capitals are in the set, yet a typed y is accepted: the key is mapped before the set is
  // asked.
  for (uint8_t c : {uint8_t(13), uint8_t(27), uint8_t('N'), uint8_t('Y')}) yesNo.set(c);
  SetCursorShape(CursorShape::Hidden);
  console.Type("x");
  console.Keys({Key::F1, Key::F11});
  console.Click(MouseLeft, 3, 3);  // the mouse is off: no Enter
  console.Type("y");
  EXPECT_EQ(ReadKeyAt(10, 13, "Press: ", 0x08, yesNo), 'Y');
  EXPECT_TRUE(console.queue.empty());
  // Four ignored events and the accepted y make five waits.
  ASSERT_EQ(shots.size(), 5u);
  for (const VideoState& v : shots) {
    EXPECT_EQ(Row(v, 10, 13, 7), "Press: ");
    EXPECT_EQ(At(v, 10, 13) >> 8, 0x08);
    EXPECT_EQ(At(v, 17, 13), 0x0F20);
    EXPECT_EQ(v.curX + 1, 17);
    EXPECT_EQ(v.curY + 1, 13);
    EXPECT_EQ(v.shape, CursorShape::Normal);
  }
  EXPECT_EQ(At(Video, 17, 13), 0x0F20);
}
