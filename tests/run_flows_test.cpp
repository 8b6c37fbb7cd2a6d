// The RUN MENU and RUN LINK passes with real record files and real child
// programs: small scripts that record where they ran and with which arguments.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "data/link_file.h"
#include "data/menu_file.h"
#include "launch/run_linked_file.h"
#include "launch/run_menu_item.h"
#include "platform/dos/dos.h"
#include "platform/kits/pick_kit.h"
#include "screen/window.h"
#include "state/globals.h"
#include "steps/run_command.h"
#include "test_support.h"

namespace {

MenuItemRec Item(const char* title, const char* name, const char* ext, const char* path,
                 const char* params = "", const char* password = "", const char* pause = "N") {
  MenuItemRec r{};
  r.Title = title;
  r.ProgramName = name;
  r.ProgramExt = ext;
  r.ProgramFile = std::string(name) + "." + ext;
  r.ProgramPath = path;
  r.Parameters = params;
  r.Password = password;
  r.PauseOnReturn = pause;
  return r;
}

LinkRec Link(const char* doc, const char* dir, const char* program, const char* params, const char* space,
             const char* password = "") {
  LinkRec r{};
  r.DocumentName = doc;
  r.ProgramName = "SHOW.EXE";
  r.DocumentDir = dir;
  r.ProgramFile = program;
  r.ProgramParameters = params;
  r.SpaceAfterParameter = space;
  r.Password = password;
  return r;
}

template <typename Rec>
std::string Bytes(std::initializer_list<Rec> records) {
  std::string out;
  for (const Rec& r : records) out.append(reinterpret_cast<const char*>(&r), sizeof r);
  return out;
}

}  // namespace

class RunFlows : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    MakeDir("APPS");
    MakeDir("LETTERS");
    log_ = Host("run.log");
    // Records its working directory and each argument on a line of its own.
    MakeScript("APPS/show",
               "pwd > '" + log_ + "'\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" + log_ + "'; done\n");
    StartUp({});
    // Every box's text stands on row 12, a second line on row 13; keep what
    // was there at each wait.
    console.beforeEvent = [this] { shown_ += ScreenText(1, 12, 80) + "\n" + ScreenText(1, 13, 80) + "\n"; };
  }
  bool Shown(const std::string& text) const { return shown_.find(text) != std::string::npos; }
  std::string shown_;
  void Menu(std::initializer_list<MenuItemRec> items) { WriteFile("KESTRAVO.DBF", Bytes(items)); }
  void Links(std::initializer_list<LinkRec> links) { WriteFile("PALUDINE.DBF", Bytes(links)); }
  // What the child wrote: its directory, then its arguments; empty when it did not run.
  std::string Ran() { return Exists("run.log") ? ReadFile("run.log") : std::string(); }
  std::string log_;
};

TEST_F(RunFlows, MenuItemRunsInItsDirectoryWithTrimmedParameters) {
  Menu({Item("SHOW", "SHOW", "EXE", "C:\\APPS", "  ONE TWO ")});
  console.Keys({Key::Enter});
  RunMenuItem();
  EXPECT_EQ(Ran(), Host("APPS") + "\n[ONE]\n[TWO]\n");
  EXPECT_EQ(CurrentDosDir(), "C:\\");  // back home
  EXPECT_FALSE(ListDone);
  EXPECT_EQ(console.suspends, 1);
  EXPECT_EQ(console.resumes, 1);
  // While the child runs, the terminal shows its title on a cleared screen.
  std::string shown = console.ShownBefore(ConsoleCall::Suspend);
  EXPECT_NE(shown.find(" 1|                             SHOW "), std::string::npos) << shown;
  EXPECT_EQ(shown.find("RUN MENU"), std::string::npos) << shown;
  EXPECT_TRUE(console.overlays.empty());  // no pause asked for
  console.Keys({Key::Esc});
  RunMenuItem();
  EXPECT_TRUE(ListDone);
}

TEST_F(RunFlows, PasswordChecks) {
  struct Case {
    std::string typed;
    bool runs;
  } cases[] = {
      {" Secret ", true},  // surrounding blanks are trimmed
      {"secret", false},   // letter case counts
      {"", false},         // an empty answer ends the pass without a message
  };
  for (const Case& c : cases) {
    unlink(log_.c_str());
    Menu({Item("SHOW", "SHOW", "EXE", "C:\\APPS", "", "Secret")});
    console.Keys({Key::Enter});
    console.Type(c.typed);
    console.Keys({Key::Enter});
    if (!c.runs && !c.typed.empty()) console.Keys({Key::Enter});  // closes the error box
    RunMenuItem();
    EXPECT_EQ(!Ran().empty(), c.runs) << c.typed;
    EXPECT_EQ(Shown(" You have supplied an Invalid Password! "), !c.runs && !c.typed.empty()) << c.typed;
    shown_.clear();
    EXPECT_TRUE(console.queue.empty()) << c.typed;
    EXPECT_EQ(FrameDepth, 0);
  }
}

