// The launcher end to end on a pseudo-terminal: boxes, lists, running a menu
// item and a link, the main menu, and the terminal given back at the end.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_records.h"
#include "e2e/pty_harness.h"
#include "test_dir.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = char(toupper(static_cast<unsigned char>(c)));
  return s;
}

class LauncherE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.made());
    dir_ = scratch_.path();
    dos_ = "C:" + Upper(dir_);
    for (char& c : dos_)
      if (c == '/') c = '\\';
    ASSERT_EQ(mkdir((dir_ + "/apps").c_str(), 0755), 0);
  }

  void Write(const std::string& rel, const std::string& bytes, mode_t mode = 0644) {
    std::ofstream out(dir_ + "/" + rel, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    ASSERT_EQ(chmod((dir_ + "/" + rel).c_str(), mode), 0);
  }
  std::string Read(const std::string& rel) {
    std::ifstream in(dir_ + "/" + rel, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Start(PtySession& s, PtyOptions o = PtyOptions()) {
    o.cwd = dir_;
    std::string error;
    ASSERT_TRUE(StartProgram(s, o, error)) << error;
  }
  // A menu item that prints a line and pauses, run until its prompt stands.
  void RunToThePause(PtySession& s) {
    Write("apps/hello", "#!/bin/sh\necho HELLO FROM THE CHILD\n", 0755);
    Write("KESTRAVO.DBF", MenuRecord("HELLO", "HELLO", "EXE", dos_ + "\\APPS", "Y"));
    Start(s);
    ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("RUN MENU") != std::string::npos; }))
        << ScreenDump(s);
    SendBytes(s, TermKey::Enter);
    ASSERT_TRUE(RowHas(s, 25, "*** Press any Key to Return to KESTRAVO ***")) << ScreenDump(s);
  }
  // The text on the row, and the screen drawn to the end.
  bool RowHas(PtySession& s, int row, const std::string& text, int timeoutMs = 10000) {
    return WaitUntil(
               s, [&] { return RowText(s, row).find(text) != std::string::npos; }, timeoutMs) &&
           WaitForQuiet(s);
  }
  // Two presses of Esc leave the main menu, and the program ends.
  void QuitFromMainMenu(PtySession& s) {
    ASSERT_TRUE(RowHas(s, 8, "Kestravo Main Menu")) << ScreenDump(s);
    SendBytes(s, TermKey::Esc);
    ASSERT_TRUE(WaitUntil(s, [&] { return RowText(s, 10).find("Run    [Menu Item]") == std::string::npos; }))
        << ScreenDump(s);
    SendBytes(s, TermKey::Esc);
    ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
    EXPECT_EQ(ExitCode(s), 0);
    EXPECT_TRUE(SameModes(s.before, s.after));
    EXPECT_TRUE(s.cursorVisible);
    EXPECT_EQ(s.mouseMode, VTERM_PROP_MOUSE_NONE);
  }

  TestDir scratch_{"ke2e"};
  std::string dir_, dos_;
};

}  // namespace

TEST_F(LauncherE2E, MessageBoxCellByCell) {
  PtySession s;
  Start(s);  // no menu file: the first list says so in a box
  ASSERT_TRUE(RowHas(s, 12, "No Menu Item! Use the \"SETUP\" Option")) << ScreenDump(s);
  // The first box of a run with a 38-character text: columns 20-61, rows 10-17.
  EXPECT_EQ(CellText(s, 20, 10), "\u250C");
  EXPECT_EQ(DosAttr(s, 20, 10), 0x4C);
  EXPECT_EQ(CellText(s, 61, 17), "\u2518");
  EXPECT_NE(RowText(s, 10).find(" ATTENTION "), std::string::npos);
  // The title centred: (42 - 11) div 2 + 1 is the box's column 16, screen column 35.
  EXPECT_EQ(CellText(s, 36, 10), "A");
  EXPECT_EQ(DosAttr(s, 36, 10), 0x4E);
  EXPECT_EQ(CellText(s, 22, 12), "N");
  EXPECT_EQ(DosAttr(s, 22, 12), 0x4F);
  EXPECT_TRUE(LooksLike(s, 30, 13, 0x4F));  // interior: red
  // The OK button at column 38, rows 14-16, in the title colour.
  EXPECT_EQ(CellText(s, 38, 14), "\u2553");
  EXPECT_EQ(CellText(s, 38, 15), "\u2551");
  EXPECT_EQ(CellText(s, 40, 15), "O");
  EXPECT_EQ(CellText(s, 41, 15), "K");
  EXPECT_EQ(CellText(s, 43, 16), "\u255C");
  EXPECT_EQ(DosAttr(s, 40, 15), 0x4F);
  // The shadow: two columns right of the box and one row below it, black.
  EXPECT_EQ(DosAttr(s, 63, 18), 0x00);
  EXPECT_EQ(DosAttr(s, 22, 18), 0x00);
  // Under the box and beside it, the shaded backdrop.
  EXPECT_EQ(CellText(s, 10, 12), "\u2591");
  SendBytes(s, TermKey::Enter);
  QuitFromMainMenu(s);
}

