// Restricted mode end to end, the ways out: through the jail, as the
// account's login (argv[0] "-kestravo", --restricted, or the account's
// shell), every way out shows the box and starts nothing, F1 runs the
// shipped help viewer over its own document alone, Quit ends the session
// with status 0; what a program leaves behind ends with it, a hang-up ends
// both, stop signals leave the launcher running, and keys that came before
// a prompt are not its answer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "e2e/restricted_harness.h"
#include "process_state.h"

namespace {

const char kRefused[] = "This function is not available in this menu";
const char kHelpTitle[] = "KESTRAVO PROGRAM LAUNCHER - HELP";
const char kPause[] = "*** Press any Key to Return to KESTRAVO ***";

class RestrictedWaysOutE2E : public JailedLauncherTest {
 protected:
  // The jail shows home as the home the password database gives root, so
  // that what the launcher finds there is the test's.
  std::vector<std::string> HomeShown(std::vector<std::string> options = {}) const {
    options.insert(options.end(), {"--home", Path("home")});
    return options;
  }
  void Script(const std::string& rel, const std::string& body) {
    ASSERT_TRUE(WriteFileMode(Path(rel), "#!/bin/sh\n" + body, 0755)) << rel;
  }
  void Touch(const std::string& rel) { ASSERT_TRUE(WriteFileMode(Path(rel), "", 0644)) << rel; }
  std::vector<pid_t> Pids(const std::string& rel) {
    std::istringstream in(ReadWholeFile(Path(rel)));
    std::vector<pid_t> pids;
    for (pid_t p; in >> p;) pids.push_back(p);
    return pids;
  }
  // The key, the refusal box and its log line, Enter, and the screen it
  // came from again.
  void Refused(PtySession& s, const std::string& keys, const std::string& back, const std::string& function) {
    SCOPED_TRACE(function);
    size_t mark = log_->Lines().size();
    SendBytes(s, keys);
    ASSERT_TRUE(Shows(s, kRefused)) << ScreenDump(s);
    EXPECT_TRUE(Has(ScreenDump(s), " ATTENTION ")) << ScreenDump(s);
    EXPECT_NE(log_->WaitFor({"refused: " + function}, 10000, mark), "") << log_->All();
    SendBytes(s, TermKey::Enter);
    ASSERT_TRUE(Gone(s, kRefused)) << ScreenDump(s);
    ASSERT_TRUE(Shows(s, back)) << ScreenDump(s);
  }
  // Q on the main menu: status 0, the terminal's modes as they were.
  void QuitWithQ(PtySession& s) {
    ASSERT_TRUE(Shows(s, "Kestravo Main Menu")) << ScreenDump(s);
    SendBytes(s, "q");
    ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
    EXPECT_EQ(ExitCode(s), 0);
    EXPECT_TRUE(SameModes(s.before, s.after));
  }
  // Every file of the scratch directory and its bytes, the jail's own
  // directory left out.
  std::map<std::string, std::string> Tree() const {
    std::map<std::string, std::string> tree;
    for (auto e = std::filesystem::recursive_directory_iterator(dir_);
         e != std::filesystem::recursive_directory_iterator(); ++e) {
      if (e->path() == Path("mnt")) {
        e.disable_recursion_pending();
        continue;
      }
      tree[e->path().string()] = e->is_directory() ? "/" : ReadWholeFile(e->path().string());
    }
    return tree;
  }
};

}  // namespace