TEST_F(RunFlows, ProgramNotFoundAndInvalidPathShowTheirBoxesAndRunNothing) {
  MakeDir("LAUNCHER");
  MakeDir("LAUNCHER/TOOLS");
  MakeScript("LAUNCHER/TOOLS/show", "touch '" + log_ + "'\n");
  struct Case {
    MenuItemRec item;
    std::string box;
  } cases[] = {
      {Item("GONE", "GONE", "EXE", "C:\\APPS"), " Can't find GONE.EXE! Check your program PATH."},
      // Found next to the launcher, but TOOLS is no directory here.
      {Item("TOOLS", "SHOW", "EXE", "TOOLS"), " Invalid Path! \"TOOLS\""},
  };
  for (const Case& c : cases) {
    Menu({c.item});
    console.Keys({Key::Enter, Key::Enter});
    RunMenuItem();
    EXPECT_EQ(Ran(), "") << c.item.Title.str();
    EXPECT_TRUE(Shown(c.box)) << shown_;
    shown_.clear();
    EXPECT_TRUE(console.queue.empty());
    EXPECT_EQ(CurrentDosDir(), "C:\\");
  }
}

TEST_F(RunFlows, BatchItemRunsThroughTheCommandProcessor) {
  WriteFile("APPS/GO.BAT", "pwd > '" + log_ + "'\nprintf '[%s]\\n' \"$@\" >> '" + log_ + "'\n");
  Menu({Item("GO", "GO", "BAT", "C:\\APPS", "X;Y")});
  console.Keys({Key::Enter});
  RunMenuItem();
  EXPECT_EQ(Ran(), Host("APPS") + "\n[X;Y]\n");
}

TEST_F(RunFlows, PauseShowsThePromptOverTheChildsScreenAndWaits) {
  Menu({Item("SHOW", "SHOW", "EXE", "C:\\APPS", "", "", "Y")});
  console.Keys({Key::Enter, 0x1E61});
  RunMenuItem();
  ASSERT_EQ(console.overlays.size(), 1u);
  EXPECT_EQ(console.overlays[0].text, std::string(kPausePrompt));
  EXPECT_EQ(console.overlays[0].col, 15);
  EXPECT_EQ(console.overlays[0].row, 25);
  EXPECT_EQ(console.overlays[0].attr, PromptAttr);
  EXPECT_TRUE(console.queue.empty());
}

// A failed program is never passed over: one line names it and how it
// ended, and the pause prompt waits, whatever the record asks; links too.
TEST_F(RunFlows, AFailedRunIsReportedOverItsOutputAndWaits) {
  MakeScript("APPS/three", "exit 3\n");
  MakeScript("APPS/term", "kill -TERM $$\n");
  struct Case {
    bool link;
    const char* name;
    const char* pause;
    const char* line;
  } cases[] = {
      {false, "THREE", "N", " THREE.EXE ended with exit status 3 "},
      {false, "TERM", "N", " TERM.EXE was ended by signal 15 (SIGTERM) "},
      {false, "TERM", "Y", " TERM.EXE was ended by signal 15 (SIGTERM) "},
      {true, "THREE", "N", " THREE.EXE ended with exit status 3 "},
      {false, "SHOW", "N", nullptr},  // a program that ended well: no line, no wait
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.link ? " as a link" : " pause " + std::string(c.pause)));
    console.overlays.clear();
    std::string file = std::string("C:\\APPS\\") + c.name + ".EXE";
    if (c.link)
      Links({Link("JAN.TXT", "C:\\LETTERS", file.c_str(), "", "Y")});
    else
      Menu({Item(c.name, c.name, "EXE", "C:\\APPS", "", "", c.pause)});
    console.Keys({Key::Enter});
    if (c.line) console.Keys({0x1E61});
    if (c.link)
      RunLinkedFile();
    else
      RunMenuItem();
    EXPECT_EQ(LastRunResult, 0);
    EXPECT_TRUE(console.queue.empty());
    if (!c.line) {
      EXPECT_TRUE(console.overlays.empty());
      continue;
    }
    ASSERT_EQ(console.overlays.size(), 2u);
    EXPECT_EQ(console.overlays[0].text, c.line);
    EXPECT_EQ(console.overlays[0].row, 24);
    EXPECT_EQ(console.overlays[1].text, std::string(kPausePrompt));
    EXPECT_EQ(console.overlays[1].row, 25);
  }
}

// No file shows as nothing to list; one that another launcher's writer
// keeps locked is named, and why. Either way the list loop ends.
TEST_F(RunFlows, NoItemsOrALockedFileEndsTheListLoop) {
  const char* kNoItems = " No Menu Item! Use the \"SETUP\" Option ";
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "no file");
    int held = -1;
    if (locked) {
      Menu({Item("SHOW", "SHOW", "EXE", "C:\\APPS")});
      held = open(Host("KESTRAVO.DBF").c_str(), O_RDONLY);
      ASSERT_EQ(flock(held, LOCK_EX), 0);
    }
    ListDone = false;
    shown_.clear();
    console.Keys({Key::Enter});  // the box
    RunMenuItem();
    if (held >= 0) close(held);
    EXPECT_EQ(Shown(kNoItems), !locked);
    EXPECT_EQ(Shown(" Cannot read KESTRAVO.DBF: locked by another program "), locked);
    EXPECT_TRUE(ListDone);
    EXPECT_EQ(FrameDepth, 0);
  }
}

