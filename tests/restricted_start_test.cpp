// Restricted mode's start: which arguments pass, the environment it builds,
// the home it accepts and the menu directory it picks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/restricted_env.h"
#include "app/restricted_mode.h"
#include "app/system_menu.h"
#include "platform/dos/dos.h"
#include "platform/dos/files.h"
#include "platform/log/session_log.h"
#include "test_dir.h"
#include "test_support.h"

namespace {

// Takes args by value, so the program name can be put in front of a copy. The leading dash in
// "-kestravo" is how a login shell is started, and the count passed on includes that name.
RestrictedArguments Check(std::vector<std::string> args) {
  args.insert(args.begin(), "-kestravo");
  // The pointers are collected only after the insert, which may move the strings, and nothing may
  // be added to args while argv points into them. data() gives the writable char* that an argv
  // holds, and the closing null is not counted.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return CheckRestrictedArguments(int(args.size()), argv.data());
}

// O_EXCL makes a leftover file of the same name a failure. An ASSERT here leaves only this helper,
// so the calling test runs on after a failure.
void MakeFile(const std::string& path, mode_t mode = 0644) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  ASSERT_GE(fd, 0) << path;
  // The umask cuts the mode given to open, so fchmod sets the exact bits.
  ASSERT_EQ(fchmod(fd, mode), 0);
  ASSERT_EQ(close(fd), 0);
}

}  // namespace

