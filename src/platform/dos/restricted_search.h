// The file search of restricted mode, where the launcher is an account's
// whole login: a program is taken by its absolute path, from the launcher's
// own places or along a PATH fixed at build time, and only when it and every
// directory on its way pass the ownership test (trusted_path.h). The current
// directory, the home and the per-user directory are never searched, and a
// relative path names nothing.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

// From now on SearchDosPath searches so: the host directories of path
// (absolute ones, ':' between them) after the launcher's own places, files
// trusted when root or owner alone may write them.
void RestrictFileSearch(const std::string& path, uid_t owner);
void LiftFileSearchRestriction();
bool FileSearchRestricted();
// SearchDosPath while the search is restricted. A file the ownership test
// refuses counts as not there, and the refusal is logged. ambiguous as
// SearchDosPath has it.
bool RestrictedSearchDosPath(std::string_view name, std::string& fullName, NameField field,
                             AmbiguousName* ambiguous);
