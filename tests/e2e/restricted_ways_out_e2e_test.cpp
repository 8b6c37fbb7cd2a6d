// Restricted mode end to end, the real launcher on a pseudo-terminal, started
// as a login shell (argv[0] "-kestravo") and with --restricted: every way out
// shows the box and starts nothing, F1 runs the shipped help viewer over its
// own document alone, Quit ends the session with status 0; what a program
// leaves behind ends with it, a hang-up ends both, stop signals leave the
// launcher running, and keys that came before a prompt are not its answer.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_records.h"
#include "e2e/pty_harness.h"
#include "process_state.h"
#include "test_dir.h"

namespace {

const char kRefused[] = "This function is not available in this menu";
const char kHelpTitle[] = "KESTRAVO PROGRAM LAUNCHER - HELP";
const char kPause[] = "*** Press any Key to Return to KESTRAVO ***";

bool ScreenHas(const PtySession& s, const std::string& text) {
  return ScreenDump(s).find(text) != std::string::npos;
}

class RestrictedWaysOutE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.made());
    dir_ = scratch_.path();
    dos_ = "C:" + dir_;
    for (char& c : dos_) c = c == '/' ? '\\' : char(std::toupper(static_cast<unsigned char>(c)));
    for (const char* sub : {"/apps", "/bin", "/home", "/cfg", "/cfg/kestravo"})
      ASSERT_EQ(mkdir((dir_ + sub).c_str(), 0755), 0);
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
  bool Exists(const std::string& rel) { return access((dir_ + "/" + rel).c_str(), F_OK) == 0; }
  // A program that adds a line to MARKS.
  void Mark(const std::string& rel, const std::string& what) {
    Write(rel, "#!/bin/sh\necho '" + what + "' >> " + dir_ + "/MARKS\n", 0755);
  }
  std::vector<pid_t> Pids(const std::string& rel) {
    std::istringstream in(Read(rel));
    std::vector<pid_t> pids;
    for (pid_t p; in >> p;) pids.push_back(p);
    return pids;
  }
  void Start(PtySession& s, std::vector<std::string> args = {"--restricted"}, const std::string& argv0 = "",
             bool jobControl = false) {
    PtyOptions o;
    o.cwd = dir_;
    o.args = args;
    o.argv0 = argv0;
    o.jobControl = jobControl;
    o.env = {"HOME=" + dir_ + "/home",
             "XDG_CONFIG_HOME=" + dir_ + "/cfg",
             "SHELL=" + dir_ + "/bin/shell",
             "COMSPEC=" + dir_ + "/bin/comspec",
             "KESTRAVO_FILER=" + dir_ + "/bin/filer",
             "PATH=" + dir_ + "/bin:/usr/bin:/bin"};
    std::string error;
    ASSERT_TRUE(StartProgram(s, o, error)) << error;
  }
  bool Shows(PtySession& s, const std::string& text) {
    return WaitUntil(s, [&] { return ScreenHas(s, text); }) && WaitForQuiet(s);
  }
  bool Gone(PtySession& s, const std::string& text) {
    return WaitUntil(s, [&] { return !ScreenHas(s, text); }) && WaitForQuiet(s);
  }
  // The key, the refusal box, Enter, and the screen it came from again.
  void Refused(PtySession& s, const std::string& keys, const std::string& back, const std::string& what) {
    SCOPED_TRACE(what);
    SendBytes(s, keys);
    ASSERT_TRUE(Shows(s, kRefused)) << ScreenDump(s);
    EXPECT_TRUE(ScreenHas(s, " ATTENTION ")) << ScreenDump(s);
    SendBytes(s, TermKey::Enter);
    ASSERT_TRUE(Gone(s, kRefused)) << ScreenDump(s);
    ASSERT_TRUE(Shows(s, back)) << ScreenDump(s);
  }
  void QuitWithQ(PtySession& s) {
    ASSERT_TRUE(Shows(s, "Kestravo Main Menu")) << ScreenDump(s);
    SendBytes(s, "q");
    ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
    EXPECT_EQ(ExitCode(s), 0);
    EXPECT_TRUE(SameModes(s.before, s.after));
  }

  TestDir scratch_{"kre2e"};
  std::string dir_, dos_;
};