TEST_F(RunFlows, LinkCommandTails) {
  struct Case {
    LinkRec link;
    std::string ran;
  } cases[] = {
      {Link("JAN.TXT", "C:\\LETTERS", "C:\\APPS\\SHOW.EXE", "/R", "Y"),
       Host("LETTERS") + "\n[/R]\n[" + Host("LETTERS/JAN.TXT") + "]\n"},
      {Link("JAN.TXT", "C:\\LETTERS", "C:\\APPS\\SHOW.EXE", "/R", "N"),
       Host("LETTERS") + "\n[/R" + Host("LETTERS/JAN.TXT") + "]\n"},
      // An empty directory: the current one, without a doubled backslash at the root.
      {Link("JAN.TXT", "", "C:\\APPS\\SHOW.EXE", "", "Y"), root_ + "\n[" + Host("JAN.TXT") + "]\n"},
      {Link("JAN.TXT", "C:\\", "C:\\APPS\\SHOW.EXE", "", "N"), root_ + "\n[" + Host("JAN.TXT") + "]\n"},
      // Names the shell would act on reach the program exactly and run nothing else.
      {Link("A;B.TXT", "C:\\LETTERS", "C:\\APPS\\SHOW.EXE", "", "Y"),
       Host("LETTERS") + "\n[" + Host("LETTERS/A;B.TXT") + "]\n"},
      {Link("$(X).TXT", "C:\\LETTERS", "C:\\APPS\\SHOW.EXE", "", "Y"),
       Host("LETTERS") + "\n[" + Host("LETTERS/$(X).TXT") + "]\n"},
  };
  for (const Case& c : cases) {
    unlink(log_.c_str());
    Links({c.link});
    console.Keys({Key::Enter});
    RunLinkedFile();
    EXPECT_EQ(Ran(), c.ran) << c.link.DocumentName.str() << " in " << c.link.DocumentDir.str();
    EXPECT_EQ(CurrentDosDir(), "C:\\");
    EXPECT_TRUE(console.overlays.empty());  // links never pause
  }
}

TEST_F(RunFlows, LinkPasswordAndMissingProgram) {
  Links({Link("JAN.TXT", "C:\\LETTERS", "C:\\APPS\\SHOW.EXE", "", "Y", "pw")});
  console.Keys({Key::Enter});
  console.Type("PW");
  console.Keys({Key::Enter, Key::Enter});
  RunLinkedFile();
  EXPECT_EQ(Ran(), "");
  EXPECT_TRUE(Shown(" You have supplied an Invalid Password! "));

  console.Keys({Key::Enter});
  console.Type("pw");
  console.Keys({Key::Enter});
  RunLinkedFile();
  EXPECT_EQ(Ran(), Host("LETTERS") + "\n[" + Host("LETTERS/JAN.TXT") + "]\n");

  Links({Link("JAN.TXT", "C:\\LETTERS", "C:\\APPS\\NONE.EXE", "", "Y")});
  console.Keys({Key::Enter, Key::Enter});
  RunLinkedFile();
  EXPECT_TRUE(Shown(" Can't find NONE.EXE! Check your program PATH."));
  EXPECT_TRUE(console.queue.empty());
}

TEST_F(RunFlows, FailedRunShowsSwapFailureThenError) {
  // Found as a plain file but not executable: the run cannot start.
  WriteFile("APPS/PLAIN.EXE", "data", 0644);
  struct Case {
    bool noSwap;
    int boxes;
  } cases[] = {{false, 2}, {true, 1}};
  for (const Case& c : cases) {
    NoSwap = c.noSwap;
    Menu({Item("PLAIN", "PLAIN", "EXE", "C:\\APPS")});
    console.Keys({Key::Enter});
    for (int i = 0; i < c.boxes; ++i) console.Keys({Key::Enter});
    RunMenuItem();
    EXPECT_NE(LastRunResult, 0);
    EXPECT_EQ(Shown("I will try to RUN without swapping."), !c.noSwap);
    EXPECT_TRUE(Shown("  I am unable to load PLAIN.EXE  "));
    shown_.clear();
    EXPECT_TRUE(console.queue.empty()) << c.noSwap;
    EXPECT_EQ(CurrentDosDir(), "C:\\");
  }
}

TEST(RunCommandNames, AbsoluteNamesAndFileParts) {
  EXPECT_EQ(AbsoluteDosName("WP.EXE", "C:\\APPS"), "C:\\APPS\\WP.EXE");
  EXPECT_EQ(AbsoluteDosName("WP.EXE", "C:\\"), "C:\\WP.EXE");
  EXPECT_EQ(AbsoluteDosName("C:\\X\\WP.EXE", "C:\\APPS"), "C:\\X\\WP.EXE");
  EXPECT_EQ(AbsoluteDosName("\\X\\WP.EXE", "C:\\APPS"), "C:\\X\\WP.EXE");
  EXPECT_EQ(AbsoluteDosName("C:WP.EXE", "C:\\APPS"), "C:\\APPS\\WP.EXE");
  EXPECT_EQ(FilePart("C:\\APPS\\WP.EXE"), "WP.EXE");
  EXPECT_EQ(FilePart("D:WP.EXE"), "WP.EXE");
  EXPECT_EQ(FilePart("WP.EXE"), "WP.EXE");
}

namespace {

// 40 characters: the whole capacity of a directory field.
const char kLongDir[] = "C:\\LONG-DIRECTORY-NAME-ONE\\LONG-DIR-2-XY";
const char kLongHost[] = "LONG-DIRECTORY-NAME-ONE/LONG-DIR-2-XY";

using Words = std::vector<std::string>;

}  // namespace

