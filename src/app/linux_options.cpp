/*
 * Scans the arguments left to right and lets the first one that starts with a dash settle the
 * outcome: a text on one of the caller's streams and an exit code. Arguments without a dash are
 * passed over unjudged. It keeps no state and never ends the process itself, so the caller must
 * act on the returned code.
 */
#include "app/linux_options.h"

#include <cstring>

#ifndef KESTRAVO_VERSION
// Must be a quoted string literal, also when the build defines it: it is joined to its neighbours
// at compile time, giving "kestravo unknown" with this fallback.
#define KESTRAVO_VERSION "unknown"
#endif

namespace {

const char kHelp[] =
    "Usage: kestravo [/F=menufile] [/L=linkfile] [/2] [/E] [/N] [/D] [/D=dir]\n"
    "       kestravo --restricted [/2]\n"
    "       kestravo --help | --version\n"
    "\n"
    "Shows your menu items (programs) and links (documents tied to the programs\n"
    "that open them) as pick lists on an 80x25 text screen (a terminal of 80x24\n"
    "will do), runs the one you choose in its directory and comes back. F1 opens\n"
    "the help viewer.\n"
    "\n"
    "Switches, in any letter case:\n"
    "  /F=file     the menu item file (default KESTRAVO.DBF)\n"
    "  /L=file     the link file (default PALUDINE.DBF)\n"
    "  /2          start with the list of links instead of the menu items\n"
    "  /E          DOS: try expanded memory first when swapping\n"
    "  /N          DOS: do not swap; run programs through the command processor\n"
    "  /D, /D=dir  DOS: swap to disk only; dir holds the swap file\n"
    "Linux does not swap the launcher out, so /E, /D and /D= are accepted and\n"
    "change nothing. /N runs programs through the command processor (COMSPEC,\n"
    "else /bin/sh), which starts the same program, and the lists' free-memory\n"
    "figure then leaves out the 125k that a swap would have freed.\n"
    "\n"
    "The files are looked for as given, then in your own directory, then in the\n"
    "launcher's own, then along PATH; the lists' layout is kept in KESTRAVO.CFG.\n"
    "Your own directory is $XDG_CONFIG_HOME/kestravo (else ~/.config/kestravo):\n"
    "when it exists, a file found nowhere is made there, so one menu follows you\n"
    "into every directory. Start one with: mkdir -p ~/.config/kestravo\n"
    "Drive C: is the root directory: C:\\HOME\\ALICE is /home/alice, and paths\n"
    "with / and ~ work as in a shell; names match in any case.\n"
    "\n"
    "The mouse is used where the terminal reports it, but not inside GNU screen\n"
    "(there it would hold a lone Esc back); KESTRAVO_MOUSE=on or =off decides.\n"
    "\n"
    "Options:\n"
    "  --restricted  the launcher as an account's whole login: the system menu\n"
    "                alone, its programs run, nothing that leaves it (no shell,\n"
    "                file manager or editor), every run logged; see A MENU AS A\n"
    "                LOGIN in kestravo(1)\n"
    "  -h, --help    show this text and end\n"
    "  --version     show the version and end\n"
    "\n"
    "Exit status: 0 when you quit, 1 when the terminal cannot be used, 2 for an\n"
    "unknown option. See kestravo(1); kestravo-records(1) edits the record files\n"
    "as text.\n";

}  // namespace

// With "/2 --version --help" the loop skips "/2", prints the version and returns 0; "--help" is
// never reached.
int AnswerLinuxOptions(int argc, char** argv, std::FILE* out, std::FILE* err) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // An empty argument is skipped here too, since its first character is the terminating NUL. A
    // lone "-" goes on and is refused.
    if (a[0] != '-') continue;
    // The whole argument must match, in this letter case: "--HELP" is refused.
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      std::fputs(kHelp, out);
      // Output may still sit in the stream's buffer, so a failed write, as on a full disk, may
      // show only at the flush.
      return std::fflush(out) == 0 ? 0 : 1;
    }
    if (std::strcmp(a, "--version") == 0) {
      std::fputs("kestravo " KESTRAVO_VERSION "\n", out);
      return std::fflush(out) == 0 ? 0 : 1;
    }
    std::fprintf(
        err,
        "kestravo: unknown option '%s' (the switches are /F= /L= /2 /E /N /D /D=; see kestravo --help)\n", a);
    return 2;
  }
  // Negative, so it cannot be mistaken for the exit codes 0, 1 and 2 above.
  return -1;
}
