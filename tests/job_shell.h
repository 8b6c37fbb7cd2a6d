// The two ends of a small job-control shell, for a test's session leader on a
// pseudo-terminal: the code under test runs as a job of its own group in the
// terminal's foreground, as under an interactive shell, and the shell ends
// the way the job ended.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// 0 in the job (its own group, in the foreground, the stop signals at their
// defaults), the job's id in the shell (which ignores them), -1 when fork fails.
inline pid_t StartForegroundJob() {
  for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP}) signal(sig, SIG_IGN);
  pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(0, getpid());
    for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP}) signal(sig, SIG_DFL);
  } else if (job > 0) {
    setpgid(job, job);
    tcsetpgrp(0, job);
  }
  return job;
}

// The shell ends with the job's exit status, or by the signal that ended it.
[[noreturn]] inline void EndAsJobEnded(int status) {
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_UNBLOCK, &all, nullptr);
    raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}
