// morveth: the help viewer that ships with Kestravo, a full-screen pager over
// its help document (or over the text file named on the command line).
#include <cerrno>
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

// False with errno's reason when the file cannot be read whole.
bool ReadWhole(const std::string& path, std::string& text, std::string& why) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool ok = !std::ferror(f);
  if (!ok) why = "read error";
  std::fclose(f);  // read only: nothing to lose
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("morveth %s\n", KESTRAVO_VERSION);
    return 0;
  }
  std::string path = argc > 1 ? argv[1] : FindHelpDocument(ExecutableHostDir());
  std::string text, why, title = argc > 1 ? std::string(argv[1]) : "Kestravo help";
  bool found = !path.empty() && ReadWhole(path, text, why);
  if (!found) {
    // Said on the screen rather than on stderr: started from the launcher,
    // a line on the terminal would be drawn over at once.
    title = "morveth";
    text = "The help text could not be read.\n\nLooked for:\n";
    if (argc > 1) {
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
