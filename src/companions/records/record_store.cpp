#include "companions/records/record_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "companions/records/end_signals.h"
#include "data/file_search.h"
#include "platform/dos/dos.h"
#include "platform/dos/files.h"
#include "platform/dos/user.h"
#include "platform/text/text.h"

std::string SystemMenusHostDir = KESTRAVO_SYSTEM_DIR;

namespace {

constexpr const char* kLinkToNothing = "a symbolic link to nothing: not followed to make a file";
constexpr const char* kForeignLink = "a symbolic link another user made: not followed for a write";

// As long as the launcher waits for a lock: one held longer belongs to a
// program that is stuck, and this one must not be.
constexpr int kLockWaitMs = 3000, kLockStepMs = 5;

std::string Errno() { return std::strerror(errno); }

int64_t MonotonicMs() {
  timespec now = {};
  (void)clock_gettime(CLOCK_MONOTONIC, &now);  // cannot fail for this clock
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The lock, waited for a while when another program holds it; the wait
// stops at once on an ending signal. On a file system without locks the
// file is used unlocked, as the launcher uses it.
bool Lock(int fd, int how, const std::string& path, std::string& why) {
  int64_t start = MonotonicMs();
  bool told = false;
  for (;;) {
    if (flock(fd, how | LOCK_NB) == 0) return true;
    if (errno == ENOLCK || errno == EOPNOTSUPP) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      why = Errno();
      return false;
    }
    if (EndSignal()) {
      why = "told to end while waiting for another program to let go of it";
      return false;
    }
    if (MonotonicMs() - start >= kLockWaitMs) {
      why = "held locked by another program for " + std::to_string(kLockWaitMs / 1000) +
            " seconds; try again when it is done";
      return false;
    }
    if (!told) {
      std::fprintf(stderr, "kestravo-records: %s: locked by another program; waiting up to %d seconds\n",
                   path.c_str(), kLockWaitMs / 1000);
      told = true;
    }
    timespec step = {0, kLockStepMs * 1000000L};
    (void)nanosleep(&step, nullptr);  // cut short by a signal: looked at above
  }
}

// Only a regular file of at most `most` bytes is read: a pipe or a device
// would never end, and a file too large would not fit in memory.
bool Readable(const struct stat& st, size_t most, std::string& why) {
  if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a plain file (a pipe, a device or a socket)";
    return false;
  }
  if (uint64_t(st.st_size) > most) {
    why = "too large: " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(most) +
          " bytes it can hold";
    return false;
  }
  return true;
}

// The file's bytes from an open descriptor; the caller holds a lock.
bool ReadAll(int fd, size_t most, std::string& bytes, std::string& why) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    why = Errno();
    return false;
  }
  if (!Readable(st, most, why)) return false;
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

// Whether the directory (real, a file's) is the system directory or lies in it.
bool InSystemDir(const std::string& dir) {
  char* real = realpath(SystemMenusHostDir.c_str(), nullptr);
  if (!real) return false;  // none on this machine: nothing can be in it
  std::string system = real;
  std::free(real);
  return dir == system || (dir.compare(0, system.size(), system) == 0 && dir.size() > system.size() &&
                           (system == "/" || dir[system.size()] == '/'));
}

void Close(FileChange& change) {
  if (change.fd >= 0) (void)close(change.fd);  // the lock goes with it; nothing was written through it
  change.fd = -1;
}

}  // namespace

bool ReadHostFile(const std::string& path, size_t most, std::string& bytes, std::string& why) {
  // Non-blocking, so that a pipe or device given by mistake cannot hang the open.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = Errno();
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (!ok) why = Errno();
  // What cannot be read is told before any wait for its lock.
  ok = ok && Readable(st, most, why) && Lock(fd, LOCK_SH, path, why) && ReadAll(fd, most, bytes, why);
  (void)close(fd);  // read only: a failed close loses nothing
  return ok;
}

