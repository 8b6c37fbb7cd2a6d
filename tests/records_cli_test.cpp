// kestravo-records as a user runs it: the real program on real files, beside
// the launcher's own code on copies of the same files.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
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
#include "data/link_file.h"
#include "data/menu_file.h"
#include "data/pick_entries.h"
#include "data/record_file.h"
#include "kept_environment.h"
#include "state/globals.h"
#include "test_support.h"

// The child gets this process's environment through this pointer, as it stands when posix_spawn
// runs. A variable set with Set counts for a program started after it, not for one already
// running.
extern char** environ;

namespace {

// How one run ended. A normal exit fills code and leaves signal 0; an end by a signal fills signal
// and leaves code at -1. Both stay as they are when the program could not be started, so a test
// that expects -1 should check the signal or the message too.
struct Ran {
  int code = -1;   // the exit status, or -1
  int signal = 0;  // the signal that ended it
  std::string out, err;
};

// Runs the program with its three standard streams tied to files named after a slot: ioN.in,
// ioN.out and ioN.err. Start and Wait go in pairs with the same slot number, and programs that run
// at the same time need different slots, or they would write over each other's files. Run is the
// pair for a single program and takes slot 0. Set changes the environment that later children get,
// and TearDown puts it back.
class RecordsCliTest : public LauncherTest {
 protected:
  // Starts kestravo-records with input on its standard input; Wait collects it.
  pid_t Start(const std::vector<std::string>& args, const std::string& input, int slot) {
    // The spawn actions need a full host path, while WriteFile and ReadFile take names relative to
    // the test's root. That is why the slot's name is built in both forms.
    std::string base = Host("io" + std::to_string(slot));
    WriteFile("io" + std::to_string(slot) + ".in", input);
    std::vector<std::string> all = {KESTRAVO_RECORDS_BIN};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of all, so all must not grow or change from here until
    // the spawn has returned. The array has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Files instead of pipes: the child cannot block on a full pipe, the test need not read while
    // it runs, and a test can still look at ioN.err before the program has ended.
    posix_spawn_file_actions_addopen(&fa, 0, (base + ".in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, (base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, (base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The ending signals as a shell gives them, whatever the test runner ignores.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
    posix_spawnattr_setsigdefault(&attr, &ending);
    // Without this flag the signal set above has no effect. An ignored signal stays ignored across
    // an exec, so under a runner started with nohup a SIGHUP sent by a test might not end the
    // child.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // posix_spawn returns the error number itself and does not promise a usable pid on failure.
    // The result is therefore turned into -1 below, which Wait takes as nothing to wait for.
    int r = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    EXPECT_EQ(r, 0) << "cannot start " << argv[0];
    return r == 0 ? pid : -1;
  }

  // Collects the child first and reads its output afterwards, so both texts are complete. A pid of
  // -1 skips the wait and gives a Ran whose code is -1.
  Ran Wait(pid_t pid, int slot) {
    Ran ran;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
      if (WIFEXITED(status)) ran.code = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) ran.signal = WTERMSIG(status);
    }
    std::string base = "io" + std::to_string(slot);
    ran.out = ReadFile(base + ".out");
    ran.err = ReadFile(base + ".err");
    // Frees the slot for the next Start and leaves no stream files among those the test made.
    for (const char* ext : {".in", ".out", ".err"}) unlink(Host(base + ext).c_str());
    return ran;
  }

  // Blocks until the program has ended. A test that must act while the program runs uses Start and
  // Wait itself.
  Ran Run(const std::vector<std::string>& args, const std::string& input = "") {
    return Wait(Start(args, input, 0), 0);
  }

  // Sorted, as readdir promises no order, so the result can be compared with a fixed list. Hidden
  // names are included, so a leftover temporary file with a leading dot shows too. A directory
  // that cannot be opened gives an empty list, the same as an empty directory.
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