TEST_F(LauncherE2E, MultiColumnListWithScrollNote) {
  std::string menu;
  for (int i = 1; i <= 80; ++i) {
    char title[8];
    std::snprintf(title, sizeof title, "ITEM%02d", i);
    menu += MenuRecord(title, "SHOW", "EXE", "", "N");
  }
  Write("KESTRAVO.DBF", menu);
  Write("KESTRAVO.CFG", std::string("\x05\x03\x03\x05\x03\x04", 6));
  PtySession s;
  Start(s);
  ASSERT_TRUE(RowHas(s, 3, "RUN MENU")) << ScreenDump(s);
  EXPECT_NE(RowText(s, 4).find("ITEM01"), std::string::npos) << ScreenDump(s);
  EXPECT_NE(RowText(s, 5).find("ITEM02"), std::string::npos);
  // 27 rows of items do not fit: the note on the bottom frame line points down.
  EXPECT_NE(RowText(s, 23).find("\u2193 for more"), std::string::npos) << ScreenDump(s);
  EXPECT_EQ(RowText(s, 23).find("\u2191"), std::string::npos);
  SendBytes(s, "\x1b[F");  // End
  ASSERT_TRUE(RowHas(s, 23, "\u2191")) << ScreenDump(s);
  SendBytes(s, TermKey::Esc);
  QuitFromMainMenu(s);
}

TEST_F(LauncherE2E, MenuItemRunsPausesAndComesBack) {
  PtySession s;
  RunToThePause(s);
  EXPECT_NE(ScreenDump(s).find("HELLO FROM THE CHILD"), std::string::npos) << ScreenDump(s);
  EXPECT_EQ(CellText(s, 15, 25), " ");
  EXPECT_EQ(CellText(s, 16, 25), "*");
  EXPECT_EQ(DosAttr(s, 16, 25), 0x1B);
  SendBytes(s, "x");
  ASSERT_TRUE(WaitUntil(s, [&] {
    std::string d = ScreenDump(s);
    return d.find("RUN MENU") != std::string::npos && d.find("HELLO FROM THE CHILD") == std::string::npos;
  })) << ScreenDump(s);
  SendBytes(s, TermKey::Esc);
  QuitFromMainMenu(s);
}

// A new user's first item, made through the form: the parameters keep their
// letter case, and the password is never on the screen.
TEST_F(LauncherE2E, AMenuItemMadeInTheFormRunsFromTheList) {
  Write("apps/show", "#!/bin/sh\nprintf '[%s]\\n' \"$@\" > " + dir_ + "/args.txt\n", 0755);
  PtySession s;
  Start(s);
  ASSERT_TRUE(RowHas(s, 12, "No Menu Item!")) << ScreenDump(s);
  SendBytes(s, TermKey::Enter);
  ASSERT_TRUE(RowHas(s, 10, "Run    [Menu Item]")) << ScreenDump(s);
  SendBytes(s, "s");
  ASSERT_TRUE(RowHas(s, 12, "Menu Item Title")) << ScreenDump(s);
  // What the record cannot hold is refused with a beep: the euro sign, which
  // code page 437 lacks, in UTF-8 and as a terminal set to ISO 8859-15 sends it.
  size_t mark = s.output.size();
  SendBytes(s, "\xe2\x82\xac\xa4");
  ASSERT_TRUE(WaitUntil(s, [&] {
    return std::count(s.output.begin() + long(mark), s.output.end(), '\a') == 2;
  })) << testing::PrintToString(s.output.substr(mark));
  SendBytes(s, "show\tshow\texe\t" + dos_ + "\\APPS\t-l Notes\t");
  ASSERT_TRUE(WaitUntil(s, [&] { return DosAttr(s, 33, 17) == 0x20; })) << ScreenDump(s);
  SendBytes(s, "Secret");
  ASSERT_TRUE(WaitForText(s, 33, 17, "******")) << ScreenDump(s);
  EXPECT_NE(RowText(s, 12).find("SHOW"), std::string::npos) << ScreenDump(s);
  EXPECT_NE(RowText(s, 16).find("-l Notes"), std::string::npos) << ScreenDump(s);
  SendBytes(s, TermKey::F(2));
  ASSERT_TRUE(RowHas(s, 12, "Will you now Create Another Menu Item?")) << ScreenDump(s);
  SendBytes(s, "n");
  ASSERT_TRUE(RowHas(s, 10, "Run    [Menu Item]")) << ScreenDump(s);
  EXPECT_EQ(Read("KESTRAVO.DBF").substr(90, 9), "\x08-l Notes");

  SendBytes(s, "r");
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("RUN MENU") != std::string::npos; }))
      << ScreenDump(s);
  ASSERT_TRUE(RowHas(s, 4, "SHOW")) << ScreenDump(s);
  SendBytes(s, TermKey::Enter);
  ASSERT_TRUE(RowHas(s, 10, "Enter Password")) << ScreenDump(s);
  SendBytes(s, "Secret\r");
  ASSERT_TRUE(WaitUntil(s, [&] { return Read("args.txt") == "[-l]\n[Notes]\n"; })) << Read("args.txt");
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("RUN MENU") != std::string::npos; }))
      << ScreenDump(s);
  // Not a trace of it in anything the launcher wrote to the terminal.
  EXPECT_EQ(s.output.find("ecret"), std::string::npos);
  SendBytes(s, TermKey::Esc);
  QuitFromMainMenu(s);
}

