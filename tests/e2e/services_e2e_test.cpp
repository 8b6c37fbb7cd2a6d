// The services end to end on a pseudo-terminal: the shell with its reminder
// in real shells, F1 bringing up the help viewer that ships beside the
// launcher, and morveth on its own.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "test_dir.h"

namespace {

// Gives the names in sorted order, since readdir promises none, so that two listings can be
// compared with ==. A directory that cannot be opened gives an empty list, just as an empty one
// does.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool ScreenHas(const PtySession& s, const std::string& text) {
  return ScreenDump(s).find(text) != std::string::npos;
}

// Gives each test a scratch directory with home, tmp and apps in it. A launcher test goes through
// Start, ToMainMenu and Quit in that order, as each helper counts on the screen the one before it
// left.
class ServicesE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.made());
    dir_ = scratch_.path();
    for (const char* sub : {"/home", "/tmp", "/apps"}) ASSERT_EQ(mkdir((dir_ + sub).c_str(), 0755), 0);
  }

  // Writes text as given, with no line end added. The directory in rel has to exist already, and
  // the file is closed on return, so a program started afterwards reads it whole.
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream out(dir_ + "/" + rel);
    out << text;
  }
  // An entry without "=" takes the variable out of the environment, so the tester's own COMSPEC,
  // ENV and ZDOTDIR cannot change which shell runs or which start-up files it reads. An empty
  // program means the launcher.
  void Start(PtySession& s, std::vector<std::string> env = {}, const std::string& program = "") {
    PtyOptions o;
    o.cwd = dir_;
    o.program = program;
    o.env = {"HOME=" + dir_ + "/home", "TMPDIR=" + dir_ + "/tmp", "COMSPEC", "ENV", "ZDOTDIR"};
    o.env.insert(o.env.end(), env.begin(), env.end());
    std::string error;
    ASSERT_TRUE(StartProgram(s, o, error)) << error;
  }
  // No menu file: the first list says so; Enter gives the main menu.
  void ToMainMenu(PtySession& s) {
    ASSERT_TRUE(WaitUntil(s, [&] { return ScreenHas(s, "No Menu Item!"); })) << ScreenDump(s);
    SendBytes(s, TermKey::Enter);
    ASSERT_TRUE(WaitUntil(s, [&] { return RowText(s, 10).find("Run    [Menu Item]") != std::string::npos; }))
        << ScreenDump(s);
    // Row 10 may be drawn before the rest of the menu; callers that read the whole screen next
    // need it finished.
    WaitForQuiet(s);
  }
  // Has to be called at the main menu, where two Esc end the launcher. Besides the exit status it
  // compares the terminal modes from before the start with those after the end.
  void Quit(PtySession& s) {
    SendBytes(s, TermKey::Esc);
    SendBytes(s, TermKey::Esc);
    ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
    EXPECT_EQ(ExitCode(s), 0);
    EXPECT_TRUE(SameModes(s.before, s.after));
  }

  TestDir scratch_{"kse2e"};
  std::string dir_;
};

const char kReminder[] = "[You are in the KESTRAVO DOS Shell. Type \"EXIT\" To Return.]";

}  // namespace

