#include "platform/dos/dos.h"
#include "platform/dos/search.h"
#include "platform/dos/host_names.h"

#include <unistd.h>

#include <cstdlib>

#include "test_support.h"

using Dos = LauncherTest;

TEST_F(Dos, ResolvesPathsComponentByComponent) {
  MakeDir("Letters");
  WriteFile("Letters/Jan.txt", "x");
  WriteFile("Readme.txt", "x");
  WriteFile("README.TXT", "x");
  WriteFile("readme.txt", "x");
  MakeDir("bin");
  WriteFile("bin/tool", "#!/bin/sh\n", 0755);
  WriteFile("bin/data", "not a program", 0644);
  const std::string r = DriveCRoot();
  struct Case {
    const char* dos;
    std::string host;
  } cases[] = {
      {"C:\\LETTERS\\JAN.TXT", r + "/Letters/Jan.txt"},
      {"c:\\letters\\jan.txt", r + "/Letters/Jan.txt"},
      {"\\Letters\\Jan.txt", r + "/Letters/Jan.txt"},
      {"LETTERS\\JAN.TXT", r + "/Letters/Jan.txt"},
      {"C:LETTERS/JAN.TXT", r + "/Letters/Jan.txt"},
      {"Readme.txt", r + "/Readme.txt"},  // the exact name first
      {"readme.TXT", r + "/readme.txt"},  // else lower case
      {"ReadMe.Txt", r + "/readme.txt"},
      {"LETTERS\\NEW\\Doc.Txt", r + "/Letters/NEW/Doc.Txt"},   // missing parts as given
      {"LETTERS\\..\\..\\..\\README.TXT", r + "/README.TXT"},  // never above the root
      {".\\LETTERS\\.\\JAN.TXT", r + "/Letters/Jan.txt"},
      {"C:\\BIN\\TOOL.EXE", r + "/bin/tool"},
      {"C:\\BIN\\TOOL.COM", r + "/bin/tool"},
      {"C:\\BIN\\DATA.EXE", r + "/bin/DATA.EXE"},  // not executable: no match
      {"C:\\BIN\\TOOL", r + "/bin/tool"},
      {"C:\\LETTERS\\", r + "/Letters/"},
      {"C:\\", r + "/"},
      {"\\", r + "/"},
      {"C:", r},
      {"", r},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_TRUE(DosToHost(c.dos, host)) << c.dos;
    EXPECT_EQ(host, c.host) << c.dos;
  }
  std::string host = "unchanged";
  EXPECT_FALSE(DosToHost("D:\\LETTERS", host));
  EXPECT_FALSE(DosToHost("a:", host));
  EXPECT_EQ(host, "unchanged");
}

// Several host names that differ only in case: the spelling given, the host's
// own spelling of a place the launcher took from it, lower case, and only
// then the first in byte order.
TEST_F(Dos, WhichOfSeveralSpellingsWins) {
  for (const char* dir : {"Work", "wORK"}) {
    MakeDir(dir);
    WriteFile(std::string(dir) + "/f.txt", "x");
  }
  WriteFile("Notes.Txt", "x");
  WriteFile("NOTES.txt", "x");
  const std::string r = DriveCRoot();
  std::string host;
  ASSERT_TRUE(DosToHost("C:\\WORK\\F.TXT", host));
  EXPECT_EQ(host, r + "/Work/f.txt");  // "Work" sorts before "wORK"
  ASSERT_TRUE(DosToHost("NOTES.TXT", host));
  EXPECT_EQ(host, r + "/NOTES.txt");
  ASSERT_TRUE(DosToHost("notes.txt", host));
  EXPECT_EQ(host, r + "/NOTES.txt");

  // The launcher showed wORK in DOS form (as the current directory or on PATH).
  EXPECT_EQ(HostToDos(r + "/wORK"), "C:\\WORK");
  ASSERT_TRUE(DosToHost("C:\\WORK\\F.TXT", host));
  EXPECT_EQ(host, r + "/wORK/f.txt");
  ASSERT_TRUE(DosToHost("C:\\WORK\\NEW.TXT", host));
  EXPECT_EQ(host, r + "/wORK/NEW.TXT");  // a new file goes there too
}

