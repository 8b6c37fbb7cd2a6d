// The DOS world on the host file system: drive C: mounted on a host directory,
// DOS paths resolved case-insensitively, the current directory. Where files
// are searched for is in search.h, the date and free memory in machine.h.
// DOS texts are code page 437; host names are UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace DosError {
constexpr int None = 0;
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int NotEnoughMemory = 8;
constexpr int BadFormat = 11;
constexpr int InvalidData = 13;
constexpr int DriveNotReady = 15;
}  // namespace DosError

// The DOS error for the errno of a failed host call; access denied for
// anything DOS has no word for.
int DosErrorFromErrno(int e);

// Drive C: is the host directory given (the host root unless a test mounts it elsewhere).
void MountDriveC(const std::string& hostDir);
const std::string& DriveCRoot();

// Resolves a DOS path (absolute, drive-relative or relative to the current
// directory) to a host path: each component by its exact host name, else the
// first case-insensitive match in name order, else as given; where several
// match, the user's (or root's) own come before another user's. A last component
// ending in .EXE or .COM that matches nothing also matches an executable file
// of the same base name without extension. A trailing backslash stays as a
// trailing slash (C:\ is the mount root with one). ".." stops at the root.
// Relative names start from the current directory, or from C:\ when the host's
// lies outside the mount; when it has gone, they stay relative host paths
// ("./NAME"), which name nothing and where nothing can be made. False when
// the drive is not C:, or the path starts at a home there is none of.
bool DosToHost(std::string_view dosPath, std::string& hostPath);
// The DOS form of a host path under the mount (C:\USR\BIN); empty when outside it.
std::string HostToDos(const std::string& hostPath);

// DOS paths as records, the layout, switches and the environment give them
// take "/" as a separator like "\" (DOS's own file functions do), and "~"
// alone or before a separator at their start for the home directory
// (HomeHostDir in user.h, while it lies on drive C:; without one such a path
// names nothing). Every path resolved goes by this.
// True when the path starts with such a "~".
bool StartsAtHome(std::string_view path);
// A file name behind a directory as DOS programs put them together: the
// name alone behind an empty directory, directly behind a drive root (C:\)
// or a lone separator, else behind a backslash.
std::string DosPathJoin(std::string_view dir, std::string_view name);
// The path in the one form the launcher names it by: separators as "\",
// a leading "~" as the home's DOS form (C:\HOME\ALICE). Anything else as it
// is ("~" too where there is no home on drive C:).
std::string DosPathForm(std::string_view path);

// The current directory in DOS form; C:\ when the host's lies outside the
// mount; the last one known when it has gone.
std::string CurrentDosDir();
// Changes the current directory; 0 or a DOS error.
int ChangeDosDir(std::string_view dosPath);

// True for an existing regular file (directories never count).
bool IsPlainFile(std::string_view dosPath);
bool IsDirectory(std::string_view dosPath);

// A name cut to the field it was typed in may stand for a longer host name:
// the one host file, in the place searched, whose name begins with the
// characters that fit.
struct NameField {
  int width = 0;                 // 0: a name stands only for itself
  bool beforeExtension = false;  // the width is that of the part before the extension
};
// The DOS path with its last name, where that fills the field and names
// nothing, replaced by the host spelling of the one plain file in its
// directory whose name begins with it, letter case ignored (with the
// extension, if the field leaves it out, at its end); for a name ending in
// .EXE or .COM that matches none, the one executable file that begins with
// the part before the extension. Unchanged where none or several begin so:
// a cut name never picks one of two (twins, one name in several letter
// cases, count as one, the user's own first).
// Where several begin so, and ambiguous is given, it learns how many (when
// more than it held) and the characters they begin with.
struct AmbiguousName {
  int count = 0;
  std::string prefix;  // upper case, without the extension a program may lack
};
std::string LongHostName(std::string_view dosPath, NameField field, AmbiguousName* ambiguous = nullptr);