TEST_F(ServicesE2E, TheShellShowsTheReminderOverTheUsersOwnPromptAndExitReturns) {
  // The user's own start-up files set prompts of their own.
  Write("home/.bashrc", "PS1='USERS PROMPT$ '\nunset HISTFILE\n");
  Write("home/.shrc", "PS1='USERS PROMPT$ '\n");
  Write("home/.zshrc", "PROMPT='USERS PROMPT%% '\n");
  struct Case {
    std::string shell, exitWord;
    std::vector<std::string> env;
    bool noFilesOfItsOwn;  // fish keeps some in the home and the temporary directory
  } cases[] = {
      {"/bin/bash", "EXIT", {}, true},
      {"/bin/bash", "exit", {}, true},
      {"/bin/sh", "exit", {"ENV=" + dir_ + "/home/.shrc"}, true},
      {"/bin/sh", "Exit", {}, true},
      {"/usr/bin/zsh", "EXIT", {}, true},
      {"/usr/bin/fish", "eXiT", {}, false},
  };
  std::vector<std::string> home = Listing(dir_ + "/home");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shell + " " + c.exitWord);
    if (access(c.shell.c_str(), X_OK) != 0) continue;  // not installed here
    PtySession s;
    std::vector<std::string> env = c.env;
    env.push_back("SHELL=" + c.shell);
    Start(s, env);
    ToMainMenu(s);
    SendBytes(s, "o");  // OS [Shell to DOS]
    ASSERT_TRUE(WaitUntil(s, [&] { return ScreenHas(s, kReminder); })) << ScreenDump(s);
    EXPECT_FALSE(s.altScreen);  // the shell on the normal screen, as from a terminal
    ASSERT_TRUE(WaitUntil(s, [&] { return ScreenHas(s, "[Directory of: " + dir_ + "] "); })) << ScreenDump(s);
    EXPECT_FALSE(ScreenHas(s, "USERS PROMPT")) << ScreenDump(s);
    SendBytes(s, "cd apps\r");
    ASSERT_TRUE(WaitUntil(s, [&] { return ScreenHas(s, "[Directory of: " + dir_ + "/apps] "); }))
        << ScreenDump(s);
    SendBytes(s, c.exitWord + "\r");
    ASSERT_TRUE(WaitUntil(s, [&] { return RowText(s, 8).find("Kestravo Main Menu") != std::string::npos; }))
        << ScreenDump(s);
    // Back where it was before the shell, whatever the user did inside.
    std::string dos = "C:" + dir_;
    for (char& ch : dos) ch = ch == '/' ? '\\' : char(toupper(static_cast<unsigned char>(ch)));
    ASSERT_TRUE(WaitUntil(s, [&] { return RowText(s, 25).find(dos) == 0; })) << RowText(s, 25);
    EXPECT_EQ(RowText(s, 25).find(dos + "\\APPS"), std::string::npos) << RowText(s, 25);
    Quit(s);
    for (const std::string& left : Listing(dir_ + "/tmp")) EXPECT_NE(left.rfind("kestravo", 0), 0u) << left;
    if (c.noFilesOfItsOwn) {
      EXPECT_EQ(Listing(dir_ + "/tmp"), std::vector<std::string>());
      EXPECT_EQ(Listing(dir_ + "/home"), home);
    }
  }
}

TEST_F(ServicesE2E, FOneBringsUpTheHelpViewerAndTheMenuComesBackExactly) {
  PtySession s;
  Start(s);
  ToMainMenu(s);
  std::vector<std::string> rows;
  std::vector<int> attrs;
  for (int r = 1; r <= 25; ++r) {
    rows.push_back(RowText(s, r));
    for (int c = 1; c <= 80; ++c) attrs.push_back(DosAttr(s, c, r));
  }
  SendBytes(s, TermKey::F(1));
  ASSERT_TRUE(WaitUntil(s, [&] {
    return RowText(s, 1).find("KESTRAVO PROGRAM LAUNCHER - HELP") != std::string::npos;
  })) << ScreenDump(s);
  SendBytes(s, "/quiblor\r");
  ASSERT_TRUE(WaitUntil(s, [&] {
    return RowText(s, 1).find("QUIBLOR") != std::string::npos ||
           RowText(s, 1).find("quiblor") != std::string::npos;
  })) << ScreenDump(s);
  SendBytes(s, "q");
  ASSERT_TRUE(WaitUntil(s, [&] { return RowText(s, 10).find("Run    [Menu Item]") != std::string::npos; }))
      << ScreenDump(s);
  WaitForQuiet(s);
  // The launcher's alternate screen left for the viewer, which has one of its
  // own, then entered again.
  EXPECT_EQ(s.altScreenLog, "+-+-+");
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(RowText(s, r), rows[size_t(r - 1)]) << "row " << r;
    for (int c = 1; c <= 80; ++c)
      EXPECT_TRUE(LooksLike(s, c, r, attrs[size_t((r - 1) * 80 + c - 1)])) << c << "," << r;
  }
  Quit(s);
}

