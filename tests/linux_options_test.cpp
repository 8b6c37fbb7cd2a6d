/*
 * Checks which command-line arguments are answered or refused and what is printed for them. Ask
 * runs AnswerLinuxOptions on an argument list, with memory streams in place of standard output and
 * standard error, and returns the code and both texts. The tests compare these with a table of
 * cases and with what the help has to contain.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/linux_options.h"

namespace {

struct Answer {
  int code;
  std::string out, err;
};

Answer Ask(std::vector<std::string> args) {
  args.insert(args.begin(), "kestravo");
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so the program name is inserted before this loop
  // and args stays unchanged after it.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  char *outBuf = nullptr, *errBuf = nullptr;
  size_t outLen = 0, errLen = 0;
  std::FILE* out = open_memstream(&outBuf, &outLen);
  std::FILE* err = open_memstream(&errBuf, &errLen);
  Answer a;
  a.code = AnswerLinuxOptions(int(args.size()), argv.data(), out, err);
  // A memory stream's buffer and length are settled once it is closed; the buffer is then the
  // caller's to free.
  std::fclose(out);
  std::fclose(err);
  a.out.assign(outBuf, outLen);
  a.err.assign(errBuf, errLen);
  std::free(outBuf);
  std::free(errBuf);
  return a;
}

}  // namespace

TEST(LinuxOptions, AnsweredOrRefusedWhileTheDosSwitchesGoOn) {
  struct Case {
    std::vector<std::string> args;
    // -1 when nothing was answered, 0 after an answer, 2 after a refusal.
    int code;
    std::string out;  // the start of what goes to standard output
    std::string err;  // the start of what goes to standard error
  } cases[] = {
      {{}, -1, "", ""},
      {{"/F=work.dbf", "/2", "/e", "/D=C:\\TEMP", "notes.txt"}, -1, "", ""},
      {{"--help"}, 0, "Usage: kestravo [/F=menufile]", ""},
      {{"-h"}, 0, "Usage: kestravo [/F=menufile]", ""},
      {{"/2", "--version"}, 0, "kestravo ", ""},
      {{"--bogus"}, 2, "", "kestravo: unknown option '--bogus'"},
      {{"-"}, 2, "", "kestravo: unknown option '-'"},
      {{"/N", "-x", "--help"}, 2, "", "kestravo: unknown option '-x'"},  // the first one decides
      {{"--help", "-x"}, 0, "Usage:", ""},
  };
  for (const Case& c : cases) {
    Answer a = Ask(c.args);
    std::string shown = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(a.code, c.code) << shown;
    EXPECT_EQ(a.out.substr(0, c.out.size()), c.out) << shown;
    // An empty expected prefix matches any text, so emptiness is compared separately.
    EXPECT_EQ(a.out.empty(), c.out.empty()) << shown;
    EXPECT_EQ(a.err.substr(0, c.err.size()), c.err) << shown;
    EXPECT_EQ(a.err.empty(), c.err.empty()) << shown;
    if (!a.err.empty()) {
      EXPECT_EQ(a.err.find('\n'), a.err.size() - 1) << "one line: " << a.err;
    }
  }
}

TEST(LinuxOptions, HelpSaysWhatTheDosSwitchesDoHere) {
  Answer a = Ask({"--help"});
  for (const char* needed : {"/F=", "/L=", "/2", "/E", "/N", "/D=", "does not swap", "free-memory", "PATH",
                             "$XDG_CONFIG_HOME/kestravo", "mkdir -p ~/.config/kestravo", "--restricted"})
    EXPECT_NE(a.out.find(needed), std::string::npos) << needed;
  size_t start = 0, end;
  while ((end = a.out.find('\n', start)) != std::string::npos) {
    EXPECT_LE(end - start, 80u) << a.out.substr(start, end - start);
    start = end + 1;
  }
}
