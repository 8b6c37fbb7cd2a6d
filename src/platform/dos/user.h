// The user the launcher works for: their home directory, and which files are
// theirs to trust. Other users share the machine, and a file one of them can
// change must not decide what this user runs or where this user's writes go.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// The home directory as a host path: HOME where it is absolute, else the
// password database's entry for the user; empty when neither names one, and
// then "~" names nothing. Everything that reads "~" goes by this.
std::string HomeHostDir();

// Whether a file of this owner is the user's own: the user's (the effective
// uid) or root's.
bool OwnedByUserOrRoot(uid_t owner);

// Why a host file that decides what runs (a record or layout file) may not be
// used: another user can write it (WhyOthersCanWrite), or can replace it,
// because a directory it lies in (its name's, and the file's where a link
// leads elsewhere) is writable by another user that way and has no sticky
// bit. Where nothing has the name yet, why it may not be made there. Empty
// when it may be used.
std::string WhyOthersCanChange(const std::string& host);
// Why a file of this status may be written by another user: world-writable,
// or group-writable and not the user's or root's. Empty when it may not.
std::string WhyOthersCanWrite(const struct stat& file);

// Why a directory meant to be the user's alone (the per-user directory) is
// not, by its status as stat gives it (where a link of that name leads): it
// belongs to someone else, or others may write it. Empty when it is the
// user's alone.
std::string WhyNotOwnDirectory(const struct stat& dir);

// Whether a write may go where the name leads: the name is no symbolic link,
// or each link it leads through is the user's or root's. A link someone else
// made could name any file of the user's.
bool MayWriteThroughLinks(const std::string& host);
