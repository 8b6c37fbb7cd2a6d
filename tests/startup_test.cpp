/*
 * Checks the way from the command line to the running menu in stages: cutting the arguments apart,
 * splitting a switch into key and value, and StartUp storing the result in globals such as SwapDir
 * and EmsFirst. ConfigureSwapping then fills Swap, and MainLoop runs on scripted keys. The globals
 * outlive a start, so tests that start repeatedly reset them before each case.
 */
#include "app/startup.h"

#include "platform/exec/exec.h"
#include "platform/video/video.h"
#include "screen/window.h"
#include "state/globals.h"
#include "test_support.h"

// The key is at most the first three characters in upper case and the value is the rest, so "/EMS"
// gives "/EM" and "S". Upper-casing covers code page letters too: \x84 becomes \x8E.
TEST(SplitSwitch, KeysAndValues) {
  struct Case {
    std::string arg, key, value;
  } cases[] = {
      {"/f=work.dbf", "/F=", "WORK.DBF"},
      {"/E", "/E", ""},
      {"/e", "/E", ""},
      {"/EMS", "/EM", "S"},
      {"/D", "/D", ""},
      {"/D=", "/D=", ""},
      {"/", "", "/"},                // one character is not a switch
      {"work.dbf", "", "work.dbf"},  // not a switch: value unchanged
      {"/d=c:\\temp", "/D=", "C:\\TEMP"},
      {"/f=\x84x", "/F=", "\x8EX"},
  };
  for (const Case& c : cases) {
    CommandSwitch sw = SplitSwitch(c.arg);
    EXPECT_EQ(sw.Key.str(), c.key) << c.arg;
    EXPECT_EQ(sw.Value.str(), c.value) << c.arg;
  }
}

// The value holds at most 75 characters, whether or not the argument is a switch.
TEST(SplitSwitch, LongArgumentsAreCut) {
  std::string arg = "/F=" + std::string(200, 'a');
  CommandSwitch sw = SplitSwitch(arg);
  EXPECT_EQ(sw.Value.size(), 75);
  EXPECT_EQ(SplitSwitch(std::string(100, 'x')).Value.size(), 75);
}

TEST(DosArguments, SplitAtBlanksAndConvertedToTheCodePage) {
  // The program name is skipped, and neither the double blank nor the empty argument yields an
  // entry. The UTF-8 pair C3 A9 becomes the single byte 82, and two undecodable bytes give two
  // question marks.
  char a0[] = "kestravo", a1[] = "/F=a.dbf  /2", a2[] = "", a3[] = "\xC3\xA9", a4[] = "\xFF\xFE";
  char* argv[] = {a0, a1, a2, a3, a4};
  std::vector<std::string> args = DosArguments(5, argv);
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0], "/F=a.dbf");
  EXPECT_EQ(args[1], "/2");
  EXPECT_EQ(args[2], "\x82");
  EXPECT_EQ(args[3], "??");
}

class StartUpTest : public LauncherTest {
 protected:
  // Swap goes back to its defaults first, so that nothing from an earlier start remains in it.
  void Start(std::vector<std::string> args) {
    Swap = SwapSettings();
    StartUp(args);
  }
};

TEST_F(StartUpTest, NoArgumentsKeepTheDefaults) {
  // Below the root the two paths differ: SwapDir ends in a backslash, HomeDir does not.
  MakeDir("WORK");
  Cd("WORK");
  Start({});
  EXPECT_EQ(MenuFileName, "KESTRAVO.DBF");
  EXPECT_EQ(LinkFileName, "PALUDINE.DBF");
  EXPECT_EQ(HomeDir, "C:\\WORK");
  EXPECT_EQ(SwapDir, "C:\\WORK\\");
  EXPECT_FALSE(StartWithLinks || EmsFirst || NoSwap || DiskSwapOnly);
  EXPECT_EQ(Video.textAttr, 0x0E);
}

TEST_F(StartUpTest, RootDirectoryGetsOneBackslash) {
  Start({});
  EXPECT_EQ(HomeDir, "C:\\");
  EXPECT_EQ(SwapDir, "C:\\");
}