// Programs and documents whose names hold blanks, "/" and what a shell would
// act on. Each program records which it is ($0), where it ran and its
// arguments; decoys stand where a split at a blank or a "/" would lead, and
// must never run.
class WholeWords : public RunFlows {
 protected:
  void SetUp() override {
    RunFlows::SetUp();
    for (const char* d :
         {"W", "W/evil dir", "WORK", "WORK/sub", "a;b$(x)", "a b", "LETTERS/sub", "LONG-DIRECTORY-NAME-ONE",
          kLongHost, "LONG-DIRECTORY-NAME-ONE/LONG-DIR-2-XY/DEEPER"})
      MakeDir(d);
    for (const char* p : {"W/evil dir/prog", "WORK/prog", "WORK/sub/prog", "APPS/my prog", "APPS/rec",
                          "a;b$(x)/p'q;$(x)", "LONG-DIRECTORY-NAME-ONE/LONG-DIR-2-XY/prog"})
      MakeScript(p, Recorder("run.log"));
    WriteFile("APPS/my go.bat", Recorder("run.log"));  // read by /bin/sh
    for (const char* p : {"W/evil", "WORK/evil", "WORK/e", "APPS/my"}) MakeScript(p, Recorder("decoy.log"));
    WriteFile("LETTERS/my doc.txt", "");
  }
  std::string Recorder(const std::string& log) {
    return "{ printf '%s\\n' \"$0\" \"$PWD\"; for a; do printf '[%s]\\n' \"$a\"; done; } >> '" + Host(log) +
           "'\n";
  }
  // The program ran in dir with args, nothing else ran (no decoy, no shell
  // command from a name), and the launcher is back home with every key used.
  void ExpectRan(const std::string& program, const std::string& dir, const Words& args) {
    std::string expected = Host(program) + "\n" + Host(dir) + "\n";
    for (const std::string& a : args) expected += "[" + a + "]\n";
    EXPECT_EQ(LastRunResult, 0);
    EXPECT_EQ(Ran(), expected);
    EXPECT_FALSE(Exists("decoy.log")) << ReadFile("decoy.log");
    EXPECT_FALSE(Exists("X") || Exists("a;b$(x)/X"));
    EXPECT_EQ(CurrentDosDir(), "C:\\");
    EXPECT_TRUE(console.queue.empty()) << shown_;
  }
  void Forget() {
    for (const char* f : {"run.log", "decoy.log"}) unlink(Host(f).c_str());
  }
};

TEST_F(WholeWords, MenuItemsRunTheProgramFoundWithTheirParameterWords) {
  struct Case {
    MenuItemRec item;
    const char* program;
    const char* dir;
    Words args;
  } cases[] = {
      // A blank in the path: not W/evil with DIR\PROG.EXE.
      {Item("BLANK IN PATH", "PROG", "EXE", "C:\\W\\EVIL DIR", "ONE  TWO"),
       "W/evil dir/prog",
       "W/evil dir",
       {"ONE", "TWO"}},
      // A "/" in the path or the file name is part of the name the lookup checked.
      {Item("SLASH DOTS", "PROG", "EXE", "C:\\WORK\\EVIL/.."), "WORK/prog", "WORK", {}},
      {Item("SLASH IN FILE", "E/../PROG", "EXE", "C:\\WORK"), "WORK/prog", "WORK", {}},
      {Item("SLASH SUB", "PROG", "EXE", "C:\\WORK/SUB", "/X"), "WORK/sub/prog", "WORK/sub", {"/X"}},
      {Item("BLANK IN FILE", "MY PROG", "EXE", "C:\\APPS", "A B"), "APPS/my prog", "APPS", {"A", "B"}},
      {Item("BLANK BATCH", "MY GO", "BAT", "C:\\APPS", "X;Y"), "APPS/my go.bat", "APPS", {"X;Y"}},
      // What a shell would act on, in every field, reaches the program as it is.
      {Item("METACHARACTERS", "P'Q;$(X)", "EXE", "C:\\A;B$(X)", ";touch${IFS}X $(id) `id` 'a\\\"b' $HOME|>&"),
       "a;b$(x)/p'q;$(x)",
       "a;b$(x)",
       {";touch${IFS}X", "$(id)", "`id`", "'a\"b'", "$HOME|>&"}},
      // Quotes group blanks and go, \" is a quote, "" an empty word, an open quote runs to the end.
      {Item("QUOTED WORDS", "PROG", "EXE", "C:\\W\\EVIL DIR", "-o \"read me.txt\" \\\"q\\\" \"\" \"x  y"),
       "W/evil dir/prog",
       "W/evil dir",
       {"-o", "read me.txt", "\"q\"", "", "x  y"}},
      {Item("QUOTED BATCH", "MY GO", "BAT", "C:\\APPS", "\"a b\"c \"$HOME; x\""),
       "APPS/my go.bat",
       "APPS",
       {"a bc", "$HOME; x"}},
      // 90 characters: a DOS command line would lose the last one.
      {Item("LONG", "PROG", "EXE", kLongDir, "FIRST-PARAMETER-WORD SECOND-PARAM-WORD-X"),
       "LONG-DIRECTORY-NAME-ONE/LONG-DIR-2-XY/prog",
       kLongHost,
       {"FIRST-PARAMETER-WORD", "SECOND-PARAM-WORD-X"}},
  };
  for (const Case& c : cases) {
    for (bool noSwap : {false, true}) {  // /N: every run goes through the command processor
      SCOPED_TRACE(c.item.Title.str() + (noSwap ? " under /N" : ""));
      Forget();
      NoSwap = noSwap;
      Menu({c.item});
      console.Keys({Key::Enter});
      RunMenuItem();
      ExpectRan(c.program, c.dir, c.args);
    }
  }
}

