// Restricted mode end to end: the real launcher as an account's login
// (argv[0] "-kestravo", --restricted, or the account's shell), run by
// restricted_jail in a mount namespace where the system menu directory
// fixed at build time is a directory of the test and /dev/log a socket of
// the test. The tests run as root; those that need an account of their own
// add one and remove it again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "e2e/restricted_harness.h"

extern char** environ;

namespace {

const std::string kRefuser = access("/usr/sbin/nologin", X_OK) == 0 ? "/usr/sbin/nologin" : "/bin/false";

class RestrictedE2E : public JailedLauncherTest {};

}  // namespace

// Commands sent to a login shell (ssh host CMD, scp, rsync and sftp's
// servers), unknown arguments, names outside the menu directory and a start
// without a terminal: a message, status 1, a log line, and nothing run.
TEST_F(RestrictedE2E, RefusedStartsRunNothing) {
  struct Case {
    std::string argv0;
    std::vector<std::string> args;
    std::string message, logged;
  } cases[] = {
      {"-kestravo", {"-c", "touch MARK"}, "commands (-c) are not run", "-c \"touch MARK\""},
      {"kestravo", {"--restricted", "-c", "touch MARK"}, "commands (-c) are not run", "-c \"touch MARK\""},
      {"-kestravo", {"-c", "scp -t ."}, "commands (-c) are not run", "-c \"scp -t .\""},
      {"-kestravo",
       {"-c", "rsync --server -vlogDtpre.iLsfxC . ."},
       "commands (-c) are not run",
       "-c \"rsync --server -vlogDtpre.iLsfxC . .\""},
      {"-kestravo", {"-c", "/usr/lib/openssh/sftp-server"}, "(-c)", "-c \"/usr/lib/openssh/sftp-server\""},
      {"-kestravo", {"/2", "-c", "touch MARK"}, "(-c)", "-c \"touch MARK\""},
      {"-kestravo", {"-x"}, "'-x' is not accepted", "unknown argument \"-x\""},
      {"-kestravo", {"--login"}, "'--login' is not accepted", "unknown argument \"--login\""},
      {"-kestravo", {"touch MARK"}, "is not accepted", "unknown argument \"touch\""},
      {"-kestravo", {"/D=C:\\TMP"}, "is not accepted", "unknown argument \"/D=C:\\\\TMP\""},
      {"-kestravo", {"/X"}, "is not accepted", "unknown argument \"/X\""},
      {"-kestravo", {"/F=../x.DBF"}, "bare name", "outside the menu directory \"/F=../x.DBF\""},
      {"-kestravo", {"/F=/etc/x.DBF"}, "bare name", "outside the menu directory"},
      {"-kestravo", {"/L=C:\\X.DBF"}, "bare name", "outside the menu directory"},
      {"-kestravo", {"/F=~"}, "bare name", "outside the menu directory"},
      {"kestravo", {"--restricted", "/F=SUB\\X.DBF"}, "bare name", "outside the menu directory"},
      {"-kestravo", {}, "needs a terminal", "refused start: no terminal"},
      {"kestravo", {"--restricted"}, "needs a terminal", "refused start: no terminal"},
  };
  Item(Path("menu/KESTRAVO.DBF"),
       {"Title=SYSTEM ITEM", "ProgramName=TRUE", "ProgramExt=EXE", "ProgramPath=C:\\BIN"});
  for (const Case& c : cases) {
    std::string shown = c.argv0;
    for (const std::string& a : c.args) shown += " [" + a + "]";
    SCOPED_TRACE(shown);
    size_t mark = log_->Lines().size();
    PipedRun r = RunPiped(Jailed(c.argv0, c.args), Path("work"));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.err.starts_with("kestravo: ") && Has(r.err, c.message)) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(FileExists(Path("work/MARK")));
    EXPECT_NE(log_->WaitFor({"refused start", c.logged}, 10000, mark), "") << log_->All();
  }
  // Answers are no way out: they only print.
  PipedRun version = RunPiped(Jailed("-kestravo", {"--version"}), Path("work"));
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("kestravo ")) << version.out;
}

