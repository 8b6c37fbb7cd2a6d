// Where the launcher looks for files, as DOS programs search: the PATH
// directories, the per-user directory and the launcher's own places. Also
// the environment, whose PATH reads in DOS form.
#pragma once
#include <functional>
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
// The place of a host directory; its host stays empty where code page 437
// cannot spell it, so that the name is looked for by its DOS form, as the
// file would be opened later.
SearchPlace PlaceAt(const std::string& host);
// The PATH directories in order; empty pieces and those outside the mount left out.
const std::vector<SearchPlace>& PathPlaces();
// A name with no directory part, drive or NUL: one to look for in a place.
bool IsOneName(std::string_view name);
// Whether the name in the place is a plain file, whose DOS path fullName
// gets, and host its host path. Not blind, each name counts as given or in
// lower case (for one name with no directory part, one or two stats in the
// host directory); blind, in any letter case, which reads the directory when
// those are not there. A place without a host path is resolved from its DOS
// form.
bool IsPlainFileInPlace(const SearchPlace& place, std::string_view name, std::string& fullName,
                        std::string& host, bool blind);
// The name in the place as that looks for it: behind a "\" unless the
// place's DOS form ends in one or in a drive's ":".
std::string NameInPlace(const std::string& placeDos, std::string_view name);

// The user's own directory for the record and layout files:
// $XDG_CONFIG_HOME/kestravo, else ~/.config/kestravo. Its dos is empty when
// it does not exist (or lies off drive C:), and when it is not the user's
// alone (WhyNotOwnDirectory), which is then noted as passed over.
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

// What a search looks for. A file that decides what runs (a record or layout
// file) counts only where no other user can change it (WhyOthersCanChange):
// one found where another user could is noted as passed over, and the search
// goes on as if it were not there.
enum class Sought { Any, DecidesWhatRuns };

// The file search of DOS programs: the name as given, then in the per-user
// directory where it exists, then in the launcher's own places, then in each
// PATH directory in order (empty pieces skipped).
// fullName gets the name it was found under, else the name unchanged; only
// plain files count. Nothing is opened and the current directory stays. The
// name as given is matched without regard to case. The places are searched
// for the name as given or in lower case, a stat or two each, and only when
// none has it so (and not for a file that decides what runs) once more in
// any letter case, which reads their directories. With a field, a name that
// fills it and is found nowhere is then looked for as LongHostName in the
// same places; ambiguous then learns of the place where the most files
// began with it.
bool SearchDosPath(std::string_view name, std::string& fullName, NameField field = {},
                   Sought sought = Sought::Any, AmbiguousName* ambiguous = nullptr);

// Whether a search takes a plain file it found: its DOS name and host path.
using TakeFound = std::function<bool(const std::string& dos, const std::string& host)>;
// The name in each place in order, first as given or in lower case, and only
// when no place has it so (and anyCase) once more in any letter case; found
// gets the DOS name of the first that take accepts.
bool FindInPlaces(const std::vector<const SearchPlace*>& places, std::string_view name, bool anyCase,
                  const TakeFound& take, std::string& found);
// A name cut to its field, as LongHostName finds it, behind each of the DOS
// paths in order; found gets the first that take accepts.
bool FindCutName(const std::vector<std::string>& paths, NameField field, AmbiguousName* ambiguous,
                 const TakeFound& take, std::string& found);

// A file or directory a search passed over, and why.
struct PassedOver {
  std::string name;  // DOS form where it lies on drive C:, else the host path
  std::string why;
};
// Notes one, once a session: a file noted before is not noted again.
void NotePassedOver(const std::string& host, const std::string& why);
// What was noted since the last call, oldest first; for whoever tells the user.
std::vector<PassedOver> TakePassedOver();
// Forgets everything noted (a new session, in the tests).
void ForgetPassedOver();
