// What /proc says of a process, for the tests of what a run leaves behind.
#pragma once
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

// A process that runs, is stopped or waits: anything but gone or a zombie.
// Read with plain calls: one that ends while it is read fails the read.
inline bool Alive(pid_t pid) {
  int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[512];
  ssize_t n;
  do n = read(fd, buf, sizeof buf - 1);
  while (n < 0 && errno == EINTR);
  close(fd);
  if (n <= 0) return false;
  buf[n] = 0;
  const char* close = std::strrchr(buf, ')');  // the name before it may hold anything
  return close && close[1] == ' ' && close[2] && close[2] != 'Z' && close[2] != 'X';
}
