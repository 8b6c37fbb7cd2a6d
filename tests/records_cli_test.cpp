// kestravo-records as a user runs it: the real program on real files, beside
// the launcher's own code on copies of the same files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "companions/records/record_text.h"
#include "data/menu_file.h"
#include "data/pick_entries.h"
#include "data/record_file.h"
#include "state/globals.h"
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

// A link to nothing is not followed to make the file it names (another
// user's link could name a file of this one's elsewhere).
TEST_F(RecordsCliTest, AMissingFileIsNotMadeThroughALinkToNothing) {
  MakeDir("data");
  ASSERT_EQ(symlink(Host("data/made.bin").c_str(), Host("KESTRAVO.DBF").c_str()), 0);
  for (std::vector<std::string> args : {std::vector<std::string>{"add", Host("KESTRAVO.DBF"), "Title=NEW",
                                                                 "ProgramName=VIM", "ProgramExt=EXE"},
                                        std::vector<std::string>{"import", Host("KESTRAVO.DBF")}}) {
    SCOPED_TRACE(args[0]);
    Ran r = Run(args, "Title\tProgramName\tProgramExt\nNEW\tVIM\tEXE\n");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
    EXPECT_TRUE(Names("data").empty());
  }
}

TEST_F(RecordsCliTest, RefusedTextWritesNothingAtAll) {
  std::string before = Item("KEEP") + Item("ME");
  WriteFile("KESTRAVO.DBF", before, 0644);
  Ran r = Run({"import", Host("KESTRAVO.DBF")}, "Title\tProgramExt\nGOOD\tEXE\nBAD\tEXEC\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 3, column 2 (ProgramExt): 4 characters, at most 3 fit"), std::string::npos)
      << r.err;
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
  junk.ProgramName = "JUNK";
  // As wide as the form takes them; the bytes behind stay junk.
  junk.ProgramPath = std::string(35, '\xEE');
  junk.Parameters = std::string(35, '\xEE');
  junk.Password = std::string(35, '\xEE');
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
      {"a free slot in the middle, a partial record at the end", Item("A") + Item("") + Item("C") + "tail",
       true},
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
    ASSERT_EQ(AddRecord("C:\\" + theirs + "\\KESTRAVO.DBF", rec, number), WriteResult::Ok) << c.what;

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
  const char* titles[] = {"MAIL",
                          "EDITOR",
                          "mail",
                          "",
                          "\x8E"
                          "DIT",
                          "EDITOR",
                          "ZED",
                          "A"};
  std::string file;
  for (int i = 0; i < 203; ++i) file += Item(titles[(i * 5) % 8]);
  WriteFile("KESTRAVO.DBF", file);

  LoadEntries("C:\\KESTRAVO.DBF", kMenuItemKind);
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
    pids.push_back(
        Start({"add", Host("KESTRAVO.DBF"), "Title=T" + std::to_string(i), "ProgramName=P", "ProgramExt=E"},
              "", i));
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

