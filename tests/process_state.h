// What /proc says of a process, for the tests of what a run leaves behind.
#pragma once
#include <sys/types.h>

#include <fstream>
#include <iterator>
#include <string>

// A process that runs, is stopped or waits: anything but gone or a zombie.
inline bool Alive(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');  // the name before it may hold anything
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' &&
         stat[close + 2] != 'X';
}
