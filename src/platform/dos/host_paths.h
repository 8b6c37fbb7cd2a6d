// Host paths as the DOS unit's path part makes them, for its search part:
// nothing outside platform/dos needs these.
#pragma once
#include <string>
#include <string_view>

// The name behind the directory, with one slash between.
std::string JoinHostPath(const std::string& dir, const std::string& name);
// An absolute host path without doubled slashes, "." or ".." (taken lexically),
// and without a trailing slash except for the root itself.
std::string NormalHostPath(const std::string& path);
// The host directory DOS sees as current: outside the mount that is C:\ itself,
// so relative names agree with what CurrentDosDir reports. False when the
// current directory has gone: nothing stands in for it.
bool DosCwd(std::string& dir);
// A plain file of that name (no directory part) in the host directory, the
// name counting as given or in lower case, for a program also its stem: a
// stat or two, no directory read unless its names are known already.
bool IsPlainFileInHostDir(const std::string& hostDir, std::string_view name);
// IsDirectory where each name counts only as given or in lower case.
bool IsDirectoryAsSpelled(std::string_view dosPath);
