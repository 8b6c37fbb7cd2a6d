/*
 * Checks the emulated text screen: windows, wrapping, control characters, the cursor and colours.
 * Two ways of counting meet here: SetWindow, GotoXY, WhereX, WhereY and ScreenText count from 1,
 * while CharAt, AttrAt, CellAt, WindowLeft and Video.curX count from 0.
 */
#include "platform/video/video.h"

#include <gtest/gtest.h>

#include "platform/console/scripted_console.h"

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetVideo(); }
};

TEST_F(VideoTest, WritesWrapAndScrollInsideTheWindowOnly) {
  SetWindow(11, 3, 15, 4);  // five columns, two rows
  Video.textAttr = 0x1E;
  ClearWindow();
  WriteText("ABCDEFGHIJKLM");
  // ABCDE scrolled away; FGHIJ on the top row, KLM below.
  EXPECT_EQ(ScreenText(11, 3, 5), "FGHIJ");
  EXPECT_EQ(ScreenText(11, 4, 5), "KLM  ");
  EXPECT_EQ(ScreenText(10, 3, 1), " ");
  EXPECT_EQ(AttrAt(9, 2), 0x07);  // outside untouched
  EXPECT_EQ(AttrAt(10, 3), 0x1E);
  // M went into column 3 of the second row, so the cursor waits in column 4.
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(VideoTest, ControlCharacters) {
  SetWindow(1, 1, 10, 5);
  // CR goes back without moving down, so X replaces A; LF moves down without going back, so Y
  // lands in column 2.
  WriteText("ABC\rX\nY");
  EXPECT_EQ(ScreenText(1, 1, 3), "XBC");
  EXPECT_EQ(ScreenText(2, 2, 1), "Y");
  WriteLine("");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
  WriteText("AB\bC");
  EXPECT_EQ(ScreenText(1, 3, 2), "AC");
}

TEST_F(VideoTest, WindowRulesAndCursor) {
  SetWindow(5, 5, 4, 10);  // invalid: ignored
  EXPECT_EQ(WindowLeft(), 0);
  EXPECT_EQ(WindowRight(), 79);
  SetWindow(1, 1, 81, 25);
  EXPECT_EQ(WindowRight(), 79);
  SetWindow(10, 5, 20, 8);
  EXPECT_EQ(Video.windMin, 0x0409);
  // Row in the high byte, column in the low: 8 and 20 become 0x07 and 0x13.
  EXPECT_EQ(Video.windMax, 0x0713);
  GotoXY(3, 2);
  EXPECT_EQ(Video.curX, 11);
  EXPECT_EQ(Video.curY, 5);
  GotoXY(12, 1);  // outside: ignored
  EXPECT_EQ(WhereX(), 3);
  ClearToEndOfLine();
  EXPECT_EQ(CharAt(19, 5), ' ');
}

TEST_F(VideoTest, ColoursAndMode) {
  Video.textAttr = 0x0E;
  SetTextColor(20);  // blink + 4
  EXPECT_EQ(Video.textAttr, 0x84);
  // Only three bits fit: 9 becomes 1, and blink and foreground stay.
  SetTextBackground(9);
  EXPECT_EQ(Video.textAttr, 0x94);
  SetWindow(3, 3, 10, 10);
  SetVideoMode(kModeMono);
  EXPECT_EQ(Video.mode, kModeMono);
  EXPECT_EQ(WindowRight(), 79);
  EXPECT_EQ(CellAt(5, 5), 0x0720);
}