TEST_F(WholeWords, LinksGiveTheDocumentAsOneWord) {
  const std::string longDoc = std::string(kLongHost) + "/LONGNAME.TXT";
  struct Case {
    LinkRec link;
    const char* cd;
    const char* program;
    const char* dir;
    Words args;
  } cases[] = {
      {Link("MY DOC.TXT", "C:\\LETTERS", "C:\\APPS\\REC.EXE", "", "Y"),
       nullptr,
       "APPS/rec",
       "LETTERS",
       {Host("LETTERS/my doc.txt")}},
      {Link("X.TXT", "C:\\A B", "C:\\APPS\\REC.EXE", "-v /R", "N"),
       nullptr,
       "APPS/rec",
       "a b",
       {"-v", "/R" + Host("a b/X.TXT")}},
      {Link("X.TXT", "C:\\LETTERS/SUB", "C:\\APPS\\REC.EXE", "", "Y"),
       nullptr,
       "APPS/rec",
       "LETTERS/sub",
       {Host("LETTERS/sub/X.TXT")}},
      {Link("SUB/Y Z.TXT", "C:\\LETTERS", "C:\\APPS\\REC.EXE", "/R ", "N"),
       nullptr,
       "APPS/rec",
       "LETTERS",
       {"/R", Host("LETTERS/sub/Y Z.TXT")}},
      {Link("JAN.TXT", "C:\\LETTERS", "C:\\APPS\\MY PROG.EXE", "-x", "Y"),
       nullptr,
       "APPS/my prog",
       "LETTERS",
       {"-x", Host("LETTERS/JAN.TXT")}},
      {Link("JAN.TXT", "C:\\LETTERS", "C:\\APPS\\REC.EXE", "\"x  y\" \\\"q\\\" \"\"", "Y"),
       nullptr,
       "APPS/rec",
       "LETTERS",
       {"x  y", "\"q\"", "", Host("LETTERS/JAN.TXT")}},
      {Link("$(X);'`.TXT", "C:\\A;B$(X)", "C:\\A;B$(X)\\P'Q;$(X).EXE", "'$HOME' ;touch${IFS}X", "Y"),
       nullptr,
       "a;b$(x)/p'q;$(x)",
       "a;b$(x)",
       {"'$HOME'", ";touch${IFS}X", Host("a;b$(x)/$(X);'`.TXT")}},
      // Far beyond the 89 characters of a DOS command line.
      {Link("LONGNAME.TXT", kLongDir, (std::string(kLongDir) + "\\PROG.EXE").c_str(),
            "/PARAMETER-OF-25-CHARS-XY", "Y"),
       nullptr,
       "LONG-DIRECTORY-NAME-ONE/LONG-DIR-2-XY/prog",
       kLongHost,
       {"/PARAMETER-OF-25-CHARS-XY", Host(longDoc)}},
      // No directory: the current one, whole, though it is longer than the 40 a record holds.
      {Link("JAN.TXT", "", "C:\\APPS\\REC.EXE", "", "Y"),
       "LONG-DIRECTORY-NAME-ONE/LONG-DIR-2-XY/DEEPER",
       "APPS/rec",
       "LONG-DIRECTORY-NAME-ONE/LONG-DIR-2-XY/DEEPER",
       {Host(std::string(kLongHost) + "/DEEPER/JAN.TXT")}},
  };
  LinkFileName = "C:\\PALUDINE.DBF";  // found from any current directory
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link.DocumentDir.str() + " " + c.link.DocumentName.str());
    Forget();
    Links({c.link});
    if (c.cd) Cd(c.cd);
    console.Keys({Key::Enter});
    RunLinkedFile();
    ExpectRan(c.program, c.dir, c.args);
  }
}

// Parameter words reach the program as the user wrote them unless they can
// only be meant as DOS names. The item runs in C:\WORK, which holds Foo.txt
// and the directory sub; a decoy d+ stands at the root of the drive, where
// \d+ read as a DOS path would lead. The same words reach a .BAT item
// through the command processor.
TEST_F(WholeWords, ParameterWordsAsWritten) {
  MakeDir("w2");
  MakeDir("bin");
  WriteFile("d+", "decoy");
  WriteFile("WORK/Foo.txt", "");
  WriteFile("WORK/go.bat", Recorder("run.log"));
  struct Case {
    const char* parameters;
    Words args;
  } cases[] = {
      {"\"\\d+\" \\d+", {"\\d+", "\\d+"}},
      {"\\w+ \\n", {"\\w+", "\\n"}},
      {"s/a/b/ -la https://host/a/b", {"s/a/b/", "-la", "https://host/a/b"}},
      {"Foo.txt ../w2 sub", {"Foo.txt", "../w2", "sub"}},                         // named as written
      {"FOO.TXT foo.txt ..\\W2 SUB\\", {"Foo.txt", "Foo.txt", "../w2", "sub/"}},  // only case-blind
      {"~/notes/x ~ \"~/x\"", {Host("HOME/notes/x"), Host("HOME"), "~/x"}},
      {"C:\\WORK\\FOO.TXT C:\\NEW\\OUT.TXT", {Host("WORK/Foo.txt"), Host("NEW/OUT.TXT")}},
      {"C:\\WORK\\SUB\\NEW.TXT", {Host("WORK/sub/NEW.TXT")}},
      {"\"\\bin\" \\bin", {"\\bin", Host("bin")}},
      {"/RC:\\WORK\\FOO.TXT /R", {"/R" + Host("WORK/Foo.txt"), "/R"}},
  };
  MenuFileName = "C:\\KESTRAVO.DBF";
  for (const Case& c : cases) {
    for (bool batch : {false, true}) {
      SCOPED_TRACE(std::string(c.parameters) + (batch ? " through a .BAT" : ""));
      Forget();
      Menu({Item("WORDS", batch ? "GO" : "PROG", batch ? "BAT" : "EXE", "C:\\WORK", c.parameters)});
      console.Keys({Key::Enter});
      RunMenuItem();
      ExpectRan(batch ? "WORK/go.bat" : "WORK/prog", "WORK", c.args);
    }
  }
}

