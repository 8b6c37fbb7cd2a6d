// Where the launcher looks for files, as DOS programs search: the PATH
// directories, the per-user directory and the launcher's own places. Also
// the environment, whose PATH reads in DOS form.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

// A directory the file search goes through: its DOS form and its host path
// (empty where code page 437 cannot spell it).
struct SearchPlace {
  std::string dos, host;
  bool repeat = false;  // a PATH directory named before in PATH: nothing new to find there
};
// The PATH directories in order; empty pieces and those outside the mount left out.
const std::vector<SearchPlace>& PathPlaces();
// IsPlainFileAsSpelled of the name in the place, whose DOS path fullName
// gets; for one name with no directory part that is one or two stats in the
// host directory. A place without a host path is resolved from its DOS form.
bool IsPlainFileInPlace(const SearchPlace& place, std::string_view name, std::string& fullName);
// The name in the place as that looks for it: behind a "\" unless the
// place's DOS form ends in one or in a drive's ":".
std::string NameInPlace(const std::string& placeDos, std::string_view name);

// The user's own directory for the record and layout files:
// $XDG_CONFIG_HOME/kestravo, else ~/.config/kestravo. Its dos is empty when
// it does not exist (or lies off drive C:).
SearchPlace PerUserPlace();

// An environment variable in code page 437; PATH in DOS form (C:\USR\BIN;C:\BIN).
std::string DosEnv(const char* name);

// The host directory of the running executable; empty when it cannot be told.
std::string ExecutableHostDir();
// A test sets the launcher's directory (DOS form) in place of the executable's.
void SetLauncherDir(const std::string& dosDir);
// The launcher's own places: its directory, then its private directory where
// that exists (PREFIX/lib/kestravo beside PREFIX/bin, where the installed
// companions live). Places outside the mount are left out.
std::vector<SearchPlace> LauncherPlaces();

// The file search of DOS programs: the name as given, then in the per-user
// directory where it exists, then in the launcher's own places, then in each
// PATH directory in order (empty pieces skipped).
// fullName gets the name it was found under, else the name unchanged; only
// plain files count. Nothing is opened and the current directory stays. The
// name as given is matched without regard to case; in the places searched
// it counts as given or in lower case, so the search costs a stat or two per
// place and never reads a directory. With a field, a name that fills it and
// is found nowhere is then looked for as LongHostName in the same places;
// ambiguous then learns of the place where the most files began with it.
bool SearchDosPath(std::string_view name, std::string& fullName, NameField field = {},
                   AmbiguousName* ambiguous = nullptr);