// A name found under one of its usual spellings reads no directory; one that
// needs a case-blind match reads each directory on its way once.
TEST_F(Dos, DirectoriesReadPerLookup) {
  MakeDir("Mixed");
  MakeDir("Mixed/Case");
  WriteFile("Mixed/Case/File.Txt", "x");
  MakeDir("lower");
  WriteFile("lower/file.txt", "x");
  MakeDir("usr");
  MakeDir("usr/Bin");
  WriteFile("usr/Bin/tool", "#!/bin/sh\n", 0755);
  const std::string r = DriveCRoot();
  std::string bin = HostToDos(r + "/usr/Bin");
  struct Case {
    std::string dos;
    std::string host;
    uint64_t reads;
  } cases[] = {
      {"C:\\Mixed\\Case\\File.Txt", r + "/Mixed/Case/File.Txt", 0},
      {"C:\\LOWER\\FILE.TXT", r + "/lower/file.txt", 0},
      {bin + "\\TOOL.EXE", r + "/usr/Bin/tool", 0},
      {"C:\\MIXED\\CASE\\FILE.TXT", r + "/Mixed/Case/File.Txt", 3},
      {"C:\\MIXED\\NONE\\FILE.TXT", r + "/Mixed/NONE/FILE.TXT", 2},  // nothing below a missing part
      {bin + "\\MISSING.EXE", r + "/usr/Bin/MISSING.EXE", 1},
  };
  for (const Case& c : cases) {
    uint64_t before = DirectoryReads();
    std::string host;
    ASSERT_TRUE(DosToHost(c.dos, host)) << c.dos;
    EXPECT_EQ(host, c.host) << c.dos;
    EXPECT_EQ(DirectoryReads() - before, c.reads) << c.dos;
  }
}

TEST_F(Dos, NamesCodePage437CannotSpellAreNotMatched) {
  WriteFile("\xE4\xB8\xAD.txt", "x");  // a CJK character: '?' in code page 437
  std::string host;
  ASSERT_TRUE(DosToHost("?.TXT", host));
  EXPECT_EQ(host, DriveCRoot() + "/?.TXT");
  WriteFile("\xC3\xA9t\xC3\xA9.txt", "x");  // "été"
  ASSERT_TRUE(DosToHost("\x90T\x90.TXT", host));
  EXPECT_EQ(host, DriveCRoot() + "/\xC3\xA9t\xC3\xA9.txt");
}

