// The services of the main menu: the blanker, the help viewer, the file
// manager, the command window and the shell, with real child processes.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "data/filer_pass_phrase.h"
#include "kept_environment.h"
#include "platform/exec/exec.h"
#include "platform/kits/entry_form.h"
#include "platform/kits/line_editor.h"
#include "platform/kits/pick_kit.h"
#include "platform/kits/pulldown.h"
#include "platform/video/video.h"
#include "screen/status.h"
#include "services/blanker.h"
#include "services/command_window.h"
#include "services/dos_shell.h"
#include "services/filer.h"
#include "services/help_viewer.h"
#include "state/globals.h"
#include "test_support.h"

extern char** environ;

namespace {

// Copies the strings, so a later setenv cannot change a snapshot. The order is kept too, which
// makes comparing two snapshots a check of order as well as content.
std::vector<std::string> Environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  return env;
}

// Restoring a screen means more than its characters: the window, cursor position, current
// attribute and cursor shape must match as well.
bool SameScreen(const VideoState& a, const VideoState& b) {
  return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 && a.windMin == b.windMin &&
         a.windMax == b.windMax && a.curX == b.curX && a.curY == b.curY && a.textAttr == b.textAttr &&
         a.shape == b.shape;
}

// A screen that is not what any service draws, with a window and cursor of its own.
void BusyScreen() {
  // Each cell is an attribute in the high byte and a letter in the low one: cell 0 is 0x1E61, an
  // 'a', and cell 26 is 'a' again. With no blanks anywhere, a cell that was cleared and not put
  // back shows up.
  for (int i = 0; i < kScreenRows * kScreenCols; ++i) Video.cells[i] = uint16_t((0x1E << 8) | ('a' + i % 26));
  SetWindow(5, 6, 60, 20);
  GotoXY(3, 4);
  SetTextColor(0x0D);
  SetCursorShape(CursorShape::Normal);
}

class Services : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    for (const char* name : {"COMSPEC", "SHELL", "TMPDIR", "PROMPT", "prompt", "KESTRAVO_FILER"})
      env_.Set(name, nullptr);
    setenv("SHELL", "/bin/sh", 1);
    MakeDir("scratch");
    setenv("TMPDIR", Host("scratch").c_str(), 1);
    MakeDir("bin");
    HomeDir = CurrentDirText();
  }
  void TearDown() override {
    env_.Restore();
    LauncherTest::TearDown();
  }
  // Nothing a run made for itself stays behind.
  bool ScratchEmpty() {
    DIR* d = opendir(Host("scratch").c_str());
    if (!d) return false;
    int n = 0;
    while (dirent* e = readdir(d)) n += std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..");
    closedir(d);
    return n == 0;
  }
  bool Box(const std::string& text) { return boxes_.find(text) != std::string::npos; }
  void WatchScreens() {
    console.beforeEvent = [this] { boxes_ += ScreenDump(); };
  }

 private:
  KeptEnvironment env_;
  std::string boxes_;
};

}  // namespace

