// Kestravo: a text-mode program launcher.
#include <cstdio>

#include "app/linux_options.h"
#include "app/restricted_mode.h"
#include "app/startup.h"
#include "platform/console/terminal_console.h"
#include "platform/exec/hardening.h"
#include "state/globals.h"

int main(int argc, char** argv) {
  // Decided once: every rule of the mode hangs on this one answer.
  bool restricted = RestrictedStart(argc, argv);
  int answered = restricted ? PrepareRestrictedSession(argc, argv, BuiltInRestrictedPlaces(), stdout, stderr)
                            : AnswerLinuxOptions(argc, argv, stdout, stderr);
  if (answered >= 0) return answered;
  std::string error;
  bool hardened = !restricted || HardenProcessForRestrictedMode(error);
  Console* console = hardened ? OpenTerminalConsole(error) : nullptr;
  if (!console) {
    std::fprintf(stderr, "kestravo: %s\n", error.c_str());
    RestrictedStartFailed(error);
    return 1;
  }
  SetConsole(console);
  // Start-up puts the globals to their start values, then the prepared
  // session back (RestrictedMode, the sealed menu, the trusted search).
  StartUp(DosArguments(argc, argv));
  int code = MainLoop();
  CloseTerminalConsole();
  if (!MainMenuFault.empty()) std::fprintf(stderr, "kestravo: %s\n", MainMenuFault.c_str());
  EndRestrictedSession(code);
  return code;
}
