// The file search of record files, layouts and programs: the name as given,
// then the per-user directory, the launcher's directory and PATH.
#pragma once
#include <string>
#include <string_view>

#include "platform/dos/search.h"

// The name as given, then in the per-user directory, then in the
// launcher's directory, then along PATH. fullName gets the name it was found
// under; when none is, the name where a new file of that name goes: a bare
// name in the per-user directory while that exists, else the name unchanged.
// With a field, a name cut to it may stand for a longer host name (NameField);
// ambiguous learns where it stood for several (SearchDosPath).
bool FindOnPath(std::string_view name, std::string& fullName, NameField field = {},
                AmbiguousName* ambiguous = nullptr);
// FindOnPath for a record or layout file (MenuFileName, LinkFileName,
// KESTRAVO.CFG): one that another user could change is passed over, and
// noted (TakePassedOver) for the screen to tell (LocateRecordFile in
// screen/passed_over.h).
bool FindRecordFile(std::string_view name, std::string& fullName);