TEST_F(Dos, HostPathsInDosForm) {
  const std::string r = DriveCRoot();
  struct Case {
    std::string host;
    const char* dos;
  } cases[] = {
      {r, "C:\\"},
      {r + "/", "C:\\"},
      {r + "/Letters/Jan.txt", "C:\\LETTERS\\JAN.TXT"},
      {r + "//bin/./x/", "C:\\BIN\\X"},
      {r + "/bin/../usr", "C:\\USR"},
      {r + "/\xC3\xA9t\xC3\xA9", "C:\\\x90T\x90"},
      {r + "x", ""},  // a sibling that only starts like the root
      {"/elsewhere", ""},
      {"relative/path", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HostToDos(c.host), c.dos) << c.host;
}

TEST_F(Dos, CurrentDirectoryAndChangingIt) {
  MakeDir("Util");
  MakeDir("Util/wp");
  WriteFile("FILE.TXT", "x");
  EXPECT_EQ(CurrentDosDir(), "C:\\");
  EXPECT_EQ(ChangeDosDir("util\\WP"), 0);
  EXPECT_EQ(CurrentDosDir(), "C:\\UTIL\\WP");
  EXPECT_EQ(ChangeDosDir(".."), 0);
  EXPECT_EQ(CurrentDosDir(), "C:\\UTIL");

  struct Case {
    const char* dos;
    int error;
  } failures[] = {
      {"D:\\", DosError::DriveNotReady},
      {"C:\\NOWHERE", DosError::PathNotFound},
      {"C:\\FILE.TXT", DosError::PathNotFound},
      {"C:\\FILE.TXT\\SUB", DosError::PathNotFound},
  };
  for (const Case& c : failures) {
    EXPECT_EQ(ChangeDosDir(c.dos), c.error) << c.dos;
    EXPECT_EQ(CurrentDosDir(), "C:\\UTIL") << c.dos;
  }
  EXPECT_EQ(ChangeDosDir("C:\\"), 0);
  EXPECT_EQ(CurrentDosDir(), "C:\\");
}

TEST_F(Dos, OutsideTheMountTheCurrentDirectoryIsTheRoot) {
  WriteFile("FILE.TXT", "x");
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(CurrentDosDir(), "C:\\");
  std::string host;
  ASSERT_TRUE(DosToHost("FILE.TXT", host));
  EXPECT_EQ(host, DriveCRoot() + "/FILE.TXT");
  EXPECT_TRUE(IsPlainFile("FILE.TXT"));
}

TEST_F(Dos, PlainFilesAndDirectories) {
  MakeDir("Dir");
  WriteFile("Dir/File.txt", "x");
  EXPECT_TRUE(IsPlainFile("DIR\\FILE.TXT"));
  EXPECT_FALSE(IsPlainFile("DIR"));
  EXPECT_FALSE(IsPlainFile("DIR\\FILE.TXT\\"));
  EXPECT_FALSE(IsPlainFile("DIR\\MISSING.TXT"));
  EXPECT_FALSE(IsPlainFile("D:\\DIR\\FILE.TXT"));
  EXPECT_TRUE(IsDirectory("DIR"));
  EXPECT_TRUE(IsDirectory("DIR\\"));
  EXPECT_FALSE(IsDirectory("DIR\\FILE.TXT"));
}

TEST_F(Dos, PathInDosForm) {
  MakeDir("usr");
  MakeDir("usr/bin");
  MakeDir("bin");
  const std::string r = DriveCRoot();
  std::string path = r + "/usr/bin:" + "::/outside/the/mount:" + r + "/bin/:bin:" + r + ":";
  ASSERT_EQ(setenv("PATH", path.c_str(), 1), 0);
  EXPECT_EQ(DosEnv("PATH"), "C:\\USR\\BIN;C:\\BIN;C:\\BIN;C:\\");
  ASSERT_EQ(unsetenv("PATH"), 0);
  EXPECT_EQ(DosEnv("PATH"), "");

  // "~" in PATH as shells take it: HOME's.
  MakeDir("HOME");
  MakeDir("HOME/bin");
  ASSERT_EQ(setenv("PATH", "~/bin:~:~x", 1), 0);
  EXPECT_EQ(DosEnv("PATH"), "C:\\HOME\\BIN;C:\\HOME;C:\\~X");

  ASSERT_EQ(setenv("KESTRAVO_TEST_VALUE", "caf\xC3\xA9 \xE2\x82\xAC", 1), 0);  // € is not in CP437
  EXPECT_EQ(DosEnv("KESTRAVO_TEST_VALUE"), "caf\x82 ?");
  ASSERT_EQ(unsetenv("KESTRAVO_TEST_VALUE"), 0);
}

// "/" separates like "\", and "~" alone or before a separator at the start is
// HOME (C:\HOME here); elsewhere either is a name's own character.
TEST_F(Dos, SlashesAndHomeInDosPaths) {
  struct Case {
    const char* path;
    const char* form;
  } cases[] = {
      {"/usr/x", "\\usr\\x"},  {"C:\\X/Y/", "C:\\X\\Y\\"},
      {"~", "C:\\HOME"},       {"~/Sub dir", "C:\\HOME\\Sub dir"},
      {"~\\A", "C:\\HOME\\A"}, {"~X\\A", "~X\\A"},
      {"A\\~\\B", "A\\~\\B"},  {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DosPathForm(c.path), c.form) << c.path;
  // A name behind a directory: a root of either kind takes no second separator.
  struct Join {
    const char* dir;
    const char* joined;
  } joins[] = {{"", "X.EXE"},
               {"\\", "\\X.EXE"},
               {"/", "/X.EXE"},
               {"C:\\", "C:\\X.EXE"},
               {"C:/", "C:/X.EXE"},
               {"C:\\APPS\\", "C:\\APPS\\\\X.EXE"},
               {"/usr/bin", "/usr/bin\\X.EXE"}};
  for (const Join& j : joins) EXPECT_EQ(DosPathJoin(j.dir, "X.EXE"), j.joined) << j.dir;
  MakeDir("HOME");
  MakeDir("HOME/Sub dir");
  std::string host;
  ASSERT_TRUE(DosToHost("~/SUB DIR", host));
  EXPECT_EQ(host, DriveCRoot() + "/HOME/Sub dir");
  EXPECT_EQ(ChangeDosDir("~"), 0);
  EXPECT_EQ(CurrentDosDir(), "C:\\HOME");
  // HOME at the root of the drive: no doubled separator.
  ASSERT_EQ(setenv("HOME", DriveCRoot().c_str(), 1), 0);
  EXPECT_EQ(DosPathForm("~/A"), "C:\\A");
  // A home off the drive has no DOS name: "~" is then a name like any other.
  ASSERT_EQ(setenv("HOME", "/nowhere-on-the-drive", 1), 0);
  EXPECT_EQ(DosPathForm("~/A"), "~\\A");
}