// sshd runs "SHELL -c CMD" without the dash: the account's shell in the
// password database, told by the file it is (a link to the launcher counts,
// a copy of it does not), turns the mode on.
TEST_F(RestrictedE2E, TheAccountsShellInThePasswordDatabaseTurnsItOn) {
  ASSERT_EQ(symlink(KESTRAVO_BIN, Path("progs/kshell").c_str()), 0);
  std::string copy = Path("progs/kestravo");
  ASSERT_TRUE(WriteFileMode(copy, ReadWholeFile(KESTRAVO_BIN), 0755));
  TempAccount account("sh", Path("home"), KESTRAVO_BIN);
  ASSERT_TRUE(account.made()) << "this case needs an account whose shell is the launcher: "
                              << account.error();
  const struct {
    std::string shell;
    int status;  // 1: refused in restricted mode; 2: an unknown option in the normal one
  } cases[] = {{KESTRAVO_BIN, 1}, {Path("progs/kshell"), 1}, {copy, 2}, {"/bin/sh", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shell);
    ASSERT_TRUE(account.SetShell(c.shell)) << account.error();
    size_t before = log_->Lines().size();
    PipedRun r = RunPiped(
        Jailed("kestravo", {"-c", "touch " + Path("marks/MARK")}, {"--user", account.name()}), Path("work"));
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_FALSE(FileExists(Path("marks/MARK")));
    if (c.status == 1) {
      EXPECT_NE(log_->WaitFor({account.name() + ": refused start: -c \"touch "}, 10000, before), "")
          << log_->All();
    } else {
      EXPECT_EQ(log_->Lines().size(), before) << "the normal mode logs nothing: " << log_->All();
    }
  }
}

// Menus planted in the current directory, the home, the per-user directory
// and along PATH are never listed: only the system menu, also for /F=.
TEST_F(RestrictedE2E, OnlyTheSystemMenuIsListed) {
  TempAccount account("ls", Path("home"), "/bin/sh");
  ASSERT_TRUE(account.made()) << account.error();
  for (const char* sub : {"home/.config", "home/.config/kestravo", "xdg", "xdg/kestravo", "bin"})
    ASSERT_EQ(mkdir(Path(sub).c_str(), 0755), 0);
  for (const char* place : {"work", "home", "home/.config/kestravo", "xdg/kestravo", "bin"})
    for (const char* file : {"KESTRAVO.DBF", "OTHER.DBF"})
      Item(Path(std::string(place) + "/" + file),
           {"Title=PLANTED", "ProgramName=TRUE", "ProgramExt=EXE", "ProgramPath=C:\\BIN"});
  // A layout planted beside them would put the list far right.
  ASSERT_TRUE(WriteFileMode(Path("work/KESTRAVO.CFG"), std::string("\x32\x03\x01\x05\x03\x04", 6), 0644));
  ASSERT_TRUE(WriteFileMode(Path("home/KESTRAVO.CFG"), std::string("\x32\x03\x01\x05\x03\x04", 6), 0644));
  Item(Path("menu/KESTRAVO.DBF"),
       {"Title=SYSTEM ITEM", "ProgramName=TRUE", "ProgramExt=EXE", "ProgramPath=C:\\BIN"});
  Item(Path("menu/OTHER.DBF"),
       {"Title=SYSTEM OTHER", "ProgramName=TRUE", "ProgramExt=EXE", "ProgramPath=C:\\BIN"});
  ASSERT_TRUE(WriteFileMode(Path("menu/KESTRAVO.CFG"), std::string("\x05\x03\x01\x05\x03\x04", 6), 0644));
  const struct {
    std::vector<std::string> args;
    std::string title;
  } starts[] = {{{}, "SYSTEM ITEM"}, {{"/F=OTHER.DBF"}, "SYSTEM OTHER"}, {{"/f=other.dbf"}, "SYSTEM OTHER"}};
  std::vector<std::string> env = {"PATH=" + Path("bin") + ":/usr/bin:/bin", "XDG_CONFIG_HOME=" + Path("xdg"),
                                  "HOME=" + Path("work")};
  for (const auto& start : starts) {
    SCOPED_TRACE(start.title);
    PtySession s;
    Start(s, "-kestravo", start.args, {"--user", account.name()}, env);
    ASSERT_TRUE(ListUp(s)) << ScreenDump(s) << s.output;
    std::string screen = ScreenDump(s);
    EXPECT_FALSE(Has(screen, "PLANTED")) << screen;
    int row = 1;
    while (row <= 25 && !Has(RowText(s, row), start.title)) ++row;
    ASSERT_LE(row, 25) << screen;
    EXPECT_LT(RowText(s, row).find(start.title), 20u) << "the system layout places the list: " << screen;
    Quit(s);
  }
}