// A link's document is a host path wherever it stands: behind a blank, or
// glued to a switch (SpaceAfterParameter N), in a quoted word too.
TEST_F(WholeWords, ALinksDocumentGluedToASwitch) {
  const std::string jan = Host("LETTERS/JAN.TXT");
  struct Case {
    const char* parameters;
    const char* space;
    Words args;
  } cases[] = {
      {"-p", "N", {"-p" + jan}},
      {"/R", "N", {"/R" + jan}},
      {"-v \\d+ -p", "N", {"-v", "\\d+", "-p" + jan}},
      {"\"-o ", "N", {"-o " + jan}},
      {"-p", "Y", {"-p", jan}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parameters) + " space " + c.space);
    Forget();
    Links({Link("JAN.TXT", "C:\\LETTERS", "C:\\APPS\\REC.EXE", c.parameters, c.space)});
    console.Keys({Key::Enter});
    RunLinkedFile();
    ExpectRan("APPS/rec", "LETTERS", c.args);
  }
}

// Paths typed the Linux way: "/" separates, a leading separator is the root
// of the drive, "~" is HOME (C:\HOME). The launcher runs from C:\WORK, where
// decoys stand for each wrong reading: a leading "/" or "\" taken as
// relative, "~" taken as a name.
TEST_F(WholeWords, PathsTypedTheLinuxWay) {
  for (const char* d : {"abs", "abs/dir with blank", "HOME", "HOME/sub", "x", "x/y", "WORK/abs",
                        "WORK/abs/dir with blank", "WORK/~", "WORK/~/sub"})
    MakeDir(d);
  for (const char* d : {"abs/dir with blank", "HOME/sub", "x/y"}) {
    MakeScript(std::string(d) + "/prog", Recorder("run.log"));
    WriteFile(std::string(d) + "/go.bat", Recorder("run.log"));
  }
  for (const char* d : {"WORK/abs/dir with blank", "WORK/~/sub"}) {
    MakeScript(std::string(d) + "/prog", Recorder("decoy.log"));
    WriteFile(std::string(d) + "/go.bat", Recorder("decoy.log"));
  }
  MenuFileName = "C:\\KESTRAVO.DBF";
  LinkFileName = "C:\\PALUDINE.DBF";
  struct Case {
    const char* path;
    const char* dir;
  } cases[] = {
      {"/abs/dir with blank", "abs/dir with blank"},
      {"\\ABS\\DIR WITH BLANK", "abs/dir with blank"},
      {"~/sub", "HOME/sub"},
      {"~\\SUB", "HOME/sub"},
      {"C:\\X/Y", "x/y"},
  };
  for (const Case& c : cases) {
    for (bool batch : {false, true}) {
      SCOPED_TRACE(std::string(c.path) + (batch ? " through the command processor" : " directly"));
      const std::string program = std::string(c.dir) + (batch ? "/go.bat" : "/prog");
      Forget();
      Cd("WORK");
      Menu({Item("LINUX PATH", batch ? "GO" : "PROG", batch ? "BAT" : "EXE", c.path, "-v")});
      console.Keys({Key::Enter});
      RunMenuItem();
      ExpectRan(program, c.dir, {"-v"});

      // The same directory holding a link's document, its program given the same way.
      Forget();
      Cd("WORK");
      std::string programFile = std::string(c.path) + (batch ? "/GO.BAT" : "/PROG.EXE");
      Links({Link("X.TXT", c.path, programFile.c_str(), "/R", "N")});
      console.Keys({Key::Enter});
      RunLinkedFile();
      ExpectRan(program, c.dir, {"/R" + Host(std::string(c.dir) + "/X.TXT")});
    }
  }
}

