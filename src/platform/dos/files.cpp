#include "platform/dos/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/host_paths.h"
#include "platform/dos/trusted_path.h"
#include "platform/dos/user.h"
#include "platform/log/session_log.h"
#include "platform/text/text.h"

namespace {

// Opens without waiting (a FIFO would block the open, a device feed endless
// bytes; neither becomes the controlling terminal) and keeps the descriptor
// only for a regular file, judged on the descriptor itself so that nothing
// can be swapped in between.
// A file that is missing is made new, never through a link that leads
// nowhere (another user's link could name a file of this one's elsewhere).
// A write goes through a symbolic link only when the user or root made it;
// a name that is no link is opened so that none put there meanwhile is
// followed. The files opened here decide what runs: one another user could
// change (or put in the place of a new one) counts as missing for reading,
// and is neither written nor made.
int OpenPlain(const std::string& host, int flags, DosFile& file) {
  const int common = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool writing = (flags & O_ACCMODE) != O_RDONLY;
  const int distrusted = writing ? DosError::AccessDenied : DosError::FileNotFound;
  if (!WhyOthersCanChange(host).empty()) return distrusted;
  int fd = -1;
  for (int tries = 0; tries < 4; ++tries) {
    int follow = 0;
    if (writing) {
      struct stat entry;
      bool link = lstat(host.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
      if (link && !MayWriteThroughLinks(host)) return DosError::AccessDenied;
      if (!link) follow = O_NOFOLLOW;
    }
    fd = open(host.c_str(), (flags & ~O_CREAT) | follow | common);
    if (fd < 0 && follow && errno == ELOOP) continue;  // a link put there since: judged anew
    if (fd >= 0 || !(flags & O_CREAT) || errno != ENOENT) break;
    fd = open(host.c_str(), flags | O_EXCL | O_NOFOLLOW | common, 0600);
    if (fd >= 0 || errno != EEXIST) break;  // else made meanwhile, or a link to nothing
  }
  if (fd < 0) return DosErrorFromErrno(errno);
  struct stat st;
  int err = DosError::None;
  if (fstat(fd, &st) != 0)
    err = DosErrorFromErrno(errno);
  else if (!S_ISREG(st.st_mode))
    err = DosError::AccessDenied;
  else if (!WhyOthersCanWrite(st).empty())  // made so since it was judged
    err = distrusted;
  else if (int fl = fcntl(fd, F_GETFL); fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
    err = DosErrorFromErrno(errno);
  if (err != DosError::None) {
    close(fd);  // never used: nothing to report
    return err;
  }
  file.fd = fd;
  return DosError::None;
}

// Counts the call; true when the test seam makes this one fail.
bool Faulted(FileOp op) {
  int n = ++FileFaults.calls[int(op)];
  if (FileFaults.at == 0 || FileFaults.op != op || n < FileFaults.at) return false;
  if (n > FileFaults.at && !FileFaults.onward) return false;
  if (FileFaults.stop) {
    raise(SIGSTOP);
    return false;
  }
  errno = EIO;
  return true;
}

struct Seal {
  bool on = false;
  int fd = -1;
  std::string dosDir;  // upper case, no trailing backslash
  uid_t owner = 0;
};
Seal seal;

// The host name, inside the sealed directory, of the DOS name's last part;
// false when the name does not lie directly in that directory. The name as
// given, else in lower case, else the first that matches in any case.
bool SealedName(std::string_view dosName, std::string& hostName) {
  std::string form = DosPathForm(dosName);
  size_t cut = form.find_last_of('\\');
  if (cut == std::string::npos || cut + 1 == form.size() || UpperCase(form.substr(0, cut)) != seal.dosDir)
    return false;
  std::string dos = form.substr(cut + 1), lower = dos;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  struct stat st;
  for (const std::string& spelled : {dos, lower}) {
    hostName = Cp437ToUtf8(spelled);
    if (fstatat(seal.fd, hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
  }
  hostName = Cp437ToUtf8(dos);
  int fd = openat(seal.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) close(fd);  // only read
    return true;
  }
  std::vector<std::string> matches;
  std::string upper = UpperCase(dos);
  while (dirent* e = readdir(d)) {
    std::string cp = Utf8ToCp437(e->d_name);
    if (UpperCase(cp) == upper && Cp437ToUtf8(cp) == e->d_name) matches.push_back(e->d_name);
  }
  closedir(d);  // only read
  std::sort(matches.begin(), matches.end());
  if (!matches.empty()) hostName = matches.front();
  return true;
}

int OpenSealed(std::string_view dosName, bool forWriting, DosFile& file, std::string& why) {
  std::string host;
  if (forWriting || !SealedName(dosName, host)) {
    why = Cp437ToUtf8(dosName) + " is not a file of the menu directory";
    return DosError::AccessDenied;
  }
  int fd = OpenTrustedFile(seal.fd, host, seal.owner, why);
  if (fd < 0) return errno == ENOENT && why.empty() ? DosError::FileNotFound : DosError::AccessDenied;
  file.fd = fd;
  return DosError::None;
}

}  // namespace

FileFaultSeam FileFaults;

void SealDosFiles(int dirFd, const std::string& dosDir, uid_t owner) {
  std::string dir = UpperCase(DosPathForm(dosDir));
  while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  seal = Seal{true, dirFd, dir, owner};
}

void UnsealDosFiles() { seal = Seal{}; }

int CheckSealedDosFile(std::string_view dosName, std::string& why) {
  why.clear();
  DosFile f;
  int err = OpenSealed(dosName, false, f, why);
  (void)CloseDosFile(f);  // only read
  return err;
}

int OpenDosFile(std::string_view dosName, bool forWriting, DosFile& file) {
  file.fd = -1;
  if (seal.on) {
    std::string why;
    int err = OpenSealed(dosName, forWriting, file, why);
    if (!why.empty()) SessionLogHost("file refused: " + why);
    return err;
  }
  std::string host;
  if (!DosToHost(dosName, host)) return DosError::DriveNotReady;
  return OpenPlain(host, forWriting ? O_RDWR : O_RDONLY, file);
}

int CreateDosFile(std::string_view dosName, DosFile& file) {
  file.fd = -1;
  if (seal.on) return DosError::AccessDenied;
  std::string host;
  if (!DosToHost(dosName, host)) return DosError::DriveNotReady;
  // Emptied only once it is known to be a regular file: O_TRUNC on the open
  // would act on whatever the name holds.
  int err = OpenPlain(host, O_RDWR | O_CREAT, file);
  if (err == DosError::None && ftruncate(file.fd, 0) != 0) {
    err = DosErrorFromErrno(errno);
    (void)CloseDosFile(file);  // the failure above is the one to report
  }
  return err;
}

bool ReadDosFile(DosFile& file, uint64_t offset, void* buffer, size_t size) {
  if (file.fd < 0 || Faulted(FileOp::Read)) return false;
  char* p = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(file.fd, p + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool WriteDosFile(DosFile& file, uint64_t offset, const void* buffer, size_t size) {
  if (file.fd < 0 || Faulted(FileOp::Write)) return false;
  const char* p = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(file.fd, p + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

int64_t DosFileSize(DosFile& file) {
  struct stat st;
  if (file.fd < 0 || fstat(file.fd, &st) != 0) return -1;
  return int64_t(st.st_size);
}

bool FlushDosFile(DosFile& file) { return file.fd >= 0 && !Faulted(FileOp::Flush) && fsync(file.fd) == 0; }

bool CloseDosFile(DosFile& file) {
  if (file.fd < 0) return true;
  bool faulted = Faulted(FileOp::Close);
  int r = close(file.fd);
  file.fd = -1;
  return r == 0 && !faulted;
}

int EraseDosFile(std::string_view dosName) {
  if (seal.on) return DosError::AccessDenied;
  std::string host;
  if (!DosToHost(dosName, host)) return DosError::DriveNotReady;
  return unlink(host.c_str()) == 0 ? DosError::None : DosErrorFromErrno(errno);
}

namespace {

// The permission bits, and the owner and group where this process may, of
// the file st describes, onto fd. Owner first: a change of owner clears the
// set-id bits that fchmod sets. Only root may give a file away, and only to
// a group of one's own; otherwise the file stays this user's, as every file
// it creates.
bool ApplyAccess(int fd, const struct stat& st) {
  if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, uid_t(-1), st.st_gid) != 0) errno = 0;
  return fchmod(fd, st.st_mode & 07777) == 0;
}

// Flushes the directory that holds the host path, so that a rename in it lasts.
bool FlushHostDirOf(const std::string& host) {
  int fd = open(HostDirOf(host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

}  // namespace

int ReplaceDosFile(std::string_view dosName, const void* data, size_t size) {
  if (seal.on) return DosError::AccessDenied;
  std::string host;
  if (!DosToHost(dosName, host)) return DosError::DriveNotReady;
  // Through a symbolic link, when the user or root made it: the file it
  // names is the one replaced. None that another user could change is.
  if (!MayWriteThroughLinks(host)) return DosError::AccessDenied;
  char real[PATH_MAX];
  if (realpath(host.c_str(), real)) host = real;
  struct stat old;
  bool had = stat(host.c_str(), &old) == 0;
  if ((had && !S_ISREG(old.st_mode)) || !WhyOthersCanChange(host).empty()) return DosError::AccessDenied;

  std::string tmp = host + ".XXXXXX";  // the same directory, so the rename is one step
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  int error = 0;
  auto check = [&error](bool ok) {
    if (!ok && error == 0) error = errno ? errno : EIO;
    return ok;
  };
  check(had ? ApplyAccess(fd, old) : fchmod(fd, 0600) == 0);
  DosFile f{fd};
  if (error == 0) check(WriteDosFile(f, 0, data, size));
  if (error == 0) check(FlushDosFile(f));
  check(CloseDosFile(f));
  if (error == 0) check(rename(tmp.c_str(), host.c_str()) == 0);
  if (error != 0) {
    if (unlink(tmp.c_str()) != 0) errno = 0;  // gone already, or the directory went
    return DosErrorFromErrno(error);
  }
  // The new name on the disk too. The content is in place either way, so a
  // directory that cannot be flushed is not a failure of the write.
  if (!FlushHostDirOf(host)) errno = 0;
  return DosError::None;
}

int RenameDosFile(std::string_view from, std::string_view to) {
  if (seal.on) return DosError::AccessDenied;
  std::string a, b;
  if (!DosToHost(from, a) || !DosToHost(to, b)) return DosError::DriveNotReady;
  if (Faulted(FileOp::Rename)) return DosError::AccessDenied;
  return rename(a.c_str(), b.c_str()) == 0 ? DosError::None : DosErrorFromErrno(errno);
}

int OpenOrCreateDosFile(std::string_view dosName, DosFile& file) {
  file.fd = -1;
  if (seal.on) return DosError::AccessDenied;
  std::string host;
  if (!DosToHost(dosName, host)) return DosError::DriveNotReady;
  return OpenPlain(host, O_RDWR | O_CREAT, file);
}

bool LockDosFile(DosFile& file, bool exclusive) {
  if (file.fd < 0) return false;
  // Writers hold a lock for one short operation; one still held after this
  // long belongs to a launcher that is stuck, and this one must not be.
  constexpr int kWaitMs = 3000, kStepMs = 5;
  const struct timespec step = {0, kStepMs * 1000000L};
  for (int waited = 0;; waited += kStepMs) {
    if (flock(file.fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
    // A file system without locks: one launcher at a time, as on DOS.
    if (errno == ENOLCK || errno == EOPNOTSUPP) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (waited >= kWaitMs) return false;
    nanosleep(&step, nullptr);
  }
}

bool DosFileStillNamed(DosFile& file, std::string_view dosName) {
  std::string host;
  struct stat open, named;
  if (seal.on) {
    return file.fd >= 0 && SealedName(dosName, host) && fstat(file.fd, &open) == 0 &&
           fstatat(seal.fd, host.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
  }
  return file.fd >= 0 && DosToHost(dosName, host) && fstat(file.fd, &open) == 0 &&
         stat(host.c_str(), &named) == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

int OpenLockedDosFile(std::string_view dosName, FileAccess access, bool exclusive, DosFile& f) {
  for (int tries = 0; tries < 8; ++tries) {
    int err = access == FileAccess::ReadWriteCreate
                  ? OpenOrCreateDosFile(dosName, f)
                  : OpenDosFile(dosName, access == FileAccess::ReadWrite, f);
    if (err != DosError::None) return err;
    if (!LockDosFile(f, exclusive)) {
      (void)CloseDosFile(f);
      return DosError::AccessDenied;
    }
    if (DosFileStillNamed(f, dosName)) return DosError::None;
    (void)CloseDosFile(f);
  }
  return DosError::AccessDenied;
}

bool CopyDosFileAccess(DosFile& from, DosFile& to) {
  struct stat st;
  return from.fd >= 0 && to.fd >= 0 && fstat(from.fd, &st) == 0 && ApplyAccess(to.fd, st);
}

std::string DosNameThroughLinks(std::string_view dosName) {
  std::string host;
  struct stat st;
  char real[PATH_MAX];
  // Another user's link is not followed: the write through its name is refused.
  if (!DosToHost(dosName, host) || lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) ||
      !MayWriteThroughLinks(host) || !realpath(host.c_str(), real))
    return std::string(dosName);
  std::string dos = HostToDos(real);
  return dos.empty() ? std::string(dosName) : dos;
}

bool FlushDosDirOf(std::string_view dosName) {
  std::string host;
  return DosToHost(dosName, host) && !Faulted(FileOp::DirFlush) && FlushHostDirOf(host);
}

int LockDosDirOf(std::string_view dosName, DosFile& dir) {
  dir.fd = -1;
  if (seal.on) return DosError::AccessDenied;
  std::string host;
  if (!DosToHost(dosName, host)) return DosError::DriveNotReady;
  int fd = open(HostDirOf(host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  dir.fd = fd;
  if (LockDosFile(dir, true)) return DosError::None;
  (void)CloseDosFile(dir);  // only read: nothing to report
  return DosError::AccessDenied;
}

int CreateFreshDosFile(std::string_view dosName, DosFile& file) {
  file.fd = -1;
  if (seal.on) return DosError::AccessDenied;
  std::string host;
  if (!DosToHost(dosName, host)) return DosError::DriveNotReady;
  // unlink never follows a link, and takes nothing a process holds open from it.
  if (unlink(host.c_str()) != 0 && errno != ENOENT) return DosErrorFromErrno(errno);
  int fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return DosErrorFromErrno(errno);
  file.fd = fd;
  return DosError::None;
}