TEST_F(Services, TheBlankerShowsOneDimLineUntilAnyKeyAndDropsIt) {
  const std::string line = "Kestravo is still active! Press any key to Restore the Screen ... ";
  struct Case {
    const char* what;
    std::vector<InputEvent> events;
  } cases[] = {
      {"Esc", {KeyEvent(Key::Esc)}},
      {"Enter", {KeyEvent(Key::Enter)}},
      {"a letter", {KeyEvent(CharKey('x'))}},
      {"a click, after a turn of the wheel", {MouseEvent(MouseWheelDown, 9, 9), MouseEvent(MouseLeft, 9, 9)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BusyScreen();
    for (const InputEvent& e : c.events) console.queue.push_back(e);
    // This extra key shows that the blanker takes only the events that wake it: exactly one entry
    // must be left in the queue afterwards.
    console.queue.push_back(KeyEvent(CharKey('Z')));  // not the blanker's
    console.waits.clear();
    VideoState seen;
    // Each event overwrites the copy, so it ends as the screen at the last wait. In the wheel case
    // that is after the wheel turn, which must not have woken the blanker.
    console.beforeEvent = [&] { seen = Video; };
    BlankScreen();
    console.beforeEvent = nullptr;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenCols; ++col) {
        uint16_t cell = seen.cells[(row - 1) * kScreenCols + col - 1];
        // The 66 characters of the line fill columns 10 to 75 of row 13; all other cells must be
        // blanks.
        bool onLine = row == 13 && col >= 10 && col < 10 + int(line.size());
        uint8_t ch = uint8_t(cell), attr = uint8_t(cell >> 8);
        EXPECT_EQ(ch, onLine ? uint8_t(line[size_t(col - 10)]) : ' ') << col << "," << row;
        EXPECT_EQ(attr & 0x70, 0) << col << "," << row;  // black everywhere
        if (onLine) {
          EXPECT_EQ(attr, 0x08);
        }
      }
    }
    // One blocking wait per event: nothing timed while it is dark.
    EXPECT_EQ(console.waits, std::vector<int>(c.events.size(), -1));
    ASSERT_EQ(console.queue.size(), 1u);
    console.queue.clear();
    // The old screen is not brought back: the corner is a blank in 0x0E, not the 0x1E letter put
    // there. The second cell is row 13, column 21, inside the message, so the message must be gone
    // too.
    EXPECT_EQ(Video.cells[0], 0x0E20);
    EXPECT_EQ(Video.cells[12 * kScreenCols + 20], 0x0E20);
  }
}

TEST_F(Services, HelpViewerNotFoundShowsItsBoxOverAShadedScreenAndRestoresItExactly) {
  // The search path is cut down to the empty bin directory, so a program of that name installed on
  // the host cannot be found.
  setenv("PATH", Host("bin").c_str(), 1);
  BusyScreen();
  VideoState before = Video, inBox;
  console.beforeEvent = [&] { inBox = Video; };
  console.Keys({Key::Enter});
  RunHelpViewer();
  // ScreenDump, CharAt and AttrAt read the global Video, so the copy taken while the box was up is
  // swapped in for the checks. The real state must be put back before it is compared with the one
  // from before.
  VideoState during = Video;
  Video = inBox;
  EXPECT_NE(ScreenDump().find(" ERROR! "), std::string::npos) << ScreenDump();
  EXPECT_NE(ScreenDump().find("  I am unable to find MORVETH.COM  "), std::string::npos);
  EXPECT_EQ(CharAt(1, 1), 0xB0);  // the shaded backdrop inside the invisible frame
  EXPECT_EQ(AttrAt(0, 0), 0x00);  // the frame itself: black on black
  Video = during;
  EXPECT_TRUE(SameScreen(Video, before)) << ScreenDump();
  EXPECT_EQ(console.suspends, 0);
}

TEST_F(Services, HelpViewerRunsWithoutArgumentsOverASavedScreenFromEveryHook) {
  MakeDir("LAUNCHER");
  MakeScript("LAUNCHER/morveth", "echo \"$#\" >> '" + Host("viewer.txt") + "'\n");
  StartUp({});
  BusyScreen();
  VideoState before = Video;
  RunHelpViewer();  // Help from either heading
  EXPECT_TRUE(SameScreen(Video, before));
  PullDownHelp();
  EXPECT_TRUE(SameScreen(Video, before));
  PickKit.help(3);
  EXPECT_TRUE(SameScreen(Video, before));
  FormKit.help();
  EXPECT_TRUE(SameScreen(Video, before));
  // The script appends its argument count on each run, so the four ways in give four lines of 0.
  // The 3 handed to the pick list's hook does not reach the viewer.
  EXPECT_EQ(ReadFile("viewer.txt"), "0\n0\n0\n0\n");
  EXPECT_EQ(console.suspends, 4);
}