std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> tree;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    tree[e.path().string()] = e.is_directory() ? "/"
                                               : std::string((std::istreambuf_iterator<char>(in)),
                                                             std::istreambuf_iterator<char>());
  }
  return tree;
}

}  // namespace

TEST_F(RestrictedWaysOutE2E, EveryWayOutIsRefusedAsALoginShellAndWithTheOption) {
  Mark("apps/hello", "ran hello");
  Write("KESTRAVO.DBF", MenuRecord("HELLO", "HELLO", "EXE", dos_ + "\\APPS", "N"));
  Write("PALUDINE.DBF", LinkRecord("A.TXT", dos_, dos_ + "\\APPS\\HELLO.EXE"));
  Write("KESTRAVO.CFG", std::string("\x05\x03\x03\x05\x03\x04", 6));
  for (const char* name : {"shell", "comspec", "filer"}) Mark("bin/" + std::string(name), name);
  // Help viewers a user could plant, each found first in normal mode.
  for (const char* planted :
       {"morveth", "MORVETH.COM", "home/morveth", "cfg/kestravo/morveth", "bin/morveth"})
    Mark(planted, std::string("planted ") + planted);
  const auto before = Tree(dir_);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string argv0;
    const char *first, *other;  // the list it starts with, and the other
    const char* otherFromMenu;  // the keys that open the other from the main menu
  } rows[] = {
      {"a login shell", {}, "-kestravo", "RUN MENU", "RUN LINK", "\x1b[Cr"},
      {"--restricted, links first", {"--restricted", "/2"}, "", "RUN LINK", "RUN MENU", "r"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    PtySession s;
    Start(s, row.args, row.argv0);
    ASSERT_TRUE(Shows(s, row.first)) << ScreenDump(s);
    for (const char* key : {"s", "e", "d"})
      Refused(s, TermKey::Alt(*key), row.first, std::string("Alt-") + key);
    SendBytes(s, TermKey::Esc);
    ASSERT_TRUE(Shows(s, "Kestravo Main Menu")) << ScreenDump(s);
    SendBytes(s, row.otherFromMenu);
    ASSERT_TRUE(Shows(s, row.other)) << ScreenDump(s);
    for (const char* key : {"s", "e", "d"})
      Refused(s, TermKey::Alt(*key), row.other, std::string("Alt-") + key);
    SendBytes(s, TermKey::Esc);
    ASSERT_TRUE(Shows(s, "Run    [Menu Item]")) << ScreenDump(s);
    for (const char* pick :
         {"s", "e", "d", "o", "\x1b[Cs", "\x1b[Ce", "\x1b[Cd", "\x1b[Cw", "\x1b[Cc", "\x1b[Cf"})
      Refused(s, pick, "Run    [Menu Item]", pick);
    SendBytes(s, TermKey::F(1));
    ASSERT_TRUE(WaitUntil(s, [&] { return RowText(s, 1).find(kHelpTitle) != std::string::npos; }))
        << ScreenDump(s);
    SendBytes(s, "q");
    QuitWithQ(s);
    EXPECT_EQ(Read("MARKS"), "");
    EXPECT_EQ(Tree(dir_), before);
  }
}

// The viewer shows its own document whatever it is given, wherever the
// option stands.
TEST_F(RestrictedWaysOutE2E, MorvethWithDocumentOnlyShowsItsDocumentAndNoOtherFile) {
  Write("secret.txt", "THE SECRET LINE\n");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--document-only", dir_ + "/secret.txt"}, {dir_ + "/secret.txt", "--document-only"}}) {
    SCOPED_TRACE(args[0]);
    PtySession s;
    PtyOptions o;
    o.cwd = dir_;
    o.program = MORVETH_BIN;
    o.args = args;
    std::string error;
    ASSERT_TRUE(StartProgram(s, o, error)) << error;
    ASSERT_TRUE(WaitUntil(s, [&] { return RowText(s, 1).find(kHelpTitle) != std::string::npos; }))
        << ScreenDump(s);
    EXPECT_TRUE(WaitUntil(s, [&] { return RowText(s, 25).find("Kestravo help") != std::string::npos; }));
    SendBytes(s, "/SECRET\r");
    ASSERT_TRUE(WaitUntil(s, [&] { return ScreenHas(s, "Not found: SECRET"); })) << ScreenDump(s);
    SendBytes(s, "q");
    ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
    EXPECT_EQ(ExitCode(s), 0);
  }
}