TEST_F(RestrictedWaysOutE2E, EveryWayOutIsRefusedAsALoginShellWithTheOptionAndAsTheAccountsShell) {
  TempAccount account("wo", Path("home"), KESTRAVO_BIN);
  ASSERT_TRUE(account.made()) << account.error();
  for (const char* sub : {"bin", "cfg", "cfg/kestravo", "given", "given/.config", "given/.config/kestravo",
                          "home/.config", "home/.config/kestravo"})
    ASSERT_EQ(mkdir(Path(sub).c_str(), 0755), 0);
  MarkingProgram(Path("progs/hello"), "hello");
  Item(Path("menu/KESTRAVO.DBF"), {"Title=HELLO", "ProgramName=HELLO", "ProgramExt=EXE",
                                   "ProgramPath=" + Dos(Path("progs")), "PauseOnReturn=N"});
  Item(Path("menu/PALUDINE.DBF"),
       {"DocumentName=A.TXT", "ProgramName=HELLO.EXE", "DocumentDir=" + Dos(Path("progs")),
        "ProgramPath=" + Dos(Path("progs"))},
       "link");
  ASSERT_TRUE(WriteFileMode(Path("menu/KESTRAVO.CFG"), std::string("\x05\x03\x03\x05\x03\x04", 6), 0644));
  // Stand-ins for the shell, the command window and the file manager, named
  // by the environment the launcher is given.
  for (const char* name : {"shell", "comspec", "filer"})
    MarkingProgram(Path("bin/" + std::string(name)), name);
  const std::vector<std::string> env = {
      "SHELL=" + Path("bin/shell"),          "COMSPEC=" + Path("bin/comspec"),
      "KESTRAVO_FILER=" + Path("bin/filer"), "PATH=" + Path("bin") + ":/usr/bin:/bin",
      "XDG_CONFIG_HOME=" + Path("cfg"),      "HOME=" + Path("given")};
  // Help viewers a user could plant: in the current directory, the home and
  // the per-user directory of the password database, and where the
  // environment given would lead.
  for (const char* planted : {"work/morveth", "work/MORVETH.COM", "home/morveth", "home/MORVETH.COM",
                              "home/.config/kestravo/morveth", "given/morveth",
                              "given/.config/kestravo/morveth", "cfg/kestravo/morveth", "bin/morveth"}) {
    std::string mark = planted;
    for (char& c : mark) c = c == '/' ? '-' : c;
    MarkingProgram(Path(planted), mark);
  }
  const auto before = Tree();
  const struct {
    const char* what;
    std::string argv0;
    std::vector<std::string> args, options;
    const char *first, *other;  // the list it starts with, and the other
    const char* otherFromMenu;  // the keys that open the other from the main menu
  } rows[] = {
      {"a login shell", "-kestravo", {}, {}, "RUN MENU", "RUN LINK", "\x1b[Cr"},
      {"--restricted, links first", "kestravo", {"--restricted", "/2"}, {}, "RUN LINK", "RUN MENU", "r"},
      // As sshd starts it for the account, whose shell it is.
      {"the account's shell", "kestravo", {}, {"--user", account.name()}, "RUN MENU", "RUN LINK", "\x1b[Cr"},
  };
  const struct {
    const char* keys;
    const char* function;
  } picks[] = {
      {"s", "Setup [New Menu]"},
      {"e", "Edit [Menu Item]"},
      {"d", "Delete [Menu Item]"},
      {"o", "OS [Shell to DOS]"},
      {"\x1b[Cs", "Setup [New LINK]"},
      {"\x1b[Ce", "Edit [Linked Item]"},
      {"\x1b[Cd", "Delete [Linked Item]"},
      {"\x1b[Cw", "Window [DOS Command]"},
      {"\x1b[Cc", "Change [Configuration]"},
      {"\x1b[Cf", "Filer [File Manager]"},
  };
  auto hotKeys = [](const std::string& list) {
    bool links = list == "RUN LINK";
    return std::vector<std::pair<char, std::string>>{
        {'s', links ? "Setup [New LINK] (Alt-S)" : "Setup [New Menu] (Alt-S)"},
        {'e', links ? "Edit [Linked Item] (Alt-E)" : "Edit [Menu Item] (Alt-E)"},
        {'d', links ? "Delete [Linked Item] (Alt-D)" : "Delete [Menu Item] (Alt-D)"},
    };
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    size_t mark = log_->Lines().size();
    PtySession s;
    Start(s, row.argv0, row.args, HomeShown(row.options), env);
    ASSERT_TRUE(Shows(s, row.first)) << ScreenDump(s) << s.output;
    for (const auto& [key, function] : hotKeys(row.first)) Refused(s, TermKey::Alt(key), row.first, function);
    SendBytes(s, TermKey::Esc);
    ASSERT_TRUE(Shows(s, "Kestravo Main Menu")) << ScreenDump(s);
    SendBytes(s, row.otherFromMenu);
    ASSERT_TRUE(Shows(s, row.other)) << ScreenDump(s);
    for (const auto& [key, function] : hotKeys(row.other)) Refused(s, TermKey::Alt(key), row.other, function);
    SendBytes(s, TermKey::Esc);
    ASSERT_TRUE(Shows(s, "Run    [Menu Item]")) << ScreenDump(s);
    for (const auto& pick : picks) Refused(s, pick.keys, "Run    [Menu Item]", pick.function);
    SendBytes(s, TermKey::F(1));
    ASSERT_TRUE(WaitUntil(s, [&] { return Has(RowText(s, 1), kHelpTitle); })) << ScreenDump(s);
    SendBytes(s, "q");
    QuitWithQ(s);
    EXPECT_EQ(Marks(), std::vector<std::string>{});
    EXPECT_EQ(Tree(), before);
    // Neither an item nor a link was run.
    std::vector<std::string> lines = log_->Lines();
    for (size_t i = mark; i < lines.size(); ++i) EXPECT_FALSE(Has(lines[i], ": run ")) << lines[i];
  }
}