TEST_F(LauncherE2E, AnItemDeletedFromTheDeleteListIsGoneFromTheList) {
  Write("KESTRAVO.DBF",
        MenuRecord("ALPHA", "ALPHA", "EXE", "", "N") + MenuRecord("BETA", "BETA", "EXE", "", "N"));
  PtySession s;
  Start(s);
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("RUN MENU") != std::string::npos; }))
      << ScreenDump(s);
  SendBytes(s, TermKey::Esc);
  ASSERT_TRUE(RowHas(s, 10, "Run    [Menu Item]")) << ScreenDump(s);
  SendBytes(s, "d");
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("DELETE MENU") != std::string::npos; }))
      << ScreenDump(s);
  ASSERT_TRUE(RowHas(s, 4, "ALPHA")) << ScreenDump(s);
  SendBytes(s, TermKey::Enter);
  ASSERT_TRUE(RowHas(s, 12, "This Menu Item is to be DELETED")) << ScreenDump(s);
  EXPECT_NE(RowText(s, 10).find(" ALPHA "), std::string::npos) << ScreenDump(s);
  SendBytes(s, "y");
  // The list comes back with the other item alone.
  ASSERT_TRUE(WaitUntil(s, [&] {
    std::string d = ScreenDump(s);
    return d.find("DELETE MENU") != std::string::npos && d.find("ALPHA") == std::string::npos &&
           RowText(s, 4).find("BETA") != std::string::npos;
  })) << ScreenDump(s);
  EXPECT_EQ(Read("KESTRAVO.DBF"), MenuRecord("BETA", "BETA", "EXE", "", "N"));
  EXPECT_FALSE(std::ifstream(dir_ + "/MENUFILE.$$$").good());
  SendBytes(s, TermKey::Esc);
  QuitFromMainMenu(s);
}

TEST_F(LauncherE2E, MainMenuRunsALinkedFileAndQuits) {
  Write("apps/show", "#!/bin/sh\nprintf '%s\\n' \"$(pwd)\" \"$@\" > " + dir_ + "/ran.txt\n", 0755);
  ASSERT_EQ(mkdir((dir_ + "/letters").c_str(), 0755), 0);
  Write("PALUDINE.DBF", LinkRecord("JAN.TXT", dos_ + "\\LETTERS", dos_ + "\\APPS\\SHOW.EXE"));
  PtySession s;
  Start(s);
  // No menu items: the box, then the main menu.
  ASSERT_TRUE(RowHas(s, 12, "No Menu Item!")) << ScreenDump(s);
  SendBytes(s, TermKey::Enter);
  ASSERT_TRUE(RowHas(s, 8, "Special Functions")) << ScreenDump(s);
  SendBytes(s, TermKey::Right);
  ASSERT_TRUE(RowHas(s, 10, "Run    [LINKED File]")) << ScreenDump(s);
  SendBytes(s, "r");
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("JAN.TXT") != std::string::npos; }))
      << ScreenDump(s);
  SendBytes(s, TermKey::Enter);
  ASSERT_TRUE(WaitUntil(s, [&] { return Read("ran.txt").find("JAN.TXT") != std::string::npos; }))
      << ScreenDump(s);
  EXPECT_EQ(Read("ran.txt"), dir_ + "/letters\n" + dir_ + "/letters/JAN.TXT\n");
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("RUN LINK") != std::string::npos; }))
      << ScreenDump(s);
  SendBytes(s, TermKey::Esc);
  QuitFromMainMenu(s);
}

TEST_F(LauncherE2E, AChildThatLeavesTheTerminalRawAndRedStillGivesAWorkingLauncher) {
  Write("apps/messy", "#!/bin/sh\nstty raw -echo\nprintf '\\033[41;33m\\033[?25l'\nkill -SEGV $$\n", 0755);
  Write("KESTRAVO.DBF", MenuRecord("MESSY", "MESSY", "EXE", dos_ + "\\APPS", "N"));
  PtySession s;
  Start(s);
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("MESSY") != std::string::npos; }))
      << ScreenDump(s);
  SendBytes(s, TermKey::Enter);
  // Ended by a signal: said over what it left, with the pause prompt under it.
  ASSERT_TRUE(WaitUntil(s, [&] { return RowHas(s, 25, "Press any Key"); })) << ScreenDump(s);
  EXPECT_TRUE(RowHas(s, 24, " MESSY.EXE was ended by signal 11 (SIGSEGV) ")) << ScreenDump(s);
  SendBytes(s, "x");
  // Back in the list, drawn anew in its own colours, and keys still work.
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("RUN MENU") != std::string::npos; }))
      << ScreenDump(s);
  WaitForQuiet(s);
  EXPECT_EQ(DosAttr(s, 2, 2) & 0x0F, 0x07) << ScreenDump(s);
  EXPECT_EQ(CellText(s, 2, 2), "\u2591");
  SendBytes(s, TermKey::Esc);
  QuitFromMainMenu(s);
}

namespace {

// The processes of a group still alive (zombies no one reaped yet count as gone).
std::vector<int> LiveMembersOf(int group) {
  std::vector<int> live;
  DIR* d = opendir("/proc");
  if (!d) return live;
  while (dirent* e = readdir(d)) {
    int pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    int ppid = 0, pgrp = 0;
    rest >> state >> ppid >> pgrp;
    if (pgrp == group && state != 'Z' && state != 'X') live.push_back(pid);
  }
  closedir(d);
  return live;
}

}  // namespace

