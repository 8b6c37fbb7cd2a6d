/*
 * Maps the current console's profile to a driver number; needs SetConsole first.
 */
#include "platform/console/display.h"

#include "platform/console/console.h"
#include "platform/console/terminal_profile.h"

int DetectGraphDriver() { return Monochrome(TheConsole().Profile()) ? 5 : 9; }