// The viewer shows its own document whatever it is given, wherever the
// option stands.
TEST_F(RestrictedWaysOutE2E, MorvethWithDocumentOnlyShowsItsDocumentAndNoOtherFile) {
  ASSERT_TRUE(WriteFileMode(Path("work/secret.txt"), "THE SECRET LINE\n", 0644));
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--document-only", Path("work/secret.txt")}, {Path("work/secret.txt"), "--document-only"}}) {
    SCOPED_TRACE(args[0]);
    PtySession s;
    PtyOptions o;
    o.cwd = Path("work");
    o.program = MORVETH_BIN;
    o.args = args;
    Start(s, o);
    ASSERT_TRUE(WaitUntil(s, [&] { return Has(RowText(s, 1), kHelpTitle); })) << ScreenDump(s);
    EXPECT_TRUE(WaitUntil(s, [&] { return Has(RowText(s, 25), "Kestravo help"); }));
    SendBytes(s, "/SECRET\r");
    ASSERT_TRUE(Shows(s, "Not found: SECRET")) << ScreenDump(s);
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
  Script("progs/stopper", "kill -STOP $$\necho BACK AGAIN\n");
  Script("progs/waiter", "echo READY\nuntil [ -e " + Path("go") + " ]; do sleep 0.02; done\necho GONE ON\n");
  for (const char* name : {"STOPPER", "WAITER"})
    Item(Path("menu/KESTRAVO.DBF"),
         {"Title=" + std::string(name), "ProgramName=" + std::string(name), "ProgramExt=EXE",
          "ProgramPath=" + Dos(Path("progs")), "PauseOnReturn=Y"});
  PtySession s;
  PtyOptions o = Launcher("-kestravo", {}, HomeShown());
  o.jobControl = true;
  Start(s, o);
  ASSERT_TRUE(ListUp(s)) << ScreenDump(s) << s.output;
  SendBytes(s, TermKey::Enter);
  ASSERT_TRUE(Shows(s, kPause)) << ScreenDump(s);
  EXPECT_TRUE(Has(ScreenDump(s), "BACK AGAIN")) << ScreenDump(s);
  SendBytes(s, "x");
  ASSERT_TRUE(Gone(s, kPause)) << ScreenDump(s);
  SendBytes(s, std::string(TermKey::Down) + TermKey::Enter);
  ASSERT_TRUE(Shows(s, "READY")) << ScreenDump(s);
  SendBytes(s, "\x1a");  // Ctrl-Z, to the child's group
  Touch("go");
  ASSERT_TRUE(Shows(s, "GONE ON")) << ScreenDump(s);
  ASSERT_TRUE(Shows(s, kPause)) << ScreenDump(s);
  SendBytes(s, "x");
  ASSERT_TRUE(ListUp(s)) << ScreenDump(s);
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
  const std::string pids = Path("pids");
  Script("progs/leaver",
         "sleep 300 &\necho $! >> " + pids + "\nsetsid sleep 300 &\necho $! >> " + pids + "\n");
  Script("progs/hanger", "(trap '' TERM HUP; exec sleep 300) &\necho $! >> " + pids +
                             "\nsetsid sh -c 'trap \"\" HUP TERM; exec sleep 300' &\necho $! >> " + pids +
                             "\necho $$ >> " + pids + "\necho READY\nexec sleep 300\n");
  Item(Path("menu/KESTRAVO.DBF"), {"Title=HANGER", "ProgramName=HANGER", "ProgramExt=EXE",
                                   "ProgramPath=" + Dos(Path("progs")), "PauseOnReturn=N"});
  Item(Path("menu/KESTRAVO.DBF"), {"Title=LEAVER", "ProgramName=LEAVER", "ProgramExt=EXE",
                                   "ProgramPath=" + Dos(Path("progs")), "PauseOnReturn=Y"});
  PtySession s;
  Start(s, "kestravo", {"--restricted"}, HomeShown());
  ASSERT_TRUE(ListUp(s)) << ScreenDump(s) << s.output;
  SendBytes(s, std::string(TermKey::Down) + TermKey::Enter);
  ASSERT_TRUE(Shows(s, kPause)) << ScreenDump(s);  // the run is over
  ASSERT_EQ(Pids("pids").size(), 2u);
  for (pid_t p : Pids("pids")) EXPECT_FALSE(Alive(p)) << p;
  ASSERT_EQ(unlink(pids.c_str()), 0);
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
// shows. In normal mode (its menu in the current directory) the same keys
// go where they always went.
TEST_F(RestrictedWaysOutE2E, KeysTypedAheadAreNoAnswerToThePromptsThatFollow) {
  Script("progs/typist", "echo READY\nuntil [ -e " + Path("go") + " ]; do sleep 0.02; done\n");
  Script("progs/marker", "echo ran >> " + Path("marks/marker") + "\n");
  for (const char* menu : {"menu/KESTRAVO.DBF", "work/KESTRAVO.DBF"}) {
    const std::string progs = "ProgramPath=" + Dos(Path("progs"));
    Item(Path(menu), {"Title=A TYPIST", "ProgramName=TYPIST", "ProgramExt=EXE", progs, "PauseOnReturn=Y"});
    Item(Path(menu), {"Title=B MARKER", "ProgramName=MARKER", "ProgramExt=EXE", progs, "PauseOnReturn=N"});
    Item(Path(menu), {"Title=C LOCKED", "ProgramName=MARKER", "ProgramExt=EXE", progs, "PauseOnReturn=N",
                      "Password=secret"});
  }
  for (bool restricted : {false, true}) {
    SCOPED_TRACE(restricted ? "restricted" : "normal");
    (void)unlink(Path("go").c_str());
    (void)unlink(Path("marks/marker").c_str());
    PtySession s;
    Start(s, "kestravo", restricted ? std::vector<std::string>{"--restricted"} : std::vector<std::string>{},
          HomeShown(), {"HOME=" + Path("home")});
    ASSERT_TRUE(ListUp(s)) << ScreenDump(s) << s.output;
    SendBytes(s, TermKey::Enter);
    ASSERT_TRUE(Shows(s, "READY")) << ScreenDump(s);
    // A key for the pause prompt, then Down and Enter in the list: the
    // marker. The keypad's Enter: the terminal's own Enter would reach the
    // launcher as Ctrl-Enter, made a newline by the modes the child had.
    SendBytes(s, std::string("x") + TermKey::Down + "\x1bOM");
    Touch("go");
    if (restricted) {
      ASSERT_TRUE(Shows(s, kPause)) << ScreenDump(s);
      SendBytes(s, "y");
    } else {
      ASSERT_TRUE(WaitUntil(s, [&] { return FileExists(Path("marks/marker")); })) << ScreenDump(s);
    }
    ASSERT_TRUE(WaitUntil(s, [&] { return Has(ScreenDump(s), "RUN MENU") && !Has(ScreenDump(s), kPause); }))
        << ScreenDump(s);
    ASSERT_TRUE(WaitForQuiet(s));
    EXPECT_EQ(ReadWholeFile(Path("marks/marker")), restricted ? "" : "ran\n");
    (void)unlink(Path("marks/marker").c_str());

    // The locked item, its password sent with the Enter that chooses it.
    SendBytes(s, "\x1b[F");  // End
    ASSERT_TRUE(WaitForQuiet(s));
    SendBytes(s, std::string(TermKey::Enter) + "secret\r");
    if (restricted) {
      ASSERT_TRUE(Shows(s, "Enter Password")) << ScreenDump(s);
      SendBytes(s, TermKey::Esc);
      ASSERT_TRUE(Gone(s, "Enter Password")) << ScreenDump(s);
    } else {
      ASSERT_TRUE(WaitUntil(s, [&] { return FileExists(Path("marks/marker")); })) << ScreenDump(s);
    }
    ASSERT_TRUE(ListUp(s)) << ScreenDump(s);
    EXPECT_EQ(ReadWholeFile(Path("marks/marker")), restricted ? "" : "ran\n");
    SendBytes(s, TermKey::Esc);
    QuitWithQ(s);
  }
}
