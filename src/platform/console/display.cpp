/*
 * Picks the driver number, asking the console only when NO_COLOR leaves it open.
 */
#include "platform/console/display.h"

#include <cstdlib>

#include "platform/console/console.h"

int DetectGraphDriver() {
  const char* noColor = std::getenv("NO_COLOR");
  if (noColor && *noColor) return 5;
  return TheConsole().Colours() < 8 ? 5 : 9;
}