namespace {

// `edit` with a stand-in editor: round n of the editor keeps the text it was
// given (seenN, with its arguments and mode), runs duringN as another program
// would meanwhile, puts giveN in its place when there is one and ends with
// statusN.
class RecordsEditTest : public RecordsCliTest {
 protected:
  void SetUp() override {
    RecordsCliTest::SetUp();
    MakeDir("ed");
    MakeDir("tmp");
    WriteFile("ed/editor.sh",
              "#!/bin/sh\n"
              "dir=$(dirname \"$0\")\n"
              "n=$(( $(cat \"$dir/runs\" 2>/dev/null || echo 0) + 1 ))\n"
              "echo $n > \"$dir/runs\"\n"
              "for file; do :; done\n"
              "cp \"$file\" \"$dir/seen$n\"\n"
              "printf '%s\\n' \"$*\" > \"$dir/args$n\"\n"
              "stat -c %a \"$file\" > \"$dir/mode$n\"\n"
              "[ -f \"$dir/during$n\" ] && . \"$dir/during$n\"\n"
              "[ -f \"$dir/give$n\" ] && cat \"$dir/give$n\" > \"$file\"\n"
              "exit $(cat \"$dir/status$n\" 2>/dev/null || echo 0)\n",
              0755);
    Set("TMPDIR", Host("tmp"));
    Set("VISUAL", Host("ed/editor.sh") + " --wait");
    Set("EDITOR", nullptr);
  }
  void TearDown() override {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had)
        setenv(it->name.c_str(), it->value.c_str(), 1);
      else
        unsetenv(it->name.c_str());
    }
    RecordsCliTest::TearDown();
  }
  void Set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    saved_.push_back({name, old != nullptr, old ? old : ""});
    if (value)
      setenv(name.c_str(), value, 1);
    else
      unsetenv(name.c_str());
  }
  void Set(const std::string& name, const std::string& value) { Set(name, value.c_str()); }
  void Round(int n, const std::string& give, int status = 0, const std::string& during = "") {
    if (!give.empty()) WriteFile("ed/give" + std::to_string(n), give);
    if (status) WriteFile("ed/status" + std::to_string(n), std::to_string(status) + "\n");
    if (!during.empty()) WriteFile("ed/during" + std::to_string(n), during);
  }
  std::string Seen(int n) {
    return Exists("ed/seen" + std::to_string(n)) ? ReadFile("ed/seen" + std::to_string(n)) : "";
  }
  int Runs() { return Exists("ed/runs") ? std::stoi(ReadFile("ed/runs")) : 0; }
  std::string Clear(const std::string& file) { return Run({"export", "--with-passwords", Host(file)}).out; }

 private:
  struct Saved {
    std::string name;
    bool had;
    std::string value;
  };
  std::vector<Saved> saved_;
};

std::string Protected(const std::string& title, const std::string& password) {
  MenuItemRec r{};
  r.Title = title;
  r.ProgramName = "PROG";
  r.ProgramExt = "EXE";
  r.Password = password;
  PrepareMenuItem(r);
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

const char kMenuHeader[] =
    "Title\tProgramName\tProgramFile\tProgramExt\tProgramPath\tParameters\tPassword\tPauseOnReturn\n";

std::string Line(const std::string& title, const std::string& password, const std::string& ext = "EXE") {
  return title + "\tPROG\tPROG." + ext + "\t" + ext + "\t\t\t" + password + "\t\n";
}

}  // namespace

