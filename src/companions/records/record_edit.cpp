#include "companions/records/record_edit.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "companions/records/end_signals.h"
#include "platform/dos/files.h"
#include "platform/exec/exec.h"

extern char** environ;

namespace {

// How long the editor has to end once we were told to end, before SIGKILL.
constexpr int kGraceTicks = 200;  // of 10 ms

void SleepTick() {
  timespec pause = {0, 10 * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {}
}

bool WaitFor(pid_t pid, int& status) {
  for (;;) {
    if (waitpid(pid, &status, 0) == pid) return true;
    if (errno != EINTR) return false;
    if (EndSignal()) return false;
  }
}

// Told to end while the editor runs: it is told too, and waited for.
void EndEditor(pid_t pid, int sig) {
  (void)kill(pid, sig);
  (void)kill(pid, SIGCONT);
  int status;
  for (int tick = 0; tick < kGraceTicks; ++tick) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return;
    SleepTick();
  }
  (void)kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

std::string Errno() { return std::strerror(errno); }

}  // namespace

std::vector<std::string> EditorCommand() {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(name);
    std::vector<std::string> words;
    for (const CommandWord& w : SplitWords(value ? value : "")) words.push_back(w.text);
    if (!words.empty()) return words;
  }
  return {"vi"};
}

bool EditorFile::Make(const std::string& text, std::string& why) {
  std::string name = TempDirBase() + "/kestravo-records-XXXXXX.txt";
  int fd = mkostemps(name.data(), 4, O_CLOEXEC);  // O_CREAT|O_EXCL, mode 0600
  if (fd < 0) {
    why = "cannot make a file for the editor in " + name.substr(0, name.find_last_of('/')) + ": " + Errno();
    return false;
  }
  DosFile f{fd};
  bool written = WriteDosFile(f, 0, text.data(), text.size());
  if (!written) why = "cannot write the file for the editor: " + Errno();
  if (!CloseDosFile(f) && written) {
    written = false;
    why = "cannot write the file for the editor: " + Errno();
  }
  if (!written) {
    (void)unlink(name.c_str());  // ours, just made: nothing else can be lost with it
    return false;
  }
  // Only now is the text before it let go: what the user typed is never
  // without a file.
  Remove();
  path = name;
  return true;
}

void EditorFile::Remove() {
  if (!path.empty()) (void)unlink(path.c_str());  // gone already: nothing to remove
  path.clear();
}

std::string EditorFile::Keep() {
  std::string kept = path;
  path.clear();
  return kept;
}

bool RunEditor(const std::vector<std::string>& command, const std::string& file, std::string& why) {
  std::vector<std::string> words = command;
  words.push_back(file);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // The editor gets the signals as they came to us (a caught one is reset by the exec).
  posix_spawnattr_t attr;
  sigset_t none;
  sigemptyset(&none);
  if (posix_spawnattr_init(&attr) != 0) {
    why = "cannot start the editor: out of memory";
    return false;
  }
  (void)posix_spawnattr_setsigdefault(&attr, &EditorSignalDefaults());
  (void)posix_spawnattr_setsigmask(&attr, &none);
  (void)posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int e = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (e != 0) {
    why = "cannot start the editor " + command[0] + ": " + std::strerror(e);
    return false;
  }
  int status = 0;
  if (!WaitFor(pid, status)) {
    if (EndSignal()) {
      EndEditor(pid, EndSignal());
      why = "told to end while the editor ran";
    } else {
      why = "cannot wait for the editor: " + Errno();
    }
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  if (WIFEXITED(status)) {
    why = "the editor " + command[0] + " ended with status " + std::to_string(WEXITSTATUS(status));
  } else {
    int sig = WTERMSIG(status);
    const char* name = sigabbrev_np(sig);
    why = "the editor " + command[0] + " was ended by signal " + std::to_string(sig) +
          (name ? std::string(" (SIG") + name + ")" : "");
  }
  return false;
}
