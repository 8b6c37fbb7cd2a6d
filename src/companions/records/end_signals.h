// The signals that end kestravo-records (Ctrl-C, SIGTERM, SIGHUP) are noted
// rather than obeyed at once, so that every wait stops on them and nothing is
// left half-written; the command then ends by the signal, as it would have
// without us.
#pragma once
#include <signal.h>

// Catches SIGINT, SIGTERM and SIGHUP, each unless it came ignored (nohup
// stays), without SA_RESTART so that a wait wakes up to them.
void CatchEndSignals();
// While the editor runs, Ctrl-C and Ctrl-\ are its own: ignored here until
// TakeInterruptsBack. SIGTERM and SIGHUP are still noted.
void LeaveInterruptsToEditor();
void TakeInterruptsBack();
// What the editor gets as the default at its start: the signals ignored here
// for it that did not come ignored.
const sigset_t& EditorSignalDefaults();

// The ending signal that arrived, or 0.
int EndSignal();
// Ends the process by that signal, as it would have without us.
[[noreturn]] void EndBySignal(int sig);

// Holds the ending signals off for a step that must not stop halfway; one
// that comes meanwhile is noted when the step is done.
class EndSignalsHeld {
 public:
  EndSignalsHeld();
  ~EndSignalsHeld();
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t before_;
};
