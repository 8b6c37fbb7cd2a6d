// Kestravo: a text-mode program launcher.
#include <cstdio>

#include "app/linux_options.h"
#include "app/restricted_mode.h"
#include "app/startup.h"
#include "platform/console/terminal_console.h"
#include "platform/exec/hardening.h"
#include "platform/log/session_log.h"
#include "state/globals.h"

int main(int argc, char** argv) {
  int answered = RestrictedStart(argc, argv)
                     ? PrepareRestrictedSession(argc, argv, BuiltInRestrictedPlaces(), stdout, stderr)
                     : AnswerLinuxOptions(argc, argv, stdout, stderr);
  if (answered >= 0) return answered;
  std::string error;
  bool restricted = AskedForRestrictedMode(argc, argv);
  if (restricted) {
    if (!HardenProcessForRestrictedMode(error)) {
      std::fprintf(stderr, "kestravo: %s\n", error.c_str());
      return 1;
    }
    OpenSessionLog();
  }
  Console* console = OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "kestravo: %s\n", error.c_str());
    RestrictedStartFailed(error);
    return 1;
  }
  SetConsole(console);
  StartUp(DosArguments(argc, argv));
  RestrictedMode = restricted;  // StartUp begins from the globals' start values
  int code = MainLoop();
  CloseTerminalConsole();
  if (!MainMenuFault.empty()) std::fprintf(stderr, "kestravo: %s\n", MainMenuFault.c_str());
  EndRestrictedSession(code);
  return code;
}
