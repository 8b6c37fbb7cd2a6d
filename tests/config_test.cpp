/*
 * Checks how six bytes of KESTRAVO.CFG become LiveLayout, and how LiveLayout becomes the windows
 * of the menu and link lists. ReadConfiguration takes the bytes as stored, and leaves LiveLayout
 * alone when the file is missing, short or not a regular file. Ranges come later: MenuListWindow
 * and LinkListWindow limit the values for the window and write some corrected ones back to
 * LiveLayout, so the layout must be set or read before a window is asked for. Fields turns both
 * structures into arrays that can be compared.
 */
#include "data/config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "test_support.h"

namespace {

using Config = LauncherTest;

// Values a run may hold before a read, all different from the defaults.
constexpr LayoutConfig kEarlier = {10, 4, 2, 11, 5, 3};

std::array<int, 6> Fields(const LayoutConfig& l) {
  return {l.MenuLeftMargin, l.MenuTopMargin, l.MenuColumns, l.LinkLeftMargin, l.LinkTopMargin, l.LinkColumns};
}
std::array<int, 6> Fields(const ListWindow& w) {
  return {w.left, w.top, w.right, w.bottom, w.columns, w.itemWidth};
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

}  // namespace

TEST_F(Config, ReadingTheFile) {
  const std::string stored = Bytes({0, 25, 0, 200, 1, 9});  // out of every range: taken as stored
  const LayoutConfig asStored = {0, 25, 0, 200, 1, 9};
  enum Kind { None, File, Directory, Fifo, Device };
  struct Case {
    const char* what;
    Kind kind;
    std::string bytes;
    LayoutConfig expected;
  } cases[] = {
      {"no file", None, "", kEarlier},
      {"empty", File, "", kEarlier},
      {"1 byte", File, stored.substr(0, 1), kEarlier},
      {"5 bytes", File, stored.substr(0, 5), kEarlier},
      {"6 bytes", File, stored, asStored},
      {"7 bytes", File, stored + "\x07", asStored},
      {"100 bytes", File, stored + std::string(94, '\x05'), asStored},
      // Anything but a regular file reads as missing; a FIFO must not block.
      {"a directory", Directory, "", kEarlier},
      {"a FIFO", Fifo, "", kEarlier},
      {"a device", Device, "", kEarlier},
  };
  for (const Case& c : cases) {
    // Clears whatever the previous case left, be it a file, directory or FIFO. Of a symbolic link
    // the link itself goes, not the device.
    std::filesystem::remove_all(Host("KESTRAVO.CFG"));
    if (c.kind == Directory) MakeDir("KESTRAVO.CFG");
    if (c.kind == File) WriteFile("KESTRAVO.CFG", c.bytes);
    if (c.kind == Fifo) {
      ASSERT_EQ(mkfifo(Host("KESTRAVO.CFG").c_str(), 0600), 0);
    }
    if (c.kind == Device) {
      // The device would supply six zero bytes at once, so reading it would show as an all-zero
      // layout instead of kEarlier.
      ASSERT_EQ(symlink("/dev/zero", Host("KESTRAVO.CFG").c_str()), 0);
    }
    LiveLayout = kEarlier;
    ReadConfiguration();
    EXPECT_EQ(Fields(LiveLayout), Fields(c.expected)) << c.what;
    // Reading neither creates a missing file nor removes a short one.
    EXPECT_EQ(Exists("KESTRAVO.CFG"), c.kind != None) << c.what;
  }
}

TEST_F(Config, UnreadableFileIsIgnored) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000";
  WriteFile("KESTRAVO.CFG", Bytes({2, 3, 3, 2, 3, 5}), 0);
  LiveLayout = kEarlier;
  ReadConfiguration();
  EXPECT_EQ(Fields(LiveLayout), Fields(kEarlier));
}

TEST_F(Config, FoundNextToTheLauncherUnlessTheCurrentDirectoryHasOne) {
  MakeDir("LAUNCHER");
  // The name is found in lower case too, and in the launcher's directory as long as the current
  // one has no such file.
  WriteFile("LAUNCHER/kestravo.cfg", Bytes({2, 3, 3, 2, 3, 5}));
  ReadConfiguration();
  EXPECT_EQ(Fields(LiveLayout), (std::array<int, 6>{2, 3, 3, 2, 3, 5}));
  WriteFile("KESTRAVO.CFG", Bytes({35, 20, 1, 35, 20, 1}));
  ReadConfiguration();
  EXPECT_EQ(Fields(LiveLayout), (std::array<int, 6>{35, 20, 1, 35, 20, 1}));
}