  // Follows a symbolic link and so gives the mode of the file behind it. The result holds the
  // permission, set-id and sticky bits; -1 means there is nothing to look at.
  int Mode(const std::string& rel) {
    struct stat st;
    return stat(Host(rel).c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  }

  // Puts back what Set changed, so the next test in this process does not start with this test's
  // TMPDIR, PATH or editor.
  void TearDown() override {
    env_.Restore();
    LauncherTest::TearDown();
  }
  // Sets (or, given nullptr, unsets) a variable until the test ends.
  void Set(const std::string& name, const char* value) { env_.Set(name, value); }
  // A nullptr or a literal picks the overload above, because a conversion to a pointer is
  // preferred to building a string. Unsetting with nullptr therefore does not end up here.
  void Set(const std::string& name, const std::string& value) { env_.Set(name, value); }

 private:
  KeptEnvironment env_;
};

// A menu item as the editor writes it: zero bytes, the fields, prepared.
std::string Item(const std::string& title, const std::string& name = "PROG", const std::string& ext = "EXE") {
  // The braces clear the whole record, so the bytes behind each short text are zero. The tests
  // rely on that when they compare whole files byte by byte with what the program wrote.
  MenuItemRec r{};
  r.Title = title;
  r.ProgramName = name;
  r.ProgramExt = ext;
  PrepareMenuItem(r);
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

}  // namespace

// The target starts with two records, seven stray bytes and mode 0644. Afterwards it must hold the
// 174 bytes of one record and have mode 0600: the old records and the partial tail are gone, not
// kept behind the new one.
TEST_F(RecordsCliTest, ImportReplacesTheWholeFileOwnerOnlyThroughItsLink) {
  MakeDir("data");
  WriteFile("data/items.bin", Item("OLD ONE") + Item("OLD TWO") + "partial", 0644);
  ASSERT_EQ(symlink("data/items.bin", Host("KESTRAVO.DBF").c_str()), 0);

  Ran r = Run({"import", Host("KESTRAVO.DBF")}, "Title\tProgramName\tProgramExt\nNEW\tPROG\tEXE\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile("data/items.bin"), Item("NEW"));
  EXPECT_EQ(Mode("data/items.bin"), 0600);
  struct stat st;
  // lstat looks at the link itself. A program that renamed its new file onto the given path, and
  // not onto the link's target, would leave a plain file here and fail the next check.
  ASSERT_EQ(lstat(Host("KESTRAVO.DBF").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Names("data"), std::vector<std::string>{"items.bin"});  // no temporary file left
}

// A link to nothing is not followed to make the file it names (another
// user's link could name a file of this one's elsewhere).
TEST_F(RecordsCliTest, AMissingFileIsNotMadeThroughALinkToNothing) {
  MakeDir("data");
  ASSERT_EQ(symlink(Host("data/made.bin").c_str(), Host("KESTRAVO.DBF").c_str()), 0);
  // add and import both make a missing file when the path is free, so both have to be tried. The
  // text is there for import; add has its fields in the arguments.
  for (std::vector<std::string> args : {std::vector<std::string>{"add", Host("KESTRAVO.DBF"), "Title=NEW",
                                                                 "ProgramName=VIM", "ProgramExt=EXE"},
                                        std::vector<std::string>{"import", Host("KESTRAVO.DBF")}}) {
    SCOPED_TRACE(args[0]);
    Ran r = Run(args, "Title\tProgramName\tProgramExt\nNEW\tVIM\tEXE\n");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
    // The directory is the place the link points into, so an empty list shows that the target was
    // not made, whatever the exit code said.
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

  // A refused import or add must not leave a new empty file behind. The first fault is an unknown
  // column, the second a record that lacks a field it needs.
  r = Run({"import", Host("PALUDINE.DBF")}, "DocumentName\tNope\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(Exists("PALUDINE.DBF"));
  r = Run({"add", Host("PALUDINE.DBF"), "DocumentName=A.TXT"});  // no ProgramName
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(Exists("PALUDINE.DBF"));
}

// Exports a file, imports the text over it and exports again. Equal texts show that no visible
// value was lost, even for a record full of bytes that no form would write.
TEST_F(RecordsCliTest, ExportAndImportThroughTheProgramKeepEveryRecord) {
  MenuItemRec junk;
  std::string fill(sizeof junk, '\xEE');
  // Fields not assigned below, such as ProgramExt, keep 0xEE as their length byte. That is 238,
  // far beyond their capacity, and counts as the full capacity, so they read as a run of 0xEE
  // characters.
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
  // The first and the last record must come back byte for byte: they take bytes 0 to 173 and bytes
  // 348 (2 * 174) to the end. The middle one is left out, since the junk behind its texts is not
  // in the exported text and cannot return; for it the equal exports above are the check.
  EXPECT_EQ(now.substr(0, 174), file.substr(0, 174));
  EXPECT_EQ(now.substr(348), file.substr(348));
}

// The launcher's own AddRecord serves as the measure. Each case is set up twice, the launcher adds
// to one copy and the program to the other, and then the record number and every byte of the two
// files must agree.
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
    // The t directory is the program's and the l directory the launcher's. The launcher's code
    // takes a DOS path, and drive C: stands for the test's root, so C:\l0\KESTRAVO.DBF is the file
    // written as l0/KESTRAVO.DBF.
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

    // The launcher's copy was given the password as pw. The blank before it on this command line
    // must make no difference, or the byte comparison below fails.
    Ran r = Run({"add", Host(mine + "/KESTRAVO.DBF"), "Title=NEW", "ProgramName=VIM", "ProgramExt=EXE",
                 "Password= pw"});
    EXPECT_EQ(r.code, 0) << c.what << ": " << r.err;
    // The number goes to standard output alone on a line, so a script can use it directly.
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
  // Steps of 5 through 8 titles visit each of them before one repeats: 0, 5, 2, 7, 4, 1, 6, 3. The
  // 203 records are 25 such rounds and three more, so equal titles lie far apart in the file and a
  // wrong order among equals shows.
  for (int i = 0; i < 203; ++i) file += Item(titles[(i * 5) % 8]);
  WriteFile("KESTRAVO.DBF", file);

  // Fills the launcher's global pick list, PickEntries and PickCount, from the same file. The
  // sorted output is compared with that list, not with an order worked out here, so it also has to
  // stop where the list stops.
  LoadEntries("C:\\KESTRAVO.DBF", kMenuItemKind);
  std::string expect;
  // The entries count from 1. The text of an entry starts with two blanks that belong to the list
  // on the screen and not to the title, so substr(2) takes them off.
  for (int i = 1; i <= PickCount; ++i)
    expect += std::to_string(PickEntries[i].record) + "\t" + PickEntries[i].text.str().substr(2) + "\n";
  Ran sorted = Run({"list", "--sorted", Host("KESTRAVO.DBF")});
  EXPECT_EQ(sorted.code, 0) << sorted.err;
  // The one non-ASCII title comes out in UTF-8.
  size_t at;
  while ((at = expect.find('\x8E')) != std::string::npos) expect.replace(at, 1, "\u00C4");
  EXPECT_EQ(sorted.out, expect);

  // Without --sorted the whole file is listed, the records with empty titles included, and each
  // line's number must be one more than the last, up to 203.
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

// The file does not exist at first, so the twelve programs compete both to make it and to append
// to it. All are started before the first is waited for, each with its own slot.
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
  // Twelve records of 174 bytes make 2088. A smaller file would mean that two writers took the
  // same place, a larger one that a gap or a partial record was left.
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
  // The order in which the programs got their turn is open, so both sides are sorted. Sorting the
  // wanted names matters as well: as text, T10 comes before T2.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

// The exit code tells the kinds of failure apart: 2 when the command line itself is wrong, 1 when
// it is right but the file cannot be used. DIR.CFG is a directory whose name does give a kind, so
// it gets past the command line and fails at reading.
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
    // On any failure standard output stays empty, so a script does not take an error for data. The
    // 18 characters compared are the program's name, a colon and a blank.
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
    // The loop over the arguments does nothing but leave the last one, the file to edit, in $file.
    // duringN is sourced, not started, so $$ in it is the editor and $PPID the program that
    // started it, and it runs before giveN is written. giveN goes in with cat, which keeps the
    // same file and its mode.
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
    // The editor's file then lands in a directory of the test's own, where a leftover can be seen
    // by listing it.
    Set("TMPDIR", Host("tmp"));
    Set("VISUAL", Host("ed/editor.sh") + " --wait");
    // A value from the user's own environment must not decide which editor a test runs.
    Set("EDITOR", nullptr);
  }
  // An empty text or a zero status writes no file, but it does not remove one from an earlier call
  // either. A test that runs edit again must unlink what it no longer wants. The round number goes
  // on counting over several runs until ed/runs is removed.
  void Round(int n, const std::string& give, int status = 0, const std::string& during = "") {
    if (!give.empty()) WriteFile("ed/give" + std::to_string(n), give);
    if (status) WriteFile("ed/status" + std::to_string(n), std::to_string(status) + "\n");
    if (!during.empty()) WriteFile("ed/during" + std::to_string(n), during);
  }
  // Gives an empty text when that round did not take place, so a comparison fails with a message
  // instead of a missing file.
  std::string Seen(int n) {
    return Exists("ed/seen" + std::to_string(n)) ? ReadFile("ed/seen" + std::to_string(n)) : "";
  }
  int Runs() { return Exists("ed/runs") ? std::stoi(ReadFile("ed/runs")) : 0; }
  // The file as text with its passwords readable. The exit code is not looked at here; a failed
  // export shows as a text that does not match.
  std::string Clear(const std::string& file) { return Run({"export", "--with-passwords", Host(file)}).out; }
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

// One exported line with all eight columns in the header's order. Line("ALPHA", "*1") gives ALPHA,
// PROG, PROG.EXE, EXE, two empty columns, *1 and an empty last column. A longer ext changes both
// the third and the fourth column.
std::string Line(const std::string& title, const std::string& password, const std::string& ext = "EXE") {
  return title + "\tPROG\tPROG." + ext + "\t" + ext + "\t\t\t" + password + "\t\n";
}

}  // namespace

// The number after the star is the record's place in the file as it was opened, not its line in
// the edited text. ALPHA moves from first to second and still gets secret back through *1, while
// the password typed for BRAVO replaces hidden.
TEST_F(RecordsEditTest, AGoodEditIsImportedAndEveryPasswordStaysWithItsRecord) {
  WriteFile("KESTRAVO.DBF",
            Protected("ALPHA", "secret") + Protected("BRAVO", "hidden") + Protected("CHARLIE", ""));
  // Reordered, one password kept by its number, one typed anew, a record added.
  Round(1, std::string(kMenuHeader) + Line("CHARLIE", "") + Line("ALPHA", "*1") + Line("BRAVO", "fresh") +
               Line("DELTA", ""));
  Ran r = Run({"edit", Host("KESTRAVO.DBF")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Runs(), 1);
  // CHARLIE has no password, so its column is empty and not *3. The user can tell from the text
  // which records are protected.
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
  // In this mode a star and a number have no special meaning: *1 is stored as the password itself,
  // as the last comparison shows. The editor's count was not reset, so this run is round 2.
  r = Run({"edit", "--with-passwords", Host("KESTRAVO.DBF")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(Seen(2).find(Line("ALPHA", "secret")), std::string::npos) << Seen(2);
  EXPECT_EQ(Clear("KESTRAVO.DBF"), std::string(kMenuHeader) + Line("ALPHA", "*1"));
}

// Two faults in one text must both be reported at once. The notes put on top push the records
// down, so the line numbers in the messages have to count those notes as well, or they would send
// the user to the wrong line.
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
  // Finds where the record stands in the reopened text and builds the message's start from that
  // place. The index counts from 0 and the messages from 1, hence at + 1.
  for (const Fault& f : faults) {
    size_t at = 0;
    while (at < lines.size() && lines[at].rfind(f.title + "\t", 0) != 0) ++at;
    ASSERT_LT(at, lines.size()) << seen;
    std::string named = "line " + std::to_string(at + 1) + ", column ";
    size_t m = seen.find(named);
    ASSERT_NE(m, std::string::npos) << named << "\n" << seen;
    EXPECT_NE(seen.substr(m, seen.find('\n', m) - m).find(f.message), std::string::npos) << seen;
  }
  // The notes were still on top when the second text was saved, so this also shows that lines
  // starting with # are not taken for records.
  EXPECT_EQ(Clear("KESTRAVO.DBF"),
            std::string(kMenuHeader) + Line("ALPHA", "secret") + Line("BRAVO", "") + Line("CHARLIE", ""));
  EXPECT_EQ(Names("tmp"), std::vector<std::string>{});
}

// Each case ends without a write, for a different reason, and the file is then checked in three
// ways: its bytes, its inode and its time. In the last case the editor signals its parent and
// becomes a sleep, so the program is told to end while it still waits for the editor.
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
    // A time far in the past makes any later write visible, even one of the same bytes within the
    // same second. The inode number catches a replacement by rename that copies the old time.
    timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Host(dir + "/KESTRAVO.DBF").c_str(), old, 0), 0);
    struct stat was;
    ASSERT_EQ(stat(Host(dir + "/KESTRAVO.DBF").c_str(), &was), 0);
    for (const char* f : {"runs", "give1", "status1", "during1", "seen1", "seen2"})
      unlink(Host(std::string("ed/") + f).c_str());
    // The files of the case before have just been removed, so an empty give1 here really means
    // that the editor leaves the text alone.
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
  // The editor is still started for a missing file and gets the header line alone. The kind, and
  // with it the columns, comes from the file's name.
  Ran r = Run({"edit", Host("PALUDINE.DBF")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Seen(1),
            "DocumentName\tProgramName\tDocumentDir\tProgramPath\tProgramParameters\tPassword\tProgramFile"
            "\tSpaceAfterParameter\n");
  EXPECT_FALSE(Exists("PALUDINE.DBF"));
}

// The other program's add runs inside round 1, before the editor saves its text. The edit must
// notice that the file is no longer the one it read, and must not drop THEIRS without asking.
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
  // With its notes removed the reopened text is exactly what the user had saved, so no typing is
  // lost by the refusal.
  EXPECT_EQ(std::string(WithoutComments(Seen(2))), mine);
  EXPECT_NE(Clear("KESTRAVO.DBF").find("THEIRS"), std::string::npos);

  // Counting starts again at round 1, whose files are still there: the other program adds a record
  // once more and the same refusal follows. This time round 2 saves a text that differs from the
  // one it was given, which counts as the user's consent.
  unlink(Host("ed/runs").c_str());
  Round(2, mine);  // the notes taken out
  r = Run({"edit", Host("KESTRAVO.DBF")});
  EXPECT_EQ(r.code, 0) << r.err;
  // The consent covers the whole file: the other program's records are gone and the edited text
  // alone is left.
  EXPECT_EQ(Clear("KESTRAVO.DBF"), mine);
}

// An empty VISUAL, an unset one and one of blanks all let EDITOR decide. The value is split at
// blanks, and runs of blanks make no empty arguments: "  -a  -b " gives -a and -b, with the file's
// path as the last argument.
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

namespace {

// Looks at the link itself, not at what it points to. When there is nothing at that path the test
// is marked as failed and a cleared structure is returned. The word struct is needed since stat is
// also the name of a function.
struct stat StatOf(const std::string& host) {
  struct stat st = {};
  EXPECT_EQ(lstat(host.c_str(), &st), 0) << host;
  return st;
}

// The line of text that follows the words in the text, to its end.
std::string After(const std::string& text, const std::string& words) {
  // Words that are not found give an empty text, so callers check the result before they cut a
  // path out of it.
  size_t at = text.find(words);
  if (at == std::string::npos) return "";
  at += words.size();
  return text.substr(at, text.find('\n', at) - at);
}

}  // namespace

// What is no regular file, or more than a file of records can be, is refused
// with a message before it is read, locked, written or opened in the editor.
TEST_F(RecordsEditTest, FilesTooLargeOrNoFilesAtAllAreRefusedWithAMessage) {
  MakeDir("big");
  WriteFile("big/KESTRAVO.DBF", "");
  // 100 << 30 is 107374182400, the number the messages must show. The cast comes first because the
  // shift would overflow a 32-bit int.
  ASSERT_EQ(truncate(Host("big/KESTRAVO.DBF").c_str(), off_t(100) << 30), 0);  // sparse: no disk spent
  MakeDir("fifo");
  // Opening a FIFO to read blocks until a writer comes. A program that opened it like a plain file
  // would hang here instead of failing with a message.
  ASSERT_EQ(mkfifo(Host("fifo/KESTRAVO.DBF").c_str(), 0600), 0);
  MakeDir("dangling");
  ASSERT_EQ(symlink(Host("dangling/nothing").c_str(), Host("dangling/KESTRAVO.DBF").c_str()), 0);
  std::string text = "Title\tProgramName\tProgramExt\nNEW\tP\tE\n";
  Round(1, std::string(kMenuHeader) + Line("NEW", ""));
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"list", Host("big/KESTRAVO.DBF")}, "too large: 107374182400 bytes"},
      {{"export", Host("big/KESTRAVO.DBF")}, "too large: 107374182400 bytes"},
      {{"add", Host("big/KESTRAVO.DBF"), "Title=NEW", "ProgramName=P", "ProgramExt=E"}, "too large"},
      {{"import", Host("big/KESTRAVO.DBF")}, "too large"},
      {{"edit", Host("big/KESTRAVO.DBF")}, "too large"},
      {{"list", Host("fifo/KESTRAVO.DBF")}, "not a plain file"},
      {{"add", Host("fifo/KESTRAVO.DBF"), "Title=NEW", "ProgramName=P", "ProgramExt=E"}, "not a plain file"},
      {{"import", Host("fifo/KESTRAVO.DBF")}, "not a plain file"},
      {{"edit", Host("fifo/KESTRAVO.DBF")}, "not a plain file"},
      {{"export", "--kind", "menu", "/dev/zero"}, "not a plain file"},
      {{"edit", Host("dangling/KESTRAVO.DBF")}, "a symbolic link to nothing"},
  };
  // Each command gets the same input, so import has a valid text and is refused for the file
  // alone. /dev/zero needs --kind because its name gives none.
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    Ran r = Run(c.args, text);
    EXPECT_EQ(r.code, 1) << shown << r.err;
    EXPECT_EQ(r.signal, 0) << shown;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << shown << r.err;
    EXPECT_TRUE(r.out.empty()) << shown;
  }
  EXPECT_EQ(Runs(), 0);  // no typing was spent on a file that cannot take it
  EXPECT_EQ(StatOf(Host("big/KESTRAVO.DBF")).st_size, off_t(100) << 30);
  EXPECT_TRUE(S_ISFIFO(StatOf(Host("fifo/KESTRAVO.DBF")).st_mode));
  for (const char* dir : {"big", "fifo"}) EXPECT_EQ(Names(dir), std::vector<std::string>{"KESTRAVO.DBF"});
  EXPECT_EQ(Names("dangling"), std::vector<std::string>{"KESTRAVO.DBF"});
  EXPECT_EQ(Names("tmp"), std::vector<std::string>{});
}