// Lists, a box, a run and the main menu on each terminal type: what the
// changes left on the screen is what a fresh drawing shows, and the same as
// on xterm-256color.
TEST_F(LauncherE2E, BusyScreensAreRightOnEveryTerminalType) {
  Write("apps/hello", "#!/bin/sh\necho HELLO FROM THE CHILD\n", 0755);
  std::string menu = MenuRecord("HELLO", "HELLO", "EXE", dos_ + "\\APPS", "Y");
  for (int i = 1; i <= 30; ++i) menu += MenuRecord("ITEM" + std::to_string(10 + i), "SHOW", "EXE", "", "N");
  menu += MenuRecord("MISSING", "NOSUCH", "EXE", "", "N");
  Write("KESTRAVO.DBF", menu);
  const struct {
    const char* term;
    const char* lang;
    bool sameGlyphs, sameColours;
  } types[] = {
      {"xterm-256color", "C.UTF-8", true, true}, {"tmux-256color", "C.UTF-8", true, true},
      {"screen", "C.UTF-8", true, true},         {"linux", "C.UTF-8", true, true},
      {"vt100", "C.UTF-8", true, false},         {"linux", "C", false, true},
  };
  std::vector<std::string> reference;
  for (const auto& t : types) {
    SCOPED_TRACE(std::string(t.term) + " " + t.lang);
    PtySession s;
    PtyOptions o;
    o.env = {std::string("TERM=") + t.term, std::string("LANG=") + t.lang};
    Start(s, o);
    ASSERT_TRUE(RowHas(s, 3, "RUN MENU")) << ScreenDump(s);
    for (const char* key : {TermKey::Down, TermKey::Down, TermKey::Down, "\x1b[6~", "\x1b[H", "\x1b[F"}) {
      SendBytes(s, key);
      WaitForQuiet(s, 50);
    }
    SendBytes(s, TermKey::Enter);  // the last item: its program is missing
    ASSERT_TRUE(WaitUntil(s, [&] {
      return ScreenDump(s).find("Can't find NOSUCH.EXE") != std::string::npos;
    })) << ScreenDump(s);
    WaitForQuiet(s);
    SendBytes(s, TermKey::Enter);
    WaitForQuiet(s);
    SendBytes(s, "\x1b[H");
    WaitForQuiet(s, 50);
    SendBytes(s, TermKey::Enter);
    ASSERT_TRUE(RowHas(s, 25, "Press any Key")) << ScreenDump(s);
    SendBytes(s, "x");
    ASSERT_TRUE(RowHas(s, 3, "RUN MENU")) << ScreenDump(s);
    for (const char* key : {TermKey::Esc, TermKey::Right, TermKey::Down, TermKey::Down, TermKey::Left}) {
      SendBytes(s, key);
      WaitForQuiet(s, 50);
    }
    ASSERT_TRUE(RowHas(s, 8, "Kestravo Main Menu")) << ScreenDump(s);
    std::vector<std::string> changed = Looks(s);
    ResizeTerminal(s, 80, 25);  // the same size: everything drawn anew
    WaitForQuiet(s);
    EXPECT_EQ(ScreenDifference(changed, Looks(s)), "") << ScreenDump(s);
    if (reference.empty()) reference = changed;
    if (t.sameGlyphs) {
      EXPECT_EQ(ScreenDifference(changed, reference, !t.sameColours), "");
    }
    if (!t.sameGlyphs) {
      EXPECT_EQ(CellText(s, 2, 2), "#");  // the light shade
      for (char c : s.output) ASSERT_LT(uint8_t(c), 0x80) << "not plain ASCII";
    }
    QuitFromMainMenu(s);
  }
}

// A double click runs the item; the second press is released while the
// child has the terminal (mouse reports off), so the launcher never sees it
// go up. Back in the list no button is held: a right click leaves the list,
// where left and right together would have opened the help viewer.
TEST_F(LauncherE2E, NoMouseButtonIsHeldOverARun) {
  Write("apps/waits", "#!/bin/sh\nread line\n", 0755);
  Write("KESTRAVO.DBF", MenuRecord("FIRST", "WAITS", "EXE", dos_ + "\\APPS", "N") +
                            MenuRecord("SECOND", "WAITS", "EXE", dos_ + "\\APPS", "N"));
  PtySession s;
  Start(s);
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("SECOND") != std::string::npos; }))
      << ScreenDump(s);
  WaitForQuiet(s);
  int row = 1, col = 0;
  auto secondAt = [&](int c, int r) {
    for (int i = 0; i < 6; ++i)
      if (CellText(s, c + i, r) != std::string(1, "SECOND"[i])) return false;
    return true;
  };
  for (; row <= 25 && col == 0; ++row)
    for (int c = 1; c <= 75 && col == 0; ++c)
      if (secondAt(c, row)) col = c;
  --row;
  std::string at = std::to_string(col) + ";" + std::to_string(row);
  int before = DosAttr(s, col, row);
  SendBytes(s, "\x1b[<0;" + at + "M\x1b[<0;" + at + "m");  // highlights it
  ASSERT_TRUE(WaitUntil(s, [&] { return DosAttr(s, col, row) != before; })) << ScreenDump(s) << at;
  WaitForQuiet(s);
  SendBytes(s, "\x1b[<0;" + at + "M");  // chooses it: the run starts
  ASSERT_TRUE(WaitUntil(s, [&] { return s.mouseMode == VTERM_PROP_MOUSE_NONE && !RawModes(s); }))
      << ScreenDump(s);
  SendBytes(s, "q\r");  // the program ends
  ASSERT_TRUE(WaitUntil(s, [&] { return s.mouseMode != VTERM_PROP_MOUSE_NONE && RawModes(s); }))
      << ScreenDump(s);
  ASSERT_TRUE(RowHas(s, row, "SECOND")) << ScreenDump(s);
  SendBytes(s, "\x1b[<2;" + at + "M\x1b[<2;" + at + "m");
  QuitFromMainMenu(s);
}

