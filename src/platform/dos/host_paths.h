// Host paths as the DOS unit's path part makes them, for its search part:
// nothing outside platform/dos needs these.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The name behind the directory, with one slash between.
std::string JoinHostPath(const std::string& dir, const std::string& name);
// The directory part of a host path; "." for a bare name.
std::string HostDirOf(const std::string& host);
// The names between a host path's slashes, in order: empty ones and "." left
// out, ".." kept as it stands.
std::vector<std::string> HostPathNames(const std::string& path);
// An absolute host path without doubled slashes, "." or ".." (taken lexically),
// and without a trailing slash except for the root itself.
std::string NormalHostPath(const std::string& path);
// The host directory DOS sees as current: outside the mount that is C:\ itself,
// so relative names agree with what CurrentDosDir reports. False when the
// current directory has gone: nothing stands in for it.
bool DosCwd(std::string& dir);
// A plain file of that name (no directory part) in the host directory, for a
// program also its stem; host gets its host path. The name as given or in
// lower case costs a stat or two; only when neither is there and blind (or
// when it is another user's, who may have a twin of the user's own) is the
// directory read.
bool IsPlainFileInHostDir(const std::string& hostDir, std::string_view name, std::string& host, bool blind);
// The host path of the plain file a DOS path names (through links); false
// when it names none. Not blind, each name counts only as given or in lower
// case.
bool PlainFileHost(std::string_view dosPath, std::string& host, bool blind = true);
// IsDirectory where each name counts only as given or in lower case.
bool IsDirectoryAsSpelled(std::string_view dosPath);
