#include "platform/dos/trusted_path.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/dos/host_paths.h"

namespace {

// Symbolic links followed on one program path at most, as the kernel allows.
constexpr int kMaxLinks = 40;

// The name of an entry of dir, an absolute path, as it is shown.
std::string Below(const std::string& dir, const std::string& name) {
  return name == ".." ? HostDirOf(dir) : JoinHostPath(dir, name);
}

bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The root directory, checked as the parent it always is.
int OpenRoot(uid_t owner, std::string& why) {
  int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  std::string reason;
  if (fd < 0 || fstat(fd, &st) != 0) {
    why = std::string("/: ") + std::strerror(errno);
  } else if (!WritableOnlyBy(st, owner, true, reason)) {
    why = "/ " + reason;
  } else {
    return fd;
  }
  if (fd >= 0) close(fd);  // only looked at
  return -1;
}

// A directory opened with O_PATH, reopened for reading its names where that
// is allowed; the O_PATH one otherwise.
int Readable(int fd) {
  int rd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rd < 0) return fd;
  close(fd);  // only looked at
  return rd;
}

// One entry of dirFd (a plain name: no "/", not "." or ".."), opened with
// O_PATH without following a link, and checked: a directory (parents may be sticky) or a regular file, that
// root or owner alone may change. The descriptor and st; -1 otherwise, with why empty and errno ENOENT when
// there is nothing of that name.
int LookAt(int dirFd, const std::string& name, const std::string& shown, bool directory, uid_t owner,
           bool sticky, struct stat& st, std::string& why) {
  if (!PlainName(name)) {
    why = shown + " is not a plain name";
    errno = EINVAL;
    return -1;
  }
  int fd = openat(dirFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    why = e == ENOENT ? std::string() : shown + ": " + std::strerror(e);
    errno = e;
    return -1;
  }
  std::string reason;
  if (fstat(fd, &st) != 0)
    why = shown + ": " + std::strerror(errno);
  else if (S_ISLNK(st.st_mode))
    why = shown + " is a symbolic link";
  else if (directory && !S_ISDIR(st.st_mode))
    why = shown + " is not a directory";
  else if (!directory && !S_ISREG(st.st_mode))
    why = shown + " is not a regular file";
  else if (!WritableOnlyBy(st, owner, sticky, reason))
    why = shown + " " + reason;
  else
    return fd;
  close(fd);  // only looked at
  errno = EACCES;
  return -1;
}

int OpenCheckedDir(int dirFd, const std::string& name, const std::string& shown, uid_t owner, bool sticky,
                   std::string& why) {
  struct stat st;
  return LookAt(dirFd, name, shown, true, owner, sticky, st, why);
}

}  // namespace

bool ExecutableStat(struct stat& st) {
  if (stat("/proc/self/exe", &st) == 0) return true;
  // Without /proc: the file the kernel was asked to run.
  const char* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  return name && stat(name, &st) == 0;
}

bool ExecutableOwner(uid_t& owner) {
  struct stat st;
  if (!ExecutableStat(st)) return false;
  owner = st.st_uid;
  return true;
}

bool WritableOnlyBy(const struct stat& st, uid_t owner, bool stickyCounts, std::string& why) {
  if (st.st_uid != 0 && st.st_uid != owner) {
    why = "is owned by user " + std::to_string(st.st_uid);
    return false;
  }
  bool shared = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  bool sticky = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
  if (shared && !(stickyCounts && sticky)) {
    why = "may be written by group or others";
    return false;
  }
  return true;
}