// On 24 rows the screen loses only its top line, whose banner goes to the
// title; clicks land on the item shown under them; a 25th row brings the line back.
TEST_F(LauncherE2E, TwentyFourRowTerminal) {
  std::string menu;
  for (int i = 1; i <= 5; ++i) menu += MenuRecord("ITEM" + std::to_string(i), "NOSUCH", "EXE", "", "N");
  Write("KESTRAVO.DBF", menu);
  PtySession s;
  PtyOptions o;
  o.rows = 24;
  Start(s, o);
  ASSERT_TRUE(RowHas(s, 2, "RUN MENU")) << ScreenDump(s);  // screen row 3
  EXPECT_EQ(ScreenDump(s).find("KESTRAVO Program Launcher"), std::string::npos);
  EXPECT_EQ(s.title, "KESTRAVO Program Launcher");
  EXPECT_EQ(CellText(s, 2, 1), "\u2591");
  EXPECT_NE(RowText(s, 3).find("ITEM1"), std::string::npos);
  EXPECT_NE(RowText(s, 23).find("Free Memory"), std::string::npos);
  EXPECT_NE(RowText(s, 24).find("Select/Move"), std::string::npos);
  // A click on terminal row 5 is on screen row 6: the third item.
  int col = 1;
  while (col < 80 && CellText(s, col, 5) != "I") ++col;
  ASSERT_EQ(CellText(s, col + 4, 5), "3") << ScreenDump(s);
  SendBytes(s, "\x1b[<0;" + std::to_string(col) + ";5M\x1b[<0;" + std::to_string(col) + ";5m");
  ASSERT_TRUE(WaitUntil(s, [&] { return LooksLike(s, col, 5, 0x4F); })) << ScreenDump(s);
  EXPECT_TRUE(LooksLike(s, col, 3, 0x07));
  SendBytes(s, TermKey::Enter);  // the error box: screen rows 10-17
  ASSERT_TRUE(RowHas(s, 11, "Can't find NOSUCH.EXE")) << ScreenDump(s);
  EXPECT_NE(RowText(s, 9).find(" ERROR "), std::string::npos) << ScreenDump(s);
  EXPECT_EQ(CellText(s, 40, 14), "O");
  SendBytes(s, TermKey::Enter);
  ASSERT_TRUE(RowHas(s, 2, "RUN MENU")) << ScreenDump(s);
  SendBytes(s, TermKey::Esc);
  ASSERT_TRUE(RowHas(s, 7, "Kestravo Main Menu")) << ScreenDump(s);
  ResizeTerminal(s, 80, 25);
  ASSERT_TRUE(RowHas(s, 1, "KESTRAVO Program Launcher")) << ScreenDump(s);
  EXPECT_NE(RowText(s, 8).find("Kestravo Main Menu"), std::string::npos) << ScreenDump(s);
  EXPECT_NE(RowText(s, 25).find("= Move"), std::string::npos) << ScreenDump(s);
  QuitFromMainMenu(s);
}

// On a larger terminal the screen stays at the top left, and a child's output
// beyond it is gone when the screen comes back.
TEST_F(LauncherE2E, LargerTerminalKeepsNothingBesideTheScreen) {
  Write("apps/fill", "#!/bin/sh\ni=0\nwhile [ $i -lt 40 ]; do printf '%0100d\\n' 7; i=$((i+1)); done\n",
        0755);
  Write("KESTRAVO.DBF", MenuRecord("FILL", "FILL", "EXE", dos_ + "\\APPS", "Y"));
  PtySession s;
  PtyOptions o;
  o.cols = 100;
  o.rows = 30;
  Start(s, o);
  ASSERT_TRUE(RowHas(s, 3, "RUN MENU")) << ScreenDump(s);
  EXPECT_NE(RowText(s, 1).find("KESTRAVO Program Launcher"), std::string::npos);
  SendBytes(s, TermKey::Enter);
  ASSERT_TRUE(RowHas(s, 25, "Press any Key")) << ScreenDump(s);
  ASSERT_EQ(CellText(s, 100, 28), "7") << ScreenDump(s);
  SendBytes(s, "x");
  ASSERT_TRUE(RowHas(s, 3, "RUN MENU")) << ScreenDump(s);
  for (int row = 1; row <= 30; ++row)
    for (int col = row > 25 ? 1 : 81; col <= 100; ++col)
      ASSERT_EQ(CellText(s, col, row), " ") << col << "," << row << "\n" << ScreenDump(s);
  EXPECT_EQ(CellText(s, 80, 1), "\u2510");
  SendBytes(s, TermKey::Esc);
  QuitFromMainMenu(s);
}

// The notice fits any terminal, down to one cell, and never writes below it.
TEST_F(LauncherE2E, TooSmallNoticeFitsEverySize) {
  const struct {
    int cols, rows;
    std::vector<std::string> lines;
  } cases[] = {
      {1, 1, {"P"}},
      {20, 2, {"Please make the", "terminal at least"}},
      {6, 3, {"Please", "make", "the"}},
      {79, 40, {"Please make the terminal at least 80x24 (it is 79x40)"}},
      {120, 23, {"Please make the terminal at least 80x24 (it is 120x23)"}},
  };
  for (const auto& c : cases) {
    PtySession s;
    PtyOptions o;
    o.cols = c.cols;
    o.rows = c.rows;
    Start(s, o);
    ASSERT_TRUE(WaitForText(s, 1, 1, c.lines[0])) << c.cols << "x" << c.rows << "\n" << ScreenDump(s);
    WaitForQuiet(s);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      std::string row = RowText(s, int(i) + 1);
      EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), c.lines[i]) << c.cols << "x" << c.rows;
    }
    ASSERT_EQ(kill(s.pid, SIGTERM), 0);
    ASSERT_TRUE(WaitForExit(s));
  }
}

