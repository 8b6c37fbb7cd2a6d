#include "platform/exec/exec.h"

#include <signal.h>

#include <cstdlib>
#include <string>

#include "kept_environment.h"
#include "platform/dos/dos.h"
#include "test_support.h"

namespace {

// Also keeps the command processor's variables as they were.
class Exec : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    for (const char* name : {"COMSPEC", "SHELL"}) env_.Set(name, nullptr);
    r = DriveCRoot();
    MakeDir("bin");
    MakeDir("WORK");
    Cd("WORK");
  }
  void TearDown() override {
    env_.Restore();
    LauncherTest::TearDown();
  }

  // A program that writes its directory and its arguments, one to a line, to out.
  void MakeRecorder(const std::string& rel, const std::string& out = "out.txt") {
    // The brackets make word limits and empty words visible in the output. The path stands in
    // single quotes, so it must not contain one itself.
    MakeScript(rel, "{ printf '%s\\n' \"$PWD\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '" +
                        Host(out) + "'\n");
  }

  std::string r;  // host directory of C:\ (real path)

 private:
  KeptEnvironment env_;
};

using Words = std::vector<std::string>;

}  // namespace

namespace {

// Words as a user types them, without quotes.
CommandLine Line(const std::string& program, const Words& words = {}) {
  CommandLine line;
  line.program = program;
  for (const std::string& w : words) line.words.push_back(CommandWord{w});
  return line;
}

CommandWord Quoted(const std::string& text) { return CommandWord{text, true}; }

}  // namespace

void PrintTo(const CommandWord& w, std::ostream* os) {
  *os << "[" << w.text << "]" << (w.asWritten ? " as written" : "");
  if (w.document != std::string::npos) *os << " document at " << w.document;
}

// As a DOS program's start-up code splits its command tail; open tells that
// text glued to the end would join the last word, and a word with a quote
// anywhere in it is to pass as written.
TEST(SplitWords, AsADosProgramSplitsItsCommandTail) {
  struct Case {
    const char* text;
    std::vector<CommandWord> words;
    bool open;
  } cases[] = {
      {"", {}, false},
      {" \t ", {}, false},
      {"  /R\tA;B  it's ", {{"/R"}, {"A;B"}, {"it's"}}, false},
      {"a   b\t\tc", {{"a"}, {"b"}, {"c"}}, true},
      {"one \"two three\"", {{"one"}, Quoted("two three")}, true},
      {"-o \"read me.txt\" x", {{"-o"}, Quoted("read me.txt"), {"x"}}, true},
      {"a\"b c\"d", {Quoted("ab cd")}, true},
      {"say \\\"hi\\\" ", {{"say"}, Quoted("\"hi\"")}, false},
      {"\"a \\\"b\\\" c\"", {Quoted("a \"b\" c")}, true},
      {"x \"\" y", {{"x"}, Quoted(""), {"y"}}, true},
      {"\"\"", {Quoted("")}, true},
      {"one \"two  three ", {{"one"}, Quoted("two  three ")}, true},
      {"C:\\DIR\\ a\\b \"\\bin\" \\bin", {{"C:\\DIR\\"}, {"a\\b"}, Quoted("\\bin"), {"\\bin"}}, true},
  };
  for (const Case& c : cases) {
    bool open = !c.open;
    EXPECT_EQ(SplitWords(c.text, &open), c.words) << c.text;
    EXPECT_EQ(open, c.open) << c.text;
  }
}

