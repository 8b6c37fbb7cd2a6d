// kestravo-records as a user runs it: the real program on real files, beside
// the launcher's own code on copies of the same files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sstream>
#include <string>
#include <vector>

#include "state/globals.h"
#include "data/menu_file.h"
#include "screen/picklist.h"
#include "test_support.h"

extern char** environ;

namespace {

struct Ran {
  int code = -1;
  std::string out, err;
};

class RecordsCliTest : public LauncherTest {
 protected:
  // Starts kestravo-records with input on its standard input; Wait collects it.
  pid_t Start(const std::vector<std::string>& args, const std::string& input, int slot) {
    std::string base = Host("io" + std::to_string(slot));
    WriteFile("io" + std::to_string(slot) + ".in", input);
    std::vector<std::string> all = {KESTRAVO_RECORDS_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, (base + ".in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, (base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, (base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int r = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    EXPECT_EQ(r, 0) << "cannot start " << argv[0];
    return r == 0 ? pid : -1;
  }

  Ran Wait(pid_t pid, int slot) {
    Ran ran;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) ran.code = WEXITSTATUS(status);
    std::string base = "io" + std::to_string(slot);
    ran.out = ReadFile(base + ".out");
    ran.err = ReadFile(base + ".err");
    for (const char* ext : {".in", ".out", ".err"}) unlink(Host(base + ext).c_str());
    return ran;
  }

  Ran Run(const std::vector<std::string>& args, const std::string& input = "") {
    return Wait(Start(args, input, 0), 0);
  }

  std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(Host(dir).c_str())) {
      while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  int Mode(const std::string& rel) {
    struct stat st;
    return stat(Host(rel).c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  }
};

// A menu item as the editor writes it: zero bytes, the fields, prepared.
std::string Item(const std::string& title, const std::string& name = "PROG", const std::string& ext = "EXE") {
  MenuItemRec r{};
  r.Title = title;
  r.ProgramName = name;
  r.ProgramExt = ext;
  PrepareMenuItem(r);
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

}  // namespace

TEST_F(RecordsCliTest, ImportReplacesTheWholeFileOwnerOnlyThroughItsLink) {
  MakeDir("data");
  WriteFile("data/items.bin", Item("OLD ONE") + Item("OLD TWO") + "partial", 0644);
  ASSERT_EQ(symlink("data/items.bin", Host("KESTRAVO.DBF").c_str()), 0);

  Ran r = Run({"import", Host("KESTRAVO.DBF")}, "Title\tProgramName\tProgramExt\nNEW\tPROG\tEXE\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile("data/items.bin"), Item("NEW"));
  EXPECT_EQ(Mode("data/items.bin"), 0600);
  struct stat st;
  ASSERT_EQ(lstat(Host("KESTRAVO.DBF").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Names("data"), std::vector<std::string>{"items.bin"});  // no temporary file left
}

TEST_F(RecordsCliTest, RefusedTextWritesNothingAtAll) {
  std::string before = Item("KEEP") + Item("ME");
  WriteFile("KESTRAVO.DBF", before, 0644);
  Ran r = Run({"import", Host("KESTRAVO.DBF")}, "Title\tProgramExt\nGOOD\tEXE\nBAD\tEXEC\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 3, column 2 (ProgramExt): 4 characters, at most 3 fit"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), before);
  EXPECT_EQ(Mode("KESTRAVO.DBF"), 0644);

  r = Run({"import", Host("PALUDINE.DBF")}, "DocumentName\tNope\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(Exists("PALUDINE.DBF"));
  r = Run({"add", Host("PALUDINE.DBF"), "DocumentName=A.TXT"});  // no ProgramName
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(Exists("PALUDINE.DBF"));
}

TEST_F(RecordsCliTest, ExportAndImportThroughTheProgramKeepEveryRecord) {
  MenuItemRec junk;
  std::string fill(sizeof junk, '\xEE');
  std::memcpy(&junk, fill.data(), sizeof junk);
  junk.Title = "\x01\xB0\xDB TOOLS";
  junk.ProgramName = "";
  std::string file = Item("A") + std::string(reinterpret_cast<const char*>(&junk), sizeof junk) + Item("B");
  WriteFile("KESTRAVO.DBF", file);
  Ran out = Run({"export", "--with-passwords", Host("KESTRAVO.DBF")});
  ASSERT_EQ(out.code, 0) << out.err;
  Ran in = Run({"import", "--with-passwords", Host("KESTRAVO.DBF")}, out.out);
  ASSERT_EQ(in.code, 0) << in.err;
  Ran again = Run({"export", "--with-passwords", Host("KESTRAVO.DBF")});
  EXPECT_EQ(again.out, out.out);
  std::string now = ReadFile("KESTRAVO.DBF");
  ASSERT_EQ(now.size(), file.size());
  EXPECT_EQ(now.substr(0, 174), file.substr(0, 174));
  EXPECT_EQ(now.substr(348), file.substr(348));
}

TEST_F(RecordsCliTest, AddPutsTheRecordWhereTheLauncherWould) {
  struct Case {
    const char* what;
    std::string file;
    bool exists;
  } cases[] = {
      {"a free slot in the middle, a partial record at the end", Item("A") + Item("") + Item("C") + "tail", true},
      {"no free slot, a partial record at the end", Item("A") + Item("B") + "tail", true},
      {"an empty file", "", true},
      {"no file", "", false},
  };
  int k = 0;
  for (const Case& c : cases) {
    std::string mine = "t" + std::to_string(k), theirs = "l" + std::to_string(k);
    ++k;
    MakeDir(mine);
    MakeDir(theirs);
    if (c.exists) {
      WriteFile(mine + "/KESTRAVO.DBF", c.file);
      WriteFile(theirs + "/KESTRAVO.DBF", c.file);
    }
    MenuItemRec rec{};
    rec.Title = "NEW";
    rec.ProgramName = "VIM";
    rec.ProgramExt = "EXE";
    rec.Password = "pw";
    PrepareMenuItem(rec);
    uint16_t number = 0;
    ASSERT_EQ(AddMenuItem("C:\\" + theirs + "\\KESTRAVO.DBF", rec, number), WriteResult::Ok) << c.what;

    Ran r = Run({"add", Host(mine + "/KESTRAVO.DBF"), "Title=NEW", "ProgramName=VIM", "ProgramExt=EXE",
                 "Password= pw"});
    EXPECT_EQ(r.code, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, std::to_string(number) + "\n") << c.what;
    EXPECT_EQ(ReadFile(mine + "/KESTRAVO.DBF"), ReadFile(theirs + "/KESTRAVO.DBF")) << c.what;
    EXPECT_EQ(Mode(mine + "/KESTRAVO.DBF"), 0600) << c.what;
  }
}

TEST_F(RecordsCliTest, ListsInFileOrderOrAsThePickListShowsThem) {
  // Repeated and empty titles, lower case and code page letters, more than a list holds.
  const char* titles[] = {"MAIL", "EDITOR", "mail", "", "\x8E" "DIT", "EDITOR", "ZED", "A"};
  std::string file;
  for (int i = 0; i < 203; ++i) file += Item(titles[(i * 5) % 8]);
  WriteFile("KESTRAVO.DBF", file);

  LoadMenuItems("C:\\KESTRAVO.DBF");
  std::string expect;
  for (int i = 1; i <= PickCount; ++i)
    expect += std::to_string(PickEntries[i].record) + "\t" + PickEntries[i].text.str().substr(2) + "\n";
  Ran sorted = Run({"list", "--sorted", Host("KESTRAVO.DBF")});
  EXPECT_EQ(sorted.code, 0) << sorted.err;
  // The one non-ASCII title comes out in UTF-8.
  size_t at;
  while ((at = expect.find('\x8E')) != std::string::npos) expect.replace(at, 1, "\u00C4");
  EXPECT_EQ(sorted.out, expect);

  Ran plain = Run({"list", Host("KESTRAVO.DBF")});
  std::istringstream lines(plain.out);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    EXPECT_EQ(line.substr(0, line.find('\t')), std::to_string(n));
  }
  EXPECT_EQ(n, 203);
}

TEST_F(RecordsCliTest, AddsFromManyProgramsAtOnceAreAllKept) {
  const int kWriters = 12;
  std::vector<pid_t> pids;
  for (int i = 0; i < kWriters; ++i)
    pids.push_back(Start({"add", Host("KESTRAVO.DBF"), "Title=T" + std::to_string(i), "ProgramName=P",
                          "ProgramExt=E"}, "", i));
  for (int i = 0; i < kWriters; ++i) {
    Ran r = Wait(pids[size_t(i)], i);
    EXPECT_EQ(r.code, 0) << r.err;
  }
  std::string file = ReadFile("KESTRAVO.DBF");
  ASSERT_EQ(file.size(), size_t(kWriters) * 174);
  std::vector<std::string> got;
  for (int i = 0; i < kWriters; ++i) {
    MenuItemRec r;
    std::memcpy(&r, file.data() + i * 174, sizeof r);
    got.push_back(r.Title.str());
  }
  std::sort(got.begin(), got.end());
  std::vector<std::string> want;
  for (int i = 0; i < kWriters; ++i) want.push_back("T" + std::to_string(i));
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

TEST_F(RecordsCliTest, CommandLineFaultsAndMissingFiles) {
  WriteFile("KESTRAVO.DBF", Item("A"));
  WriteFile("WORK.DBF", Item("A"));
  MakeDir("DIR.CFG");
  std::string menu = Host("KESTRAVO.DBF");
  struct Case {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{}, 2},
      {{"list"}, 2},
      {{"frob", menu}, 2},
      {{"list", menu, "extra"}, 2},
      {{"list", Host("WORK.DBF")}, 2},  // no kind from that name
      {{"--kind", "menu", "list", Host("WORK.DBF")}, 0},
      {{"--kind=link", "list", Host("WORK.DBF")}, 0},
      {{"--kind", "nope", "list", menu}, 2},
      {{"list", "--bogus", menu}, 2},
      {{"export", "--sorted", menu}, 2},
      {{"list", "--with-passwords", menu}, 2},
      {{"add", Host("KESTRAVO.CFG"), "MenuColumns=2"}, 2},
      {{"add", menu}, 2},
      {{"add", menu, "Title"}, 2},
      {{"list", Host("MISSING.DBF"), "--kind", "menu"}, 1},
      {{"export", Host("DIR.CFG")}, 1},
      {{"--help"}, 0},
      {{"--version"}, 0},
  };
  for (const Case& c : cases) {
    Ran r = Run(c.args);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(r.code, c.code) << shown << "\n" << r.err;
    if (c.code != 0) {
      EXPECT_TRUE(r.out.empty()) << shown;
      EXPECT_EQ(r.err.substr(0, 18), "kestravo-records: ") << shown;
    }
  }
  EXPECT_EQ(Run({"--version"}).out.substr(0, 17), "kestravo-records ");
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), Item("A"));
}