// With no file manager to start, quiblor says so on the user's screen, each
// word whole however long the message, and waits for Enter; the launcher's
// "Please Wait" goes on its own screen only, never over that message or left
// behind on the user's.
TEST_F(ServicesE2E, TheFilerWithNoFileManagerSaysSoInWholeWords) {
  const std::string missing = dir_ + "/apps/a-file-manager-that-was-never-installed-here";
  const struct {
    const char* what;
    std::string filer, said;
  } cases[] = {
      {"none installed", "KESTRAVO_FILER",
       "quiblor: no file manager found (mc, ranger, nnn, lf, vifm); set KESTRAVO_FILER"},
      {"the one set is not there", "KESTRAVO_FILER=" + missing,
       "quiblor: cannot start " + missing + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string said = c.said + " Press Enter to return to Kestravo.";
    PtySession s;
    Start(s, {"PATH=" + dir_ + "/apps", c.filer});
    ToMainMenu(s);
    SendBytes(s, "\x1b[Cf");  // Special Functions, Filer
    std::vector<std::string> lines;
    auto userScreen = [&] {
      lines = s.scrollback;
      for (int r = 1; r <= 25; ++r) lines.push_back(RowText(s, r));
      std::string text;
      for (std::string& line : lines) {
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) text += (text.empty() ? "" : " ") + line;
      }
      return text;
    };
    ASSERT_TRUE(WaitUntil(s, [&] { return !s.altScreen && userScreen() == said; })) << ScreenDump(s);
    for (const std::string& line : lines) EXPECT_LT(line.size(), 80u) << line;
    SendBytes(s, TermKey::Enter);
    ASSERT_TRUE(WaitUntil(s, [&] { return s.altScreen && ScreenHas(s, "Run    [Menu Item]"); }))
        << ScreenDump(s);
    EXPECT_NE(s.output.find("Please Wait"), std::string::npos);
    Quit(s);
    EXPECT_EQ(userScreen(), said) << ScreenDump(s);
  }
}

// On 24 rows each banner goes to the title: the launcher's, the help
// viewer's (its title, the row its text leaves free) while it runs, the
// launcher's again after it; at every end the
// terminal's own title is given back (libvterm keeps no stack of titles, so
// the title is cleared before the pop: none, as before the start).
TEST_F(ServicesE2E, TheTitleFollowsTheBannersAndIsGivenBackAtEveryEnd) {
  for (bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "ended by SIGTERM" : "quit");
    PtySession s;
    PtyOptions o;
    o.cwd = dir_;
    o.rows = 24;
    o.env = {"HOME=" + dir_ + "/home", "TMPDIR=" + dir_ + "/tmp", "COMSPEC", "ENV", "ZDOTDIR"};
    std::string error;
    ASSERT_TRUE(StartProgram(s, o, error)) << error;
    ASSERT_TRUE(WaitUntil(s, [&] { return ScreenHas(s, "No Menu Item!"); })) << ScreenDump(s);
    EXPECT_EQ(s.title, "KESTRAVO Program Launcher");
    SendBytes(s, TermKey::Enter);  // the main menu
    ASSERT_TRUE(WaitUntil(s, [&] { return ScreenHas(s, "Run    [Menu Item]"); })) << ScreenDump(s);
    WaitForQuiet(s);
    SendBytes(s, TermKey::F(1));
    ASSERT_TRUE(WaitUntil(s, [&] { return s.title == "Kestravo help"; })) << s.title;
    EXPECT_NE(RowText(s, 1).find("KESTRAVO PROGRAM LAUNCHER - HELP"), std::string::npos) << ScreenDump(s);
    SendBytes(s, "q");
    ASSERT_TRUE(WaitUntil(s, [&] { return s.title == "KESTRAVO Program Launcher"; })) << s.title;
    WaitForQuiet(s);
    if (bySignal) {
      ASSERT_EQ(kill(s.program, SIGTERM), 0);
      ASSERT_TRUE(WaitForExit(s));
    } else {
      Quit(s);
    }
    EXPECT_EQ(s.title, "");
  }
}

TEST_F(ServicesE2E, MorvethOnItsOwnShowsTheDocumentOrSaysWhereItLooked) {
  {
    PtySession s;
    Start(s, {}, MORVETH_BIN);
    ASSERT_TRUE(WaitUntil(s, [&] {
      return RowText(s, 1).find("KESTRAVO PROGRAM LAUNCHER - HELP") != std::string::npos;
    })) << ScreenDump(s);
    EXPECT_TRUE(WaitUntil(s, [&] { return RowText(s, 25).find("Kestravo help") != std::string::npos; }))
        << RowText(s, 25);
    SendBytes(s, "\x1b[F");  // End
    ASSERT_TRUE(WaitUntil(s, [&] { return ScreenHas(s, "quiblor runs only when Kestravo starts it."); }))
        << ScreenDump(s);
    SendBytes(s, "q");
    ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
    EXPECT_EQ(ExitCode(s), 0);
    EXPECT_TRUE(SameModes(s.before, s.after));
    EXPECT_TRUE(s.cursorVisible);
    EXPECT_EQ(s.mouseMode, VTERM_PROP_MOUSE_NONE);
    // A full-screen program like the launcher: on the alternate screen, and
    // off it at the end.
    EXPECT_EQ(s.altScreenLog, "+-");
    EXPECT_EQ(ScreenDump(s).find("KESTRAVO PROGRAM LAUNCHER"), std::string::npos) << ScreenDump(s);
  }
  {
    // A copy with no document beside it or in ../../share/kestravo.
    std::ifstream in(MORVETH_BIN, std::ios::binary);
    std::ofstream out(dir_ + "/apps/morveth", std::ios::binary);
    out << in.rdbuf();
    out.close();
    ASSERT_EQ(chmod((dir_ + "/apps/morveth").c_str(), 0755), 0);
    PtySession s;
    Start(s, {}, dir_ + "/apps/morveth");
    ASSERT_TRUE(WaitUntil(s, [&] { return ScreenHas(s, "The help text could not be read."); }))
        << ScreenDump(s);
    EXPECT_TRUE(WaitUntil(s, [&] { return ScreenHas(s, dir_ + "/apps/kestravo-help.txt"); }))
        << ScreenDump(s);
    SendBytes(s, TermKey::Esc);
    ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
    EXPECT_EQ(ExitCode(s), 1);
  }
}