// Each row is one command line and what must come of it. Names are expected in capitals, and 75
// characters is the longest that passes: 75 of 'a' give 75 of 'A', 76 are refused.
TEST(RestrictedArguments, OnlyTheSwitchesThatKeepToTheMenu) {
  using O = RestrictedArguments::Outcome;
  struct Case {
    std::vector<std::string> args;
    O outcome;
    std::string menu, links;  // the names taken
  } cases[] = {
      {{}, O::Start, "", ""},
      {{"/F=work.dbf", "/l=LINKS.DBF", "/2", "/e", "/N", "/d"}, O::Start, "WORK.DBF", "LINKS.DBF"},
      {{"/2 /F=a.dbf"}, O::Start, "A.DBF", ""},  // DOS splits at blanks
      {{"/F="}, O::Start, "", ""},               // the default stays
      {{"--restricted", "/F=" + std::string(75, 'a')}, O::Start, std::string(75, 'A'), ""},
      {{"--help"}, O::Help, "", ""},
      {{"-h", "--version"}, O::Help, "", ""},
      {{"--version"}, O::Version, "", ""},
      {{"--help", "-c", "id"}, O::Refused, "", ""},  // a refusal before any answer
      {{"-c", "id"}, O::Refused, "", ""},
      {{"-c"}, O::Refused, "", ""},
      {{"-lc", "id"}, O::Refused, "", ""},
      {{"--norestricted"}, O::Refused, "", ""},
      {{"-"}, O::Refused, "", ""},
      {{"notes.txt"}, O::Refused, "", ""},
      {{"/X"}, O::Refused, "", ""},
      {{"/EX"}, O::Refused, "", ""},
      {{"/2x"}, O::Refused, "", ""},
      {{"/D=C:\\TMP"}, O::Refused, "", ""},
      {{"/F=" + std::string(76, 'a')}, O::Refused, "", ""},  // would be cut to another name
      {{"/F=../x.dbf"}, O::Refused, "", ""},
      {{"/F=..\\x.dbf"}, O::Refused, "", ""},
      {{"/F=.."}, O::Refused, "", ""},
      {{"/F=."}, O::Refused, "", ""},
      {{"/F=/etc/x.dbf"}, O::Refused, "", ""},
      {{"/F=sub/x.dbf"}, O::Refused, "", ""},
      {{"/L=C:\\X.DBF"}, O::Refused, "", ""},
      {{"/L=C:X.DBF"}, O::Refused, "", ""},
      {{"/F=~"}, O::Refused, "", ""},
      {{"/F=~/x.dbf"}, O::Refused, "", ""},
      {{"/F=a.dbf", "/L=x/y"}, O::Refused, "", ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets keep the words apart in a failure: "[/2 /F=a.dbf]" is one argument with a blank,
    // "[/2][/F=a.dbf]" would be two.
    for (const std::string& a : c.args) shown += "[" + a + "]";
    RestrictedArguments r = Check(c.args);
    EXPECT_EQ(r.outcome, c.outcome) << shown;
    // A refusal hands back no names, even those that were good: "/F=a.dbf" followed by "/L=x/y"
    // must leave both empty, not A.DBF.
    EXPECT_EQ(r.menuFile, c.menu) << shown;
    EXPECT_EQ(r.linkFile, c.links) << shown;
    // The text for the user and the text for the log come with a refusal and with no other
    // outcome, so help, version and a plain start leave both empty.
    EXPECT_EQ(r.message.empty(), c.outcome != O::Refused) << shown;
    EXPECT_EQ(r.log.empty(), c.outcome != O::Refused) << shown;
  }
}

TEST(RestrictedArguments, TheRefusalOfACommandLogsItsText) {
  RestrictedArguments r = Check({"-c", "cat /etc/shadow\n; id"});
  // Position 0 means the log text begins with the option and its quoted command. The newline must
  // show as the four characters \x0A, so that the command cannot break the log entry in two.
  EXPECT_EQ(r.log.find("-c \"cat /etc/shadow\\x0A; id\""), 0u) << r.log;
  EXPECT_NE(r.message.find("-c"), std::string::npos) << r.message;
}

// Two things turn the mode on here: a program name that begins with a dash, even a dash alone, or
// an argument that is exactly "--restricted". A value tacked on, as in "--restricted=no", is
// another word and does not count.
TEST(RestrictedMode, OnForALoginShellOrTheOption) {
  struct Case {
    std::vector<std::string> argv;
    bool on;
  } cases[] = {
      {{"-kestravo"}, true},
      {{"-"}, true},
      {{"kestravo", "/2", "--restricted"}, true},
      {{"/usr/bin/kestravo"}, false},
      {{"kestravo", "/2 --restricted"}, false},  // one word with a blank is no option
      {{"kestravo", "--restricted=no"}, false},
  };
  for (Case& c : cases) {
    std::vector<char*> argv;
    for (std::string& a : c.argv) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The test's own account has no shell that is this test program.
    EXPECT_EQ(RestrictedStart(int(c.argv.size()), argv.data()), c.on) << c.argv[0];
  }
  // With a count of 0 there is no program name to judge by, and the answer must be restricted, not
  // normal.
  char* none[] = {nullptr};
  EXPECT_TRUE(RestrictedStart(0, none));
}

// The builder sorts what it is given into variables that are passed on, names dropped and names
// replaced by the plan's own value. Each row states all three lists, and vector equality makes
// their order count too.
TEST(RestrictedEnvironment, BuiltFromThePasswordDatabaseAndTheSystem) {
  TestDir terminfo("kestravo-terminfo");
  ASSERT_TRUE(terminfo.made());
  const std::string db = terminfo.path();
  // A terminfo database keeps an entry in a subdirectory named for its first letter, or for that
  // letter's code in hex: xterm-test lies under x, hexterm under 68.
  ASSERT_EQ(mkdir((db + "/x").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((db + "/68").c_str(), 0755), 0);  // 'h' as a hex directory
  ASSERT_EQ(mkdir((db + "/s").c_str(), 0755), 0);
  MakeFile(db + "/x/xterm-test");
  MakeFile(db + "/68/hexterm");
  ASSERT_EQ(mkdir((db + "/s/subdir").c_str(), 0755), 0);
  // The first terminfo directory does not exist, so the entries are found only if the search goes
  // on to the second.
  RestrictedEnvironmentPlan plan{"op", "/srv/op", "/usr/bin:/bin", {"/nonexistent", db}, "/usr/sbin/nologin"};
  // These come out for every row, before anything kept and in this order, whatever the caller's
  // environment held.
  const std::vector<std::string> fixed = {
      "HOME=/srv/op",
      "USER=op",
      "LOGNAME=op",
      "PATH=/usr/bin:/bin",
      "SHELL=/usr/sbin/nologin",
      "EDITOR=/usr/sbin/nologin",
      "VISUAL=/usr/sbin/nologin",
      "LESSSECURE=1",
      "SYSTEMD_PAGERSECURE=1",
  };
  // Dropped and replaced hold names without values, in the order given. USER=op already equals the
  // plan's value and so is in neither list, while LESSSECURE without an equals sign still counts
  // as replaced. In the last row TERM=nosuch is first and fails, and the valid TERM after it is
  // dropped as well, hence TERM twice.
  struct Case {
    std::vector<std::string> given;
    std::vector<std::string> kept, dropped, replaced;
  } cases[] = {
      {{}, {}, {}, {}},
      {{"TERM=xterm-test", "LANG=C.UTF-8", "LC_TIME=de_DE.UTF-8", "SSH_CONNECTION=a b c d",
        "SSH_TTY=/dev/pts/3"},
       {"TERM=xterm-test", "LANG=C.UTF-8", "LC_TIME=de_DE.UTF-8", "SSH_CONNECTION=a b c d",
        "SSH_TTY=/dev/pts/3"},
       {},
       {}},
      {{"TERM=hexterm"}, {"TERM=hexterm"}, {}, {}},
      {{"TERM=nosuch"}, {}, {"TERM"}, {}},
      {{"TERM=../x/xterm-test"}, {}, {"TERM"}, {}},
      {{"TERM=x/xterm-test"}, {}, {"TERM"}, {}},
      {{"TERM=subdir"}, {}, {"TERM"}, {}},  // a directory is no entry
      {{"TERM="}, {}, {"TERM"}, {}},
      {{"LANG=../../home/op/locale", "LC_ALL=/tmp/x", "LC_lower=C", "LANGUAGE=de"},
       {},
       {"LANG", "LC_ALL", "LC_lower", "LANGUAGE"},
       {}},
      {{"COMSPEC=/bin/bash", "LD_PRELOAD=/tmp/x.so", "BASH_ENV=/tmp/x", "ENV=/tmp/x", "TERMINFO=/tmp",
        "TERMINFO_DIRS=/tmp", "XDG_CONFIG_HOME=/tmp", "TMPDIR=/tmp", "ssh_lower=x", "SSH_=x", "junk"},
       {},
       {"COMSPEC", "LD_PRELOAD", "BASH_ENV", "ENV", "TERMINFO", "TERMINFO_DIRS", "XDG_CONFIG_HOME", "TMPDIR",
        "ssh_lower", "SSH_", "junk"},
       {}},
      {{"HOME=/tmp/evil", "PATH=.:/usr/bin", "SHELL=/bin/bash", "USER=op", "LESSSECURE", "EDITOR=vi"},
       {},
       {},
       {"HOME", "PATH", "SHELL", "LESSSECURE", "EDITOR"}},
      // The first of a name counts, as getenv takes it.
      {{"TERM=nosuch", "TERM=xterm-test", "LANG=C", "LANG=/x"}, {"LANG=C"}, {"TERM", "TERM", "LANG"}, {}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& g : c.given) shown += "[" + g + "]";
    BuiltEnvironment env = BuildRestrictedEnvironment(c.given, plan);
    std::vector<std::string> expected = fixed;
    expected.insert(expected.end(), c.kept.begin(), c.kept.end());
    EXPECT_EQ(env.variables, expected) << shown;
    EXPECT_EQ(env.dropped, c.dropped) << shown;
    EXPECT_EQ(env.replaced, c.replaced) << shown;
  }
}

// The replacement is whole: what is not in the list is gone, and "C=" stays as a variable with an
// empty value. The old environment is put back at the end because the tests that follow share this
// process.
TEST(RestrictedEnvironment, ReplacesTheProcessEnvironment) {
  std::vector<std::string> before = CurrentEnvironment();
  // Set after the snapshot, so putting the old environment back does not bring it back.
  setenv("KESTRAVO_TEST_LEFTOVER", "1", 1);
  ASSERT_TRUE(ReplaceEnvironment({"A=1", "B=two words", "C="}));
  EXPECT_EQ(CurrentEnvironment(), (std::vector<std::string>{"A=1", "B=two words", "C="}));
  EXPECT_EQ(getenv("KESTRAVO_TEST_LEFTOVER"), nullptr);
  ASSERT_TRUE(ReplaceEnvironment(before));
  EXPECT_EQ(CurrentEnvironment(), before);
}

// A home passes only if neither it nor the directory above it could be altered by the account,
// through ownership, its groups or write permission for others. Each refusal must give a reason,
// and an accepted home must leave it empty.
TEST(RestrictedHome, NoneTheAccountCouldChange) {
  TestDir scratch("kestravo-home");
  ASSERT_TRUE(scratch.made());
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give directories to another account";
  // Plain numbers do, since chown needs no entry in the password database for them.
  const uid_t account = 4242;
  const gid_t group = 4343;
  // Two levels, so that the home and the directory above it can be given owners and modes
  // separately.
  std::string top = scratch.path() + "/homes", home = top + "/op";
  ASSERT_EQ(mkdir(top.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  // The sticky bit counts differently by level. On the directory above, 01777 passes, because
  // others cannot rename or remove an entry that is not theirs; on the home itself it fails,
  // because they could still create files there. Group write depends on membership: mode 0775 with
  // group 4343 is refused for groups 1 and 4343 but accepted for group 1 alone.
  struct Case {
    std::string what;
    uid_t homeOwner;
    gid_t homeGroup;
    mode_t homeMode;
    uid_t topOwner;
    mode_t topMode;
    std::vector<gid_t> groups;
    bool accepted;
  } cases[] = {
      {"root's", 0, 0, 0755, 0, 0755, {group}, true},
      {"the account's", account, group, 0755, 0, 0755, {group}, false},
      {"writable by others", 0, 0, 0757, 0, 0755, {group}, false},
      {"sticky and writable by others", 0, 0, 01777, 0, 0755, {group}, false},
      {"writable by the account's group", 0, group, 0775, 0, 0755, {1, group}, false},
      {"writable by a group not the account's", 0, group, 0775, 0, 0755, {1}, true},
      {"below a directory of the account's", 0, 0, 0755, account, 0755, {group}, false},
      {"below a directory others may write", 0, 0, 0755, 0, 0777, {group}, false},
      {"below a sticky directory", 0, 0, 0755, 0, 01777, {group}, true},
  };
  for (const Case& c : cases) {
    // Owner and mode are set on both levels for every row, so no row inherits anything from the
    // one before.
    ASSERT_EQ(chown(home.c_str(), c.homeOwner, c.homeGroup), 0);
    ASSERT_EQ(chmod(home.c_str(), c.homeMode), 0);
    ASSERT_EQ(chown(top.c_str(), c.topOwner, 0), 0);
    ASSERT_EQ(chmod(top.c_str(), c.topMode), 0);
    std::string why;
    EXPECT_EQ(HomeHoldsNoSettingsOfTheAccount(home, account, c.groups, why), c.accepted)
        << c.what << ": " << why;
    EXPECT_EQ(why.empty(), c.accepted) << c.what;
    // Root is bound by nothing of it.
    EXPECT_TRUE(HomeHoldsNoSettingsOfTheAccount(home, 0, c.groups, why)) << c.what;
  }
  ASSERT_EQ(chown(top.c_str(), 0, 0), 0);
  std::string why;
  EXPECT_FALSE(HomeHoldsNoSettingsOfTheAccount(scratch.path() + "/none", account, {}, why));
  EXPECT_NE(why.find("cannot be found"), std::string::npos) << why;
}

class SystemMenuTest : public LauncherTest {};

// The groups are tried in the order given: wheel has no directory, so ops wins over staff behind
// it. Names such as ".." and "a/b" must not be followed as paths, and when no group matches the
// base directory itself is the menu.
TEST_F(SystemMenuTest, TheFirstOfTheAccountsGroupsWithADirectory) {
  MakeDir("ETC");
  MakeDir("ETC/KESTRAVO");
  MakeDir("ETC/KESTRAVO/ops");
  MakeDir("ETC/KESTRAVO/staff");
  WriteFile("ETC/KESTRAVO/users", "");  // a file of a group's name is no menu
  struct Case {
    std::vector<std::string> groups;
    std::string dos;
  } cases[] = {
      {{}, "C:\\ETC\\KESTRAVO"},
      {{"users", "nobody", "..", "a/b"}, "C:\\ETC\\KESTRAVO"},
      {{"staff", "ops"}, "C:\\ETC\\KESTRAVO\\STAFF"},
      {{"wheel", "ops", "staff"}, "C:\\ETC\\KESTRAVO\\OPS"},
  };
  for (const Case& c : cases) {
    SystemMenu menu;
    std::string why;
    ASSERT_TRUE(OpenSystemMenu(Host("ETC/KESTRAVO"), c.groups, geteuid(), menu, why)) << why;
    EXPECT_EQ(menu.dosDir, c.dos);
    // The menu carries both an open descriptor and a path. Equal inode numbers show that the two
    // lead to the same directory.
    struct stat held, named;
    ASSERT_EQ(fstat(menu.fd, &held), 0);
    ASSERT_EQ(stat(menu.hostDir.c_str(), &named), 0);
    EXPECT_EQ(held.st_ino, named.st_ino) << "the directory held is the one named";
    CloseSystemMenu(menu);
    EXPECT_EQ(menu.fd, -1);
  }
  // A group's directory that is a link, or that others may write, stops the start.
  ASSERT_EQ(symlink(Host("ETC/KESTRAVO/ops").c_str(), Host("ETC/KESTRAVO/linked").c_str()), 0);
  // Done only after the loop above, which still needs staff to be accepted.
  ASSERT_EQ(chmod(Host("ETC/KESTRAVO/staff").c_str(), 0777), 0);
  // The good group "ops" stands behind each bad one and must not be fallen back on. The failure
  // names the group at fault and leaves no descriptor open.
  for (const char* group : {"linked", "staff"}) {
    SystemMenu menu;
    std::string why;
    EXPECT_FALSE(OpenSystemMenu(Host("ETC/KESTRAVO"), {group, "ops"}, geteuid(), menu, why)) << group;
    EXPECT_NE(why.find(std::string("group ") + group), std::string::npos) << why;
    EXPECT_EQ(menu.fd, -1);
  }
}

TEST_F(SystemMenuTest, ItsFilesAreCheckedAsTheSessionWillOpenThem) {
  MakeDir("ETC");
  WriteFile("ETC/KESTRAVO.DBF", "");
  WriteFile("ETC/OPEN.DBF", "", 0666);
  ASSERT_EQ(symlink(Host("ETC/KESTRAVO.DBF").c_str(), Host("ETC/linked.dbf").c_str()), 0);
  SystemMenu menu;
  std::string why;
  ASSERT_TRUE(OpenSystemMenu(Host("ETC"), {}, geteuid(), menu, why)) << why;
  // The limit is on the full DOS path: "C:\ETC\" is 7 characters, so a name of 72 makes 79 and
  // passes, and one of 73 makes 80 and is too long.
  const struct {
    std::vector<std::string> names;
    std::string why;  // empty: they pass
  } cases[] = {
      {{"KESTRAVO.DBF", "PALUDINE.DBF", "KESTRAVO.CFG"}, ""},  // missing ones mean the defaults
      {{"KESTRAVO.DBF", "OPEN.DBF"}, "OPEN.DBF may be written by group or others"},
      {{"LINKED.DBF"}, "linked.dbf is a symbolic link"},
      {{std::string(72, 'A')}, ""},
      {{std::string(73, 'A')}, "is too long"},  // C:\ETC\ and the name: more than 79
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckSystemMenuFiles(menu, c.names, geteuid(), why), c.why.empty()) << c.names.back() << why;
    // An empty expected text is found in any string, so for the rows that pass only the result
    // above is really checked.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  // The check leaves the files unsealed: start-up seals them once the globals are set.
  DosFile f;
  EXPECT_EQ(OpenOrCreateDosFile("C:\\NEW.DBF", f), DosError::None);
  EXPECT_TRUE(CloseDosFile(f));
  CloseSystemMenu(menu);
}

// Quotes and backslashes get a backslash, and control bytes, DEL among them, become \x with two
// capital hex digits. Bytes of UTF-8 letters pass unchanged. Without this, the value with a
// newline would put "user=root" at the start of a line of its own.
TEST(LogQuoted, NoValueMakesALineOrAFieldOfItsOwn) {
  const struct {
    std::string value, quoted;
  } cases[] = {
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"a\"b", "\"a\\\"b\""},
      {"C:\\DOS", "\"C:\\\\DOS\""},
      {"x\nuser=root", "\"x\\x0Auser=root\""},
      {std::string("\x1b[2J\x7f\t", 6), "\"\\x1B[2J\\x7F\\x09\""},
      {"gr\xC3\xBC\xC3\x9F", "\"gr\xC3\xBC\xC3\x9F\""},
  };
  for (const auto& c : cases) EXPECT_EQ(LogQuoted(c.value), c.quoted);
}
