// The ownership test of restricted mode: a place the launcher takes menus or
// programs from must be writable by nobody but root and the owner of the
// launcher's executable. Paths are walked component by component from the
// root through descriptors, so that what is checked is what is used.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// The status of the running executable's file (through /proc, else the name
// the kernel was asked to run); false when it cannot be told.
bool ExecutableStat(struct stat& st);
// The owner of the running executable; false when it cannot be told.
bool ExecutableOwner(uid_t& owner);

// True when only root and owner may change what st describes: owned by one
// of them, and neither group nor others may write it. A sticky directory
// counts as safe where sticky is allowed (others may add names there, but
// not take or replace what is there). why gets the reason otherwise.
bool WritableOnlyBy(const struct stat& st, uid_t owner, bool stickyCounts, std::string& why);

// Opens an absolute host directory from the root, each component with
// O_PATH|O_NOFOLLOW from the one before it, and checks each: a symbolic link
// anywhere, a component that is no directory or one that fails
// WritableOnlyBy (parents may be sticky, the directory itself may not) is
// refused. The descriptor (O_RDONLY where the directory may be read, else
// O_PATH), or -1 with why set.
int OpenTrustedDir(const std::string& hostPath, uid_t owner, std::string& why);
// The same for one name inside a directory so opened. -1 with errno ENOENT
// (why empty) when there is nothing of that name.
int OpenTrustedSubdir(int dirFd, const std::string& name, uid_t owner, std::string& why);
// One regular file inside a directory so opened, for reading, never through a
// link, and only when it passes WritableOnlyBy. -1 with errno ENOENT (why
// empty) when there is nothing of that name.
int OpenTrustedFile(int dirFd, const std::string& name, uid_t owner, std::string& why);

// A program's host path: every directory it passes through and the file
// itself pass WritableOnlyBy (directories may be sticky), and so does every
// symbolic link on the way, which is followed. False with why otherwise, or
// when the path ends in no regular file.
bool TrustedProgramPath(const std::string& hostPath, uid_t owner, std::string& why);