// A pipe, a device that never ends and a file too large to hold are each
// refused at once with the reason on the screen.
TEST_F(ServicesE2E, MorvethRefusesWhatIsNoFileOrTooLargeAndSaysWhy) {
  ASSERT_EQ(mkfifo((dir_ + "/apps/pipe").c_str(), 0600), 0);
  Write("apps/huge.txt", "");
  ASSERT_EQ(truncate((dir_ + "/apps/huge.txt").c_str(), off_t(100) << 30), 0);  // sparse
  struct Case {
    std::string path, why;
  } cases[] = {
      {dir_ + "/apps/pipe", "not a plain file"},
      {"/dev/zero", "not a plain file"},
      {dir_ + "/apps/huge.txt", "larger than the 32 MiB this viewer takes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    PtySession s;
    PtyOptions o;
    o.cwd = dir_;
    o.program = MORVETH_BIN;
    o.args = {c.path};
    std::string error;
    ASSERT_TRUE(StartProgram(s, o, error)) << error;
    ASSERT_TRUE(WaitUntil(s, [&] { return ScreenHas(s, "The help text could not be read."); }))
        << ScreenDump(s);
    EXPECT_TRUE(ScreenHas(s, c.path + " (" + c.why + ")")) << ScreenDump(s);
    SendBytes(s, TermKey::Esc);
    ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
    EXPECT_EQ(ExitCode(s), 1);
  }
}

// A file of one long line, megabytes of it: the first screen comes, End goes
// to its last piece, and q ends morveth as soon as it is sent.
TEST_F(ServicesE2E, MorvethOnAHugeOneLineFileAnswersAtOnce) {
  for (size_t mb : {8, 20}) {
    SCOPED_TRACE(std::to_string(mb) + " MB");
    const size_t size = mb << 20;
    std::string text;
    text.reserve(size);
    while (text.size() < size) text += "0123456789";
    // The loop adds ten bytes at a time and can overshoot: for 8 MB it stops at 8388610, and two
    // bytes are cut to give 8388608.
    text.resize(size);
    Write("apps/long.txt", text);
    PtySession s;
    PtyOptions o;
    o.cwd = dir_;
    o.program = MORVETH_BIN;
    o.args = {dir_ + "/apps/long.txt"};
    std::string error;
    ASSERT_TRUE(StartProgram(s, o, error)) << error;
    // Rows of 80 columns, rounded up: 8388608 bytes make 104857 full rows and a part, so 104858,
    // while 20971520 bytes fill exactly 262144.
    const size_t lines = (size + 79) / 80;
    ASSERT_TRUE(WaitUntil(s, [&] {
      return RowText(s, 25).find("1-24/" + std::to_string(lines)) != std::string::npos;
    })) << ScreenDump(s);
    EXPECT_EQ(RowText(s, 1), text.substr(0, 80));
    SendBytes(s, "\x1b[F");  // End
    // What is left for the last row: 48 characters at 8 MB, a full 80 at 20 MB, so both a partial
    // and a full last row are tried.
    std::string last = text.substr((lines - 1) * 80);
    ASSERT_TRUE(WaitUntil(s, [&] {
      // The row has to begin with the last piece and hold only blanks after it, so remains of a
      // longer row drawn there before would keep the wait going.
      return RowText(s, 24).compare(0, last.size(), last) == 0 &&
             RowText(s, 24).find_first_not_of(' ', last.size()) == std::string::npos;
    })) << ScreenDump(s);
    SendBytes(s, "q");
    ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
    EXPECT_EQ(ExitCode(s), 0);
    std::remove((dir_ + "/apps/long.txt").c_str());
  }
}
