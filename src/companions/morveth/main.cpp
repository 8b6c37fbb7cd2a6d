// morveth: the help viewer that ships with Kestravo, a full-screen pager over
// its help document (or over the text file named on the command line, unless
// --document-only is given).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "companions/morveth/help_document.h"
#include "companions/morveth/pager.h"
#include "platform/console/terminal_console.h"
#include "platform/dos/search.h"
#include "platform/text/text.h"
#include "platform/video/video.h"

namespace {

// The most text the pager takes: far more than anyone pages through, and
// little enough that its screen lines fit in memory.
constexpr size_t kMostBytes = size_t(32) << 20;

// False with the reason when the file cannot be read whole. Only a regular
// file is read: a pipe would hold the open, and a device never end.
bool ReadWhole(const std::string& path, std::string& text, std::string& why) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  const std::string tooLarge =
      "larger than the " + std::to_string(kMostBytes >> 20) + " MiB this viewer takes";
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (!ok) {
    why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    ok = false;
    why = S_ISDIR(st.st_mode) ? "a directory" : "not a plain file";
  } else if (uint64_t(st.st_size) > kMostBytes) {
    ok = false;
    why = tooLarge;
  }
  char buf[65536];
  while (ok) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      why = std::strerror(errno);
    } else if (n == 0) {
      break;
    } else if (text.size() + size_t(n) > kMostBytes) {  // it grew while being read
      ok = false;
      why = tooLarge;
    } else {
      text.append(buf, size_t(n));
    }
  }
  (void)close(fd);  // read only: nothing to lose
  if (!ok) text.clear();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("morveth %s\n", KESTRAVO_VERSION);
    return 0;
  }
  // --document-only (the launcher's restricted mode): the help document and
  // nothing else, whatever else the command line names.
  bool documentOnly = false;
  for (int i = 1; i < argc; ++i) documentOnly = documentOnly || std::strcmp(argv[i], "--document-only") == 0;
  const char* file = !documentOnly && argc > 1 ? argv[1] : nullptr;
  std::string path = file ? file : FindHelpDocument(ExecutableHostDir());
  std::string text, why, title = file ? std::string(file) : "Kestravo help";
  bool found = !path.empty() && ReadWhole(path, text, why);
  if (!found) {
    // Said on the screen rather than on stderr: started from the launcher,
    // a line on the terminal would be drawn over at once.
    title = "morveth";
    text = "The help text could not be read.\n\nLooked for:\n";
    if (file) {
      text += "  " + path + " (" + why + ")\n";
    } else {
      for (const std::string& place : HelpDocumentPlaces(ExecutableHostDir())) text += "  " + place + "\n";
    }
    text += "\nPress q or Esc to leave.\n";
  }
  // All the work on the text is done before the terminal is raw: until then
  // Ctrl-C ends the program as anywhere else, and once it is raw each key is
  // answered at once.
  std::vector<std::string> lines = PagerLines(text);
  std::string().swap(text);
  std::string error;
  Console* console = OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "morveth: %s\n", error.c_str());
    return 1;
  }
  SetConsole(console);
  RunPager(lines, Utf8ToCp437(title));
  // Drawn on the alternate screen, the pager goes with it; on the one screen
  // of a terminal without, a clear one is left, for the launcher or the shell
  // alike.
  const TerminalCaps& caps = console->Profile().caps;
  if (caps.smcup.empty() || caps.rmcup.empty()) {
    SetTextBackground(0);
    SetTextColor(7);
    ClearWindow();
    console->Present();
  }
  CloseTerminalConsole();
  return found ? 0 : 1;
}