// A name that fills its field (8 characters before a menu item's extension,
// 12 for a link's names) and is found nowhere stands for the one host file,
// in a place searched, whose name begins with it. Where two begin so, none
// is run. PATH is C:\ONE then C:\TWO; decoys stand for each wrong pick.
TEST_F(WholeWords, LongHostNamesByTheCharactersThatFit) {
  struct Case {
    const char* what;
    bool link;
    const char* name;  // a menu item's ProgramName with the extension EXE (or BAT), a link's ProgramFile
    std::vector<const char*> programs, decoys;
    const char* ran;                // nullptr: nothing runs and the not-found box shows
    const char* path = "";          // a menu item's ProgramPath
    const char* several = nullptr;  // the box's second line
  } cases[] = {
      {"a menu item", false, "JOURNALC", {"TWO/journalctl"}, {"TWO/journal"}, "TWO/journalctl"},
      {"a menu item with its path",
       false,
       "JOURNALC",
       {"TWO/journalctl"},
       {"ONE/journalctl"},
       "TWO/journalctl",
       "C:\\TWO"},
      {"a link's program", true, "JOURNALC.EXE", {"TWO/journalctl"}, {}, "TWO/journalctl"},
      {"a batch file, through the command processor",
       false,
       "RUN-BACK.BAT",
       {"TWO/Run-Backup.bat"},
       {},
       "TWO/Run-Backup.bat"},
      {"two begin so",
       false,
       "JOURNALC",
       {},
       {"TWO/journalctl", "TWO/journalcat"},
       nullptr,
       "",
       " 2 programs begin with JOURNALC "},
      {"a link's program, two begin so",
       true,
       "JOURNALC.EXE",
       {},
       {"TWO/journalctl", "TWO/journalcat"},
       nullptr,
       "",
       " 2 programs begin with JOURNALC "},
      // The place where most begin so is told.
      {"two begin so in a place, three in the next, with a path",
       false,
       "JOURNALC",
       {},
       {"ONE/journalctl", "ONE/journalcat", "TWO/journalctl", "TWO/journalcat", "TWO/journalcall"},
       nullptr,
       "C:\\ONE",
       " 3 programs begin with JOURNALC "},
      {"two begin so in a place, one in the next",
       false,
       "JOURNALC",
       {"TWO/journalctl"},
       {"ONE/journalctl", "ONE/journalcat"},
       "TWO/journalctl"},
      {"the name itself anywhere wins",
       false,
       "JOURNALC",
       {"TWO/journalc"},
       {"ONE/journalctl"},
       "TWO/journalc"},
      {"a name that does not fill its field is only itself",
       false,
       "JOURNAL",
       {},
       {"TWO/journalctl"},
       nullptr},
      {"only executable files stand for a program",
       false,
       "JOURNALC",
       {"TWO/journalctl"},
       {"TWO/journalctl.txt"},
       "TWO/journalctl"},
  };
  LinkFileName = "C:\\PALUDINE.DBF";
  MenuFileName = "C:\\KESTRAVO.DBF";
  ASSERT_EQ(setenv("PATH", (Host("ONE") + ":" + Host("TWO")).c_str(), 1), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Forget();
    shown_.clear();
    std::filesystem::remove_all(Host("ONE"));
    std::filesystem::remove_all(Host("TWO"));
    MakeDir("ONE");
    MakeDir("TWO");
    for (const char* p : c.programs) MakeScript(p, Recorder("run.log"));
    for (const char* p : c.decoys) {
      MakeScript(p, Recorder("decoy.log"));
      if (std::string(p).ends_with(".txt")) {
        ASSERT_EQ(chmod(Host(p).c_str(), 0644), 0);
      }
    }
    std::string name = c.name;
    bool batch = name.ends_with(".BAT");
    if (c.link) {
      Links({Link("JAN.TXT", "C:\\LETTERS", c.name, "", "Y")});
    } else {
      std::string stem = batch ? name.substr(0, name.size() - 4) : name;
      Menu({Item("LONG NAME", stem.c_str(), batch ? "BAT" : "EXE", c.path)});
    }
    Cd("LETTERS");  // where the menu item runs
    console.Keys({Key::Enter});
    if (!c.ran) console.Keys({Key::Enter});  // the box
    if (c.link)
      RunLinkedFile();
    else
      RunMenuItem();
    if (!c.ran) {
      EXPECT_EQ(Ran(), "");
      EXPECT_FALSE(Exists("decoy.log"));
      EXPECT_TRUE(
          Shown(" Can't find " + name + (c.link || batch ? "" : ".EXE") + "! Check your program PATH."))
          << shown_;
      if (c.several)
        EXPECT_TRUE(Shown(c.several)) << shown_;
      else
        EXPECT_FALSE(Shown("begin with")) << shown_;
      EXPECT_TRUE(console.queue.empty());
      ASSERT_EQ(ChangeDosDir("C:\\"), 0);
      continue;
    }
    ExpectRan(c.ran, *c.path ? "TWO" : "LETTERS", c.link ? Words{Host("LETTERS/JAN.TXT")} : Words{});
  }
}