// A child that stops itself, or is stopped by Ctrl-Z from the terminal, is
// continued and the menu comes back; the launcher itself is not stopped by
// a SIGTSTP (here a job-control shell would see it stop) nor by Ctrl-Z at a
// list (a key in raw mode).
TEST_F(RestrictedWaysOutE2E, StopsReachTheChildWhichIsContinuedAndNeverTheLauncher) {
  Write("apps/stopper", "#!/bin/sh\nkill -STOP $$\necho BACK AGAIN\n", 0755);
  Write("apps/waiter",
        "#!/bin/sh\necho READY\nuntil [ -e " + dir_ + "/go ]; do sleep 0.02; done\necho GONE ON\n", 0755);
  Write("KESTRAVO.DBF", MenuRecord("STOPPER", "STOPPER", "EXE", dos_ + "\\APPS", "Y") +
                            MenuRecord("WAITER", "WAITER", "EXE", dos_ + "\\APPS", "Y"));
  PtySession s;
  Start(s, {"--restricted"}, "", true);
  ASSERT_TRUE(Shows(s, "RUN MENU")) << ScreenDump(s);
  SendBytes(s, TermKey::Enter);
  ASSERT_TRUE(Shows(s, kPause)) << ScreenDump(s);
  EXPECT_TRUE(ScreenHas(s, "BACK AGAIN")) << ScreenDump(s);
  SendBytes(s, "x");
  ASSERT_TRUE(Gone(s, kPause)) << ScreenDump(s);
  SendBytes(s, std::string(TermKey::Down) + TermKey::Enter);
  ASSERT_TRUE(Shows(s, "READY")) << ScreenDump(s);
  SendBytes(s, "\x1a");  // Ctrl-Z, to the child's group
  Write("go", "");
  ASSERT_TRUE(Shows(s, "GONE ON")) << ScreenDump(s);
  ASSERT_TRUE(Shows(s, kPause)) << ScreenDump(s);
  SendBytes(s, "x");
  ASSERT_TRUE(Shows(s, "RUN MENU")) << ScreenDump(s);
  ASSERT_EQ(kill(s.program, SIGTSTP), 0);
  SendBytes(s, "\x1a");
  SendBytes(s, TermKey::Esc);
  ASSERT_TRUE(Shows(s, "Kestravo Main Menu")) << ScreenDump(s);
  EXPECT_FALSE(WaitForStop(s, 0));
  QuitWithQ(s);
}

// Whatever a program left behind is ended once it ends, inside its group or
// out of it; a hang-up while one runs ends it and what it left, also what
// shrugs off SIGHUP and SIGTERM, and the launcher.
TEST_F(RestrictedWaysOutE2E, WhatAProgramLeavesEndsWithItAndAHangUpEndsBoth) {
  const std::string pids = dir_ + "/pids";
  Write("apps/leaver",
        "#!/bin/sh\nsleep 300 &\necho $! >> " + pids + "\nsetsid sleep 300 &\necho $! >> " + pids + "\n",
        0755);
  Write("apps/hanger",
        "#!/bin/sh\n(trap '' TERM HUP; exec sleep 300) &\necho $! >> " + pids +
            "\nsetsid sh -c 'trap \"\" HUP TERM; exec sleep 300' &\necho $! >> " + pids + "\necho $$ >> " +
            pids + "\necho READY\nexec sleep 300\n",
        0755);
  Write("KESTRAVO.DBF", MenuRecord("HANGER", "HANGER", "EXE", dos_ + "\\APPS", "N") +
                            MenuRecord("LEAVER", "LEAVER", "EXE", dos_ + "\\APPS", "Y"));
  PtySession s;
  Start(s);
  ASSERT_TRUE(Shows(s, "RUN MENU")) << ScreenDump(s);
  SendBytes(s, std::string(TermKey::Down) + TermKey::Enter);
  ASSERT_TRUE(Shows(s, kPause)) << ScreenDump(s);  // the run is over
  ASSERT_EQ(Pids("pids").size(), 2u);
  for (pid_t p : Pids("pids")) EXPECT_FALSE(Alive(p)) << p;
  unlink(pids.c_str());
  SendBytes(s, "x");
  ASSERT_TRUE(Gone(s, kPause)) << ScreenDump(s);

  SendBytes(s, std::string(TermKey::Up) + TermKey::Enter);
  ASSERT_TRUE(Shows(s, "READY")) << ScreenDump(s);
  std::vector<pid_t> left = Pids("pids");
  ASSERT_EQ(left.size(), 3u);
  for (pid_t p : left) EXPECT_TRUE(Alive(p)) << p;
  ASSERT_EQ(kill(s.program, SIGHUP), 0);
  ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
  EXPECT_TRUE(WIFSIGNALED(s.status) && WTERMSIG(s.status) == SIGHUP) << s.status;
  for (pid_t p : left) EXPECT_FALSE(Alive(p)) << p;
  EXPECT_TRUE(SameModes(s.before, s.after));
}

