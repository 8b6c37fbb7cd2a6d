#include "platform/exec/exec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

bool IsDriveLetter(char c) { return UpCase(uint8_t(c)) >= 'A' && UpCase(uint8_t(c)) <= 'Z'; }

bool StartsWithDriveRoot(const std::string& word, size_t at) {
  return at + 2 < word.size() && IsDriveLetter(word[at]) && word[at + 1] == ':' && word[at + 2] == '\\';
}

bool HasDrive(std::string_view word) { return word.size() >= 2 && IsDriveLetter(word[0]) && word[1] == ':'; }

// Where a DOS path starts inside a switch word, or npos: at the first "X:\"
// after the switch's first character (/RC:\LETTERS, /OUT=C:\TMP), or at the
// backslash right after a one-letter switch (/R\LETTERS, /R:\LETTERS).
size_t PathInSwitch(const std::string& word) {
  for (size_t i = 2; i < word.size(); ++i)
    if (StartsWithDriveRoot(word, i)) return i;
  if (word.size() > 2 && word[2] == '\\') return 2;
  if (word.size() > 3 && (word[2] == ':' || word[2] == '=') && word[3] == '\\') return 3;
  return std::string::npos;
}

// A DOS file name never holds these, so a word with one (\d+, a;b, [a-z])
// is no DOS path; a colon only after a drive letter.
bool CouldBeDosPath(std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i) {
    uint8_t c = uint8_t(word[i]);
    if (c < 0x20 || std::string_view("\"*+,;<=>?[]|").find(char(c)) != std::string_view::npos) return false;
    if (c == ':' && i != 1) return false;
  }
  return true;
}

bool Names(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0;
}

// The host spelling of a relative DOS path, still relative: each name as the
// host spells it, "." and ".." as they stand. False when it names nothing.
bool RelativeHostSpelling(const std::string& dos, std::string& out) {
  std::string host;
  if (!DosToHost(dos, host) || !Names(host)) return false;
  out.clear();
  std::string prefix;
  size_t start = 0;
  while (start < dos.size()) {
    size_t end = std::min(dos.find_first_of("\\/", start), dos.size());
    std::string part = dos.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    prefix += (prefix.empty() ? "" : "\\") + part;
    std::string spelled = Cp437ToUtf8(part);
    if (part != "." && part != ".." && DosToHost(prefix, host)) spelled = host.substr(host.rfind('/') + 1);
    out += (out.empty() ? "" : "/") + spelled;
  }
  if (dos.back() == '\\' || dos.back() == '/') out += '/';
  return true;
}

// A DOS path read as DOS reads it: its host path where it names something (a
// relative one relative still), and for a drive path always, so that a file
// can be made there. False where it can be no DOS path, or names nothing.
bool DosPathWord(const std::string& dos, std::string& host) {
  if (dos.empty() || !CouldBeDosPath(dos)) return false;
  if (HasDrive(dos)) return DosToHost(dos, host);
  if (dos[0] == '\\' || StartsAtHome(dos)) return DosToHost(dos, host) && Names(host);
  return RelativeHostSpelling(dos, host);
}

// HOME as the DOS unit knows it (its "~"), as a host path without a
// trailing slash; false when it lies off drive C:.
bool HomeOnDriveC(std::string& host) {
  std::string dos = DosPathForm("~");
  if (StartsAtHome(dos) || !DosToHost(dos, host)) return false;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return true;
}

// One parameter word as the program is to get it.
std::string TranslateWord(const CommandWord& word) {
  const std::string& text = word.text;
  std::string host;
  if (word.document != std::string::npos) {
    std::string document = text.substr(word.document);
    if (!DosToHost(document, host)) host = Cp437ToUtf8(document);  // another drive: not ours
    return Cp437ToUtf8(text.substr(0, word.document)) + host;
  }
  std::string written = Cp437ToUtf8(text);
  if (word.asWritten || text.empty()) return written;
  // As a shell has it: the rest of the word as written.
  if (text == "~" || text.starts_with("~/")) {
    if (!HomeOnDriveC(host)) return written;
    return host == "/" && text.size() > 1 ? written.substr(1) : host + written.substr(1);
  }
  if (Names(written)) return written;
  if (text[0] == '/') {
    // A switch, or a Linux path that names nothing: only a DOS path glued
    // behind the switch is read.
    size_t at = PathInSwitch(text);
    if (at != std::string::npos && DosPathWord(text.substr(at), host))
      return Cp437ToUtf8(text.substr(0, at)) + host;
    return written;
  }
  if (DosPathWord(text, host)) return host;
  return written;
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
  cmd.script = IsBatchProgram(line.program);
  if (cmd.script) cmd.argv.push_back("/bin/sh");
  cmd.argv.push_back(cmd.program);
  for (const CommandWord& w : line.words) cmd.argv.push_back(TranslateWord(w));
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

bool NamesProgram(const char* path) {
  struct stat st;
  return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

// COMSPEC when it names a program; for interactive use then SHELL; at last /bin/sh.
std::string Processor(bool interactive) {
  const char* comspec = std::getenv("COMSPEC");
  if (NamesProgram(comspec)) return comspec;
  const char* shell = std::getenv("SHELL");
  if (interactive && NamesProgram(shell)) return shell;
  return "/bin/sh";
}

}  // namespace

std::vector<CommandWord> SplitWords(std::string_view text, bool* openAtEnd) {
  std::vector<CommandWord> words;
  CommandWord cur;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
      cur.text += '"';
      cur.asWritten = inWord = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      cur.asWritten = inWord = true;  // "" is a word, an empty one
    } else if (quoted || !IsBlank(c)) {
      cur.text += c;
      inWord = true;
    } else if (inWord) {
      words.push_back(cur);
      cur = CommandWord{};
      inWord = false;
    }
  }
  if (inWord) words.push_back(cur);
  if (openAtEnd) *openAtEnd = inWord;
  return words;
}

