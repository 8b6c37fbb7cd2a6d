#include "platform/exec/exec.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/exec/spawn.h"
#include "platform/text/text.h"

SwapSettings Swap;

namespace {

// A command line made ready for the host.
struct HostCommand {
  std::vector<std::string> argv;  // program first
  std::string program;            // the host file named by the program word
  bool script = false;            // a .BAT file, run under /bin/sh
  int error = 0;                  // DOS error when the program word names no host file
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\0'; }

bool EndsWithBat(const std::string& word) {
  return word.size() >= 4 && UpperCase(word.substr(word.size() - 4)) == ".BAT";
}

bool IsDriveLetter(char c) { return UpCase(uint8_t(c)) >= 'A' && UpCase(uint8_t(c)) <= 'Z'; }

bool StartsWithDriveRoot(const std::string& word, size_t at) {
  return at + 2 < word.size() && IsDriveLetter(word[at]) && word[at + 1] == ':' && word[at + 2] == '\\';
}

bool IsAbsolutePath(const std::string& word) { return word[0] == '\\' || StartsWithDriveRoot(word, 0); }

// Where a DOS absolute path starts inside a switch word, or npos: at the first
// "X:\" after the switch's first character (/RC:\LETTERS, /OUT=C:\TMP), or at
// the backslash right after a one-letter switch (/R\LETTERS, /R:\LETTERS).
size_t PathInSwitch(const std::string& word) {
  for (size_t i = 2; i < word.size(); ++i)
    if (StartsWithDriveRoot(word, i)) return i;
  if (word.size() > 2 && word[2] == '\\') return 2;
  if (word.size() > 3 && (word[2] == ':' || word[2] == '=') && word[3] == '\\') return 3;
  return std::string::npos;
}

// One word after the program: file and path words to host paths, the rest as it is.
std::string TranslateWord(const std::string& word) {
  if (word.empty()) return word;
  std::string host;
  if (word[0] == '/') {
    // A switch is never a file name, but may carry a path.
    size_t at = PathInSwitch(word);
    if (at != std::string::npos && DosToHost(word.substr(at), host)) return Cp437ToUtf8(word.substr(0, at)) + host;
    return Cp437ToUtf8(word);
  }
  if (IsAbsolutePath(word)) {
    if (DosToHost(word, host)) return host;
    return Cp437ToUtf8(word);  // another drive: not ours to translate
  }
  struct stat st;
  if (DosToHost(word, host) && lstat(host.c_str(), &st) == 0) return host;
  return Cp437ToUtf8(word);
}

int16_t DosErrorOf(int e) { return int16_t(DosErrorFromErrno(e)); }

HostCommand Translate(const CommandLine& line) {
  HostCommand cmd;
  if (line.program.empty()) {
    cmd.error = DosError::FileNotFound;
    return cmd;
  }
  // The name the lookup found, whole: a blank or a "/" in it is part of the name.
  if (!DosToHost(line.program, cmd.program)) {
    cmd.program = Cp437ToUtf8(line.program);
    cmd.error = DosError::DriveNotReady;
  }
  cmd.script = EndsWithBat(line.program);
  if (cmd.script) cmd.argv.push_back("/bin/sh");
  cmd.argv.push_back(cmd.program);
  for (const std::string& w : line.words) cmd.argv.push_back(TranslateWord(w));
  return cmd;
}

// 0 when the program word names a file that can be started: an executable
// file, or for a .BAT a readable one.
int16_t CheckProgram(const HostCommand& cmd) {
  if (cmd.error) return int16_t(cmd.error);
  struct stat st;
  if (stat(cmd.program.c_str(), &st) != 0) return DosErrorOf(errno);
  if (!S_ISREG(st.st_mode)) return DosError::AccessDenied;
  if (access(cmd.program.c_str(), cmd.script ? R_OK : X_OK) != 0) return DosErrorOf(errno);
  return 0;
}

// COMSPEC, for interactive use else SHELL, else /bin/sh.
std::string Processor(bool interactive) {
  const char* v = std::getenv("COMSPEC");
  if ((!v || !*v) && interactive) v = std::getenv("SHELL");
  return v && *v ? v : "/bin/sh";
}

}  // namespace

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string cur;
  for (char c : text) {
    if (!IsBlank(c)) {
      cur += c;
    } else if (!cur.empty()) {
      words.push_back(cur);
      cur.clear();
    }
  }
  if (!cur.empty()) words.push_back(cur);
  return words;
}

std::vector<std::string> TranslateCommandLine(const CommandLine& line) { return Translate(line).argv; }

std::string ShellQuoted(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    out += '\'';
    for (char c : w) {
      if (c == '\'') out += "'\\''";
      else out += c;
    }
    out += '\'';
  }
  return out;
}

int16_t RunDirect(const CommandLine& line, bool viaProcessor) {
  const std::vector<std::string>& env = line.environment;
  if (viaProcessor && line.program.empty()) return Spawn({Processor(true)}, env);
  HostCommand cmd = Translate(line);
  if (int16_t e = CheckProgram(cmd)) return e;
  // exec: the program replaces the shell, so it is the launcher's own child
  // (a stop or a signal concerns it directly) and nothing runs after it.
  if (viaProcessor) return Spawn({Processor(false), "-c", "exec " + ShellQuoted(cmd.argv)}, env);
  return Spawn(cmd.argv, env);
}

// There is no conventional-memory limit to get around on Linux: the child runs
// beside the resident launcher, so the swap file and the Swap settings choose nothing.
int16_t RunSwapped(const CommandLine& line, bool viaProcessor, std::string_view) {
  return RunDirect(line, viaProcessor);
}

int16_t RunShellLine(std::string_view line) {
  return Spawn({Processor(false), "-c", Cp437ToUtf8(line)}, {});
}