TEST_F(StartUpTest, Switches) {
  // Keys must match whole: "/ES" and "/NOSWAP" (key "/NO") set nothing. An empty value keeps the
  // earlier one, so "/F=a", "/F=b", "/F=" ends with "B". "/D=" still selects disk swapping, and
  // "C:" stays without the backslash that "C:\TEMP" gets.
  struct Case {
    std::vector<std::string> args;
    std::string menu, link, swapDir;
    bool links, ems, noSwap, diskOnly;
  } cases[] = {
      {{"/n", "/e"}, "KESTRAVO.DBF", "PALUDINE.DBF", "C:\\", false, true, true, false},
      {{"/ES", "/NOSWAP"}, "KESTRAVO.DBF", "PALUDINE.DBF", "C:\\", false, false, false, false},
      {{"/F="}, "KESTRAVO.DBF", "PALUDINE.DBF", "C:\\", false, false, false, false},
      {{"/F=work.dbf", "/l=docs.dbf", "/2"}, "WORK.DBF", "DOCS.DBF", "C:\\", true, false, false, false},
      {{"/F=a", "/F=b", "/F="}, "B", "PALUDINE.DBF", "C:\\", false, false, false, false},
      {{"/D="}, "KESTRAVO.DBF", "PALUDINE.DBF", "C:\\", false, false, false, true},
      {{"/D=C:"}, "KESTRAVO.DBF", "PALUDINE.DBF", "C:", false, false, false, true},
      {{"/D=C:\\TEMP"}, "KESTRAVO.DBF", "PALUDINE.DBF", "C:\\TEMP\\", false, false, false, true},
      {{"/D=C:\\TEMP\\"}, "KESTRAVO.DBF", "PALUDINE.DBF", "C:\\TEMP\\", false, false, false, true},
      {{"/E", "/D"}, "KESTRAVO.DBF", "PALUDINE.DBF", "C:\\", false, true, false, true},
      {{"menu.dbf", "/X", "/"}, "KESTRAVO.DBF", "PALUDINE.DBF", "C:\\", false, false, false, false},
  };
  for (const Case& c : cases) {
    ResetGlobals();
    Start(c.args);
    std::string what = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(MenuFileName.str(), c.menu) << what;
    EXPECT_EQ(LinkFileName.str(), c.link) << what;
    EXPECT_EQ(SwapDir.str(), c.swapDir) << what;
    EXPECT_EQ(StartWithLinks, c.links) << what;
    EXPECT_EQ(EmsFirst, c.ems) << what;
    EXPECT_EQ(NoSwap, c.noSwap) << what;
    EXPECT_EQ(DiskSwapOnly, c.diskOnly) << what;
  }
}

TEST_F(StartUpTest, MonochromeDisplayGivesBlackOnGreyTitles) {
  // Must come before Start, which picks the attributes; 0x70 is black (0) on light grey (7).
  console.profile.caps.colors = 2;
  Start({});
  EXPECT_EQ(TitleAttr, 0x70);
  EXPECT_EQ(PromptAttr, 0x70);
}

TEST_F(StartUpTest, SwapSettingsFollowTheSwitches) {
  // "/D" turns off both memory kinds, yet "/E" beside it still sets the order flag.
  struct Case {
    std::vector<std::string> args;
    bool ems, xms, emsFirst;
  } cases[] = {
      {{}, true, true, false},
      {{"/E"}, true, true, true},
      {{"/D"}, false, false, false},
      {{"/E", "/D="}, false, false, true},
  };
  for (const Case& c : cases) {
    ResetGlobals();
    Start(c.args);
    ConfigureSwapping();
    EXPECT_EQ(Swap.UseEms, c.ems);
    EXPECT_EQ(Swap.UseXms, c.xms);
    EXPECT_EQ(Swap.EmsBeforeXms, c.emsFirst);
    EXPECT_TRUE(Swap.SwapToAnyDrive);
    EXPECT_FALSE(Swap.SwapMessages);
    EXPECT_TRUE(Swap.HiddenSwapFile);
  }
}

TEST_F(StartUpTest, MainLoopShowsTheFirstListThenTheMenuAndEndsClean) {
  struct Case {
    std::vector<std::string> args;
    std::string notice;
  } cases[] = {
      {{}, " No Menu Item! Use the \"SETUP\" Option "},
      {{"/2"}, " No LINKED File! Use the \"SETUP\" Option "},
  };
  for (const Case& c : cases) {
    ResetGlobals();
    std::string shown;
    // The rows are collected before each event, because row 12 is blank again when MainLoop
    // returns.
    console.beforeEvent = [&] { shown += ScreenText(1, 12, 80) + ScreenText(1, 8, 80) + "\n"; };
    Start(c.args);
    // The box of the empty list, then two Esc on the main menu.
    console.Keys({Key::Enter, Key::Esc, Key::Esc});
    EXPECT_EQ(MainLoop(), 0);
    EXPECT_NE(shown.find(c.notice), std::string::npos) << shown;
    EXPECT_NE(shown.find("Kestravo Main Menu"), std::string::npos);
    // An empty queue shows that the loop took all three keys and did not end early.
    EXPECT_TRUE(console.queue.empty());
    EXPECT_EQ(Video.textAttr, 0x0E);
    EXPECT_EQ(ScreenText(1, 12, 80), std::string(80, ' '));
    EXPECT_EQ(FrameDepth, 0);
  }
}
