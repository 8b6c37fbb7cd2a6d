// Command lines of any bytes, as the launcher builds them from a record: the
// first line is the program found, the rest is parameter text split into
// words as a DOS program splits its command tail (quotes group blanks). Whatever the bytes, the program stays
// one word (a .BAT becomes /bin/sh and the script), every parameter word stays one word, and the shell
// quoting gives every word back exactly.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/exec/exec.h"
#include "platform/text/text.h"

namespace {

void Touch(const std::string& path, int mode) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  FUZZ_CHECK(fd >= 0 && close(fd) == 0);
}

void Tree() {
  static const bool made = [] {
    const std::string& r = PrivateDriveC();
    for (const char* d : {"/Work", "/Work/evil dir", "/Docs"}) FUZZ_CHECK(mkdir((r + d).c_str(), 0755) == 0);
    Touch(r + "/Work/evil", 0755);
    Touch(r + "/Work/evil dir/prog", 0755);
    Touch(r + "/Work/RUN.BAT", 0644);
    Touch(r + "/Docs/My Doc.txt", 0644);
    FUZZ_CHECK(chdir((r + "/Work").c_str()) == 0);
    return true;
  }();
  (void)made;
}

// What /bin/sh makes of a line of single-quoted words joined by blanks.
std::vector<std::string> ShellWords(std::string_view s) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quoted) {
      if (c == '\'')
        quoted = false;
      else
        word += c;
    } else if (c == '\'') {
      quoted = inWord = true;
    } else if (c == '\\' && i + 1 < s.size()) {
      word += s[++i];
      inWord = true;
    } else if (c == ' ') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  FUZZ_CHECK(!quoted);
  if (inWord) words.push_back(word);
  return words;
}

// As the launcher tells a .BAT: by the name in DOS upper case (à counts as A).
bool EndsWithBat(std::string_view name) {
  std::string upper = UpperCase(name);
  return upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".BAT") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tree();
  std::string_view in(reinterpret_cast<const char*>(data), size);
  size_t nl = in.find('\n');
  CommandLine line;
  line.program = std::string(in.substr(0, nl));
  std::string_view tail = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
  if (nl != std::string_view::npos) line.words = SplitWords(tail);
  // Only quotes make a word with a blank in it, or an empty one.
  if (tail.find('"') == std::string_view::npos)
    for (const CommandWord& w : line.words)
      FUZZ_CHECK(!w.text.empty() && w.text.find(' ') == std::string::npos);

  std::vector<std::string> host = TranslateCommandLine(line);
  if (line.program.empty()) {
    FUZZ_CHECK(host.empty());
    return 0;
  }
  size_t programWords = host.size() - line.words.size();
  FUZZ_CHECK(host.size() >= line.words.size() + 1);
  FUZZ_CHECK(programWords == 1 || (programWords == 2 && EndsWithBat(line.program) && host[0] == "/bin/sh"));
  // A NUL comes out only where one went in (and the run then refuses the line).
  for (const std::string& w : host)
    FUZZ_CHECK(w.find('\0') == std::string::npos || in.find('\0') != std::string_view::npos);
  FUZZ_CHECK(ShellWords(ShellQuoted(host)) == host);
  return 0;
}