// A menu place that someone else could change, or a link on its way, stops
// the start before the terminal is touched: its message, status 1, a log line.
TEST_F(RestrictedE2E, AMenuPlaceOthersCouldChangeStopsTheStart) {
  enum class Shown { Bound, Linked, Absent };  // how the jail shows the menu directory
  struct Case {
    std::string name = {};
    std::function<void(const std::string& menu)> make = [](const std::string&) {};
    std::string reason = {};  // empty: the start goes on
    Shown shown = Shown::Bound;
    std::vector<std::string> options = {};  // for the jail
    std::vector<std::string> args = {};     // for the launcher
  };
  std::string elsewhere = Path("elsewhere.dbf");
  Item(elsewhere, {"Title=ELSEWHERE", "ProgramName=TRUE", "ProgramExt=EXE", "ProgramPath=C:\\BIN"});
  auto chmodTo = [](const std::string& path, mode_t mode) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  };
  auto linkAs = [&](const std::string& from, const std::string& name) {
    return [&, from, name](const std::string& m) {
      (void)unlink((m + "/KESTRAVO.DBF").c_str());
      ASSERT_EQ(symlink(from.c_str(), (m + "/" + name).c_str()), 0);
    };
  };
  std::vector<Case> cases = {
      {.name = "dir writable by others",
       .make = [&](const std::string& m) { chmodTo(m, 0777); },
       .reason = "written by group or others"},
      {.name = "dir writable by its group",
       .make = [&](const std::string& m) { chmodTo(m, 0775); },
       .reason = "written by group"},
      {.name = "sticky dir",
       .make = [&](const std::string& m) { chmodTo(m, 01777); },
       .reason = "written by group or others"},
      {.name = "dir of another user",
       .make = [](const std::string& m) { ASSERT_EQ(chown(m.c_str(), 4242, 4242), 0); },
       .reason = "owned by user 4242"},
      {.name = "parent writable by others",
       .reason = "written by group or others",
       .options = {"--menu-parent-mode", "0777"}},
      {.name = "sticky parent", .options = {"--menu-parent-mode", "01777"}},
      {.name = "dir a link", .reason = "is a symbolic link", .shown = Shown::Linked},
      {.name = "dir missing", .reason = "does not exist", .shown = Shown::Absent},
      {.name = "menu writable by others",
       .make = [&](const std::string& m) { chmodTo(m + "/KESTRAVO.DBF", 0666); },
       .reason = "KESTRAVO.DBF may be written"},
      {.name = "layout writable by others",
       .make =
           [](const std::string& m) {
             ASSERT_TRUE(WriteFileMode(m + "/KESTRAVO.CFG", "\5\3\1\5\3\4", 0646));
           },
       .reason = "KESTRAVO.CFG may be written"},
      {.name = "links writable by its group",
       .make = [](const std::string& m) { ASSERT_TRUE(WriteFileMode(m + "/PALUDINE.DBF", "", 0664)); },
       .reason = "PALUDINE.DBF may be written"},
      {.name = "menu of another user",
       .make = [](const std::string& m) { ASSERT_EQ(chown((m + "/KESTRAVO.DBF").c_str(), 4242, 4242), 0); },
       .reason = "owned by user 4242"},
      {.name = "menu a link",
       .make = linkAs(elsewhere, "KESTRAVO.DBF"),
       .reason = "KESTRAVO.DBF is a symbolic link"},
      {.name = "lower-case menu a link",
       .make = linkAs(elsewhere, "kestravo.dbf"),
       .reason = "kestravo.dbf is a symbolic link"},
      {.name = "menu a FIFO",
       .make =
           [](const std::string& m) {
             ASSERT_EQ(unlink((m + "/KESTRAVO.DBF").c_str()), 0);
             ASSERT_EQ(mkfifo((m + "/KESTRAVO.DBF").c_str(), 0644), 0);
           },
       .reason = "is not a regular file"},
      {.name = "/F= file a link",
       .make =
           [&](const std::string& m) {
             ASSERT_EQ(symlink(elsewhere.c_str(), (m + "/OTHER.DBF").c_str()), 0);
           },
       .reason = "OTHER.DBF is a symbolic link",
       .args = {"/F=OTHER.DBF"}},
      {.name = "group's menu a link",
       .make =
           [&](const std::string& m) { ASSERT_EQ(symlink(Path("progs").c_str(), (m + "/root").c_str()), 0); },
       .reason = "root is a symbolic link"},
      {.name = "group's menu writable",
       .make =
           [&](const std::string& m) {
             ASSERT_EQ(mkdir((m + "/root").c_str(), 0755), 0);
             chmodTo(m + "/root", 0777);
           },
       .reason = "group root cannot be used"},
      {.name = "a well kept menu"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string menu = Path("menu" + std::to_string(++n));
    ASSERT_EQ(mkdir(menu.c_str(), 0755), 0);
    Item(menu + "/KESTRAVO.DBF",
         {"Title=SYSTEM ITEM", "ProgramName=TRUE", "ProgramExt=EXE", "ProgramPath=C:\\BIN"});
    c.make(menu);
    menuOption_ = c.shown == Shown::Bound    ? std::vector<std::string>{"--menu", menu}
                  : c.shown == Shown::Linked ? std::vector<std::string>{"--menu-link", menu}
                                             : std::vector<std::string>{"--menu-absent"};
    size_t mark = log_->Lines().size();
    PtySession s;
    Start(s, "-kestravo", c.args, c.options);
    if (c.reason.empty()) {
      ASSERT_TRUE(ListUp(s)) << s.output;
      EXPECT_TRUE(Has(ScreenDump(s), "SYSTEM ITEM")) << ScreenDump(s);
      Quit(s);
      continue;
    }
    ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
    EXPECT_EQ(ExitCode(s), 1);
    EXPECT_TRUE(Has(s.output, "kestravo: ") && Has(s.output, c.reason)) << s.output;
    EXPECT_FALSE(Has(s.output, "RUN MENU")) << "the terminal was never taken";
    EXPECT_TRUE(SameModes(s.before, s.after));
    EXPECT_NE(log_->WaitFor({"refused start", c.reason}, 10000, mark), "") << log_->All();
  }
}

