#include "screen/window.h"

#include "platform/video/video.h"
#include "state/globals.h"
#include "test_support.h"

using Window = LauncherTest;

TEST_F(Window, OpenAndCloseRestoresScreenWindowAndCursor) {
  // Characters run through 256 values, so a restore that is off by a column or a row fails the
  // comparison.
  for (int i = 0; i < kScreenRows * kScreenCols; ++i) Video.cells[i] = uint16_t(0x1200 | (i & 0xFF));
  SetWindow(1, 1, 80, 25);
  Video.textAttr = 0x1E;
  GotoXY(7, 9);
  uint16_t before[kScreenRows * kScreenCols];
  std::copy(std::begin(Video.cells), std::end(Video.cells), before);
  OpenFrame(1, 1, 80, 24, kBanner, 0x4F, 0x0F, 1);
  // The window is now the inside of the frame: the border takes column 0 and row 23, leaving 1 and
  // 22 as the limits.
  EXPECT_EQ(WindowLeft(), 1);
  EXPECT_EQ(WindowBottom(), 22);
  PaintBackdrop();
  CloseFrame();
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), Video.cells));
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 9);
  EXPECT_EQ(Video.textAttr, 0x1E);
  EXPECT_EQ(FrameDepth, 0);
}

// A short title is centred: (40 - 10) / 2 + 1 gives column 16. One of 70 is cut to the 38 columns
// between the corners and starts at column 2.
TEST_F(Window, TitlePlacement) {
  struct Case {
    int width;
    std::string title;
    int col;
    int shown;
  } cases[] = {
      {40, std::string(10, 'T'), 16, 10},
      {40, std::string(70, 'T'), 2, 38},
  };
  for (const Case& c : cases) {
    ResetVideo();
    SetWindow(1, 1, c.width, 10);
    DrawFrame(c.title, SingleFrame, 0x4F, 0x0F);
    EXPECT_EQ(CharAt(0, 0), 0xDA);
    EXPECT_EQ(CharAt(c.width - 1, 0), 0xBF);
    EXPECT_EQ(AttrAt(c.col - 1, 0), 0x4F) << c.title.size();
    // The cells on either side of the title keep the frame's colour, which fixes both its start
    // and its length.
    EXPECT_EQ(AttrAt(c.col - 2, 0), 0x0F);
    EXPECT_EQ(AttrAt(c.col - 1 + c.shown - 1, 0), 0x4F);
    EXPECT_EQ(AttrAt(c.col - 1 + c.shown, 0), 0x0F);
  }
}

TEST_F(Window, FrameTwoRowsHighHasNoSides) {
  SetWindow(5, 5, 14, 6);
  DrawFrame("", DoubleFrame, 0x07, 0x07);
  EXPECT_EQ(CharAt(4, 4), 0xC9);
  EXPECT_EQ(CharAt(4, 5), 0xC8);
  EXPECT_EQ(CharAt(13, 5), 0xBC);
  // With only rows 5 and 6 in the window, the row below must stay blank.
  EXPECT_EQ(CharAt(4, 6), ' ');
}

TEST_F(Window, FastWritesClipAtTheWindowAndNeverWrap) {
  SetWindow(1, 1, 80, 25);
  // Columns 75 to 80 take six letters; the other four are dropped, not carried to row 4.
  FastWriteAt(75, 3, "ABCDEFGHIJ", 0x0E);
  EXPECT_EQ(ScreenText(75, 3, 6), "ABCDEF");
  EXPECT_EQ(ScreenText(1, 4, 4), "    ");
  // Column 0 is outside the window, so the whole fill is dropped, including the part that would
  // reach columns 1 and 2.
  FastFillAt(0, 5, 3, 'X', 0x0E);
  EXPECT_EQ(ScreenText(1, 5, 3), "   ");
}

TEST_F(Window, NestedFramesRestoreBothLayers) {
  uint16_t before[kScreenRows * kScreenCols];
  std::copy(std::begin(Video.cells), std::end(Video.cells), before);
  OpenFrame(1, 1, 80, 24, "OUTER", 0x4F, 0x0F, 1);
  PaintBackdrop();
  uint16_t middle[kScreenRows * kScreenCols];
  std::copy(std::begin(Video.cells), std::end(Video.cells), middle);
  OpenFrame(10, 5, 40, 12, "INNER", 0x4F, 0x07, 2);
  // The inner frame is placed on the screen, not within the outer frame: column 10, row 5 is cell
  // (9, 4).
  EXPECT_EQ(CharAt(9, 4), 0xC9);
  CloseFrame();
  EXPECT_TRUE(std::equal(std::begin(middle), std::end(middle), Video.cells));
  CloseFrame();
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), Video.cells));
}

TEST_F(Window, StylesAndBackdrop) {
  // These styles all draw the single-line corner; the nested frames above use style 2 for the
  // double one.
  for (int style : {0, 1, 3}) {
    OpenFrame(1, 1, 10, 5, "", 0, 0, style);
    EXPECT_EQ(CharAt(0, 0), 0xDA) << style;
    CloseFrame();
  }
  SetWindow(1, 1, 10, 3);
  PaintBackdrop();
  EXPECT_EQ(CharAt(3, 1), 0xB0);
  EXPECT_EQ(AttrAt(3, 1) & 0x0F, 7);
  ClearWindow();
  EXPECT_EQ(CharAt(3, 1), ' ');
}

TEST_F(Window, DiscardedFramesLeaveTheScreenAlone) {
  uint16_t depth = FrameDepth;
  OpenFrame(1, 1, 80, 24, "A", 0x4F, 0x0F, 1);
  OpenFrame(5, 5, 20, 10, "B", 0x4F, 0x0F, 1);
  DiscardFrames(depth);
  EXPECT_EQ(FrameDepth, depth);
  EXPECT_EQ(FrameStack, nullptr);
  // The corner of frame B is still there, since discarding restores no cells.
  EXPECT_EQ(CharAt(4, 4), 0xDA);
}

TEST_F(Window, ColourSchemeFollowsTheDisplay) {
  console.profile.caps.colors = 256;
  ChooseColourScheme();
  EXPECT_EQ(DisplayTypeName(), "VGA");
  EXPECT_EQ(TitleAttr, 0x4F);
  EXPECT_EQ(PromptAttr, 0x1B);
  console.profile.caps.colors = 2;
  ChooseColourScheme();
  EXPECT_EQ(DisplayTypeName(), "EGA/VGA MONO");
  EXPECT_EQ(TitleAttr, 0x70);
  EXPECT_EQ(PickColors[2], 0x70);
  console.profile.caps.colors = 256;
  console.profile.noColour = true;
  EXPECT_TRUE(IsMonoDisplay());
}

// Needs no fixture, as the name depends on the number alone; 0, -2 and 11 give an empty name.
TEST(DisplayType, DriverNames) {
  struct Case {
    int driver;
    const char* name;
  } cases[] = {
      {1, "CGA"}, {5, "EGA/VGA MONO"}, {7, "MONO HERCULES"}, {9, "VGA"}, {10, "PC 3270"}, {0, ""}, {-2, ""},
      {11, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DriverName(c.driver), c.name) << c.driver;
}
