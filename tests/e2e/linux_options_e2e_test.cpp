// --help, --version and an unknown option on a real terminal: answered in
// plain lines, the terminal's modes never touched, whatever its size.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_harness.h"

TEST(LinuxOptionsE2E, AnsweredWithoutTakingOverTheTerminal) {
  struct Case {
    std::vector<std::string> args;
    int cols, rows;
    int code;
    std::string starts;
  } cases[] = {
      {{"--help"}, 80, 25, 0, "Usage: kestravo "},
      {{"-h"}, 20, 5, 0, "Usage: kestravo "},  // too small for the screen, not for the help
      {{"--version"}, 80, 24, 0, "kestravo " KESTRAVO_VERSION "\r\n"},
      {{"/2", "--verbose"}, 80, 25, 2, "kestravo: unknown option '--verbose'"},
  };
  for (const Case& c : cases) {
    PtySession s;
    PtyOptions o;
    o.args = c.args;
    o.cols = c.cols;
    o.rows = c.rows;
    std::string error;
    ASSERT_TRUE(StartProgram(s, o, error)) << error;
    ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
    EXPECT_EQ(ExitCode(s), c.code) << c.args.back();
    EXPECT_EQ(s.output.substr(0, c.starts.size()), c.starts) << c.args.back() << ": " << s.output;
    EXPECT_EQ(s.output.find('\x1b'), std::string::npos) << c.args.back() << ": no escape sequence at all";
    EXPECT_TRUE(SameModes(s.before, s.after)) << c.args.back();
  }
}