bool BeginChange(const std::string& path, size_t most, FileChange& change, std::string& bytes,
                 std::string& why) {
  // Another user's link could name any file of this user's.
  if (!MayWriteThroughLinks(path)) {
    why = kForeignLink;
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
        why = kLinkToNothing;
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
    struct stat opened;
    bool usable = fstat(change.fd, &opened) == 0;
    if (!usable) why = Errno();
    if (!usable || !Readable(opened, most, why)) {
      AbandonChange(change);
      return false;
    }
    // A lock that stays taken is another program's: a file made here is in
    // its hands too, and stays.
    if (!Lock(change.fd, LOCK_EX, path, why)) {
      Close(change);
      return false;
    }
    struct stat held, named;
    if (fstat(change.fd, &held) != 0 || stat(change.path.c_str(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
      Close(change);  // replaced while we waited for the lock: take the new one
      continue;
    }
    if (!ReadAll(change.fd, most, bytes, why)) {
      AbandonChange(change);
      return false;
    }
    return true;
  }
  why = "the file kept being replaced by another program";
  return false;
}

bool CommitChange(FileChange& change, const std::string& bytes, std::string& why) {
  // Once begun, the change is made whole: an ending signal waits for it.
  EndSignalsHeld held;
  if (EndSignal()) {
    why = "told to end";
    AbandonChange(change);
    return false;
  }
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
  bool kept = !change.created && fstat(change.fd, &old) == 0;
  if (kept) (void)!fchown(fd, old.st_uid, old.st_gid);
  // Files hold passwords: their owner's alone, but for the system menus,
  // which every account they serve must read.
  mode_t mode = 0600;
  char* realDir = realpath(dir.c_str(), nullptr);
  if (realDir && InSystemDir(realDir)) mode = kept ? old.st_mode & 0777 : 0644;
  std::free(realDir);
  DosFile f{fd};
  bool ok = fchmod(fd, mode) == 0 && WriteDosFile(f, 0, bytes.data(), bytes.size()) && FlushDosFile(f);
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
  // Another writer may have put records in it between the make and the lock.
  struct stat st;
  if (change.created && fstat(change.fd, &st) == 0 && st.st_size == 0) (void)unlink(change.path.c_str());
  change.created = false;
  Close(change);
}

bool CheckChange(const std::string& path, size_t most, std::string& why) {
  if (!MayWriteThroughLinks(path)) {
    why = kForeignLink;
    return false;
  }
  std::string real = RealName(path);
  struct stat st;
  if (stat(real.c_str(), &st) == 0) {
    if (!Readable(st, most, why)) return false;
    if (access(real.c_str(), W_OK) != 0) {
      why = Errno();
      return false;
    }
  } else if (errno != ENOENT) {
    why = Errno();
    return false;
  } else if (lstat(real.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    why = kLinkToNothing;
    return false;
  }
  // The new content goes to a new file beside it, renamed over it.
  std::string dir = DirectoryOf(real);
  if (access(dir.c_str(), W_OK | X_OK) != 0) {
    why = "cannot make a new file in " + dir + ": " + Errno();
    return false;
  }
  return true;
}

std::string LocateHostFile(const std::string& given) {
  // What names no DOS file (a directory part, a drive, more than a DOS path
  // holds, a character code page 437 lacks) is the host name it is.
  if (given.empty() || given.size() > 89 || given.find_first_of("/\\:") != std::string::npos) return given;
  std::string dosName = Utf8ToCp437(given);
  if (Cp437ToUtf8(dosName) != given) return given;
  std::string found, host;
  FindRecordFile(dosName, found);
  // As the launcher's box would: a file passed over is named, with why.
  for (const PassedOver& p : TakePassedOver())
    std::fprintf(stderr, "kestravo-records: %s not used: %s\n", Cp437ToUtf8(p.name).c_str(),
                 Cp437ToUtf8(p.why).c_str());
  if (!DosToHost(found, host)) return given;
  return host;
}
