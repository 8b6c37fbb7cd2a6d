#include "companions/records/record_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos/files.h"
#include "platform/dos/user.h"

namespace {

std::string Errno() { return std::strerror(errno); }

bool Lock(int fd, int how) {
  while (flock(fd, how) != 0)
    if (errno != EINTR) return false;
  return true;
}

// The file's bytes from an open descriptor; the caller holds a lock.
bool ReadAll(int fd, std::string& bytes, std::string& why) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    why = Errno();
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "not a plain file";
    return false;
  }
  bytes.assign(size_t(st.st_size), '\0');
  DosFile f{fd};
  errno = 0;
  if (!ReadDosFile(f, 0, bytes.data(), bytes.size())) {
    why = errno ? Errno() : std::string("the file ended early");
    return false;
  }
  return true;
}

std::string RealName(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;  // missing: created under the name given
  std::string r = real;
  std::free(real);
  return r;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void Close(FileChange& change) {
  if (change.fd >= 0) (void)close(change.fd);  // the lock goes with it; nothing was written through it
  change.fd = -1;
}

}  // namespace

bool ReadHostFile(const std::string& path, std::string& bytes, std::string& why) {
  // Non-blocking, so that a pipe or device given by mistake cannot hang the open.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = Errno();
    return false;
  }
  bool ok = Lock(fd, LOCK_SH);
  if (!ok) why = Errno();
  ok = ok && ReadAll(fd, bytes, why);
  (void)close(fd);  // read only: a failed close loses nothing
  return ok;
}

bool BeginChange(const std::string& path, FileChange& change, std::string& bytes, std::string& why) {
  // Another user's link could name any file of this user's.
  if (!MayWriteThroughLinks(path)) {
    why = "a symbolic link another user made: not followed for a write";
    return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    change = FileChange{};
    change.path = RealName(path);
    change.fd = open(change.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (change.fd < 0 && errno == ENOENT) {
      change.fd = open(change.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      struct stat link;
      if (change.fd < 0 && errno == EEXIST && lstat(change.path.c_str(), &link) == 0 &&
          S_ISLNK(link.st_mode)) {
        why = "a symbolic link to nothing: not followed to make a file";
        return false;
      }
      if (change.fd < 0 && errno == EEXIST) continue;  // another writer made it just now
      change.created = change.fd >= 0;
    }
    if (change.fd < 0) {
      why = Errno();
      return false;
    }
    // Replacing goes through the directory; a file its owner made read-only stays so.
    if (!change.created && access(change.path.c_str(), W_OK) != 0) {
      why = Errno();
      Close(change);
      return false;
    }
    if (!Lock(change.fd, LOCK_EX)) {
      why = Errno();
      AbandonChange(change);
      return false;
    }
    struct stat held, named;
    if (fstat(change.fd, &held) != 0 || stat(change.path.c_str(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
      Close(change);  // replaced while we waited for the lock: take the new one
      continue;
    }
    if (!ReadAll(change.fd, bytes, why)) {
      AbandonChange(change);
      return false;
    }
    return true;
  }
  why = "the file kept being replaced by another program";
  return false;
}

bool CommitChange(FileChange& change, const std::string& bytes, std::string& why) {
  std::string dir = DirectoryOf(change.path);
  std::string base = change.path.substr(change.path.find_last_of('/') + 1);
  std::string temp = dir + "/." + base + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    why = "cannot make a new file beside it: " + Errno();
    AbandonChange(change);
    return false;
  }
  // Only root may give a file away; otherwise the new one is the writer's own.
  struct stat old;
  if (!change.created && fstat(change.fd, &old) == 0) (void)!fchown(fd, old.st_uid, old.st_gid);
  DosFile f{fd};
  bool ok = fchmod(fd, 0600) == 0 && WriteDosFile(f, 0, bytes.data(), bytes.size()) && FlushDosFile(f);
  if (!ok) why = Errno();
  if (!CloseDosFile(f) && ok) {
    ok = false;
    why = Errno();
  }
  if (ok && rename(temp.c_str(), change.path.c_str()) != 0) {
    ok = false;
    why = Errno();
  }
  if (!ok) {
    (void)unlink(temp.c_str());  // the old file is untouched; the new one goes
    AbandonChange(change);
    return false;
  }
  change.created = false;  // it holds the new content now
  Close(change);
  // The new content has the name: a directory that cannot be flushed now
  // does not undo that, and a caller told otherwise would do it again.
  int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d >= 0) {
    (void)fsync(d);
    (void)close(d);
  }
  return true;
}

void AbandonChange(FileChange& change) {
  if (change.created) (void)unlink(change.path.c_str());
  change.created = false;
  Close(change);
}