// Told to end while a child runs, the launcher ends the child's whole group
// (one member ignores the signal: it is killed after the grace period), puts
// back the modes the child changed, and ends by the signal.
TEST_F(LauncherE2E, AnEndingSignalWhileAChildRunsEndsItsGroupAndRestoresTheTerminal) {
  const std::string body = "stty raw -echo\necho $$ > " + dir_ + "/group\nsleep 30\necho CHILD DONE\n";
  Write("apps/plain", "#!/bin/sh\n" + body, 0755);
  Write("apps/stubborn", "#!/bin/sh\n(trap '' TERM HUP; sleep 30) &\n" + body, 0755);
  const struct {
    int signal;
    const char* program;
  } cases[] = {{SIGTERM, "STUBBORN"}, {SIGHUP, "PLAIN"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    unlink((dir_ + "/group").c_str());
    Write("KESTRAVO.DBF", MenuRecord(c.program, c.program, "EXE", dos_ + "\\APPS", "N"));
    PtySession s;
    Start(s);
    ASSERT_TRUE(RowHas(s, 3, "RUN MENU")) << ScreenDump(s);
    SendBytes(s, TermKey::Enter);
    ASSERT_TRUE(WaitUntil(s, [&] { return !Read("group").empty() && Read("group").back() == '\n'; }));
    const int group = std::atoi(Read("group").c_str());
    ASSERT_GT(group, 0);
    ASSERT_FALSE(LiveMembersOf(group).empty());
    ASSERT_EQ(kill(s.pid, c.signal), 0);
    ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
    EXPECT_TRUE(WIFSIGNALED(s.status) && WTERMSIG(s.status) == c.signal) << s.status;
    EXPECT_TRUE(LiveMembersOf(group).empty());
    EXPECT_TRUE(SameModes(s.before, s.after));
    EXPECT_TRUE(s.cursorVisible);
    EXPECT_EQ(s.mouseMode, VTERM_PROP_MOUSE_NONE);
    EXPECT_EQ(s.output.find("CHILD DONE"), std::string::npos);
  }
}

// The terminal is the child's while it runs: Ctrl-C ends the child, not the
// launcher; a child that stops itself is continued; a job-control shell that
// took the terminal for a group of its own and was killed holding it does
// not stop the launcher. Each comes back to the pause prompt and the list.
TEST_F(LauncherE2E, TheTerminalIsTheChildsWhileItRunsAndTheLaunchersAfter) {
  // The shell's job holds the terminal as it kills the shell.
  Write(
      "apps/dies",
      "#!/bin/sh\nexec bash --norc -ic 'sh -c \"echo SHELL DIES; kill -9 \\$PPID; sleep 0.2\"; echo NEVER'\n",
      0755);
  // The sleep is the script itself, so a Ctrl-C that comes before a forked
  // sleep would exist cannot miss it; the prompt then comes long before 30 s.
  Write("apps/sleeper", "#!/bin/sh\necho SLEEPING\nexec sleep 30\n", 0755);
  Write("apps/stopper", "#!/bin/sh\nkill -STOP $$\necho BACK AGAIN\n", 0755);
  Write("KESTRAVO.DBF", MenuRecord("A SHELL THAT DIES", "DIES", "EXE", dos_ + "\\APPS", "Y") +
                            MenuRecord("SLEEPER", "SLEEPER", "EXE", dos_ + "\\APPS", "Y") +
                            MenuRecord("STOPPER", "STOPPER", "EXE", dos_ + "\\APPS", "Y"));
  PtySession s;
  Start(s);
  const struct {
    const char* keys;
    const char* waitFor;
    const char* send;
    const char* shown;
    bool shows;
  } cases[] = {
      {TermKey::Enter, nullptr, nullptr, "SHELL DIES", true},
      {"\x1b[B\r", "SLEEPING", "\x03", "SLEEPING", true},
      {"\x1b[B\x1b[B\r", nullptr, nullptr, "BACK AGAIN", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    ASSERT_TRUE(RowHas(s, 3, "RUN MENU")) << ScreenDump(s);
    SendBytes(s, c.keys);
    if (c.waitFor) {
      ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find(c.waitFor) != std::string::npos; }))
          << ScreenDump(s);
      SendBytes(s, c.send);
    }
    ASSERT_TRUE(RowHas(s, 25, "*** Press any Key to Return to KESTRAVO ***")) << ScreenDump(s);
    EXPECT_EQ(ScreenDump(s).find(c.shown) != std::string::npos, c.shows) << ScreenDump(s);
    SendBytes(s, "x");
  }
  ASSERT_TRUE(RowHas(s, 3, "RUN MENU")) << ScreenDump(s);
  SendBytes(s, TermKey::Esc);
  QuitFromMainMenu(s);
}

