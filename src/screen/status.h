// Status-line helpers: the date text and the current directory.
#pragma once
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/dos/machine.h"

// "Friday 05-03-1993"
std::string MakeDateText();
std::string DateTextOf(const DosDate& date);
// The current directory with drive and colon (C:\ or C:\UTIL\WP).
std::string CurrentDirText();
