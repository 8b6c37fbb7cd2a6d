#include "platform/dos/user.h"

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos/host_paths.h"

namespace {

// Who else may write what st describes, told of what (it, its directory):
// anyone, or a group of a file not the user's or root's. Empty when nobody.
std::string WhoElseMayWrite(const struct stat& st, const char* what) {
  if (st.st_mode & S_IWOTH) return std::string("anyone may write ") + what;
  if ((st.st_mode & S_IWGRP) && !OwnedByUserOrRoot(st.st_uid))
    return std::string("its group may write ") + what;
  return std::string();
}

// A directory through which another user could replace what lies in it: one
// they may write that has no sticky bit (a sticky one lets each remove only
// their own names).
std::string WhyDirectoryOpen(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || (st.st_mode & S_ISVTX)) return std::string();
  return WhoElseMayWrite(st, "its directory");
}

}  // namespace

std::string HomeHostDir() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  // Looked up once per user: the database does not change under a session.
  // No user has the uid -1: it means none looked up yet.
  static uid_t known = uid_t(-1);
  static std::string entry;
  uid_t uid = getuid();
  if (known != uid) {
    const struct passwd* pw = getpwuid(uid);
    entry = pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : "";
    known = uid;
  }
  return entry;
}

bool OwnedByUserOrRoot(uid_t owner) { return owner == 0 || owner == geteuid(); }

std::string WhyOthersCanWrite(const struct stat& file) { return WhoElseMayWrite(file, "it"); }

std::string WhyOthersCanChange(const std::string& host) {
  std::string dir = HostDirOf(host);
  // The entry first: for a name that is no link (most are) it is the file.
  struct stat file;
  if (lstat(host.c_str(), &file) != 0) return WhyDirectoryOpen(dir);
  bool link = S_ISLNK(file.st_mode);
  if (link && stat(host.c_str(), &file) != 0) return WhyDirectoryOpen(dir);
  std::string why = WhyOthersCanWrite(file);
  if (why.empty()) why = WhyDirectoryOpen(dir);
  if (why.empty() && link) {
    char* real = realpath(host.c_str(), nullptr);
    if (real && HostDirOf(real) != dir) why = WhyDirectoryOpen(HostDirOf(real));
    std::free(real);
  }
  return why;
}

std::string WhyNotOwnDirectory(const struct stat& dir) {
  if (dir.st_uid != geteuid()) return "it belongs to another user";
  if (dir.st_mode & (S_IWGRP | S_IWOTH)) return "others may write it";
  return std::string();
}

bool MayWriteThroughLinks(const std::string& host) {
  std::string at = host;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    // Nothing there: the write's own open decides what happens.
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (!OwnedByUserOrRoot(st.st_uid)) return false;
    char target[PATH_MAX];
    ssize_t n = readlink(at.c_str(), target, sizeof target);
    if (n <= 0 || size_t(n) >= sizeof target) return false;
    std::string next(target, size_t(n));
    at = next[0] == '/' ? next : JoinHostPath(HostDirOf(at), next);
  }
  return false;  // a loop of links leads nowhere to write
}