// A full-screen child that ends without cleaning up: its alternate screen,
// motion mouse reports and bracketed paste are reset before the launcher
// draws again on its own, and again at the end.
TEST_F(LauncherE2E, AChildThatLeavesScreenModesOnIsCleanedUpAfter) {
  Write("apps/fullscr",
        "#!/bin/sh\nprintf '\\033[?1049h\\033[?1003h\\033[?2004h\\033[5;10r\\033(0'\necho ON THE ALTERNATE "
        "SCREEN\n",
        0755);
  Write("KESTRAVO.DBF", MenuRecord("FULLSCR", "FULLSCR", "EXE", dos_ + "\\APPS", "N"));
  PtySession s;
  Start(s);
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("FULLSCR") != std::string::npos; }))
      << ScreenDump(s);
  SendBytes(s, TermKey::Enter);
  ASSERT_TRUE(WaitUntil(s, [&] { return s.output.find("ON THE ALTERNATE SCREEN") != std::string::npos; }));
  ASSERT_TRUE(RowHas(s, 3, "RUN MENU")) << ScreenDump(s);
  // Out of the child's alternate screen before the launcher's own is entered.
  EXPECT_EQ(s.altScreenLog, "+-+-+");
  // The list drawn whole, its letters as letters (not the line-drawing set
  // the child chose), the frame from the top row on.
  EXPECT_EQ(ScreenDump(s).find("ON THE ALTERNATE SCREEN"), std::string::npos) << ScreenDump(s);
  EXPECT_NE(RowText(s, 24).find("Free Memory"), std::string::npos) << ScreenDump(s);
  EXPECT_EQ(CellText(s, 1, 1), "\u250C") << ScreenDump(s);
  size_t child = s.output.find("\x1b[?2004h");
  for (const char* reset : {"\x1b[?1049l", "\x1b[?1003l", "\x1b[?2004l", "\x1b[r", "\x1b(B"})
    EXPECT_NE(s.output.find(reset, child), std::string::npos) << testing::PrintToString(reset);
  EXPECT_EQ(s.mouseMode, VTERM_PROP_MOUSE_CLICK);
  SendBytes(s, TermKey::Esc);
  QuitFromMainMenu(s);
  EXPECT_EQ(s.altScreenLog, "+-+-+-");
}

// The pause prompt stands over the child's output; a resize redraws the
// screen and the prompt with it.
TEST_F(LauncherE2E, PausePromptSurvivesAResize) {
  PtySession s;
  RunToThePause(s);
  size_t before = s.output.size();
  ResizeTerminal(s, 90, 30);
  ASSERT_TRUE(WaitUntil(s, [&] { return s.output.find("Press any Key", before) != std::string::npos; }))
      << ScreenDump(s);
  ASSERT_TRUE(RowHas(s, 25, "*** Press any Key to Return to KESTRAVO ***")) << ScreenDump(s);
  EXPECT_EQ(DosAttr(s, 16, 25), 0x1B);
  SendBytes(s, "x");
  ASSERT_TRUE(WaitUntil(s, [&] { return RowText(s, 25).find("Press any Key") == std::string::npos; }))
      << ScreenDump(s);
  SendBytes(s, TermKey::Esc);
  QuitFromMainMenu(s);
}

TEST_F(LauncherE2E, AChildKilledInTheAlternateScreenWithItsOwnModesGivesTheLauncherBack) {
  // Alternate screen, mouse motion reports, bracketed paste, a scroll region,
  // a hidden cursor and raw input, then killed before it can undo any of it.
  Write("apps/messy",
        "#!/bin/sh\nprintf '\\033[?1049h\\033[?1003h\\033[?2004h\\033[5;10r\\033[?25l'\nstty raw -echo\n"
        "kill -KILL $$\n",
        0755);
  Write("KESTRAVO.DBF", MenuRecord("MESSY", "MESSY", "EXE", dos_ + "\\APPS", "N"));
  PtySession s;
  Start(s);
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("MESSY") != std::string::npos; }))
      << ScreenDump(s);
  SendBytes(s, TermKey::Enter);
  ASSERT_TRUE(WaitUntil(s, [&] { return RowHas(s, 25, "Press any Key"); })) << ScreenDump(s);
  SendBytes(s, "x");
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("RUN MENU") != std::string::npos; }))
      << ScreenDump(s);
  WaitForQuiet(s);
  // The child's alternate screen left before the prompt, the launcher's own
  // entered again after it.
  EXPECT_EQ(s.altScreenLog, "+-+-+");
  EXPECT_EQ(s.mouseMode, VTERM_PROP_MOUSE_CLICK);
  EXPECT_EQ(CellText(s, 2, 2), "\u2591") << ScreenDump(s);
  EXPECT_EQ(CellText(s, 1, 24), "\u2514");  // drawn to the bottom: no scroll region left
  SendBytes(s, TermKey::Esc);
  QuitFromMainMenu(s);
}