// Program Path is also where a program runs: a program that is not there is
// looked for as if it were empty (the launcher's places, then PATH) and runs
// there all the same. PATH holds C:\TOOLS.
TEST_F(WholeWords, AProgramNotInItsProgramPathRunsThereFromPath) {
  for (const char* d : {"TOOLS", "HOME", "HOME/src", "HOME/src/repo", "OWN"}) MakeDir(d);
  MakeScript("TOOLS/git", Recorder("run.log"));
  MakeScript("TOOLS/own", Recorder("decoy.log"));
  MakeScript("OWN/own", Recorder("run.log"));
  ASSERT_EQ(setenv("PATH", Host("TOOLS").c_str(), 1), 0);
  MenuFileName = "C:\\KESTRAVO.DBF";
  struct Case {
    MenuItemRec item;
    const char* ran;  // nullptr: nothing runs and the box shows
    const char* dir;
    const char* box = nullptr;
  } cases[] = {
      {Item("GIT LOG", "GIT", "EXE", "~/src/repo", "log"), "TOOLS/git", "HOME/src/repo"},
      {Item("GIT LOG", "GIT", "EXE", "C:\\HOME\\SRC\\REPO", "log"), "TOOLS/git", "HOME/src/repo"},
      // The one in its path comes first.
      {Item("OWN", "OWN", "EXE", "C:\\OWN", "log"), "OWN/own", "OWN"},
      {Item("GONE", "GONE", "EXE", "~/src/repo"), nullptr, nullptr,
       " Can't find GONE.EXE! Check your program PATH."},
      {Item("NO DIR", "GIT", "EXE", "C:\\NONE"), nullptr, nullptr, " Invalid Path! \"C:\\NONE\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.Title.str() + " in " + c.item.ProgramPath.str());
    Forget();
    shown_.clear();
    Menu({c.item});
    console.Keys({Key::Enter});
    if (!c.ran) console.Keys({Key::Enter});  // the box
    RunMenuItem();
    if (c.ran) {
      ExpectRan(c.ran, c.dir, {"log"});
      continue;
    }
    EXPECT_EQ(Ran(), "");
    EXPECT_TRUE(Shown(c.box)) << shown_;
    EXPECT_TRUE(console.queue.empty());
    EXPECT_EQ(CurrentDosDir(), "C:\\");
  }
}

// A link's document name holds 12 characters: the one file in its directory
// that begins with them is the document; of two, neither.
TEST_F(WholeWords, ALongDocumentNameByTheCharactersThatFit) {
  MakeDir("docs");
  MakeDir("both");
  for (const char* f :
       {"docs/quarterly-report.txt", "both/quarterly-report.txt", "both/quarterly-review.txt"})
    WriteFile(f, "");
  struct Case {
    const char* dir;
    const char* host;
    std::string arg;
  } cases[] = {
      {"C:\\DOCS", "docs", "/R" + Host("docs/quarterly-report.txt")},
      {"C:\\BOTH", "both", "/R" + Host("both/QUARTERLY-RE")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    Forget();
    Links({Link("QUARTERLY-RE", c.dir, "C:\\APPS\\REC.EXE", "/R", "N")});
    console.Keys({Key::Enter});
    RunLinkedFile();
    ExpectRan("APPS/rec", c.host, {c.arg});
  }
}

// The 89-character cut of a DOS command line stays in the text shown.
TEST_F(WholeWords, OnlyTheTextShownIsCut) {
  Menu({Item("LONG", "PROG", "EXE", kLongDir, "FIRST-PARAMETER-WORD SECOND-PARAM-WORD-X")});
  console.Keys({Key::Enter});
  MenuItemRec item;
  CommandLine line = ChooseMenuItem(item);
  EXPECT_EQ(line.program, std::string(kLongDir) + "\\PROG.EXE");
  EXPECT_EQ(line.words, (std::vector<CommandWord>{{"FIRST-PARAMETER-WORD"}, {"SECOND-PARAM-WORD-X"}}));
  EXPECT_EQ(line.shown, std::string(kLongDir) + "\\PROG.EXE FIRST-PARAMETER-WORD SECOND-PARAM-WORD-");
  ASSERT_EQ(ChangeDosDir("C:\\"), 0);
}

// A menu file that is no regular file reads as missing; one that turns into a
// FIFO after the list was loaded gives the read error. Neither may block.
TEST_F(RunFlows, AMenuFileThatIsNoRegularFileReadsAsMissing) {
  struct Case {
    const char* what;
    void (*make)(const std::string& at);
  } cases[] = {
      {"a FIFO", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
      {"/dev/zero", [](const std::string& at) { ASSERT_EQ(symlink("/dev/zero", at.c_str()), 0); }},
      {"/dev/null", [](const std::string& at) { ASSERT_EQ(symlink("/dev/null", at.c_str()), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(Host("KESTRAVO.DBF").c_str());
    c.make(Host("KESTRAVO.DBF"));
    ListDone = false;
    console.Keys({Key::Enter});  // the ATTENTION box
    RunMenuItem();
    EXPECT_TRUE(Shown(" No Menu Item! Use the \"SETUP\" Option "));
    EXPECT_TRUE(ListDone);
    shown_.clear();
  }

  ASSERT_EQ(unlink(Host("KESTRAVO.DBF").c_str()), 0);
  Menu({Item("SHOW", "SHOW", "EXE", "C:\\APPS")});
  bool swapped = false;
  console.beforeEvent = [&, keep = console.beforeEvent] {
    keep();
    if (swapped) return;
    swapped = true;
    ASSERT_EQ(unlink(Host("KESTRAVO.DBF").c_str()), 0);
    ASSERT_EQ(mkfifo(Host("KESTRAVO.DBF").c_str(), 0600), 0);
  };
  ListDone = false;
  console.Keys({Key::Enter, Key::Enter});  // the item, then the error box
  RunMenuItem();
  EXPECT_TRUE(swapped);
  EXPECT_TRUE(Shown(" Error Encountered Reading from Disk! ")) << shown_;
  EXPECT_EQ(Ran(), "");
  EXPECT_FALSE(ListDone);
  EXPECT_TRUE(console.queue.empty());
  EXPECT_EQ(FrameDepth, 0);
}
