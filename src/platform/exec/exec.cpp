#include "platform/exec/exec.h"

SwapSettings Swap;

int16_t RunSwapped(std::string_view commandLine, bool viaProcessor, std::string_view) {
  return RunDirect(commandLine, viaProcessor);
}

int16_t RunDirect(std::string_view, bool) { return 2; }

std::vector<std::string> TranslateCommandLine(std::string_view) { return {}; }

std::string ShellQuoted(const std::vector<std::string>&) { return std::string(); }