TEST_F(Services, FilerStartsQuiblorWithThePassPhraseAndQuiblorTheUsersFileManager) {
  MakeDir("LAUNCHER");
  ASSERT_EQ(symlink(QUIBLOR_BIN, Host("LAUNCHER/quiblor").c_str()), 0);
  MakeScript("bin/fm", "printf '%s|' \"$PWD\" \"$@\" > '" + Host("fm.txt") + "'\n");
  setenv("KESTRAVO_FILER", (Host("bin/fm") + " --one").c_str(), 1);
  RunFiler();
  EXPECT_EQ(ReadFile("fm.txt"), DriveCRoot() + "|--one|");
  EXPECT_EQ(ScreenText(30, 12, 17), " Please Wait ... ");
  EXPECT_EQ(AttrAt(29, 11), TitleAttr);
  // Said again once the file manager has ended, on the launcher's own screen
  // drawn anew: nothing is written over what it left on the user's.
  EXPECT_TRUE(console.overlays.empty());
  std::string shownAfter;
  bool resumed = false;
  for (const ConsoleCall& c : console.calls) {
    if (c.kind == ConsoleCall::Resume) resumed = true;
    if (resumed && c.kind == ConsoleCall::Present) shownAfter = c.screen;
  }
  EXPECT_NE(shownAfter.find("12|" + std::string(29, ' ') + " Please Wait ... "), std::string::npos)
      << shownAfter;
}

TEST_F(Services, FilerNotFoundSaysSo) {
  setenv("PATH", Host("bin").c_str(), 1);
  WatchScreens();
  console.Keys({Key::Enter});
  RunFiler();
  EXPECT_TRUE(Box(" I am quite unable to locate QUIBLOR.EXE "));
  EXPECT_TRUE(Box(" ERROR "));
  EXPECT_EQ(console.suspends, 0);
}

TEST_F(Services, EscInTheCommandWindowRunsNothingEvenAfterTyping) {
  MakeDir("SUB");
  // The window is opened away from home, so ending at home proves a change of directory. The file
  // is looked for in both places because of that move.
  Cd("SUB");
  console.Type("touch ran");
  console.Keys({Key::Esc});
  DosCommandWindow();
  EXPECT_FALSE(Exists("SUB/ran"));
  EXPECT_FALSE(Exists("ran"));
  EXPECT_EQ(console.suspends, 0);
  EXPECT_EQ(CurrentDirText(), HomeDir.str());  // it ends at home
  EXPECT_FALSE(LineEditor.mouse);
}

TEST_F(Services, TheCommandWindowTakesFiftyFiveCharactersAndRunsThemAsTyped) {
  // The quotes, the arithmetic and the redirection must all reach the shell unchanged to leave 42x
  // in o. This part is 34 characters long, so 19 letters y and the 2 of >p make up the 55.
  std::string command = "printf '%s' \"$((6*7))\"x > o; echo ";
  size_t ys = 55 - command.size() - 2;
  command += std::string(ys, 'y') + ">p";
  ASSERT_EQ(command.size(), 55u);
  console.Type(command + "q");  // a 56th character: not taken
  console.Keys({Key::Enter});
  VideoState atPause;
  bool paused = false;
  console.beforeEvent = [&] {
    // The first event with an overlay on screen is the pause after the output. The flag keeps
    // later events from overwriting that copy.
    if (!paused && !console.overlays.empty()) {
      atPause = Video;
      paused = true;
    }
  };
  console.Keys({Key::Enter, Key::Esc});  // the key after the output, then leave
  DosCommandWindow();
  EXPECT_EQ(ReadFile("o"), "42x");
  EXPECT_EQ(ReadFile("p"), std::string(ys, 'y') + "\n");
  EXPECT_FALSE(Exists("pq"));
  // The command above its output, and the key prompt over that output.
  ASSERT_TRUE(paused);
  Video = atPause;
  // The title row has room for 50 of the 55 characters here, columns 30 to 79. AttrAt counts from
  // 0, so its 29, 0 is the cell ScreenText calls 30, 1.
  EXPECT_EQ(ScreenText(30, 1, 50), command.substr(0, 50));
  EXPECT_EQ(AttrAt(29, 0), TitleAttr);
  EXPECT_EQ(console.overlays[0].text, " Press any Key to Return to KESTRAVO ... ");
  EXPECT_EQ(console.overlays[0].col, 20);
  EXPECT_EQ(console.overlays[0].row, 25);
  EXPECT_EQ(console.overlays[0].attr, TitleAttr);
  EXPECT_TRUE(ScratchEmpty());
}