// Each word as the program gets it, run from C:\WORK: as written unless it
// can only be meant as a DOS name. A decoy "d+" at the root stands where a
// regular expression read as a root path would lead.
TEST_F(Exec, TranslatesCommandLines) {
  MakeDir("Letters");
  MakeDir("My Dir");
  WriteFile("d+", "decoy");
  WriteFile("Letters/Jan.txt", "x");
  WriteFile("WORK/Notes.TXT", "x");
  MakeDir("WORK/Sub");
  WriteFile("WORK/Sub/Note", "x");
  WriteFile("WORK/sub\\note", "x");  // one name, backslash and all
  WriteFile("WORK/Odd;$(x)'.txt", "x");
  WriteFile("WORK/\xC3\xA9t\xC3\xA9.txt", "x");
  WriteFile("bin/prog", "#!/bin/sh\n", 0755);
  WriteFile("bin/run.bat", "echo\n");
  WriteFile("bin/Setup.BAT", "echo\n");
  const std::string prog = r + "/bin/prog";
  const std::string jan = r + "/Letters/Jan.txt";
  const std::string P = "C:\\BIN\\PROG.EXE";
  auto with = [&](std::vector<CommandWord> words) {
    CommandLine line = Line(P);
    line.words = std::move(words);
    return line;
  };
  struct Case {
    CommandLine line;
    Words words;
  } cases[] = {
      {Line(P), {prog}},
      // Named only as DOS reads names: the host spelling, relative still.
      {Line(P, {"notes.txt", "/R", "..\\LETTERS\\JAN.TXT", "..\\LETTERS\\"}),
       {prog, "Notes.TXT", "/R", "../Letters/Jan.txt", "../Letters/"}},
      {Line(P, {"\x90T\x90.TXT", "ODD;$(X)'.TXT"}), {prog, "\xC3\xA9t\xC3\xA9.txt", "ODD;$(X)'.TXT"}},
      // Named as written, relative or absolute: never made absolute or respelled.
      {Line(P, {"Notes.TXT", "../Letters", ".", "..", r + "/Letters/Jan.txt", "/", "sub\\note", "SUB\\NOTE"}),
       {prog, "Notes.TXT", "../Letters", ".", "..", jan, "/", "sub\\note", "Sub/Note"}},
      // Drive and root paths become host paths; a drive path naming nothing
      // too, found parts in host spelling.
      {Line(P, {"/R", "C:\\LETTERS\\JAN.TXT", "\\LETTERS", "C:\\NEWDIR\\Doc.Txt", "C:\\LETTERS\\NEW.TXT"}),
       {prog, "/R", jan, r + "/Letters", r + "/NEWDIR/Doc.Txt", r + "/Letters/NEW.TXT"}},
      {Line(P, {"C:\\", "\\", "C:", "C:\\LETTERS\\"}),
       {prog, r + "/", r + "/", r + "/WORK", r + "/Letters/"}},
      // Behind a switch in the same word.
      {Line(P, {"/RC:\\LETTERS\\JAN.TXT", "/R\\LETTERS\\JAN.TXT", "/R:\\LETTERS"}),
       {prog, "/R" + jan, "/R" + jan, "/R:" + r + "/Letters"}},
      {Line(P, {"/OUT=C:\\LETTERS\\", "/OUT=C:\\NEW.TXT", "/X=A\\B", "/RD:\\X", "/R\\NONE.TXT"}),
       {prog, "/OUT=" + r + "/Letters/", "/OUT=" + r + "/NEW.TXT", "/X=A\\B", "/RD:\\X", "/R\\NONE.TXT"}},
      // What a Linux program takes: regular expressions, escapes, URLs,
      // switches, paths that name nothing, paths on other drives.
      {Line(P, {"\\d+", "/R\\d+", "\\w+", "\\n", "s/a/b/", "-la", "*.TXT", "NOTES", "D:\\X.TXT",
                "D:", "LETTERS\\NONE.TXT", "\\NONE", "https://x/y", "/no/such", "\x82t\x82"}),
       {prog, "\\d+", "/R\\d+", "\\w+", "\\n", "s/a/b/", "-la", "*.TXT", "NOTES", "D:\\X.TXT",
        "D:", "LETTERS\\NONE.TXT", "\\NONE", "https://x/y", "/no/such", "\xC3\xA9t\xC3\xA9"}},
      // HOME (C:\HOME) as a shell gives it; a quoted word as written.
      {Line(P, {"~/notes/x", "~", "~/"}), {prog, r + "/HOME/notes/x", r + "/HOME", r + "/HOME/"}},
      {with({Quoted("~/x"), Quoted("\\bin"), {"\\bin"}, Quoted("notes.txt"), Quoted("C:\\LETTERS\\JAN.TXT")}),
       {prog, "~/x", "\\bin", r + "/bin", "notes.txt", "C:\\LETTERS\\JAN.TXT"}},
      // A document is a host path wherever it stands; what is glued in
      // front stays as written.
      {with({{"-pC:\\LETTERS\\JAN.TXT", false, 2},
             {"-o C:\\LETTERS\\JAN.TXT", true, 3},
             {"C:\\LETTERS\\FEB.TXT", false, 0},
             {"D:\\A.TXT", false, 0}}),
       {prog, "-p" + jan, "-o " + jan, r + "/Letters/FEB.TXT", "D:\\A.TXT"}},
      {Line("C:\\BIN\\RUN.BAT", {"A"}), {"/bin/sh", r + "/bin/run.bat", "A"}},
      {Line("c:\\bin\\setup.bat"), {"/bin/sh", r + "/bin/Setup.BAT"}},
      // Words keep their blanks and never lose a "/": a program or document
      // named so is one name.
      {Line("C:\\MY DIR\\A B.EXE", {"C:\\MY DIR\\X Y.TXT", "/RC:\\MY DIR\\", ""}),
       {r + "/My Dir/A B.EXE", r + "/My Dir/X Y.TXT", "/R" + r + "/My Dir/", ""}},
      {Line("C:\\BIN/PROG.EXE"), {prog}},
      {Line("PROG"), {r + "/WORK/PROG"}},
      {Line(""), {}},
      {Line("", {"C:\\BIN\\PROG.EXE"}), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslateCommandLine(c.line), c.words) << c.line.program;
}

TEST(ShellQuoting, EveryWordSingleQuoted) {
  // A quote inside a word closes the quoting, adds an escaped quote and opens it again, so it's
  // becomes 'it'\''s'. An empty word must still give '' or it would vanish from the line.
  struct Case {
    Words words;
    const char* quoted;
  } cases[] = {
      {{}, ""},
      {{"a"}, "'a'"},
      {{"it's", ""}, "'it'\\''s' ''"},
      {{"$HOME", "a;b", "C:\\X\\", "`x`", "\"q\"", "''"},
       "'$HOME' 'a;b' 'C:\\X\\' '`x`' '\"q\"' ''\\'''\\'''"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellQuoted(c.words), c.quoted);
}

TEST_F(Exec, RunsExactlyWhatTheLineNames) {
  MakeRecorder("bin/record");
  WriteFile("bin/run.bat",
            "{ printf '%s\\n' \"$PWD\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '" +
                Host("out.txt") + "'\n");  // no exec bit: /bin/sh reads it
  WriteFile("WORK/A;B.TXT", "x");
  WriteFile("WORK/$(touch${IFS}PWNED).txt", "x");
  CommandLine line;
  line.words = SplitWords(
      " /R a;b.txt $(TOUCH${IFS}PWNED).TXT $(touch${IFS}PWNED) `touch${IFS}PWNED` ;touch${IFS}PWNED it's "
      "\\\"q\\\" a\\b\\ $HOME &&>|<*");
  const std::string expected =
      r +
      "/WORK\n[/R]\n[a;b.txt]\n[$(touch${IFS}PWNED).txt]\n[$(touch${IFS}PWNED)]\n"
      "[`touch${IFS}PWNED`]\n[;touch${IFS}PWNED]\n[it's]\n[\"q\"]\n[a\\b\\]\n[$HOME]\n"
      "[&&>|<*]\n";
  struct Case {
    const char* program;
    bool viaProcessor;
  } cases[] = {
      {"C:\\BIN\\RECORD.EXE", false},
      {"C:\\BIN\\RECORD.EXE", true},
      {"C:\\BIN\\RUN.BAT", false},
      {"C:\\BIN\\RUN.BAT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.viaProcessor ? " via the processor" : " directly"));
    WriteFile("out.txt", "");
    console.suspends = console.resumes = console.presents = 0;
    line.program = c.program;
    EXPECT_EQ(RunDirect(line, c.viaProcessor), 0);
    EXPECT_EQ(ReadFile("out.txt"), expected);
    EXPECT_FALSE(Exists("WORK/PWNED"));
    EXPECT_FALSE(Exists("PWNED"));
    EXPECT_EQ(console.presents, 1);
    EXPECT_EQ(console.suspends, 1);
    EXPECT_EQ(console.resumes, 1);
  }
}

TEST_F(Exec, ALineWithANulInAnyWordIsNotRun) {
  // A NUL ends the name at exec: "EVIL\0\PROG.EXE" would run the decoy EVIL.
  MakeRecorder("bin/evil", "decoy.txt");
  MakeRecorder("bin/record");
  // The lengths are given because a string built from the bare literal would end at the NUL: 11
  // characters of C:\BIN\EVIL, the NUL and 9 of \PROG.EXE make 21. A NUL in the program name
  // counts as a file not found, one in an argument as invalid data.
  struct Case {
    std::string program;
    Words words;
    int result;
  } cases[] = {
      {std::string("C:\\BIN\\EVIL\0\\PROG.EXE", 21), {}, DosError::FileNotFound},
      {"C:\\BIN\\RECORD.EXE", {"A", std::string("B\0C", 3)}, DosError::InvalidData},
  };
  for (const Case& c : cases) {
    for (bool viaProcessor : {false, true}) {
      console.suspends = 0;
      EXPECT_EQ(RunDirect(Line(c.program, c.words), viaProcessor), c.result);
      EXPECT_EQ(console.suspends, 0);
      EXPECT_FALSE(Exists("decoy.txt"));
      EXPECT_FALSE(Exists("out.txt"));
    }
  }
}

TEST_F(Exec, SwappedRunRunsDirectlyWithoutASwapFile) {
  MakeRecorder("bin/record");
  EXPECT_EQ(RunSwapped(Line("C:\\BIN\\RECORD.EXE", {"X"}), false, "C:\\WORK\\MENU$$$.SW$"), 0);
  EXPECT_EQ(ReadFile("out.txt"), r + "/WORK\n[X]\n");
  EXPECT_FALSE(Exists("WORK/MENU$$$.SW$"));
}

TEST_F(Exec, TheCommandProcessor) {
  MakeRecorder("bin/comspec", "comspec.txt");
  MakeRecorder("bin/shell", "shell.txt");
  MakeRecorder("bin/record");
  const std::string comspec = r + "/bin/comspec", shell = r + "/bin/shell";
  const std::string quoted = "[exec '" + r + "/bin/record' 'A;B']";
  // The scripts named by COMSPEC and SHELL only record their arguments, so out.txt stays empty
  // when COMSPEC gets the program. It receives -c and one quoted string. An empty line starts a
  // processor without arguments, COMSPEC being preferred to SHELL.
  struct Case {
    CommandLine line;
    bool withComspec, withShell;
    std::string comspecArgs, shellArgs, recorded;
  } cases[] = {
      {Line("C:\\BIN\\RECORD", {"A;B"}), true, true, r + "/WORK\n[-c]\n" + quoted + "\n", "", ""},
      {Line("C:\\BIN\\RECORD", {"A;B"}), false, true, "", "", r + "/WORK\n[A;B]\n"},  // /bin/sh, not SHELL
      {Line(""), true, true, r + "/WORK\n", "", ""},
      {Line(""), false, true, "", r + "/WORK\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.program + (c.withComspec ? " COMSPEC" : "") + (c.withShell ? " SHELL" : ""));
    for (const char* f : {"comspec.txt", "shell.txt", "out.txt"}) WriteFile(f, "");
    if (c.withComspec)
      ASSERT_EQ(setenv("COMSPEC", comspec.c_str(), 1), 0);
    else
      ASSERT_EQ(unsetenv("COMSPEC"), 0);
    if (c.withShell)
      ASSERT_EQ(setenv("SHELL", shell.c_str(), 1), 0);
    else
      ASSERT_EQ(unsetenv("SHELL"), 0);
    EXPECT_EQ(RunDirect(c.line, true), 0);
    EXPECT_EQ(ReadFile("comspec.txt"), c.comspecArgs);
    EXPECT_EQ(ReadFile("shell.txt"), c.shellArgs);
    EXPECT_EQ(ReadFile("out.txt"), c.recorded);
  }
}

TEST_F(Exec, AGivenEnvironmentIsTheChildsWhole) {
  ASSERT_EQ(setenv("KESTRAVO_TEST_OUTER", "1", 1), 0);
  MakeScript("bin/env",
             "printf '%s|%s\\n' \"${ONLY-}\" \"${KESTRAVO_TEST_OUTER-unset}\" > '" + Host("out.txt") + "'\n");
  // A list with entries replaces the launcher's environment instead of adding to it, so the outer
  // variable reads as unset. An empty list passes the launcher's own on, giving "|1".
  struct Case {
    Words environment;
    bool viaProcessor;
    const char* seen;
  } cases[] = {
      {{"ONLY=a b"}, false, "a b|unset\n"},
      {{"ONLY=a b"}, true, "a b|unset\n"},
      {{}, false, "|1\n"},
  };
  for (const Case& c : cases) {
    CommandLine line = Line("C:\\BIN\\ENV");
    line.environment = c.environment;
    EXPECT_EQ(RunDirect(line, c.viaProcessor), 0);
    EXPECT_EQ(ReadFile("out.txt"), c.seen);
  }
  ASSERT_EQ(unsetenv("KESTRAVO_TEST_OUTER"), 0);
}

TEST_F(Exec, TheCommandWindowsLineGoesToTheShellAsTyped) {
  // The redirections and the value of X carried from one command to the next need a single shell
  // for the whole text; RunDirect passes such characters on as data.
  EXPECT_EQ(RunShellLine("echo one > a.txt; X=two; echo \"$X\" >> a.txt"), 0);
  EXPECT_EQ(ReadFile("WORK/a.txt"), "one\ntwo\n");
  EXPECT_EQ(console.suspends, 1);
  EXPECT_EQ(console.resumes, 1);
}

TEST_F(Exec, StartFailuresGiveDosErrors) {
  WriteFile("bin/plain", "echo hello\n", 0644);
  WriteFile("bin/garbage", std::string("\x7f\x01\x02garbage\0\xff", 12), 0755);
  WriteFile("bin/nointerp", "#!/no/such/interpreter\n", 0755);
  MakeDir("bin/adir");
  // The started flag tells whether the failure came after the hand-over. A missing file or one
  // without its exec bit is noticed while the console is still untouched; a file that the kernel
  // refuses is noticed only once it is suspended.
  struct Case {
    const char* program;
    bool viaProcessor;
    int result;
    bool started;
  } cases[] = {
      {"C:\\BIN\\MISSING.EXE", false, DosError::FileNotFound, false},
      {"C:\\BIN\\MISSING.EXE", true, DosError::FileNotFound, false},
      {"C:\\NODIR\\PROG.EXE", false, DosError::FileNotFound, false},
      {"C:\\BIN\\PLAIN\\PROG.EXE", false, DosError::PathNotFound, false},  // as a file open says
      {"C:\\BIN\\MISSING.BAT", true, DosError::FileNotFound, false},
      {"C:\\BIN\\PLAIN", false, DosError::AccessDenied, false},
      {"C:\\BIN\\PLAIN", true, DosError::AccessDenied, false},
      {"C:\\BIN\\ADIR", false, DosError::AccessDenied, false},
      {"D:\\PROG.EXE", false, DosError::DriveNotReady, false},
      {"", false, DosError::FileNotFound, false},
      // Found by the pre-check, refused by the kernel, reported through the pipe.
      {"C:\\BIN\\GARBAGE", false, DosError::BadFormat, true},
      {"C:\\BIN\\NOINTERP", false, DosError::FileNotFound, true},
      // The shell starts and reports the bad file itself: a run, like any
      // program that starts and then fails.
      {"C:\\BIN\\GARBAGE", true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.viaProcessor ? " via the processor" : " directly"));
    console.suspends = console.resumes = 0;
    EXPECT_EQ(RunDirect(Line(c.program), c.viaProcessor), c.result);
    EXPECT_EQ(console.suspends, c.started ? 1 : 0);
    EXPECT_EQ(console.resumes, console.suspends);
  }
}

namespace {

// A volatile sig_atomic_t is what a handler may write and ordinary code then read. The signal
// number is the index, hence NSIG entries.
volatile sig_atomic_t caught[NSIG];
void Count(int s) { caught[s] = caught[s] + 1; }

// Ctrl-C and Ctrl-\ as a terminal would send them at the edges of the
// hand-over: as the modes go back to normal (ISIG on) and as they come back.
struct KeyboardSignalsAtHandOver : ScriptedConsole {
  void Suspend() override {
    Hit();
    ScriptedConsole::Suspend();
    Hit();
  }
  void Resume() override {
    Hit();
    ScriptedConsole::Resume();
    Hit();
  }
  // raise returns only after a handler has run, so a signal that is not ignored at this point is
  // counted at once.
  static void Hit() {
    raise(SIGINT);
    raise(SIGQUIT);
  }
};

}  // namespace

TEST_F(Exec, TheLauncherIgnoresCtrlCThroughoutTheHandOverAndTheChildDoesNot) {
  struct sigaction count = {}, before[2];
  count.sa_handler = Count;
  sigemptyset(&count.sa_mask);
  const int signals[2] = {SIGINT, SIGQUIT};
  for (int i = 0; i < 2; ++i) ASSERT_EQ(sigaction(signals[i], &count, &before[i]), 0);
  caught[SIGINT] = 0;
  caught[SIGQUIT] = 0;
  KeyboardSignalsAtHandOver edges;
  SetConsole(&edges);

  // Started directly, the script has the launcher as its parent, so the first two kills test that
  // the launcher ignores both signals while it waits. The third has to end the script before echo,
  // which it would not if the child had inherited the ignoring.
  MakeScript("bin/hit",
             "kill -INT $PPID; kill -QUIT $PPID; kill -INT $$; echo survived > '" + Host("out.txt") + "'\n");
  EXPECT_EQ(RunDirect(Line("C:\\BIN\\HIT"), false), 0);  // ended by a signal: still a run
  EXPECT_FALSE(Exists("out.txt"));
  EXPECT_EQ(caught[SIGINT], 0);
  EXPECT_EQ(caught[SIGQUIT], 0);
  EXPECT_EQ(edges.suspends, 1);
  EXPECT_EQ(edges.resumes, 1);
  // edges is local to the test, so the fixture's console goes back in before it is destroyed.
  SetConsole(&console);

  for (int i = 0; i < 2; ++i) {
    struct sigaction now;
    ASSERT_EQ(sigaction(signals[i], nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, Count);
  }
  raise(SIGINT);
  EXPECT_EQ(caught[SIGINT], 1);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(sigaction(signals[i], &before[i], nullptr), 0);
}

// Under nohup or trap '' INT the launcher and its children keep ignoring.
TEST_F(Exec, SignalsIgnoredAtTheStartStayIgnoredForTheChild) {
  // $1 is the signal number. The default action of all four signals ends the process, so echo is
  // reached only if the signal is ignored.
  MakeScript("bin/self", "kill -$1 $$; echo survived > '" + Host("out.txt") + "'\n");
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    struct sigaction ignore = {}, before;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(sig, &ignore, &before), 0);
    WriteFile("out.txt", "");
    EXPECT_EQ(RunDirect(Line("C:\\BIN\\SELF", {std::to_string(sig)}), false), 0);
    EXPECT_EQ(ReadFile("out.txt"), "survived\n");
    struct sigaction now;
    // Puts the old disposition back and in the same call fetches the current one, which has to be
    // SIG_IGN still after the run.
    ASSERT_EQ(sigaction(sig, &before, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
  }
}

// Nothing else would continue it: the launcher would wait for ever.
TEST_F(Exec, AChildThatStopsItselfIsContinued) {
  // SIGSTOP can't be caught or ignored, so echo is reached only if the launcher continues the
  // child.
  MakeScript("bin/stop", "kill -STOP $$; kill -TSTP $$; echo back > '" + Host("out.txt") + "'\n");
  for (bool viaProcessor : {false, true}) {
    WriteFile("out.txt", "");
    EXPECT_EQ(RunDirect(Line("C:\\BIN\\STOP"), viaProcessor), 0);
    EXPECT_EQ(ReadFile("out.txt"), "back\n") << viaProcessor;
  }
}

TEST_F(Exec, AChildKilledBySignalIsARun) {
  MakeScript("bin/die", "kill -KILL $$\n");
  // The return value reports failures to start; a child that did start gives 0 even when a signal
  // ended it.
  EXPECT_EQ(RunDirect(Line("C:\\BIN\\DIE"), false), 0);
  EXPECT_EQ(RunDirect(Line("C:\\BIN\\DIE"), true), 0);
}

// How the child ended reaches the launcher, through the command processor too.
TEST_F(Exec, TheChildsEndIsReported) {
  MakeScript("bin/die", "kill -KILL $$\n");
  MakeScript("bin/three", "exit 3\n");
  MakeScript("bin/fine", "exit 0\n");
  struct Case {
    const char* program;
    // A killed child has its signal here and status 0. Through the processor the program takes the
    // shell's place by exec, so the kill shows as the signal itself and not as a shell's exit
    // status of 128 + 9 = 137.
    int status, signal;
  } cases[] = {{"C:\\BIN\\DIE", 0, SIGKILL}, {"C:\\BIN\\THREE", 3, 0}, {"C:\\BIN\\FINE", 0, 0}};
  for (const Case& c : cases) {
    for (bool viaProcessor : {false, true}) {
      RunDirect(Line(c.program), viaProcessor);
      EXPECT_EQ(LastChildEnd().status, c.status) << c.program << viaProcessor;
      EXPECT_EQ(LastChildEnd().signal, c.signal) << c.program << viaProcessor;
    }
  }
}
