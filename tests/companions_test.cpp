// The companions: morveth's pager and where it finds its document, and
// quiblor run as the program it is.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "companions/morveth/help_document.h"
#include "companions/morveth/pager.h"
#include "data/filer_pass_phrase.h"
#include "platform/video/video.h"
#include "test_support.h"

namespace {

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

std::string Row(int row) {
  std::string t = ScreenText(1, row, kScreenCols);
  // On a blank row nothing is found and npos + 1 wraps to 0, which gives an empty string.
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

using Companions = LauncherTest;

}  // namespace

TEST(Pager, TextBecomesScreenLines) {
  struct Case {
    const char* what;
    std::string text;
    // Tabs are expanded against columns counted from 0: a stands at 0, b at 8, and the two tabs
    // after it lead past 16 to c at 24. The 85 x's break into 80, the width of the screen, and 5.
    std::vector<std::string> lines;
  } cases[] = {
      {"a last line feed ends the last line", "a\nb\n", {"a", "b"}},
      {"no line feed at the end", "a\n\nb", {"a", "", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"tabs to every eighth column", "a\tb\t\tc", {"a       b               c"}},
      {"a long line wraps", std::string(85, 'x') + "\n", {std::string(80, 'x'), "xxxxx"}},
      {"UTF-8 to code page 437", "\xE2\x94\x80 \xC3\xA9\n", {"\xC4 \x82"}},
  };
  for (const Case& c : cases) EXPECT_EQ(PagerLines(c.text), c.lines) << c.what;
}

TEST_F(Companions, PagerKeysMoveThroughTheText) {
  std::vector<std::string> lines = Numbered(100);
  struct Case {
    const char* what;
    std::vector<InputEvent> events;
    // On 25 rows a page is 24 lines, the last row being the status: two PgDn lead from 1 over 25
    // to 49, and End shows 77 to 100. Three lines a wheel turn give 1 + 3 + 3 - 3 = 4.
    std::string top;  // the first row when the last key comes
  } cases[] = {
      {"opens at the top", {}, "line 1"},
      {"Down, Down, Up", {KeyEvent(Key::Down), KeyEvent(Key::Down), KeyEvent(Key::Up)}, "line 2"},
      {"Up at the top stays", {KeyEvent(Key::Up)}, "line 1"},
      {"PgDn twice", {KeyEvent(Key::PgDn), KeyEvent(Key::PgDn)}, "line 49"},
      {"End shows the last page", {KeyEvent(Key::End)}, "line 77"},
      {"End then PgDn stays", {KeyEvent(Key::End), KeyEvent(Key::PgDn)}, "line 77"},
      {"End, PgUp, Home", {KeyEvent(Key::End), KeyEvent(Key::PgUp), KeyEvent(Key::Home)}, "line 1"},
      {"the wheel: three lines a turn",
       {MouseEvent(MouseWheelDown, 5, 5), MouseEvent(MouseWheelDown, 5, 5), MouseEvent(MouseWheelUp, 5, 5)},
       "line 4"},
      {"space is a page", {KeyEvent(CharKey(' '))}, "line 25"},
  };
  for (const Case& c : cases) {
    for (const InputEvent& e : c.events) console.queue.push_back(e);
    std::string top;
    // The hook runs before each event is read and overwrites top, so what remains is the screen at
    // the moment the final q is taken, after the case's own keys have had their effect.
    console.beforeEvent = [&] { top = Row(1); };
    console.Keys({CharKey('q')});
    RunPager(lines, "TEST");
    EXPECT_EQ(top, c.top) << c.what;
    EXPECT_TRUE(console.queue.empty()) << c.what;
  }
}

TEST_F(Companions, PagerSearchFindsGoesOnAndSaysWhenNothingMatches) {
  std::vector<std::string> lines = Numbered(100);
  lines[59] = "the Needle here and a needle there";
  lines[9] = "a NEEDLE early";
  std::vector<std::string> tops, statuses;
  VideoState found;
  // Each event adds one entry, so the last entries show the screen just before Esc, with the
  // failed search already reported.
  console.beforeEvent = [&] {
    tops.push_back(Row(1));
    statuses.push_back(Row(25));
    // Later keys scroll this match away, so the whole screen is copied while it is on top and put
    // back below for the attribute checks.
    if (Row(1) == lines[59]) found = Video;
  };
  console.Keys({Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down,
                Key::Down, Key::Down, Key::Down});  // past the early one
  console.Type("/needle\r");
  console.Type("n");
  console.Type("/hay\r");
  console.Keys({Key::Esc});
  RunPager(lines, "TEST");
  // Found from the line after the top, then round to the top once.
  EXPECT_NE(std::find(tops.begin(), tops.end(), lines[59]), tops.end());
  EXPECT_EQ(tops.back(), lines[9]);
  EXPECT_NE(statuses.back().find("Not found: HAY"), std::string::npos) << statuses.back();
  // Every match on the screen is lit, in either letter case; the rest is not.
  Video = found;
  // AttrAt counts columns and rows from 0: Needle takes columns 4 to 9 of the line, and the second
  // needle begins at 22.
  EXPECT_EQ(AttrAt(4, 0), 0x4F);  // "Needle"
  EXPECT_EQ(AttrAt(9, 0), 0x4F);
  EXPECT_EQ(AttrAt(3, 0), 0x07);
  EXPECT_EQ(AttrAt(10, 0), 0x07);
  EXPECT_EQ(AttrAt(22, 0), 0x4F);  // "needle"
}

// Where the terminal does not show row 1 (24 rows), the text starts on row 2
// and every page, search and status counts the 23 rows shown; row 1 holds
// the title, for the terminal's title bar. A resize lays the screen out anew.
TEST_F(Companions, PagerOnTwentyFourRowsShowsEveryLineAndEveryMatch) {
  std::vector<std::string> lines = Numbered(120);
  lines[87] = "line 88 holds the needle";
  struct Case {
    const char* what;
    std::vector<InputEvent> events;
    std::string first, last, status;  // rows 2 and 24, and the start of the status text
  } cases[] = {
      {"opens with the first line shown", {}, "line 1", "line 23", " TEST                   1-23/120"},
      {"a page is the rows shown",
       {KeyEvent(Key::PgDn)},
       "line 24",
       "line 46",
       " TEST                   24-46/120"},
      {"End shows the last line",
       {KeyEvent(Key::End)},
       "line 98",
       "line 120",
       " TEST                   98-120/120"},
      {"a match stands on the first row shown",
       {KeyEvent(CharKey('/')), KeyEvent(CharKey('n')), KeyEvent(CharKey('e')), KeyEvent(CharKey('e')),
        KeyEvent(CharKey('d')), KeyEvent(Key::Enter)},
       lines[87],
       "line 110",
       " TEST                   88-110/120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetVideo();
    console.hiddenTopRows = 1;
    for (const InputEvent& e : c.events) console.queue.push_back(e);
    std::string banner, first, last, status;
    console.beforeEvent = [&] { banner = Row(1), first = Row(2), last = Row(24), status = Row(25); };
    console.Keys({CharKey('q')});
    RunPager(lines, "TEST");
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(status.substr(0, c.status.size()), c.status) << status;
    // The four letters of the title are centred on 80 columns: (80 - 4) / 2 = 38 blanks before
    // them.
    EXPECT_EQ(banner, std::string(38, ' ') + "TEST");
    EXPECT_TRUE(console.queue.empty());
  }
  // Opened on 25 rows, the terminal then loses a row: laid out again at once.
  ResetVideo();
  console.hiddenTopRows = 0;
  int reads = 0;
  std::vector<std::string> seen;
  console.beforeEvent = [&] {
    seen.push_back(Row(2) + "|" + Row(24));
    // The row goes while the first event is being fetched, so the pager drew for 25 rows and
    // learns of the change from the Reshape event. Two reads are expected: one for Reshape, one
    // for q.
    if (++reads == 1) console.hiddenTopRows = 1;
  };
  console.queue.push_back(InputEvent{InputEvent::Reshape});
  console.Keys({CharKey('q')});
  RunPager(lines, "TEST");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "line 2|line 24");
  EXPECT_EQ(seen[1], "line 1|line 23");
}

TEST_F(Companions, TheHelpDocumentIsLookedForBesideTheProgramThenInShare) {
  // Installed, morveth lives in PREFIX/lib/kestravo.
  MakeDir("lib");
  MakeDir("lib/kestravo");
  MakeDir("share");
  MakeDir("share/kestravo");
  EXPECT_EQ(FindHelpDocument(Host("lib/kestravo")), "");
  WriteFile("share/kestravo/kestravo-help.txt", "installed");
  EXPECT_EQ(FindHelpDocument(Host("lib/kestravo")),
            Host("lib/kestravo/../../share/kestravo/kestravo-help.txt"));
  // Both copies exist now, and the one beside the program wins.
  WriteFile("lib/kestravo/kestravo-help.txt", "built");
  EXPECT_EQ(FindHelpDocument(Host("lib/kestravo")), Host("lib/kestravo/kestravo-help.txt"));
  // The build puts the document where morveth looks first.
  std::string built = MORVETH_BIN;
  EXPECT_NE(FindHelpDocument(built.substr(0, built.find_last_of('/'))), "");
}

namespace {

struct Ran {
  // The exit status, or -1 when the pipe could not be made or the program did not end by exiting.
  int code;
  std::string err;
};

// quiblor with the arguments and extra environment given, stdin not a terminal.
Ran RunQuiblor(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  int out[2];
  if (pipe(out) != 0) return {-1, "pipe"};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 2);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    // Set after the fork, so the settings stay in the child and do not reach the next case. putenv
    // keeps the pointer itself, and the strings in env are still there when execv runs.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv = {const_cast<char*>(QUIBLOR_BIN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUIBLOR_BIN, argv.data());
    // Reached only if execv failed. _exit leaves out the exit handlers and the buffered output
    // copied from the test process, and 126 is a code no case expects.
    _exit(126);
  }
  // While the parent held a write end of its own, read would never report the end of the output.
  // The output is read to its end before waitpid, since a child blocked on a full pipe would not
  // exit.
  close(out[1]);
  std::string err;
  char buf[512];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) err.append(buf, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

}  // namespace

TEST_F(Companions, QuiblorWantsThePassPhraseAndStartsTheUsersFileManager) {
  MakeDir("bin");
  MakeDir("only-lf");
  // Exit code 7 shows that the file manager's own status is handed on. The arguments are joined by
  // $* with single blanks, so " -a  b" comes out as "-a b" if it was split at the blanks.
  MakeScript("bin/own", "echo \"own $*\" > '" + Host("ran.txt") + "'; exit 7\n");
  MakeScript("bin/nnn", "echo nnn > '" + Host("ran.txt") + "'\n");
  MakeScript("bin/lf", "echo lf > '" + Host("ran.txt") + "'\n");
  MakeScript("only-lf/lf", "echo lf > '" + Host("ran.txt") + "'\n");
  const std::string phrase = std::string(kDefaultFilerPassPhrase);
  // 53 characters, a slash first; the setting accepts this as a phrase, while /short is ignored
  // and the built-in one stays in force.
  const std::string other = "/" + std::string(51, 'q') + "-";
  const std::string path = "PATH=" + Host("bin");
  struct Case {
    const char* what;
    std::vector<std::string> args, env;
    int code;
    std::string ran, says;
  } cases[] = {
      {"no pass phrase", {}, {path}, 2, "", "runs only when started by Kestravo"},
      {"a wrong one", {"/" + std::string(52, 'X')}, {path}, 2, "", "runs only when started by Kestravo"},
      {"KESTRAVO_FILER with its arguments",
       {phrase},
       {path, "KESTRAVO_FILER=" + Host("bin/own") + " -a  b"},
       7,
       "own -a b\n",
       ""},
      {"the one known one on PATH", {phrase}, {"PATH=" + Host("only-lf")}, 0, "lf\n", ""},
      {"nnn comes before lf", {phrase}, {path}, 0, "nnn\n", ""},
      {"none installed", {phrase}, {"PATH=" + Host("scratch-none")}, 1, "", "KESTRAVO_FILER"},
      {"the built-in phrase when the setting names another",
       {phrase},
       {path, "KESTRAVO_FILER_PASS=" + other},
       2,
       "",
       "runs only when started by Kestravo"},
      {"the phrase the setting names", {other}, {path, "KESTRAVO_FILER_PASS=" + other}, 0, "nnn\n", ""},
      {"a setting that is no phrase is ignored",
       {phrase},
       {path, "KESTRAVO_FILER_PASS=/short"},
       0,
       "nnn\n",
       ""},
      {"KESTRAVO_FILER names nothing",
       {phrase},
       {path, "KESTRAVO_FILER=" + Host("bin/missing")},
       1,
       "",
       "cannot start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, or one that starts nothing would read what the case before it wrote.
    WriteFile("ran.txt", "");
    Ran r = RunQuiblor(c.args, c.env);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(ReadFile("ran.txt"), c.ran);
    if (c.says.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
      EXPECT_EQ(r.err.find(phrase), std::string::npos);  // never shown
    }
  }
}
