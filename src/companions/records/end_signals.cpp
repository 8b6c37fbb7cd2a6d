/*
 * Keeps the process's signal handling: a handler only notes the ending signal, and the program
 * asks for it through EndSignal when it can stop. CatchEndSignals must run first, since the other
 * calls rely on its record of which signals came ignored.
 */
#include "companions/records/end_signals.h"

#include <unistd.h>

#include <initializer_list>

namespace {

constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t endSignal = 0;
sigset_t cameIgnored;  // of SIGINT, SIGTERM, SIGHUP, SIGQUIT
sigset_t editorDefaults;

// Only stores the number, as little else may be done in a handler; a later signal replaces an
// earlier one.
void OnEndSignal(int s) { endSignal = s; }

// A signal that came ignored stays so (nohup).
void SetHandler(int sig, void (*handler)(int)) {
  if (sigismember(&cameIgnored, sig)) return;
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  (void)sigaction(sig, &sa, nullptr);  // without it the default holds: it ends us, nothing worse
}

void Catch(int sig) { SetHandler(sig, OnEndSignal); }

sigset_t Ending() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEnding) sigaddset(&set, sig);
  return set;
}

}  // namespace

void CatchEndSignals() {
  sigemptyset(&cameIgnored);
  sigemptyset(&editorDefaults);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction before;
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) sigaddset(&cameIgnored, sig);
  }
  // An ignored signal stays ignored across exec while a caught one goes back to its default, so
  // just these two need resetting for the editor.
  for (int sig : {SIGINT, SIGQUIT})
    if (!sigismember(&cameIgnored, sig)) sigaddset(&editorDefaults, sig);
  for (int sig : kEnding) Catch(sig);
}

void LeaveInterruptsToEditor() {
  SetHandler(SIGINT, SIG_IGN);
  SetHandler(SIGQUIT, SIG_IGN);
}

void TakeInterruptsBack() {
  Catch(SIGINT);
  SetHandler(SIGQUIT, SIG_DFL);
}

const sigset_t& EditorSignalDefaults() { return editorDefaults; }

int EndSignal() { return endSignal; }

void EndBySignal(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  // A blocked signal would stay pending at raise; _exit is reached only if the signal did not end
  // the process.
  sigaddset(&set, sig);
  (void)sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

EndSignalsHeld::EndSignalsHeld() {
  sigset_t ending = Ending();
  (void)sigprocmask(SIG_BLOCK, &ending, &before_);
}

EndSignalsHeld::~EndSignalsHeld() { (void)sigprocmask(SIG_SETMASK, &before_, nullptr); }