std::vector<std::string> TranslateCommandLine(const CommandLine& line) { return Translate(line).argv; }

bool IsBatchProgram(std::string_view program) {
  return program.size() >= 4 && UpperCase(program.substr(program.size() - 4)) == ".BAT";
}

std::string ShellQuoted(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    out += '\'';
    for (char c : w) {
      if (c == '\'')
        out += "'\\''";
      else
        out += c;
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

int16_t RunShellLine(std::string_view line) { return Spawn({Processor(false), "-c", Cp437ToUtf8(line)}, {}); }

// The DOS shell and the command window.

ShellKind ShellKindOf(const std::string& hostPath) {
  auto kindOf = [](const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name == "bash") return ShellKind::Bash;
    if (name == "zsh") return ShellKind::Zsh;
    if (name == "fish") return ShellKind::Fish;
    for (const char* posix :
         {"sh", "dash", "ash", "ksh", "ksh93", "mksh", "oksh", "pdksh", "posh", "yash", "busybox"})
      if (name == posix) return ShellKind::Posix;
    return ShellKind::Other;
  };
  ShellKind kind = kindOf(hostPath);
  if (kind != ShellKind::Other) return kind;
  // A link under another name (x-shell, a distribution's alternative).
  char* real = realpath(hostPath.c_str(), nullptr);
  if (real) kind = kindOf(real);
  std::free(real);
  return kind;
}

std::string InteractiveProcessor() { return Processor(true); }

int16_t RunHostProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  if (argv.empty()) return DosError::FileNotFound;
  return Spawn(argv, environment);
}

std::string TempDirBase() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp");
}

bool MakeScratchDir(ScratchDir& dir) {
  dir = ScratchDir{};
  for (std::string base : {TempDirBase(), std::string("/tmp")}) {
    int parent = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) continue;
    std::string templ = base + "/kestravo-XXXXXX";
    if (mkdtemp(templ.data())) {  // mkdtemp makes it 0700
      std::string name = templ.substr(base.size() + 1);
      // Opened by its name in the directory held, and taken only when it is
      // still the private directory just made.
      int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      struct stat st;
      if (fd >= 0 && fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0) {
        dir = ScratchDir{templ, fd, parent, name};
        return true;
      }
      if (fd >= 0) close(fd);  // only read
      // Not ours any more: left to whoever took the name.
    }
    close(parent);  // only read
  }
  return false;
}

bool WriteScratchFile(const ScratchDir& dir, const char* name, std::string_view text) {
  int fd = openat(dir.fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && !text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n > 0)
      text.remove_prefix(size_t(n));
    else
      ok = n < 0 && errno == EINTR;
  }
  return close(fd) == 0 && ok;
}

bool ReadScratchFile(const ScratchDir& dir, const char* name, std::string& text) {
  text.clear();
  int fd = openat(dir.fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char buf[4096];
  ssize_t n = 0;
  while (ok && ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)))
    if (n > 0) text.append(buf, size_t(n));
  close(fd);  // read only: nothing to lose
  return ok && n == 0;
}

void RemoveScratchDir(ScratchDir& dir, std::initializer_list<const char*> files) {
  if (dir.fd < 0) return;
  // Files that were never made, or that the child took away, are no failure.
  for (const char* name : files) (void)unlinkat(dir.fd, name, 0);
  struct stat made, named;
  if (fstat(dir.fd, &made) == 0 && fstatat(dir.parent, dir.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      made.st_dev == named.st_dev && made.st_ino == named.st_ino)
    (void)unlinkat(dir.parent, dir.name.c_str(), AT_REMOVEDIR);  // only an empty directory goes
  close(dir.fd);                                                 // only read
  close(dir.parent);
  dir = ScratchDir{};
}

std::string FishQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

namespace {

// The shell's last directory, from the file its exit hook wrote.
std::string ReportedDir(const ScratchDir& scratch) {
  std::string text;
  if (!ReadScratchFile(scratch, "cwd", text) || text.empty() || text.back() != '\n')
    return std::string();  // cut short
  text.pop_back();
  return text;
}

}  // namespace

int16_t RunShellLineFollowingDir(std::string_view line) {
  std::string shell = Processor(true), text = Cp437ToUtf8(line);
  ShellKind kind = ShellKindOf(shell);
  ScratchDir scratch;
  bool reports = kind != ShellKind::Other && MakeScratchDir(scratch);
  std::string report = scratch.path + "/cwd";
  std::vector<std::string> argv;
  if (!reports) {
    argv = {shell, "-c", text};  // no known way to hear where it ends: the line alone
  } else if (kind == ShellKind::Fish) {
    argv = {
        shell, "-c",
        "function __kestravo_cwd --on-event fish_exit; pwd > " + FishQuoted(report) + "; end; eval $argv[1]",
        text};
  } else {
    // The exit trap also runs after an "exit" in the line; eval parses the
    // line as if it stood there itself. The report is made new, never
    // written over something of that name.
    std::string trap = "set -C; pwd > " + ShellQuoted({report});
    argv = {shell, "-c", "trap " + ShellQuoted({trap}) + " EXIT\neval " + ShellQuoted({text})};
  }
  int16_t result = Spawn(argv, {});
  if (reports) {
    std::string dir = ReportedDir(scratch);
    // A directory gone meanwhile leaves the launcher where it was.
    if (!dir.empty() && chdir(dir.c_str()) != 0) dir.clear();
    RemoveScratchDir(scratch, {"cwd"});
  }
  return result;
}