// The files are read through the directory held since the start: a menu
// turned into a link, or made writable by others, later on is refused too.
TEST_F(RestrictedE2E, AMenuChangedAfterTheStartIsRefusedToo) {
  Item(Path("planted.dbf"), {"Title=PLANTED", "ProgramName=TRUE", "ProgramExt=EXE", "ProgramPath=C:\\BIN"});
  const std::string menu = Path("menu/KESTRAVO.DBF");
  const struct {
    std::string name, reason;
    std::function<void()> change;
  } changes[] = {
      {"a link", "KESTRAVO.DBF is a symbolic link",
       [&] {
         ASSERT_EQ(unlink(menu.c_str()), 0);
         ASSERT_EQ(symlink(Path("planted.dbf").c_str(), menu.c_str()), 0);
       }},
      {"writable by others", "KESTRAVO.DBF may be written by group or others",
       [&] { ASSERT_EQ(chmod(menu.c_str(), 0666), 0); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    (void)unlink(menu.c_str());
    Item(menu, {"Title=SYSTEM ITEM", "ProgramName=TRUE", "ProgramExt=EXE", "ProgramPath=C:\\BIN"});
    PtySession s;
    Start(s, "-kestravo");
    ASSERT_TRUE(ListUp(s)) << s.output;
    ASSERT_TRUE(Has(ScreenDump(s), "SYSTEM ITEM")) << ScreenDump(s);
    c.change();
    size_t mark = log_->Lines().size();
    SendBytes(s, TermKey::Esc);
    ASSERT_TRUE(WaitUntil(s, [&] { return Has(ScreenDump(s), "Kestravo Main Menu"); })) << ScreenDump(s);
    WaitForQuiet(s);
    SendBytes(s, TermKey::Enter);  // Run [Menu Item]: the list read anew, the file named
    ASSERT_TRUE(WaitUntil(s, [&] {
      return Has(ScreenDump(s), "Cannot read") && Has(ScreenDump(s), "KESTRAVO.DBF");
    })) << ScreenDump(s);
    EXPECT_FALSE(Has(ScreenDump(s), "PLANTED")) << ScreenDump(s);
    EXPECT_NE(log_->WaitFor({"file refused: " + c.reason}, 10000, mark), "") << log_->All();
    WaitForQuiet(s);
    SendBytes(s, TermKey::Enter);
    Quit(s);
  }
}

// The menu's programs read their settings in the home: a home the account
// owns or can write, or one below a directory it can write, stops the start.
TEST_F(RestrictedE2E, AHomeTheAccountCouldChangeStopsTheStart) {
  ASSERT_EQ(mkdir(Path("home/user").c_str(), 0755), 0);
  std::string home = Path("home/user");
  TempAccount account("hm", home, "/bin/sh");
  ASSERT_TRUE(account.made()) << account.error();
  Item(Path("menu/KESTRAVO.DBF"),
       {"Title=SYSTEM ITEM", "ProgramName=TRUE", "ProgramExt=EXE", "ProgramPath=C:\\BIN"});
  const struct {
    std::string name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    uid_t parentOwner;
    std::string reason;  // empty: the start goes on
  } cases[] = {
      {"its own", account.uid(), 0, 0755, 0, "belongs to the account"},
      {"writable by others", 0, 0, 0777, 0, "may be written by the account"},
      {"writable by its group", 0, account.gid(), 0775, 0, "may be written by the account"},
      {"below a directory of its own", 0, 0, 0755, account.uid(), "belongs to the account"},
      {"another group's to write", 0, 0, 0775, 0, ""},
      {"root's", 0, 0, 0755, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chown(home.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(home.c_str(), c.mode), 0);
    ASSERT_EQ(chown(Path("home").c_str(), c.parentOwner, 0), 0);
    size_t mark = log_->Lines().size();
    PtySession s;
    Start(s, "-kestravo", {}, {"--user", account.name()});
    if (c.reason.empty()) {
      ASSERT_TRUE(ListUp(s)) << s.output;
      Quit(s);
      continue;
    }
    ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
    EXPECT_EQ(ExitCode(s), 1);
    EXPECT_TRUE(Has(s.output, c.reason)) << s.output;
    EXPECT_NE(log_->WaitFor({account.name() + ": refused start", c.reason}, 10000, mark), "") << log_->All();
  }
  ASSERT_EQ(chown(Path("home").c_str(), 0, 0), 0);
}

// A subdirectory named after one of the account's groups holds that group's
// menu: the primary group first, then the others in the group database's order.
TEST_F(RestrictedE2E, AGroupsSubdirectoryHoldsItsMenu) {
  TempGroup first("ga"), second("gb");
  ASSERT_TRUE(first.made()) << first.error();
  ASSERT_TRUE(second.made()) << second.error();
  TempAccount account("gr", Path("home"), "/bin/sh", {first.name(), second.name()});
  ASSERT_TRUE(account.made()) << account.error();
  Item(Path("menu/KESTRAVO.DBF"),
       {"Title=EVERYONE", "ProgramName=TRUE", "ProgramExt=EXE", "ProgramPath=C:\\BIN"});
  TempGroup stranger("gc");
  ASSERT_TRUE(stranger.made()) << stranger.error();
  const struct {
    std::string group, title;  // a group's menu added, the menu then shown
  } steps[] = {
      {"", "EVERYONE"},          {stranger.name(), "EVERYONE"},  // not one of the account's groups
      {second.name(), "SECOND"}, {first.name(), "FIRST"},
      {account.name(), "OWN"},  // the primary group, named as the account
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.title + " " + step.group);
    if (!step.group.empty()) {
      ASSERT_EQ(mkdir(Path("menu/" + step.group).c_str(), 0755), 0);
      std::string title = step.group == stranger.name() ? "STRANGER" : step.title;
      Item(Path("menu/" + step.group + "/KESTRAVO.DBF"),
           {"Title=" + title, "ProgramName=TRUE", "ProgramExt=EXE", "ProgramPath=C:\\BIN"});
    }
    PtySession s;
    Start(s, "-kestravo", {}, {"--user", account.name()});
    ASSERT_TRUE(ListUp(s)) << s.output;
    EXPECT_TRUE(Has(ScreenDump(s), step.title)) << ScreenDump(s);
    EXPECT_FALSE(Has(ScreenDump(s), "STRANGER")) << ScreenDump(s);
    Quit(s);
  }
}

// Programs only by absolute path, from the launcher's places and the fixed
// PATH, and only when they and their directories are no one else's to
// change: the others are " Can't find ", logged, and nothing runs.
TEST_F(RestrictedE2E, ProgramsComeFromTrustedPlacesOnly) {
  TempAccount account("pg", Path("home"), "/bin/sh");
  ASSERT_TRUE(account.made()) << account.error();
  for (const char* sub : {"home/.config", "home/.config/kestravo", "home/sub", "userbin", "open"})
    ASSERT_EQ(mkdir(Path(sub).c_str(), 0755), 0);
  ASSERT_EQ(chmod(Path("open").c_str(), 0777), 0);
  MarkingProgram(Path("work/markcwd"), "cwd");
  MarkingProgram(Path("home/markhome"), "home");
  MarkingProgram(Path("home/.config/kestravo/markuser"), "user");
  MarkingProgram(Path("userbin/markpath"), "path");
  MarkingProgram(Path("home/sub/markrel"), "rel");
  MarkingProgram(Path("open/markopen"), "open");
  MarkingProgram(Path("progs/markgrpw"), "grpw", 0775);
  MarkingProgram(Path("open/marktgt"), "link");
  ASSERT_EQ(symlink(Path("open/marktgt").c_str(), Path("progs/marklink").c_str()), 0);
  MarkingProgram(Path("progs/marktrue"), "trusted");
  MarkingProgram(Path("progs/realprog"), "trustedlink");
  ASSERT_EQ(symlink("realprog", Path("progs/marklnk2").c_str()), 0);
  const struct {
    std::string title, program, path, mark;
    bool runs;
  } items[] = {
      {"A CURRENT DIR", "MARKCWD", "", "cwd", false},
      {"B HOME", "MARKHOME", "", "home", false},
      {"C PER-USER DIR", "MARKUSER", "", "user", false},
      {"D USER PATH", "MARKPATH", "", "path", false},
      {"E RELATIVE PATH", "MARKREL", "SUB", "rel", false},
      {"F OPEN DIR", "MARKOPEN", Dos(Path("open")), "open", false},
      {"G GROUP-WRITABLE", "MARKGRPW", Dos(Path("progs")), "grpw", false},
      {"H LINK OUT", "MARKLINK", Dos(Path("progs")), "link", false},
      {"I TRUSTED", "MARKTRUE", Dos(Path("progs")), "trusted", true},
      {"J TRUSTED LINK", "MARKLNK2", Dos(Path("progs")), "trustedlink", true},
  };
  for (const auto& item : items)
    Item(Path("menu/KESTRAVO.DBF"), {"Title=" + item.title, "ProgramName=" + item.program, "ProgramExt=EXE",
                                     "ProgramPath=" + item.path, "PauseOnReturn=N"});
  PtySession s;
  Start(s, "-kestravo", {}, {"--user", account.name()},
        {"PATH=" + Path("userbin") + ":/usr/bin:/bin", "XDG_CONFIG_HOME=" + Path("home/.config")});
  ASSERT_TRUE(ListUp(s)) << s.output;
  int n = 0;
  for (const auto& item : items) {
    SCOPED_TRACE(item.title);
    Choose(s, n++);
    if (item.runs) {
      EXPECT_TRUE(WaitUntil(s, [&] { return FileExists(Path("marks/" + item.mark)); }));
      ASSERT_TRUE(ListUp(s)) << ScreenDump(s);
      continue;
    }
    ASSERT_TRUE(WaitUntil(s, [&] { return Has(ScreenDump(s), "Can't find " + item.program + ".EXE"); }))
        << ScreenDump(s);
    WaitForQuiet(s);
    SendBytes(s, TermKey::Enter);
    ASSERT_TRUE(ListUp(s)) << ScreenDump(s);
    EXPECT_FALSE(FileExists(Path("marks/" + item.mark)));
  }
  EXPECT_NE(log_->WaitFor({"program refused: " + Path("open") + " may be written by group or others"}), "")
      << log_->All();
  EXPECT_NE(log_->WaitFor({"program refused: " + Path("progs/markgrpw") + " may be written"}), "")
      << log_->All();
  Quit(s);
}

// A link's program is looked up the same way, and runs under /bin/sh,
// whatever COMSPEC says.
TEST_F(RestrictedE2E, ALinksProgramComesFromTrustedPlacesToo) {
  TempAccount account("lk", Path("home"), "/bin/sh");
  ASSERT_TRUE(account.made()) << account.error();
  MarkingProgram(Path("home/markcwd"), "cwd");
  MarkingProgram(Path("progs/marktrue"), "trusted");
  MarkingProgram(Path("progs/comspec"), "comspec");
  ASSERT_TRUE(WriteFileMode(Path("progs/NOTES.TXT"), "notes\n", 0644));
  Item(Path("menu/PALUDINE.DBF"),
       {"DocumentName=A.TXT", "ProgramName=MARKCWD.EXE", "DocumentDir=" + Dos(Path("progs"))}, "link");
  Item(Path("menu/PALUDINE.DBF"),
       {"DocumentName=NOTES.TXT", "ProgramName=MARKTRUE.EXE", "DocumentDir=" + Dos(Path("progs")),
        "ProgramPath=" + Dos(Path("progs"))},
       "link");
  PtySession s;
  Start(s, "-kestravo", {"/2"}, {"--user", account.name()}, {"COMSPEC=" + Path("progs/comspec")});
  ASSERT_TRUE(ListUp(s, "RUN LINK")) << s.output;
  Choose(s, 0, TermKey::Right);
  ASSERT_TRUE(WaitUntil(s, [&] { return Has(ScreenDump(s), "Can't find MARKCWD.EXE"); })) << ScreenDump(s);
  WaitForQuiet(s);
  SendBytes(s, TermKey::Enter);
  ASSERT_TRUE(ListUp(s, "RUN LINK")) << ScreenDump(s);
  Choose(s, 1, TermKey::Right);
  EXPECT_TRUE(WaitUntil(s, [&] { return FileExists(Path("marks/trusted")); })) << ScreenDump(s);
  ASSERT_TRUE(ListUp(s, "RUN LINK")) << ScreenDump(s);
  EXPECT_FALSE(FileExists(Path("marks/cwd")));
  EXPECT_FALSE(FileExists(Path("marks/comspec"))) << "COMSPEC ran the link";
  EXPECT_NE(log_->WaitFor({"run ended title=\"NOTES.TXT\" pid=", " status=0"}), "") << log_->All();
  Quit(s);
}

// The launcher's and its children's environment is built: read back by a
// probe run as a menu item. COMSPEC is ignored (a .BAT runs under /bin/sh),
// nothing of the loader's, the shell refuses; each dropped name is logged,
// never its value. No descriptor beyond the standard three is passed on,
// not even one the launcher was given.
TEST_F(RestrictedE2E, TheChildGetsTheBuiltEnvironment) {
  TempAccount account("en", Path("home"), "/bin/sh");
  ASSERT_TRUE(account.made()) << account.error();
  ASSERT_TRUE(WriteFileMode(Path("progs/envprobe"), ReadWholeFile(ENV_PROBE_BIN), 0755));
  MarkingProgram(Path("progs/comspec"), "comspec");
  ASSERT_TRUE(WriteFileMode(Path("progs/BATCH.BAT"), "echo ran > " + Path("marks/batch") + "\n", 0644));
  Item(Path("menu/KESTRAVO.DBF"),
       {"Title=A PROBE", "ProgramName=ENVPROBE", "ProgramExt=EXE", "ProgramPath=" + Dos(Path("progs")),
        "Parameters=" + Path("marks/env.txt")});
  Item(Path("menu/KESTRAVO.DBF"),
       {"Title=B BATCH", "ProgramName=BATCH", "ProgramExt=BAT", "ProgramPath=" + Dos(Path("progs"))});
  const std::string secret = "/secret-value-" + std::to_string(getpid());
  std::vector<std::string> given = {
      "COMSPEC=" + Path("progs/comspec"),
      "LD_LIBRARY_PATH=" + secret,
      "LD_BIND_NOW=" + secret,
      "BASH_ENV=" + secret,
      "ENV=" + secret,
      "TERMINFO=" + secret,
      "TERMINFO_DIRS=" + secret,
      "TMPDIR=" + secret,
      "XDG_CONFIG_HOME=" + secret,
      "LESSOPEN=|" + secret,
      "PAGER=" + secret,
      "HOME=" + secret,
      "PATH=" + secret + ":/usr/bin",
      "SHELL=/bin/bash",
      "EDITOR=vi",
      "LANG=../.." + secret,
      "LC_MESSAGES=" + secret,
      "LC_ALL=C.UTF-8",
      "SSH_CONNECTION=203.0.113.5 50000 192.0.2.1 22",
      "SSH_TTY=/dev/pts/9",
  };
  // What the tests themselves run with of the kept kinds stays out.
  for (char** e = environ; *e; ++e) {
    std::string name = std::string(*e).substr(0, std::string(*e).find('='));
    if (name.starts_with("SSH_") || name.starts_with("LC_")) given.insert(given.begin(), name);
  }
  PtySession s;
  Start(s, "-kestravo", {}, {"--user", account.name(), "--leak-fd", "/etc/passwd"}, given);
  ASSERT_TRUE(ListUp(s)) << s.output;
  Choose(s, 0);
  ASSERT_TRUE(WaitUntil(s, [&] { return FileExists(Path("marks/env.txt")); }));
  ASSERT_TRUE(ListUp(s)) << ScreenDump(s);
  Choose(s, 1);
  ASSERT_TRUE(WaitUntil(s, [&] { return FileExists(Path("marks/batch")); }));
  ASSERT_TRUE(ListUp(s)) << ScreenDump(s);
  Quit(s);
  EXPECT_FALSE(FileExists(Path("marks/comspec"))) << "COMSPEC ran the .BAT";

  std::vector<std::string> got, descriptors;
  std::string text = ReadWholeFile(Path("marks/env.txt"));
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    (text.compare(at, 3, "fd ") == 0 ? descriptors : got).push_back(text.substr(at, nl - at));
  // Neither the menu directory held open, nor the log, nor what the
  // launcher itself was started with reaches the program.
  EXPECT_EQ(descriptors, std::vector<std::string>{}) << text;
  std::vector<std::string> expected = {
      "HOME=" + Path("home"),
      "USER=" + account.name(),
      "LOGNAME=" + account.name(),
      "PATH=" KESTRAVO_RESTRICTED_PATH,
      "SHELL=" + kRefuser,
      "EDITOR=" + kRefuser,
      "VISUAL=" + kRefuser,
      "LESSSECURE=1",
      "SYSTEMD_PAGERSECURE=1",
      "TERM=xterm-256color",
      "LC_ALL=C.UTF-8",
      "SSH_CONNECTION=203.0.113.5 50000 192.0.2.1 22",
      "SSH_TTY=/dev/pts/9",
  };
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected) << text;
  for (const char* dropped : {"COMSPEC", "LD_LIBRARY_PATH", "LD_BIND_NOW", "BASH_ENV", "TERMINFO", "TMPDIR",
                              "LESSOPEN", "LANG", "LC_MESSAGES"})
    EXPECT_NE(log_->WaitFor({account.name() + ": environment: dropped \"" + dropped + "\""}), "") << dropped;
  EXPECT_FALSE(Has(log_->All(), secret)) << "a value reached the log: " << log_->All();
}

// The log of a session: its start (terminal, SSH_CONNECTION and the command
// the client asked for), each run with its pid and end, a wrong password
// (with the box only after it), and the end: by Quit with the status, by a
// hang-up with the signal.
TEST_F(RestrictedE2E, TheLogHoldsTheSession) {
  ASSERT_TRUE(
      WriteFileMode(Path("progs/three"), "#!/bin/sh\necho $$ > " + Path("marks/pid") + "\nexit 3\n", 0755));
  Item(Path("menu/KESTRAVO.DBF"), {"Title=A THREE", "ProgramName=THREE", "ProgramExt=EXE",
                                   "ProgramPath=" + Dos(Path("progs")), "Parameters=one \"two words\""});
  Item(Path("menu/KESTRAVO.DBF"),
       {"Title=B LOCKED", "ProgramName=TRUE", "ProgramExt=EXE", "ProgramPath=C:\\BIN", "Password=SECRET"});
  PtySession s;
  Start(s, "-kestravo", {}, {},
        {"SSH_CONNECTION=203.0.113.5 50000 192.0.2.1 22", "SSH_ORIGINAL_COMMAND=cat /etc/shadow"});
  ASSERT_TRUE(ListUp(s)) << s.output;
  std::string start = log_->WaitFor({"session start"});
  EXPECT_TRUE(start.starts_with("<85>")) << "facility authpriv, level notice: " << start;
  EXPECT_TRUE(Has(start, " kestravo[" + std::to_string(s.program) + "]: root: session start tty=\"/dev/pts/"))
      << start;
  EXPECT_TRUE(Has(start, "ssh_connection=\"203.0.113.5 50000 192.0.2.1 22\"")) << start;
  EXPECT_TRUE(Has(start, "ssh_original_command=\"cat /etc/shadow\"")) << start;
  EXPECT_TRUE(Has(start, "menu=\"" KESTRAVO_SYSTEM_DIR "\"")) << start;

  Choose(s, 0);
  ASSERT_TRUE(WaitUntil(s, [&] { return Has(RowText(s, 25), "Press any Key"); })) << ScreenDump(s);
  std::string pid = ReadWholeFile(Path("marks/pid"));
  ASSERT_FALSE(pid.empty());
  pid.pop_back();
  EXPECT_NE(log_->WaitFor({"run title=\"A THREE\" program=\"" + Path("progs/three") +
                           "\" words=\"one\" \"two words\" dir=\"" + Path("progs") + "\""}),
            "")
      << log_->All();
  EXPECT_NE(log_->WaitFor({"run ended title=\"A THREE\" pid=" + pid + " status=3"}), "") << log_->All();
  SendBytes(s, "x");
  ASSERT_TRUE(ListUp(s)) << ScreenDump(s);

  Choose(s, 1);
  ASSERT_TRUE(WaitUntil(s, [&] { return Has(ScreenDump(s), "Password"); })) << ScreenDump(s);
  WaitForQuiet(s);
  SendBytes(s, std::string("WRONG") + TermKey::Enter);
  ASSERT_TRUE(WaitUntil(s, [&] { return Has(ScreenDump(s), "Invalid Password"); })) << ScreenDump(s);
  EXPECT_NE(log_->WaitFor({"wrong password for title=\"B LOCKED\""}, 0), "")
      << "logged before the box: " << log_->All();
  EXPECT_FALSE(Has(log_->All(), "WRONG")) << "what was typed stays out of the log";
  WaitForQuiet(s);
  SendBytes(s, TermKey::Enter);
  ASSERT_TRUE(ListUp(s)) << ScreenDump(s);
  Quit(s);
  EXPECT_NE(log_->WaitFor({"root: session end status=0"}), "") << log_->All();

  PtySession hungUp;
  Start(hungUp, "-kestravo");
  ASSERT_TRUE(ListUp(hungUp)) << hungUp.output;
  ASSERT_EQ(kill(hungUp.program, SIGHUP), 0);
  ASSERT_TRUE(WaitForExit(hungUp));
  EXPECT_NE(log_->WaitFor({"kestravo[" + std::to_string(hungUp.program) + "]: root: session end signal=1"}),
            "")
      << log_->All();
}

// In the normal mode none of it: the planted menu is listed, nothing is logged.
TEST_F(RestrictedE2E, TheNormalModeLogsNothing) {
  Item(Path("work/KESTRAVO.DBF"),
       {"Title=MY OWN ITEM", "ProgramName=TRUE", "ProgramExt=EXE", "ProgramPath=C:\\BIN"});
  PtySession s;
  Start(s, "kestravo");
  ASSERT_TRUE(ListUp(s)) << s.output;
  EXPECT_TRUE(Has(ScreenDump(s), "MY OWN ITEM")) << ScreenDump(s);
  Quit(s);
  EXPECT_EQ(log_->All(), "");
}
