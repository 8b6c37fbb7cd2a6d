// Status-line and path helpers: the date text, the current directory and the
// file search along the launcher's directory and PATH.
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
// The name as given, then in the per-user directory, then in the
// launcher's directory, then along PATH. fullName gets the name it was found
// under; when none is, the name where a new file of that name goes: a bare
// name in the per-user directory while that exists, else the name unchanged.
// With a field, a name cut to it may stand for a longer host name (NameField).
bool FindOnPath(std::string_view name, std::string& fullName, NameField field = {});
