// Record files on the host, named by host paths as a shell user gives them.
// As in the launcher, a reader holds a shared lock while it reads and a writer
// an exclusive one for its whole change, and a change replaces the file in one
// rename, so that a crash leaves either the old file or the new one.
#pragma once
#include <cstddef>
#include <string>

// The host file a command names: a name with a directory part as it is
// given; a bare name where the launcher finds it (the current directory, the
// per-user directory, the launcher's own, PATH), or, found nowhere, where the
// launcher would make it.
std::string LocateHostFile(const std::string& given);

// Every wait for another program's lock is bounded (as long as the
// launcher's) and stops on an ending signal, with why saying which; a file
// that is no regular file or holds more than `most` bytes is refused before
// it is read or locked.

// The whole file; false with why when it cannot be read.
bool ReadHostFile(const std::string& path, size_t most, std::string& bytes, std::string& why);

struct FileChange {
  int fd = -1;           // the file as it was, locked
  std::string path;      // its real name (a symbolic link is followed)
  bool created = false;  // made, empty, for this change
};

// Opens the file for a change, creating it empty (owner only) when it is
// missing, locks it and reads its bytes. A file that another writer replaced
// meanwhile is opened anew. A symbolic link is followed only when the user or
// root made it.
bool BeginChange(const std::string& path, size_t most, FileChange& change, std::string& bytes,
                 std::string& why);
// Whether BeginChange and CommitChange could change the file as it stands,
// without a lock and without making anything: for a check before the user
// spends work on a change.
bool CheckChange(const std::string& path, size_t most, std::string& why);
// Makes bytes the file's content: a new file beside it (mode 0600, the old
// owner where allowed; in the system directory, see SystemMenusHostDir, the old
// file's mode, or 0644 for a file made new), flushed, renamed over it, the
// directory flushed (once
// the rename is done, the change is: a failed flush of the directory is not a
// failure). The change ends either way; on failure the file is as it was. A
// missing file is made new, never through a symbolic link to nothing. An
// ending signal that came before it stops it (nothing written); one that
// comes during it waits until it is done.
bool CommitChange(FileChange& change, const std::string& bytes, std::string& why);
// The directory of the system menus (KESTRAVO_SYSTEM_DIR at build time):
// the launcher in restricted mode reads them there, and in its group
// subdirectories, as every account it serves, so what is written there must
// stay readable to them all.
extern std::string SystemMenusHostDir;

// Ends a change without writing; a file it created is removed again while
// it is still empty.
void AbandonChange(FileChange& change);