// Another program holds the file locked: a writer says it waits, waits as
// long as the launcher would, and an ending signal ends the wait at once;
// either way nothing is written, and the text an edit came back with is kept
// where the user is told.
TEST_F(RecordsEditTest, ALockHeldByAnotherProgramIsWaitedForABoundedTimeOrUntilASignal) {
  MakeDir("locked");
  std::string file = Host("locked/KESTRAVO.DBF");
  std::string before = Protected("OLD", "secret");
  WriteFile("locked/KESTRAVO.DBF", before);
  timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
  // A reader's lock: the edit reads the file, and every writer has to wait.
  int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // flock sets separate opens of a file against each other, and each child opens it by itself, so
  // this lock stops them although they are children of the holder. It lasts until the descriptor
  // is closed at the end, over all the cases.
  ASSERT_EQ(flock(held, LOCK_SH), 0);
  std::string mine = std::string(kMenuHeader) + Line("MINE", "");
  std::vector<std::string> add = {"add", file, "Title=NEW", "ProgramName=P", "ProgramExt=E"};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int sig;  // 0: none comes
  } cases[] = {
      {"add, SIGTERM", add, SIGTERM},
      {"import, Ctrl-C", {"import", file}, SIGINT},
      {"edit, SIGHUP once the editor has ended", {"edit", file}, SIGHUP},
      {"edit, Ctrl-C once the editor has ended", {"edit", file}, SIGINT},
      {"edit, no signal: the wait ends by itself", {"edit", file}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : {"runs", "give1"}) unlink(Host(std::string("ed/") + f).c_str());
    Round(1, mine);
    // Started without waiting, as the signal has to arrive in the middle of the run. Slot 0 is
    // what makes io0.err the file to watch below.
    pid_t pid = Start(c.args, "Title\tProgramName\tProgramExt\nNEW\tP\tE\n", 0);
    ASSERT_GT(pid, 0);
    if (c.sig) {
      // Until it says it waits (or ends without a wait, which the checks below catch).
      siginfo_t info = {};
      // WNOWAIT looks at the child without collecting it, so Wait can still do that afterwards,
      // and si_pid stays 0 as long as the child runs. If the child has already ended, the loop
      // stops and the kill still finds its pid, which is not given away before the child is
      // collected.
      while (ReadFile("io0.err").find("waiting up to 3 seconds") == std::string::npos &&
             waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0)
        usleep(10000);
      ASSERT_EQ(kill(pid, c.sig), 0);
    }
    Ran r = Wait(pid, 0);
    EXPECT_NE(r.err.find("locked by another program; waiting up to 3 seconds"), std::string::npos) << r.err;
    if (c.sig) {
      // The program prints its message and then ends by the signal itself, not with an exit code,
      // so a calling shell sees a real interruption.
      EXPECT_EQ(r.signal, c.sig) << r.err;
      EXPECT_NE(r.err.find("told to end while waiting for another program"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.code, 1) << r.err;
      EXPECT_NE(r.err.find("held locked by another program for 3 seconds"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadFile("locked/KESTRAVO.DBF"), before);
    EXPECT_EQ(StatOf(file).st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(Names("locked"), std::vector<std::string>{"KESTRAVO.DBF"});
    // An edit holds text the user has typed, so that text must survive the failed write. add and
    // import were given theirs from outside and keep no copy.
    if (c.args[0] == "edit") {
      EXPECT_EQ(Runs(), 1);
      std::string kept = After(r.err, "nothing written; your text is kept in ");
      EXPECT_EQ(kept.substr(0, Host("tmp/kestravo-records-").size()), Host("tmp/kestravo-records-")) << r.err;
      // The message names a full path, while ReadFile wants one relative to the root, so the root
      // and the slash after it are cut off. The kept text must be what the user saved, without
      // notes.
      EXPECT_EQ(kept.empty() ? "" : ReadFile(kept.substr(root_.size() + 1)), mine);
      // The kept file is meant to stay for the user, so the test removes it itself; after that an
      // empty tmp shows that there was no second leftover.
      if (!kept.empty()) unlink(kept.c_str());
    }
    EXPECT_EQ(Names("tmp"), std::vector<std::string>{});
  }
  close(held);
}

// After the editor, a write that fails keeps the text: here the file's
// directory goes while the editor runs.
TEST_F(RecordsEditTest, AWriteThatFailsAfterTheEditorKeepsTheText) {
  MakeDir("gone");
  WriteFile("gone/KESTRAVO.DBF", Protected("OLD", ""));
  std::string mine = std::string(kMenuHeader) + Line("MINE", "");
  Round(1, mine, 0, "rm -r '" + Host("gone") + "'\n");
  Ran r = Run({"edit", Host("gone/KESTRAVO.DBF")});
  EXPECT_EQ(r.code, 1) << r.err;
  std::string kept = After(r.err, "nothing written; your text is kept in ");
  // An ASSERT, because the next line cuts the root off this path, and substr throws when the text
  // is shorter than that.
  ASSERT_EQ(kept.substr(0, Host("tmp/").size()), Host("tmp/")) << r.err;
  EXPECT_EQ(ReadFile(kept.substr(root_.size() + 1)), mine);
  // The program must not make the missing directory again to get its file written.
  EXPECT_FALSE(Exists("gone"));
}

// Stored by another program, a value wider than the form stays as it is
// through an edit of other fields; typed new, it is refused.
TEST_F(RecordsEditTest, AValueWiderThanTheFormThatTheFileHeldSurvivesAnEdit) {
  MenuItemRec wide{};
  wide.Title = "WIDE";
  wide.ProgramName = "PROG";
  wide.ProgramExt = "EXE";
  // 40 characters fill the field to its capacity in the file but are over the 35 that the form
  // takes. Only a record built directly, as here, can hold such a value.
  wide.Parameters = std::string(40, 'p');
  PrepareMenuItem(wide);
  std::string wideLine = "\tPROG\tPROG.EXE\tEXE\t\t" + std::string(40, 'p') + "\t\t\n";
  // Changes the title and nothing else, in the editor's own file, so the wide value goes back
  // through the import as it came out.
  Round(1, "", 0, "sed -i 's/^WIDE/NARROW/' \"$file\"\n");
  Ran r;
  for (bool withPasswords : {false, true}) {
    SCOPED_TRACE(withPasswords ? "with passwords" : "passwords as numbers");
    unlink(Host("ed/runs").c_str());
    WriteFile("KESTRAVO.DBF", std::string(reinterpret_cast<const char*>(&wide), sizeof wide));
    r = withPasswords ? Run({"edit", "--with-passwords", Host("KESTRAVO.DBF")})
                      : Run({"edit", Host("KESTRAVO.DBF")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Clear("KESTRAVO.DBF"), std::string(kMenuHeader) + "NARROW" + wideLine);
  }

  // Round 1 is to run again but without the sed command, so its file has to go as well. The file
  // of records now holds NARROW with its 40 letters p.
  unlink(Host("ed/runs").c_str());
  unlink(Host("ed/during1").c_str());
  std::string before = ReadFile("KESTRAVO.DBF");
  Round(1, std::string(kMenuHeader) + "NARROW" + wideLine + "NEW\tPROG\tPROG.EXE\tEXE\t\t" +
               std::string(40, 'q') + "\t\t\n");
  // The text comes back with the fault on the line it names; left so, nothing is written.
  r = Run({"edit", Host("KESTRAVO.DBF")});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(Runs(), 2);
  EXPECT_NE(Seen(2).find("line 7, column 6 (Parameters): 40 characters, at most 35 fit"), std::string::npos)
      << Seen(2);
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), before);
}

// The editor's file goes to /tmp unless TMPDIR is an absolute path.
TEST_F(RecordsEditTest, ARelativeOrEmptyTmpdirMeansTmp) {
  // A relative directory would depend on where the program was started, so it counts as little as
  // an empty one.
  for (const char* tmpdir : {"tmp", ""}) {
    SCOPED_TRACE(std::string("TMPDIR=") + tmpdir);
    unlink(Host("ed/runs").c_str());
    Set("TMPDIR", tmpdir);
    Ran r = Run({"edit", Host("KESTRAVO.DBF")});
    EXPECT_EQ(r.code, 0) << r.err;
    // The blank in front matters. The test's own tmp directory may also have a path that contains
    // /tmp/kestravo-records-, and only with the blank does the match show that the argument begins
    // at /tmp.
    EXPECT_NE(ReadFile("ed/args1").find(" /tmp/kestravo-records-"), std::string::npos)
        << ReadFile("ed/args1");
  }
}

// The cases the forms refuse, given to add and import: each is told with its
// field (and line), and the file keeps every byte and its mode.
TEST_F(RecordsCliTest, AddAndImportRefuseWhatTheFormsRefuseAndWriteNothing) {
  MakeDir("m");
  WriteFile("m/KESTRAVO.DBF", Item("KEEP"), 0644);
  LinkRec link{};
  link.DocumentName = "A.TXT";
  link.ProgramName = "VI.EXE";
  std::string linkBytes(reinterpret_cast<const char*>(&link), sizeof link);
  WriteFile("m/PALUDINE.DBF", linkBytes, 0644);
  std::string menu = Host("m/KESTRAVO.DBF"), links = Host("m/PALUDINE.DBF");
  std::string many = "Title\tProgramName\tProgramExt\n";
  for (int i = 0; i <= 65535; ++i) many += "A\tP\tE\n";
  // One character over the 35 that the form takes for these fields, yet within their 40 bytes in
  // the file. It is the form's limit that refuses it, as with the title of 20 characters, for
  // which the file has room for 21.
  const std::string x36(36, 'x');
  struct Case {
    std::vector<std::string> args;
    std::string text;
    std::string said;
  } cases[] = {
      {{"add", menu, "Title=", "ProgramName=P", "ProgramExt=E"}, "", "a menu record in use needs Title"},
      {{"add", menu, "Title=A", "ProgramName=P"}, "", "a menu record in use needs ProgramExt"},
      {{"add", links, "DocumentName=B.TXT"}, "", "a link record in use needs ProgramName"},
      {{"add", menu, "Title=A", "ProgramName=P", "ProgramExt=E", "Parameters=" + x36},
       "",
       "Parameters: 36 characters, at most 35 fit (what the form takes; the file has room for 40"},
      {{"add", menu, "Title=A", "ProgramName=P", "ProgramExt=E", "ProgramPath=" + x36},
       "",
       "ProgramPath: 36"},
      {{"add", menu, "Title=A", "ProgramName=P", "ProgramExt=E", "Password=" + x36}, "", "Password: 36"},
      {{"add", menu, "Title=" + std::string(20, 'T'), "ProgramName=P", "ProgramExt=E"}, "", "Title: 20"},
      {{"add", links, "DocumentName=B.TXT", "ProgramName=VI.EXE",
        "ProgramParameters=" + std::string(26, 'x')},
       "",
       "ProgramParameters: 26 characters, at most 25 fit"},
      {{"import", menu},
       "Title\tProgramName\tProgramExt\nA\tP\tE\n\tP\tE\n",
       "line 3, column 1 (Title): empty, and a menu record in use needs it"},
      {{"import", menu}, "Title\tProgramName\tProgramExt\nA\t\tE\n", "line 2, column 2 (ProgramName): empty"},
      {{"import", menu}, "Title\tProgramName\nA\tP\n", "line 1: no ProgramExt column"},
      {{"import", links}, "DocumentName\tProgramName\n\tVI.EXE\n", "line 2, column 1 (DocumentName): empty"},
      {{"import", menu},
       "Title\tProgramName\tProgramExt\tParameters\nA\tP\tE\t" + x36 + "\n",
       "line 2, column 4 (Parameters): 36 characters, at most 35 fit"},
      {{"import", menu}, many, "line 65537: record 65536, and a file holds at most 65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.said);
    Ran r = Run(c.args, c.text);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  // Checked once after all the cases: a write by any one of them would still show here, since
  // nothing puts the files back in between.
  EXPECT_EQ(ReadFile("m/KESTRAVO.DBF"), Item("KEEP"));
  EXPECT_EQ(ReadFile("m/PALUDINE.DBF"), linkBytes);
  EXPECT_EQ(Mode("m/KESTRAVO.DBF"), 0644);  // a write would have made it the owner's only
  EXPECT_EQ(Names("m"), (std::vector<std::string>{"KESTRAVO.DBF", "PALUDINE.DBF"}));
}

// A bare name is looked for as the launcher looks for its files, and the
// tool says where it read or wrote.
TEST_F(RecordsCliTest, ABareNameIsFoundWhereTheLauncherFindsItAndTheToolSaysWhere) {
  Set("PATH", Host("nowhere"));  // nothing of that name along the path
  std::vector<std::string> add = {"add", "KESTRAVO.DBF", "Title=NEW", "ProgramName=P", "ProgramExt=E"};
  // Each case gets its own work and config directories. The said text holds a verb and a path,
  // such as "read work/kestravo.dbf", and both must turn up in the message with the path written
  // out in full.
  struct Case {
    const char* what;
    bool perUserDir;
    bool inPerUser;
    const char* here;  // the name of a file in the current directory
    std::vector<std::string> args;
    int code;
    std::string said;  // relative to the case's directory; empty: a path not found
  } cases[] = {
      {"the per-user directory's",
       true,
       true,
       nullptr,
       {"list", "KESTRAVO.DBF"},
       0,
       "read config/kestravo/KESTRAVO.DBF"},
      {"the current directory's first, in any letter case",
       true,
       true,
       "kestravo.dbf",
       {"list", "KESTRAVO.DBF"},
       0,
       "read work/kestravo.dbf"},
      {"a new one in the per-user directory", true, false, nullptr, add, 0,
       "wrote config/kestravo/KESTRAVO.DBF"},
      {"a new one here without a per-user directory", false, false, nullptr, add, 0,
       "wrote work/KESTRAVO.DBF"},
      {"a name with a directory is taken as given", true, true, nullptr, {"list", "./KESTRAVO.DBF"}, 1, ""},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = "case" + std::to_string(k++);
    MakeDir(dir);
    MakeDir(dir + "/work");
    MakeDir(dir + "/config");
    if (c.perUserDir) MakeDir(dir + "/config/kestravo");
    if (c.inPerUser) WriteFile(dir + "/config/kestravo/KESTRAVO.DBF", Item("THEIRS"));
    if (c.here) WriteFile(dir + "/work/" + c.here, Item("HERE"));
    // Points the per-user directory at this case's config, and the next line moves into work, so
    // both places a bare name can lead to are the case's own.
    Set("XDG_CONFIG_HOME", Host(dir + "/config"));
    Cd(dir + "/work");
    Ran r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    // A file of that name does exist in the per-user directory, so the failure shows that ./ turns
    // the search off.
    if (c.said.empty()) {
      EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
      continue;
    }
    // Splits said at its blank: "read work/kestravo.dbf" gives the verb read and the path
    // work/kestravo.dbf. The line is expected on standard error, so the listing on standard output
    // stays clean for other programs.
    std::string where = c.said.substr(c.said.find(' ') + 1);
    EXPECT_NE(r.err.find("kestravo-records: " + c.said.substr(0, c.said.find(' ')) + " " +
                         Host(dir + "/" + where) + "\n"),
              std::string::npos)
        << r.err;
    if (c.args[0] == "add") {
      EXPECT_TRUE(Exists(dir + "/" + where));
      // With a per-user directory the new file goes there and the current directory stays empty;
      // without one, the current directory holds that file and nothing else.
      EXPECT_EQ(Names(dir + "/work"),
                c.perUserDir ? std::vector<std::string>{} : std::vector<std::string>{"KESTRAVO.DBF"});
    } else {
      // The title tells which of the two files was read. In the second case both exist, and HERE
      // must win over THEIRS.
      EXPECT_NE(r.out.find(c.here ? "HERE" : "THEIRS"), std::string::npos) << r.out;
    }
  }
}
