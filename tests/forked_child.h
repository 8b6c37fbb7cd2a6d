// A test body run in a forked child process, for code that changes its
// process for good (limits, signal dispositions, mounts): the test process
// keeps its own.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

struct ChildSaid {
  std::string text;      // what body returned ("no pipe", "no fork" when it never ran)
  bool stopped = false;  // it stopped instead of ending, and was killed
  bool exited = false;   // it returned and the child ended with status 0
};

// What body returns must fit a pipe: the child is waited for before it is
// read, for one that stopped would hold the pipe open.
inline ChildSaid InForkedChild(const std::function<std::string()>& body) {
  ChildSaid said;
  int fds[2];
  // Close-on-exec: nothing the body starts holds the pipe open.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    said.text = "no pipe";
    return said;
  }
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    said.text = "no fork";
    return said;
  }
  if (pid == 0) {
    close(fds[0]);
    std::string text = body();
    for (size_t at = 0; at < text.size();) {
      ssize_t n = write(fds[1], text.data() + at, text.size() - at);
      if (n <= 0) break;
      at += size_t(n);
    }
    _exit(0);
  }
  close(fds[1]);
  int status = 0;
  if (waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    close(fds[0]);
    said.stopped = true;
    return said;
  }
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) said.text.append(buf, size_t(n));
  close(fds[0]);
  said.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return said;
}
