#include "data/file_search.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/dos/host_names.h"
#include "test_support.h"

using FindOnPathTest = LauncherTest;

TEST_F(FindOnPathTest, SearchOrder) {
  MakeDir("WORK");
  WriteFile("WORK/HERE.TXT", "x");
  WriteFile("WORK/BOTH.EXE", "x");
  MakeDir("WORK/TOOL.EXE");  // a directory named like the file
  MakeDir("LAUNCHER");
  WriteFile("LAUNCHER/KESTRAVO.CFG", "x");
  WriteFile("LAUNCHER/FIRST.EXE", "x");
  MakeDir("DOS");
  MakeDir("util");
  WriteFile("util/tool.exe", "x");
  WriteFile("util/both.exe", "x");
  WriteFile("util/first.exe", "x");
  WriteFile("util/vim", "#!/bin/sh\n", 0755);
  WriteFile("ROOT.TXT", "x");
  Cd("WORK");
  SetLauncherDir("C:\\LAUNCHER");
  // An empty piece, one outside the mount, a trailing slash and the root.
  std::string path = Host("DOS") + "::/outside/the/mount:" + Host("util/") + ":" + root_;
  ASSERT_EQ(setenv("PATH", path.c_str(), 1), 0);

  struct Case {
    const char* name;
    bool found;
    const char* fullName;
  } cases[] = {
      {"HERE.TXT", true, "HERE.TXT"},
      {"here.txt", true, "here.txt"},
      {"KESTRAVO.CFG", true, "C:\\LAUNCHER\\KESTRAVO.CFG"},
      {"FIRST.EXE", true, "C:\\LAUNCHER\\FIRST.EXE"},  // before PATH
      {"TOOL.EXE", true, "C:\\UTIL\\TOOL.EXE"},        // the directory is skipped
      {"BOTH.EXE", true, "BOTH.EXE"},                  // the current directory wins
      {"VIM.EXE", true, "C:\\UTIL\\VIM.EXE"},          // an extension-less program
      {"ROOT.TXT", true, "C:\\ROOT.TXT"},              // no doubled backslash
      {"MISSING.TXT", false, "MISSING.TXT"},
      {"D:ROOT.TXT", false, "D:ROOT.TXT"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    std::string full = "left over";
    EXPECT_EQ(FindOnPath(c.name, full), c.found) << c.name;
    EXPECT_EQ(full, c.fullName) << c.name;
  }

  SetLauncherDir("C:\\");
  std::string full;
  EXPECT_TRUE(FindOnPath("ROOT.TXT", full));
  EXPECT_EQ(full, "C:\\ROOT.TXT");
  ASSERT_EQ(unsetenv("PATH"), 0);
  EXPECT_FALSE(FindOnPath("TOOL.EXE", full));
  EXPECT_EQ(full, "TOOL.EXE");
}

// A directory named more than once (PATH repeating one, or naming the
// launcher's own) is looked in once; the places after it are still searched,
// in their order.
TEST_F(FindOnPathTest, RepeatedPlacesKeepTheOrder) {
  MakeDir("WORK");
  MakeDir("LAUNCHER");
  WriteFile("LAUNCHER/OWN.EXE", "x");
  MakeDir("A");
  WriteFile("A/A.EXE", "x");
  MakeDir("B");
  WriteFile("B/B.EXE", "x");
  WriteFile("B/A.EXE", "x");
  Cd("WORK");
  SetLauncherDir("C:\\LAUNCHER");
  std::string a = Host("A"), b = Host("B"), own = Host("LAUNCHER");
  struct Case {
    std::string path;
    const char* name;
    bool found;
    const char* fullName;
  } cases[] = {
      {a + ":" + a + "/:" + b, "B.EXE", true, "C:\\B\\B.EXE"},
      {a + ":" + b + ":" + a, "A.EXE", true, "C:\\A\\A.EXE"},
      {b + ":" + a + ":" + b, "A.EXE", true, "C:\\B\\A.EXE"},
      {own + ":" + a, "A.EXE", true, "C:\\A\\A.EXE"},
      {own + ":" + a + ":" + a, "OWN.EXE", true, "C:\\LAUNCHER\\OWN.EXE"},
      {a + ":" + a, "B.EXE", false, "B.EXE"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(setenv("PATH", c.path.c_str(), 1), 0);
    std::string full;
    EXPECT_EQ(FindOnPath(c.name, full), c.found) << c.path << " " << c.name;
    EXPECT_EQ(full, c.fullName) << c.path << " " << c.name;
  }
  ASSERT_EQ(unsetenv("PATH"), 0);
}

// Installed, the launcher sits in PREFIX/bin and its companions in
// PREFIX/lib/kestravo: both are its own places, before PATH.
TEST_F(FindOnPathTest, TheLaunchersPrivateDirectoryComesRightAfterItsOwn) {
  MakeDir("usr");
  MakeDir("usr/bin");
  MakeDir("usr/lib");
  MakeDir("usr/lib/kestravo");
  MakeScript("usr/lib/kestravo/morveth", "exit 0\n");
  WriteFile("usr/lib/kestravo/BOTH.TXT", "x");
  WriteFile("usr/bin/BOTH.TXT", "x");
  MakeDir("path");
  MakeScript("path/morveth", "exit 0\n");
  MakeScript("path/quiblor", "exit 0\n");
  MakeDir("work");
  Cd("work");
  ASSERT_EQ(setenv("PATH", Host("path").c_str(), 1), 0);
  SetLauncherDir("C:\\USR\\BIN");
  struct Case {
    const char* name;
    const char* fullName;
  } cases[] = {
      {"MORVETH.COM", "C:\\USR\\LIB\\KESTRAVO\\MORVETH.COM"},  // before PATH
      {"BOTH.TXT", "C:\\USR\\BIN\\BOTH.TXT"},                  // its own directory first
      {"QUIBLOR.EXE", "C:\\PATH\\QUIBLOR.EXE"},
  };
  for (const Case& c : cases) {
    std::string full;
    EXPECT_TRUE(FindOnPath(c.name, full)) << c.name;
    EXPECT_EQ(full, c.fullName) << c.name;
  }
  // A build tree has no such directory: nothing but the launcher's own.
  SetLauncherDir("C:\\WORK");
  std::string full;
  EXPECT_TRUE(FindOnPath("MORVETH.COM", full));
  EXPECT_EQ(full, "C:\\PATH\\MORVETH.COM");
}

// Names match without regard to case everywhere. The places searched are
// tried with the name as given or in lower case first, a stat or two each;
// only when none has it so are their directories read.
TEST_F(FindOnPathTest, PlacesSearchedMatchWithoutRegardToCase) {
  MakeDir("work");
  WriteFile("work/Mixed.Txt", "x");
  MakeDir("bin");
  WriteFile("bin/Mixed.Txt", "x");
  WriteFile("bin/lower.txt", "x");
  WriteFile("bin/Twice.Txt", "x");
  MakeScript("bin/Tool", "exit 0\n");
  MakeDir("Opt");
  MakeDir("Opt/Bin");
  MakeDir("Opt/Bin/sub");
  WriteFile("Opt/Bin/sub/deep.txt", "x");
  WriteFile("Opt/Bin/twice.txt", "x");
  MakeScript("Opt/Bin/mvnDebug", "exit 0\n");
  ASSERT_EQ(symlink("../../bin/lower.txt", Host("Opt/Bin/linked.txt").c_str()), 0);
  ASSERT_EQ(symlink("nowhere.txt", Host("Opt/Bin/dangling.txt").c_str()), 0);
  Cd("work");
  ASSERT_EQ(setenv("PATH", (Host("bin") + ":" + Host("Opt/Bin")).c_str(), 1), 0);
  struct Case {
    const char* name;
    bool found;
    const char* fullName;
    uint64_t reads;  // directories read: the current one, then the places up to the find
  } cases[] = {
      {"MIXED.TXT", true, "MIXED.TXT", 1},
      {"LOWER.TXT", true, "C:\\BIN\\LOWER.TXT", 1},  // lower case: no place read
      {"..\\BIN\\TOOL.EXE", true, "..\\BIN\\TOOL.EXE", 2},
      {"TOOL.EXE", true, "C:\\BIN\\TOOL.EXE", 2},                 // bin/Tool
      {"MVNDEBUG.EXE", true, "C:\\OPT\\BIN\\MVNDEBUG.EXE", 3},    // Opt/Bin/mvnDebug
      {"LINKED.TXT", true, "C:\\OPT\\BIN\\LINKED.TXT", 1},        // a link to a plain file
      {"TWICE.TXT", true, "C:\\OPT\\BIN\\TWICE.TXT", 1},          // spelled so there, not in bin
      {"DANGLING.TXT", false, "DANGLING.TXT", 2},                 // Opt/Bin has it in lower case
      {"SUB\\DEEP.TXT", true, "C:\\OPT\\BIN\\SUB\\DEEP.TXT", 1},  // a directory part
  };
  for (const Case& c : cases) {
    // A fresh start each time, knowing no directory's names.
    MountDriveC(root_);
    std::string full;
    uint64_t reads = DirectoryReads();
    EXPECT_EQ(FindOnPath(c.name, full), c.found) << c.name;
    EXPECT_EQ(full, c.fullName) << c.name;
    EXPECT_EQ(DirectoryReads() - reads, c.reads) << c.name;
  }
}

// A record file the user cannot read gives way to one further on, and is
// told as passed over; with none further it is still the one found, so that
// its reader names it rather than a new file being made elsewhere. Root reads
// every file, so the search runs in a child as nobody.
TEST_F(FindOnPathTest, AnUnreadableRecordFileGivesWayToOneFurtherOn) {
  MakeDir("WORK");
  WriteFile("WORK/KESTRAVO.DBF", "theirs", 0);
  MakeDir("MENUS");
  WriteFile("MENUS/KESTRAVO.DBF", "readable", 0644);
  Cd("WORK");
  SetLauncherDir("C:\\");
  ASSERT_EQ(chmod(root_.substr(0, root_.rfind('/')).c_str(), 0711), 0);
  struct Case {
    bool further;
    const char* fullName;
    bool told;
  } cases[] = {
      {true, "C:\\MENUS\\KESTRAVO.DBF", true},
      {false, "KESTRAVO.DBF", false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(setenv("PATH", c.further ? Host("MENUS").c_str() : "", 1), 0);
    auto search = [&] {
      ForgetPassedOver();
      std::string full;
      bool found = FindRecordFile("KESTRAVO.DBF", full);
      std::vector<PassedOver> told = TakePassedOver();
      bool ok =
          found && full == c.fullName && told.size() == (c.told ? 1u : 0u) &&
          (!c.told || (told[0].why == "cannot be read" && told[0].name.ends_with("WORK\\KESTRAVO.DBF")));
      if (!ok) std::fprintf(stderr, "%s: %s, %zu told\n", c.fullName, full.c_str(), told.size());
      return ok;
    };
    if (geteuid() != 0) {
      EXPECT_TRUE(search()) << c.fullName;
      continue;
    }
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(setgid(65534) == 0 && setuid(65534) == 0 && search() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.fullName;
  }
  ASSERT_EQ(unsetenv("PATH"), 0);
}
