// A program for the tests to run as a menu item: writes the environment it
// was given, one variable a line, to the file named by its argument, then a
// line "fd N" for each descriptor beyond the standard three it was left.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::vector<int> open;
  for (int fd = 3; fd < 1024; ++fd)
    if (fcntl(fd, F_GETFD) != -1) open.push_back(fd);
  std::FILE* out = std::fopen(argv[1], "wx");
  if (!out) return 1;
  for (char** e = environ; *e; ++e) std::fprintf(out, "%s\n", *e);
  for (int fd : open) std::fprintf(out, "fd %d\n", fd);
  return std::fclose(out) == 0 ? 0 : 1;
}