TEST_F(Services, TheCommandWindowAsksAgainWhereTheLineLeftTheShell) {
  MakeDir("sub");
  std::vector<std::string> shells = {"/bin/sh", "/bin/bash"};
  for (const char* more : {"/usr/bin/zsh", "/usr/bin/fish"})
    if (access(more, X_OK) == 0) shells.push_back(more);
  struct Case {
    const char* line;
    bool bogusComspec;
    const char* tmpdir;  // else the scratch directory's absolute path
  } cases[] = {{"cd sub", false, nullptr},
               {"cd sub; exit 3", false, nullptr},
               {"cd sub", true, nullptr},
               {"cd sub", false, "scratch"},  // relative: it would name another place after the cd
               {"cd sub", false, ""}};
  for (const std::string& shell : shells) {
    for (const Case& c : cases) {
      SCOPED_TRACE(shell + ": " + c.line + (c.bogusComspec ? " (COMSPEC names nothing)" : "") +
                   (c.tmpdir ? std::string(" TMPDIR=") + c.tmpdir : ""));
      setenv("TMPDIR", c.tmpdir ? c.tmpdir : Host("scratch").c_str(), 1);
      setenv("SHELL", shell.c_str(), 1);
      if (c.bogusComspec)
        setenv("COMSPEC", Host("bin/nothing").c_str(), 1);
      else
        setenv("COMSPEC", shell.c_str(), 1);
      std::string row15;
      console.beforeEvent = [&] { row15 = ScreenText(7, 15, 8); };
      console.Type(c.line);
      console.Keys({Key::Enter, Key::Enter, Key::Esc});
      DosCommandWindow();
      EXPECT_EQ(row15, "C:\\SUB>\xB0");  // where the last prompt asked
      EXPECT_EQ(CurrentDirText(), HomeDir.str());
      EXPECT_TRUE(ScratchEmpty());
    }
  }
}

