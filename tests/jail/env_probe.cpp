// A program for the tests to run as a menu item: writes the environment it
// was given, one variable a line, to the file named by its argument.
#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::FILE* out = std::fopen(argv[1], "wx");
  if (!out) return 1;
  for (char** e = environ; *e; ++e) std::fprintf(out, "%s\n", *e);
  return std::fclose(out) == 0 ? 0 : 1;
}