TEST_F(RecordsEditTest, AGoodEditIsImportedAndEveryPasswordStaysWithItsRecord) {
  WriteFile("KESTRAVO.DBF",
            Protected("ALPHA", "secret") + Protected("BRAVO", "hidden") + Protected("CHARLIE", ""));
  // Reordered, one password kept by its number, one typed anew, a record added.
  Round(1, std::string(kMenuHeader) + Line("CHARLIE", "") + Line("ALPHA", "*1") + Line("BRAVO", "fresh") +
               Line("DELTA", ""));
  Ran r = Run({"edit", Host("KESTRAVO.DBF")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Runs(), 1);
  EXPECT_EQ(Seen(1),
            std::string(kMenuHeader) + Line("ALPHA", "*1") + Line("BRAVO", "*2") + Line("CHARLIE", ""));
  EXPECT_EQ(ReadFile("ed/args1").substr(0, 7), "--wait ");
  EXPECT_EQ(ReadFile("ed/mode1"), "600\n");
  EXPECT_EQ(Clear("KESTRAVO.DBF"), std::string(kMenuHeader) + Line("CHARLIE", "") + Line("ALPHA", "secret") +
                                       Line("BRAVO", "fresh") + Line("DELTA", ""));
  EXPECT_EQ(Mode("KESTRAVO.DBF"), 0600);
  EXPECT_EQ(Names("tmp"), std::vector<std::string>{});

  // Asked for, the passwords are in the text as they are.
  Round(2, std::string(kMenuHeader) + Line("ALPHA", "*1"));
  r = Run({"edit", "--with-passwords", Host("KESTRAVO.DBF")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(Seen(2).find(Line("ALPHA", "secret")), std::string::npos) << Seen(2);
  EXPECT_EQ(Clear("KESTRAVO.DBF"), std::string(kMenuHeader) + Line("ALPHA", "*1"));
}

TEST_F(RecordsEditTest, AWrongLineComesBackWithItsMessageOnTheLineItNames) {
  WriteFile("KESTRAVO.DBF", Protected("ALPHA", "secret"));
  Round(1,
        std::string(kMenuHeader) + Line("ALPHA", "*1") + Line("BRAVO", "", "EXEC") + Line("CHARLIE", "*7"));
  // The second round mends both lines where they stand, the messages left on top.
  Round(2, "", 0, "sed -i 's/EXEC/EXE/g; s/\\*7//' \"$file\"\n");
  Ran r = Run({"edit", Host("KESTRAVO.DBF")});
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(Runs(), 2);
  std::string seen = Seen(2);
  ASSERT_EQ(seen.substr(0, 2), "# ") << seen;
  std::vector<std::string> lines;
  std::istringstream in(seen);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Each message names the line of the reopened text that holds the fault.
  struct Fault {
    std::string title, message;
  } faults[] = {{"BRAVO", "(ProgramExt): 4 characters, at most 3 fit"},
                {"CHARLIE", "(Password): \"*7\" keeps the password of record 7, and it has none"}};
  for (const Fault& f : faults) {
    size_t at = 0;
    while (at < lines.size() && lines[at].rfind(f.title + "\t", 0) != 0) ++at;
    ASSERT_LT(at, lines.size()) << seen;
    std::string named = "line " + std::to_string(at + 1) + ", column ";
    size_t m = seen.find(named);
    ASSERT_NE(m, std::string::npos) << named << "\n" << seen;
    EXPECT_NE(seen.substr(m, seen.find('\n', m) - m).find(f.message), std::string::npos) << seen;
  }
  EXPECT_EQ(Clear("KESTRAVO.DBF"),
            std::string(kMenuHeader) + Line("ALPHA", "secret") + Line("BRAVO", "") + Line("CHARLIE", ""));
  EXPECT_EQ(Names("tmp"), std::vector<std::string>{});
}

TEST_F(RecordsEditTest, NothingIsWrittenUnlessATextImports) {
  std::string good = std::string(kMenuHeader) + Line("NEW", "");
  std::string bad = std::string(kMenuHeader) + Line("NEW", "", "EXEC");
  struct Case {
    const char* what;
    std::string give1;
    int status1;
    std::string during1;
    const char* visual;  // else the stand-in
    int code;            // -1: ended by the signal
    std::string said;
    int runs;
  } cases[] = {
      {"left as it was", "", 0, "", nullptr, 0, "unchanged, nothing written", 1},
      {"a wrong line, then left as it was", bad, 0, "", nullptr, 1,
       "(ProgramExt): 4 characters, at most 3 fit", 2},
      {"the editor fails", good, 3, "", nullptr, 1, "ended with status 3: nothing written", 1},
      {"the editor is killed", good, 0, "kill -KILL $$\n", nullptr, 1,
       "ended by signal 9 (SIGKILL): nothing written", 1},
      {"no such editor", "", 0, "", "/nonexistent/editor --wait", 1,
       "cannot start the editor /nonexistent/editor", 0},
      {"told to end while the editor runs", good, 0, "kill -TERM $PPID; exec sleep 30\n", nullptr, -1,
       "told to end: nothing written", 1},
  };
  int k = 0;
  for (const Case& c : cases) {
    std::string dir = "d" + std::to_string(k++);
    MakeDir(dir);
    std::string before = Protected("OLD", "secret");
    WriteFile(dir + "/KESTRAVO.DBF", before);
    timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Host(dir + "/KESTRAVO.DBF").c_str(), old, 0), 0);
    struct stat was;
    ASSERT_EQ(stat(Host(dir + "/KESTRAVO.DBF").c_str(), &was), 0);
    for (const char* f : {"runs", "give1", "status1", "during1", "seen1", "seen2"})
      unlink(Host(std::string("ed/") + f).c_str());
    Round(1, c.give1, c.status1, c.during1);
    if (c.visual) Set("VISUAL", c.visual);
    Ran r = Run({"edit", Host(dir + "/KESTRAVO.DBF")});
    if (c.visual) Set("VISUAL", Host("ed/editor.sh"));

    EXPECT_EQ(r.code, c.code) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(Runs(), c.runs) << c.what;
    EXPECT_EQ(ReadFile(dir + "/KESTRAVO.DBF"), before) << c.what;
    struct stat now;
    ASSERT_EQ(stat(Host(dir + "/KESTRAVO.DBF").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino) << c.what;
    EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec) << c.what;
    EXPECT_EQ(Names(dir), std::vector<std::string>{"KESTRAVO.DBF"}) << c.what;
    EXPECT_EQ(Names("tmp"), std::vector<std::string>{}) << c.what;
  }

  // A file that is not there is not made for a text left as it was.
  for (const char* f : {"runs", "give1", "status1", "during1"}) unlink(Host(std::string("ed/") + f).c_str());
  Ran r = Run({"edit", Host("PALUDINE.DBF")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Seen(1),
            "DocumentName\tProgramName\tDocumentDir\tProgramPath\tProgramParameters\tPassword\tProgramFile"
            "\tSpaceAfterParameter\n");
  EXPECT_FALSE(Exists("PALUDINE.DBF"));
}

TEST_F(RecordsEditTest, AFileChangedWhileTheEditorRanIsNotWrittenOverUnasked) {
  WriteFile("KESTRAVO.DBF", Protected("ALPHA", ""));
  std::string mine = std::string(kMenuHeader) + Line("MINE", "");
  // Another program adds a record while the text is open; the text comes
  // back saying so, and is written only when saved again with a change.
  Round(1, mine, 0,
        "'" KESTRAVO_RECORDS_BIN "' add '" + Host("KESTRAVO.DBF") +
            "' Title=THEIRS ProgramName=P ProgramExt=E\n");
  Ran r = Run({"edit", Host("KESTRAVO.DBF")});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("changed by another program while you edited it"), std::string::npos) << r.err;
  EXPECT_EQ(Runs(), 2);
  EXPECT_EQ(Seen(2).substr(0, 2), "# ");
  EXPECT_EQ(std::string(WithoutComments(Seen(2))), mine);
  EXPECT_NE(Clear("KESTRAVO.DBF").find("THEIRS"), std::string::npos);

  unlink(Host("ed/runs").c_str());
  Round(2, mine);  // the notes taken out
  r = Run({"edit", Host("KESTRAVO.DBF")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Clear("KESTRAVO.DBF"), mine);
}

TEST_F(RecordsEditTest, TheEditorIsVisualElseEditorWithItsArguments) {
  std::string editor = Host("ed/editor.sh");
  struct Case {
    const char* visual;
    std::string editorVar;
    std::string args;  // before the file
  } cases[] = {
      {"", editor + " --from-editor", "--from-editor "},
      {nullptr, editor + "  -a  -b ", "-a -b "},
      {"  ", editor + " -e", "-e "},
  };
  for (const Case& c : cases) {
    unlink(Host("ed/runs").c_str());
    Set("VISUAL", c.visual);
    Set("EDITOR", c.editorVar);
    Ran r = Run({"edit", Host("KESTRAVO.DBF")});
    EXPECT_EQ(r.code, 0) << r.err;
    std::string args = ReadFile("ed/args1");
    EXPECT_EQ(args.substr(0, c.args.size()), c.args) << args;
    EXPECT_EQ(args.substr(c.args.size(), Host("tmp/kestravo-records-").size()), Host("tmp/kestravo-records-"))
        << args;
  }
}