TEST_F(Services, TheShellGetsTheLaunchersEnvironmentWithPromptReplaced) {
  // A shell the launcher knows no prompt for: it is started as it is.
  MakeScript("bin/myshell",
             "cp /proc/$$/environ '" + Host("env.bin") + "'; echo $# > '" + Host("args.txt") + "'\n");
  setenv("COMSPEC", Host("bin/myshell").c_str(), 1);
  setenv("KESTRAVO_FILER", "kept as it is", 1);
  struct Case {
    const char* what;
    const char* name;
    std::string value;
  } cases[] = {
      {"no PROMPT", nullptr, ""},
      {"a PROMPT longer than the reminder", "PROMPT", std::string(200, 'p')},
      {"prompt in another letter case", "prompt", "$p$g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.name) setenv(c.name, c.value.c_str(), 1);
    std::vector<std::string> before = Environment(), expected;
    // The equals sign is part of the comparison, so a name that merely begins with PROMPT is kept.
    // The new PROMPT is expected last, after the others in their old order.
    for (const std::string& e : before)
      if (e.compare(0, 7, "PROMPT=") != 0 && e.compare(0, 7, "prompt=") != 0) expected.push_back(e);
    expected.push_back(std::string("PROMPT=") + std::string(kShellPrompt));
    ShellToDos();
    std::string raw = ReadFile("env.bin");
    std::vector<std::string> got;
    // Entries in /proc end in a zero byte: for A=1 and B=2 the pieces start at 0 and 4, and the
    // loop stops at 8. A last entry without its zero byte runs to the end of the data.
    for (size_t at = 0, end; at < raw.size(); at = end + 1) {
      end = raw.find('\0', at);
      if (end == std::string::npos) end = raw.size();
      got.push_back(raw.substr(at, end - at));
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(Environment(), before);  // the launcher's own stays as it was
    EXPECT_EQ(ReadFile("args.txt"), "0\n");
    if (c.name) unsetenv(c.name);
  }
  EXPECT_EQ(kShellPrompt.size(), 80u);
  EXPECT_EQ(Video.shape, CursorShape::Block);
}

TEST_F(Services, AfterTheShellTheDirectoryIsTheOneBeforeOrHomeWhenItHasGone) {
  MakeDir("WORK");
  HomeDir = "C:\\WORK";
  // The case without a box has to come first, because Box also finds text from earlier cases.
  struct Case {
    const char* what;
    const char* script;
    std::string after;
    bool box;
  } cases[] = {
      {"changed inside", "cd / && cd \"$OLDPWD/..\"\n", "C:\\WORK\\GONE", false},
      {"removed inside", "rmdir \"$PWD\"\n", "C:\\WORK", true},
  };
  setenv("COMSPEC", Host("bin/myshell").c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, since a case ends with this directory removed.
    MakeDir("WORK/GONE");
    Cd("WORK/GONE");
    MakeScript("bin/myshell", c.script);
    WatchScreens();
    if (c.box) console.Keys({Key::Enter});
    ShellToDos();
    EXPECT_EQ(CurrentDirText(), c.after);
    EXPECT_EQ(Box(" Cannot return to C:\\WORK\\GONE "), c.box);
    EXPECT_TRUE(console.queue.empty());
    Cd("");
    rmdir(Host("WORK/GONE").c_str());  // gone already in the second case
  }
}

// The scratch directory's name is public while the shell runs. A stand-in
// shell takes it over as another user would: it moves the directory away and
// puts a link to a directory of files in its place, or that directory itself.
// What the launcher made goes through the directory it holds; nothing of what
// was put at the name is removed, read or followed.
TEST_F(Services, AScratchDirectoryTakenOverWhileTheShellRunsCostsOnlyTheLaunchersOwnFiles) {
  const std::vector<std::string> files = {"bashrc", ".zshenv", ".zshrc", "shrc", "cwd", "other", "sub/cwd"};
  auto fill = [&](const std::string& dir) {
    MakeDir(dir);
    MakeDir(dir + "/sub");
    for (const std::string& f : files) WriteFile(dir + "/" + f, "/\n");  // as a report: the root
  };
  struct Case {
    const char* what;
    const char* takeOver;  // $s is the scratch directory, $v the prepared directory
  } cases[] = {
      {"a link in its place", "ln -s \"$v\" \"$s\""},
      {"a directory moved into its place", "mv \"$v\" \"$s\""},
  };
  MakeDir("WORK");
  for (const char* shell : {"bash", "sh", "zsh"}) {
    for (bool commandLine : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(shell) + (commandLine ? " -c line, " : " interactive, ") + c.what);
        fill("victim");
        MakeScript("bin/" + std::string(shell),
                   "s=$(printf '%s\\n' \"$*\" \"${ZDOTDIR-}\" \"${ENV-}\" | grep -o "
                   "\"$TMPDIR/kestravo-[A-Za-z0-9]*\" | "
                   "head -n 1)\n"
                   "v='" +
                       Host("victim") +
                       "'\n"
                       "[ -n \"$s\" ] && mv \"$s\" \"$s.old\" && " +
                       c.takeOver + " && printf '%s' \"$s\" > '" + Host("taken") + "'\n");
        setenv("COMSPEC", Host("bin/" + std::string(shell)).c_str(), 1);
        Cd("WORK");
        if (commandLine)
          RunShellLineFollowingDir("true");
        else
          RunPromptedShell(kShellPrompt);
        EXPECT_EQ(CurrentDirText(), "C:\\WORK");  // the planted report is not read
        Cd("");
        std::string taken = ReadFile("taken");
        // Without a recorded path nothing was taken over and the checks below would prove nothing.
        // The path is a host path, so the root and its slash are cut off before ReadFile gets it.
        ASSERT_FALSE(taken.empty());
        // The prepared files are all there, under the name taken over.
        for (const std::string& f : files)
          EXPECT_EQ(ReadFile(taken.substr(root_.size() + 1) + "/" + f), "/\n") << f;
        // The launcher's own files went, out of the directory it made.
        DIR* d = opendir((taken + ".old").c_str());
        ASSERT_NE(d, nullptr);
        int left = 0;
        while (dirent* e = readdir(d)) left += std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..");
        closedir(d);
        EXPECT_EQ(left, 0);
        // Clean up for the next case.
        ASSERT_EQ(rmdir((taken + ".old").c_str()), 0);
        // In the link case this removes the link and then the prepared directory; in the other
        // case that directory was moved, and -f passes over its missing old name.
        ASSERT_EQ(
            std::system(("rm -rf '" + taken + "' '" + Host("victim") + "' '" + Host("taken") + "'").c_str()),
            0);
      }
    }
  }
  EXPECT_TRUE(ScratchEmpty());
}
