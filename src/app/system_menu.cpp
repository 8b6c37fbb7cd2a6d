/*
 * Chooses the menu directory an account gets and checks, before a session starts, that its files
 * and the account's home are acceptable. The group ids become names, OpenSystemMenu takes the
 * first name that has its own subdirectory, and the resulting SystemMenu carries an open
 * descriptor plus the host and DOS paths that CheckSystemMenuFiles works on. The checks that can
 * refuse leave their reason in why. CloseSystemMenu releases the descriptor.
 */
#include "app/system_menu.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/dos/files.h"
#include "platform/dos/trusted_path.h"
#include "platform/text/text.h"
#include "state/globals.h"

std::vector<gid_t> AccountGroupIds(const char* user, gid_t primary) {
  std::vector<gid_t> ids(64);
  int n = int(ids.size());
  // A negative result means the array was too small. One retry uses the size reported in n; if
  // that fails too, just the primary group remains.
  if (getgrouplist(user, primary, ids.data(), &n) < 0) {
    ids.resize(size_t(n));  // n now tells how many there are
    if (getgrouplist(user, primary, ids.data(), &n) < 0) n = 0;
  }
  ids.resize(size_t(n > 0 ? n : 0));
  // The primary group goes first and repeats are left out: primary 100 with 100, 27, 100 gives
  // 100, 27. The order matters because OpenSystemMenu stops at the first match.
  std::vector<gid_t> out = {primary};
  for (gid_t g : ids) {
    bool known = false;
    for (gid_t o : out) known = known || o == g;
    if (!known) out.push_back(g);
  }
  return out;
}

std::vector<std::string> GroupNames(const std::vector<gid_t>& ids) {
  std::vector<std::string> names;
  for (gid_t g : ids)
    if (const struct group* gr = getgrgid(g); gr && gr->gr_name) names.push_back(gr->gr_name);
  return names;
}

void CloseSystemMenu(SystemMenu& menu) {
  if (menu.fd >= 0) close(menu.fd);  // only read
  menu = SystemMenu{};
}

bool OpenSystemMenu(const std::string& systemDir, const std::vector<std::string>& groups, uid_t owner,
                    SystemMenu& menu, std::string& why) {
  // Closes whatever menu held before, so it must arrive initialised.
  CloseSystemMenu(menu);
  int dir = OpenTrustedDir(systemDir, owner, why);
  if (dir < 0) {
    why = "the menu directory cannot be used: " + why;
    return false;
  }
  std::string host = systemDir;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  for (const std::string& group : groups) {
    // A name that could not be a directory's is no group menu.
    if (group.empty() || group == "." || group == ".." || group.find('/') != std::string::npos) continue;
    struct stat st;
    // A missing entry or a plain file moves on to the next group. A symbolic link goes on to
    // OpenTrustedSubdir, whose failure ends the search rather than falling back to the general
    // directory.
    if (fstatat(dir, group.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)))
      continue;
    int sub = OpenTrustedSubdir(dir, group, owner, why);
    if (sub < 0) {
      close(dir);  // only read
      why = "the menu directory of group " + group + " cannot be used: " + host + "/" + why;
      return false;
    }
    close(dir);  // only read
    dir = sub;
    host += "/" + group;
    break;
  }
  // From here menu owns the descriptor, so the failure below closes it through CloseSystemMenu.
  menu.fd = dir;
  menu.hostDir = host;
  menu.dosDir = HostToDos(host);
  if (menu.dosDir.empty()) {
    why = "the menu directory " + host + " cannot be named on drive C:";
    CloseSystemMenu(menu);
    return false;
  }
  return true;
}

bool CheckSystemMenuFiles(const SystemMenu& menu, const std::vector<std::string>& names, uid_t owner,
                          std::string& why) {
  // Checked as the session will open them, sealed to the hold.
  SealDosFiles(menu.fd, menu.dosDir, owner);
  bool ok = true;
  for (const std::string& name : names) {
    std::string dos = DosPathJoin(menu.dosDir, name);
    // PlaceSystemMenuFiles later stores the joined path in a global of this capacity, so the whole
    // path is measured, not the bare name.
    if (dos.size() > decltype(MenuFileName)::capacity) {
      why = "the menu file's name " + Cp437ToUtf8(dos) + " is too long";
      ok = false;
      break;
    }
    int e = CheckSealedDosFile(dos, why);
    // A file that does not exist is acceptable; other errors stop the check.
    if (e != DosError::None && e != DosError::FileNotFound) {
      why = "a file of the menu directory " + menu.hostDir + " cannot be used: " + why;
      ok = false;
      break;
    }
  }
  // Reached on failure as well, so the seal does not outlast the check; ApplyRestrictedSession
  // seals again for the session.
  UnsealDosFiles();
  return ok;
}

bool HomeHoldsNoSettingsOfTheAccount(const std::string& home, uid_t uid, const std::vector<gid_t>& groups,
                                     std::string& why) {
  if (uid == 0) return true;
  // Links are resolved first, so the walk below climbs the real parent directories.
  char* real = home.empty() ? nullptr : realpath(home.c_str(), nullptr);
  if (!real) {
    why = "the home directory " + home + " cannot be found: " + std::strerror(errno);
    return false;
  }
  std::string path = real;
  std::free(real);
  // Each directory from the home up to the root.
  for (std::string at = path;;) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0) {
      why = "the home directory " + path + " cannot be checked: " + std::strerror(errno);
      return false;
    }
    bool inGroup = false;
    for (gid_t g : groups) inGroup = inGroup || g == st.st_gid;
    // Mode 0775 counts as writable when the directory's group is among the account's, 0755 does
    // not.
    bool writable = (st.st_mode & S_IWOTH) || (inGroup && (st.st_mode & S_IWGRP));
    // The sticky bit excuses a parent, where it stops others from renaming or removing the entry
    // below, but not the home itself: mode 1777 passes above the home and is refused on it.
    bool sticky = at != path && (st.st_mode & S_ISVTX);
    // Ownership is refused whatever the mode, since an owner can change the mode.
    if (st.st_uid == uid) {
      why = at + " belongs to the account: its programs' settings there are the account's to change";
      return false;
    }
    if (writable && !sticky) {
      why = at + " may be written by the account: its programs' settings there are the account's to change";
      return false;
    }
    if (at == "/") return true;
    size_t cut = at.find_last_of('/');
    // /srv/menu is followed by /srv and then, with the slash at position 0, by "/", where the walk
    // ends.
    at = cut == 0 ? std::string("/") : at.substr(0, cut);
  }
}