int OpenTrustedDir(const std::string& hostPath, uid_t owner, std::string& why) {
  why.clear();
  if (hostPath.empty() || hostPath[0] != '/') {
    why = hostPath + " is not an absolute path";
    return -1;
  }
  std::vector<std::string> parts = HostPathNames(hostPath);
  int cur = OpenRoot(owner, why);
  std::string shown = "/";
  for (size_t i = 0; cur >= 0 && i < parts.size(); ++i) {
    if (!PlainName(parts[i])) {
      close(cur);
      why = hostPath + " holds \"..\"";
      return -1;
    }
    shown = Below(shown, parts[i]);
    int next = OpenCheckedDir(cur, parts[i], shown, owner, i + 1 < parts.size(), why);
    if (next < 0 && why.empty()) why = shown + " does not exist";
    close(cur);
    cur = next;
  }
  if (cur < 0) return -1;
  // The root itself is no place for a menu: it is always a parent here.
  if (parts.empty()) {
    close(cur);
    why = "/ is not a menu directory";
    return -1;
  }
  return Readable(cur);
}

int OpenTrustedSubdir(int dirFd, const std::string& name, uid_t owner, std::string& why) {
  why.clear();
  int fd = OpenCheckedDir(dirFd, name, name, owner, false, why);
  return fd < 0 ? -1 : Readable(fd);
}

int OpenTrustedFile(int dirFd, const std::string& name, uid_t owner, std::string& why) {
  why.clear();
  // Looked at before it is opened: opening a device or a FIFO can do things.
  struct stat seen, opened;
  int path = LookAt(dirFd, name, name, false, owner, false, seen, why);
  if (path < 0) return -1;
  int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    why = name + ": " + std::strerror(errno);
  else if (fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino)
    why = name + " changed while it was opened";
  else if (int fl = fcntl(fd, F_GETFL); fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
    why = name + ": " + std::strerror(errno);
  close(path);  // only looked at
  if (why.empty()) return fd;
  if (fd >= 0) close(fd);  // only read
  errno = EACCES;
  return -1;
}

bool TrustedProgramPath(const std::string& hostPath, uid_t owner, std::string& why) {
  why.clear();
  if (hostPath.empty() || hostPath[0] != '/') {
    why = hostPath + " is not an absolute path";
    return false;
  }
  std::vector<std::string> names = HostPathNames(hostPath);
  std::deque<std::string> todo(names.begin(), names.end());
  int cur = OpenRoot(owner, why);
  if (cur < 0) return false;
  std::string at = "/";
  int links = 0;
  bool ok = false;
  while (why.empty()) {
    if (todo.empty()) {
      why = at + " is a directory";
      break;
    }
    std::string name = todo.front();
    todo.pop_front();
    std::string here = Below(at, name);
    int next = openat(cur, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    std::string reason;
    if (next < 0 || fstat(next, &st) != 0) {
      why = here + ": " + std::strerror(errno);
    } else if (S_ISLNK(st.st_mode)) {
      // A link's own mode means nothing; who may replace it is told by its
      // owner and by the directory it stands in, checked already.
      char target[PATH_MAX];
      ssize_t n = readlinkat(cur, name.c_str(), target, sizeof target);
      if (++links > kMaxLinks)
        why = here + ": too many symbolic links";
      else if (st.st_uid != 0 && st.st_uid != owner)
        why = here + " is a link owned by user " + std::to_string(st.st_uid);
      else if (n <= 0 || size_t(n) >= sizeof target)
        why = here + ": the link cannot be read";
      std::string to(target, n > 0 ? size_t(n) : 0);
      std::vector<std::string> more = HostPathNames(to);
      todo.insert(todo.begin(), more.begin(), more.end());
      if (why.empty() && to[0] == '/') {
        close(cur);
        cur = OpenRoot(owner, why);
        at = "/";
      }
    } else if (S_ISDIR(st.st_mode)) {
      if (!WritableOnlyBy(st, owner, true, reason)) {
        why = here + " " + reason;
      } else {
        close(cur);
        cur = next;
        next = -1;
        at = here;
      }
    } else if (!S_ISREG(st.st_mode) || !todo.empty()) {
      why = here + (S_ISREG(st.st_mode) ? " is not a directory" : " is not a regular file");
    } else if (!WritableOnlyBy(st, owner, false, reason)) {
      why = here + " " + reason;
    } else {
      ok = true;
    }
    if (next >= 0) close(next);  // only looked at
    if (ok) break;
  }
  if (cur >= 0) close(cur);
  return ok;
}
