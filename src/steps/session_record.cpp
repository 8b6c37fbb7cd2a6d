#include "steps/session_record.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "platform/exec/exec.h"
#include "platform/log/session_log.h"
#include "platform/text/text.h"
#include "state/globals.h"

namespace {

// Guessing passwords is made slow, not impossible.
constexpr int kWrongPasswordWaitSec = 2;

std::string runTitle;

std::string Title() { return "title=" + LogQuoted(Cp437ToUtf8(runTitle)); }

}  // namespace

void NoteRunTitle(std::string_view title) { runTitle = title; }

void NoteRunStart(const RunRequest& request) {
  if (!RestrictedMode) return;
  std::vector<std::string> argv = TranslateCommandLine(request.line);
  std::string line = "run " + Title();
  // A script runs under /bin/sh: the script is the program the record named.
  size_t first = IsBatchProgram(request.line.program) && argv.size() > 1 ? 1 : 0;
  line += " program=" + LogQuoted(argv.size() > first ? argv[first] : std::string());
  line += " words=";
  for (size_t i = first + 1; i < argv.size(); ++i) line += (i > first + 1 ? " " : "") + LogQuoted(argv[i]);
  char cwd[4096];
  line += " dir=" + LogQuoted(getcwd(cwd, sizeof cwd) ? cwd : "(gone)");
  SessionLogHost(line);
}

void NoteRunEnd(int16_t result) {
  if (!RestrictedMode) return;
  std::string line = "run ended " + Title();
  runTitle.clear();
  ChildEnd end = LastChildEnd();
  if (result != 0) {
    line += " not started: DOS error " + std::to_string(result);
  } else {
    line += " pid=" + std::to_string(end.pid);
    if (end.signal != 0)
      line += " signal=" + SignalText(end.signal);
    else
      line += " status=" + std::to_string(end.status);
  }
  SessionLogHost(line);
}

void NoteWrongPassword(std::string_view title) {
  if (!RestrictedMode) return;
  SessionLogHost("wrong password for title=" + LogQuoted(Cp437ToUtf8(title)));
  timespec wait = {kWrongPasswordWaitSec, 0};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {}
}
