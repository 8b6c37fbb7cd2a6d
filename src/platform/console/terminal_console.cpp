#include "platform/console/terminal_console.h"

Console* OpenTerminalConsole(std::string& error) {
  error = "the terminal console is not built yet";
  return nullptr;
}

void CloseTerminalConsole() {}