// The right edge is left + columns * width, cut at 79: 31 + 1 * 23 = 54 for the default menu and 5
// + 4 * 18 = 77 for the links. Link columns narrow as their number grows: 20 wide for one or two,
// 18 for three or four, 16 for five.
TEST_F(Config, ListWindows) {
  struct Case {
    const char* what;
    LayoutConfig stored;
    std::array<int, 6> menu, link;  // left, top, right, bottom, columns, column width
    LayoutConfig after;             // what the lists leave in LiveLayout
  } cases[] = {
      {"defaults", kDefaultLayout, {31, 3, 54, 23, 1, 23}, {5, 3, 77, 23, 4, 18}, kDefaultLayout},
      {"five link columns start at 2",
       {31, 3, 1, 20, 3, 5},
       {31, 3, 54, 23, 1, 23},
       {2, 3, 79, 23, 5, 16},
       {31, 3, 1, 2, 3, 5}},
      {"three menu columns cut at 79",
       {35, 3, 3, 5, 3, 4},
       {35, 3, 79, 23, 3, 23},
       {5, 3, 77, 23, 4, 18},
       {35, 3, 3, 5, 3, 4}},
      {"tops clamped",
       {31, 0, 1, 5, 25, 4},
       {31, 3, 54, 23, 1, 23},
       {5, 20, 77, 23, 4, 18},
       {31, 3, 1, 5, 20, 4}},
      {"left margins below 2",
       {0, 3, 1, 1, 3, 1},
       {2, 3, 25, 23, 1, 23},
       {2, 3, 22, 23, 1, 20},
       {2, 3, 1, 2, 3, 1}},
      {"two and three link columns",
       {31, 3, 2, 5, 3, 2},
       {31, 3, 77, 23, 2, 23},
       {5, 3, 45, 23, 2, 20},
       {31, 3, 2, 5, 3, 2}},
      {"three link columns",
       {31, 3, 1, 5, 3, 3},
       {31, 3, 54, 23, 1, 23},
       {5, 3, 59, 23, 3, 18},
       {31, 3, 1, 5, 3, 3}},
      // No column: shown as one, the stored 0 stays.
      {"zero columns",
       {31, 3, 0, 5, 3, 0},
       {31, 3, 54, 23, 1, 23},
       {5, 3, 25, 23, 1, 20},
       {31, 3, 0, 5, 3, 0}},
      // Margins past the right edge: the window keeps a frame and one column inside.
      {"huge margins",
       {200, 3, 1, 250, 3, 4},
       {77, 3, 79, 23, 1, 23},
       {77, 3, 79, 23, 4, 18},
       {200, 3, 1, 250, 3, 4}},
      {"margins near the edge",
       {70, 3, 1, 78, 3, 1},
       {70, 3, 79, 23, 1, 23},
       {77, 3, 79, 23, 1, 20},
       {70, 3, 1, 78, 3, 1}},
      // A right edge beyond a byte is simply cut at 79.
      {"huge column counts",
       {35, 3, 255, 35, 3, 255},
       {35, 3, 79, 23, 255, 23},
       {2, 3, 79, 23, 5, 16},
       {35, 3, 255, 2, 3, 5}},
  };
  for (const Case& c : cases) {
    LiveLayout = c.stored;
    EXPECT_EQ(Fields(MenuListWindow()), c.menu) << c.what;
    EXPECT_EQ(Fields(LinkListWindow()), c.link) << c.what;
    // Left margins below 2, tops outside 3 to 20 and link columns above 5 are corrected in
    // LiveLayout itself. A margin of 200 or a column count of 0 is limited in the window alone and
    // stays as stored.
    EXPECT_EQ(Fields(LiveLayout), Fields(c.after)) << c.what;
    // Opening the lists again gives the same windows.
    EXPECT_EQ(Fields(MenuListWindow()), c.menu) << c.what;
    EXPECT_EQ(Fields(LinkListWindow()), c.link) << c.what;
  }
}

TEST_F(Config, ReadValuesReachTheLists) {
  WriteFile("KESTRAVO.CFG", Bytes({1, 30, 3, 30, 2, 7}));
  ReadConfiguration();
  // Left margin 1 becomes 2 and top 30 becomes 20, and the right edge is 2 + 3 * 23 = 71. For the
  // links, 7 columns become 5, and 2 + 5 * 16 = 82 is cut to 79.
  EXPECT_EQ(Fields(MenuListWindow()), (std::array<int, 6>{2, 20, 71, 23, 3, 23}));
  EXPECT_EQ(Fields(LinkListWindow()), (std::array<int, 6>{2, 3, 79, 23, 5, 16}));
}