// Keys that came while a program ran do not answer the pause prompt after
// it or choose from the list, and a password typed ahead with the Enter that
// chose its item is not taken: the prompt waits for keys typed once it
// shows. In normal mode the same keys go where they always went.
TEST_F(RestrictedWaysOutE2E, KeysTypedAheadAreNoAnswerToThePromptsThatFollow) {
  Write("apps/typist", "#!/bin/sh\necho READY\nuntil [ -e " + dir_ + "/go ]; do sleep 0.02; done\n", 0755);
  Mark("apps/marker", "marker ran");
  Write("KESTRAVO.DBF", MenuRecord("A TYPIST", "TYPIST", "EXE", dos_ + "\\APPS", "Y") +
                            MenuRecord("B MARKER", "MARKER", "EXE", dos_ + "\\APPS", "N") +
                            MenuRecord("C LOCKED", "MARKER", "EXE", dos_ + "\\APPS", "N", "secret"));
  for (bool restricted : {false, true}) {
    SCOPED_TRACE(restricted ? "restricted" : "normal");
    unlink((dir_ + "/go").c_str());
    unlink((dir_ + "/MARKS").c_str());
    PtySession s;
    Start(s, restricted ? std::vector<std::string>{"--restricted"} : std::vector<std::string>{});
    ASSERT_TRUE(Shows(s, "RUN MENU")) << ScreenDump(s);
    SendBytes(s, TermKey::Enter);
    ASSERT_TRUE(Shows(s, "READY")) << ScreenDump(s);
    // A key for the pause prompt, then Down and Enter in the list: the
    // marker. The keypad's Enter: the terminal's own Enter would reach the
    // launcher as Ctrl-Enter, made a newline by the modes the child had.
    SendBytes(s, std::string("x") + TermKey::Down + "\x1bOM");
    Write("go", "");
    if (restricted) {
      ASSERT_TRUE(Shows(s, kPause)) << ScreenDump(s);
      SendBytes(s, "y");
    } else {
      ASSERT_TRUE(WaitUntil(s, [&] { return Exists("MARKS"); })) << ScreenDump(s);
    }
    ASSERT_TRUE(WaitUntil(s, [&] { return ScreenHas(s, "RUN MENU") && !ScreenHas(s, kPause); }))
        << ScreenDump(s);
    ASSERT_TRUE(WaitForQuiet(s));
    EXPECT_EQ(Read("MARKS"), restricted ? "" : "marker ran\n");
    unlink((dir_ + "/MARKS").c_str());

    // The locked item, its password sent with the Enter that chooses it.
    SendBytes(s, "\x1b[F");  // End
    ASSERT_TRUE(WaitForQuiet(s));
    SendBytes(s, std::string(TermKey::Enter) + "secret\r");
    if (restricted) {
      ASSERT_TRUE(Shows(s, "Enter Password")) << ScreenDump(s);
      SendBytes(s, TermKey::Esc);
      ASSERT_TRUE(Gone(s, "Enter Password")) << ScreenDump(s);
    } else {
      ASSERT_TRUE(WaitUntil(s, [&] { return Exists("MARKS"); })) << ScreenDump(s);
    }
    ASSERT_TRUE(Shows(s, "RUN MENU")) << ScreenDump(s);
    EXPECT_EQ(Read("MARKS"), restricted ? "" : "marker ran\n");
    SendBytes(s, TermKey::Esc);
    QuitWithQ(s);
  }
}