// The launcher draws on the terminal's alternate screen: entered before the
// first paint, left for each child (which runs on the normal screen, where
// the prompts after a failed run stand over its output) and at every end, so
// that the user's own screen comes back with its cursor, and nothing of the
// launcher's frame is left on it or in its scrollback.
TEST_F(LauncherE2E, TheUsersScreenComesBackAtEveryEndAndChildrenRunOnIt) {
  Write("apps/running", "#!/bin/sh\necho CHILD RUNNING\nexec sleep 30\n", 0755);
  Write("apps/failing", "#!/bin/sh\necho CHILD FAILED\nexit 3\n", 0755);
  Write("KESTRAVO.DBF", MenuRecord("RUNNING", "RUNNING", "EXE", dos_ + "\\APPS", "N") +
                            MenuRecord("FAILING", "FAILING", "EXE", dos_ + "\\APPS", "N"));
  const std::vector<std::string> user = {"user$ ls", "notes.txt  todo.txt", "user$ kestravo"};
  enum How { Quit, Term, Hup, StopThenQuit };
  const struct {
    const char* what;
    const char* keys;  // the item run first: nullptr for none
    How how;
    bool tooSmall;
    std::vector<std::string> after;  // below the user's lines
    const char* log;
    int cursorRow;
  } cases[] = {
      {"quit", nullptr, Quit, false, {}, "+-", 4},
      {"SIGTERM", nullptr, Term, false, {}, "+-", 4},
      {"SIGHUP", nullptr, Hup, false, {}, "+-", 4},
      {"SIGTERM while a child runs", "\x1b[B\r", Term, false, {"CHILD RUNNING"}, "+-", 5},
      {"SIGHUP while a child runs", "\x1b[B\r", Hup, false, {"CHILD RUNNING"}, "+-", 5},
      {"a failed run, then quit",
       TermKey::Enter,
       Quit,
       false,
       {"CHILD FAILED", "FAILING.EXE ended with exit status 3",
        "*** Press any Key to Return to KESTRAVO ***"},
       "+-+-",
       25},
      {"stopped, continued, then quit", nullptr, StopThenQuit, false, {"$ fg"}, "+-+-", 5},
      {"SIGTERM on a terminal too small", nullptr, Term, true, {}, "+-", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession s;
    PtyOptions o;
    o.jobControl = c.how == StopThenQuit;
    if (c.tooSmall) o.cols = 60;
    Start(s, o);
    FeedScreen(s, user[0] + "\r\n" + user[1] + "\r\n" + user[2] + "\r\n");  // what the shell showed
    if (c.tooSmall)
      ASSERT_TRUE(WaitForText(s, 1, 1, "Please make the terminal")) << ScreenDump(s);
    else
      ASSERT_TRUE(RowHas(s, 3, "RUN MENU")) << ScreenDump(s);
    EXPECT_EQ(s.altScreenLog, "+");
    if (c.keys) {
      SendBytes(s, c.keys);
      std::string shown = c.after[0];
      ASSERT_TRUE(WaitUntil(s, [&] {
        return !s.altScreen && ScreenDump(s).find(shown) != std::string::npos;
      })) << ScreenDump(s);
      EXPECT_EQ(s.altScreenLog, "+-");
    }
    if (c.after.size() > 1) {
      ASSERT_TRUE(RowHas(s, 25, "Press any Key")) << ScreenDump(s);
      EXPECT_FALSE(s.altScreen);
      EXPECT_NE(RowText(s, 24).find(c.after[1]), std::string::npos) << ScreenDump(s);
      SendBytes(s, "x");
      ASSERT_TRUE(WaitUntil(s, [&] {
        return s.altScreen && RowText(s, 3).find("RUN MENU") != std::string::npos;
      })) << ScreenDump(s);
      EXPECT_EQ(s.altScreenLog, "+-+");
    }
    if (c.how == StopThenQuit) {
      ASSERT_EQ(kill(s.program, SIGTSTP), 0);
      ASSERT_TRUE(WaitForStop(s)) << ScreenDump(s);
      EXPECT_FALSE(s.altScreen);
      EXPECT_EQ(RowText(s, 3).substr(0, user[2].size()), user[2]) << ScreenDump(s);
      Foreground(s);
      ASSERT_TRUE(WaitUntil(s, [&] {
        return s.altScreen && RowText(s, 3).find("RUN MENU") != std::string::npos;
      })) << ScreenDump(s);
    }
    if (c.how == Quit || c.how == StopThenQuit) {
      SendBytes(s, TermKey::Esc);
      QuitFromMainMenu(s);
    } else {
      ASSERT_EQ(kill(s.program, c.how == Term ? SIGTERM : SIGHUP), 0);
      ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
      EXPECT_TRUE(WIFSIGNALED(s.status)) << s.status;
      EXPECT_TRUE(SameModes(s.before, s.after));
      EXPECT_TRUE(s.cursorVisible);
      EXPECT_EQ(s.mouseMode, VTERM_PROP_MOUSE_NONE);
    }
    EXPECT_FALSE(s.altScreen);
    EXPECT_EQ(s.altScreenLog, c.log);
    // The normal screen, scrollback first: the user's lines, then what the
    // child and the prompts over its output left, and no frame at all.
    std::vector<std::string> lines = s.scrollback, wanted = user;
    wanted.insert(wanted.end(), c.after.begin(), c.after.end());
    for (int row = 1; row <= 25; ++row) lines.push_back(RowText(s, row));
    std::vector<std::string> shown;
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find("\xe2\x94"), std::string::npos) << line;  // box drawing
      EXPECT_EQ(line.find("\xe2\x95"), std::string::npos) << line;
      EXPECT_EQ(line.find("\xe2\x96"), std::string::npos) << line;  // shades
      size_t from = line.find_first_not_of(' ');
      if (from != std::string::npos)
        shown.push_back(line.substr(from, line.find_last_not_of(' ') + 1 - from));
    }
    EXPECT_EQ(shown, wanted) << ScreenDump(s);
    int col, row;
    CursorPosition(s, col, row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, c.cursorRow);
  }
}
