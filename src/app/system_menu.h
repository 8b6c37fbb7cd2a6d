// Where a restricted session's menu comes from: the system directory fixed
// at build time, or the subdirectory in it named after one of the account's
// groups. It is checked and held open here; the record files are then opened
// through that hold alone (files.h, SealDosFiles).
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct SystemMenu {
  int fd = -1;          // the directory, held open
  std::string hostDir;  // its host path, for the log
  std::string dosDir;   // its DOS form, which the files are named by
};

// The account's groups by number: the primary group first, then the others
// the group database gives it, each once.
std::vector<gid_t> AccountGroupIds(const char* user, gid_t primary);
// Those groups by name, in the same order (one without a name left out).
std::vector<std::string> GroupNames(const std::vector<gid_t>& ids);

// Opens systemDir and checks it (OpenTrustedDir); then the first of the
// groups that has a subdirectory there (a plain name, no link) is the menu,
// checked the same way; otherwise systemDir itself. False with a one-line
// reason when the start must stop.
bool OpenSystemMenu(const std::string& systemDir, const std::vector<std::string>& groups, uid_t owner,
                    SystemMenu& menu, std::string& why);
void CloseSystemMenu(SystemMenu& menu);
// The files of the menu a session reads (its bare names), each checked
// through the directory held: missing is fine, otherwise a regular file no
// one else may change, and its DOS name must fit what the launcher holds.
// False with a reason otherwise.
bool CheckSystemMenuFiles(const SystemMenu& menu, const std::vector<std::string>& names, uid_t owner,
                          std::string& why);

// The account's home, for its programs read their settings there: neither it
// nor a directory above it may be the account's own or writable by it
// through its groups or by others (above it, a sticky directory counts as
// safe). Root, whom nothing binds, passes. False with a reason otherwise.
bool HomeHoldsNoSettingsOfTheAccount(const std::string& home, uid_t uid, const std::vector<gid_t>& groups,
                                     std::string& why);
