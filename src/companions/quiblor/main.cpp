// quiblor: the file-manager starter that ships with Kestravo. Started by the
// launcher's Filer with the pass phrase, it runs the user's own file manager:
// KESTRAVO_FILER, else the first of a few common ones found on PATH.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data/filer_pass_phrase.h"

namespace {

const char* const kKnownFilers[] = {"mc", "ranger", "nnn", "lf", "vifm"};

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program's full name along PATH; empty when it is on none of it.
std::string OnPath(const std::string& name) {
  const char* p = std::getenv("PATH");
  std::string path = p ? p : "";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    std::string full = (dir.empty() ? "." : dir) + "/" + name;
    if (IsExecutableFile(full)) return full;
    start = end + 1;
  }
  return std::string();
}

// KESTRAVO_FILER split at blanks (a program and its arguments), else the
// first known file manager found; empty when there is none.
std::vector<std::string> ChosenFiler() {
  std::vector<std::string> words;
  const char* own = std::getenv("KESTRAVO_FILER");
  if (own && *own) {
    std::string word;
    for (const char* c = own;; ++c) {
      if (*c == ' ' || *c == '\t' || *c == '\0') {
        if (!word.empty()) words.push_back(word);
        word.clear();
        if (!*c) break;
      } else {
        word += *c;
      }
    }
    if (!words.empty()) return words;
  }
  for (const char* name : kKnownFilers) {
    std::string full = OnPath(name);
    if (!full.empty()) return {full};
  }
  return words;
}

// The terminal's width on standard error; 80 where it tells none.
size_t TerminalWidth() {
  winsize ws;
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 80;
}

// text in lines shorter than width, broken at blanks: no word is cut at the
// terminal's edge. A word longer than a line is cut where it must be.
std::string Wrapped(std::string_view text, size_t width) {
  size_t room = width > 1 ? width - 1 : 1;
  std::string out;
  while (!text.empty()) {
    size_t cut = text.size();
    if (cut > room) {
      cut = text.rfind(' ', room);
      if (cut == std::string_view::npos || cut == 0) cut = room;
    }
    out += std::string(text.substr(0, cut)) + "\n";
    text.remove_prefix(cut);
    while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  }
  return out;
}

// Started from the launcher, the terminal is redrawn as soon as quiblor ends:
// on a terminal a message stays until Enter is pressed, each word whole;
// anywhere else it is one line.
void Say(const std::string& line) {
  std::string text = "quiblor: " + line;
  bool wait = isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
  if (!wait) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  size_t width = TerminalWidth();
  std::fputs((Wrapped(text, width) + Wrapped("Press Enter to return to Kestravo.", width)).c_str(), stderr);
  int c;
  do c = std::getchar();
  while (c != '\n' && c != EOF);
}

// Runs the words and waits; the exit code of the file manager, or -1 with
// errno when it could not be started.
int Run(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  // Ctrl-C and Ctrl-\ belong to the file manager while it runs.
  struct sigaction ignore = {}, oldInt, oldQuit;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  pid_t pid = fork();
  if (pid == 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    execvp(argv[0], argv.data());
    int e = errno;
    while (write(report[1], &e, sizeof e) < 0 && errno == EINTR) {}
    _exit(127);
  }
  int forkErrno = errno;
  close(report[1]);
  int result = -1, e = 0;
  if (pid < 0) {
    e = forkErrno;
  } else {
    ssize_t n;
    while ((n = read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {}
    if (n != ssize_t(sizeof e)) e = 0;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!e) result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  close(report[0]);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  errno = e;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("quiblor %s\n", KESTRAVO_VERSION);
    return 0;
  }
  if (argc < 2 || argv[1] != FilerPassPhrase()) {
    std::fputs("quiblor: runs only when started by Kestravo's Filer [File Manager]\n", stderr);
    return 2;
  }
  std::vector<std::string> filer = ChosenFiler();
  if (filer.empty()) {
    Say("no file manager found (mc, ranger, nnn, lf, vifm); set KESTRAVO_FILER");
    return 1;
  }
  int code = Run(filer);
  if (code < 0) {
    Say("cannot start " + filer[0] + ": " + std::strerror(errno));
    return 1;
  }
  return code;
}
