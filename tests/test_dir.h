// A private scratch directory for a test or a benchmark: made new with
// mkdtemp, and emptied and removed at the end through descriptors held on it
// and on each directory inside, so that a name swapped for a link meanwhile
// is never followed out of it.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

class TestDir {
 public:
  // /tmp/PREFIX-XXXXXX; made() tells whether it could be made.
  explicit TestDir(const std::string& prefix) {
    std::string templ = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(templ.data())) path_ = templ;
  }
  ~TestDir() { Remove(); }
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  bool made() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

  // Everything in it, and the directory itself, now.
  void Remove() {
    if (path_.empty()) return;
    int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      Empty(fd);
      close(fd);
    }
    rmdir(path_.c_str());
    path_.clear();
  }

 private:
  // Passes until one removes nothing: entries removed while the directory
  // is read may hide others from that pass.
  static void Empty(int dirFd) {
    for (bool removed = true; removed;) {
      removed = false;
      int scanFd = dup(dirFd);
      DIR* d = scanFd >= 0 ? fdopendir(scanFd) : nullptr;
      if (!d) {
        if (scanFd >= 0) close(scanFd);
        return;
      }
      while (dirent* e = readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        struct stat st;
        if (fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
          int sub = openat(dirFd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          if (sub >= 0) {
            Empty(sub);
            close(sub);
          }
          removed |= unlinkat(dirFd, e->d_name, AT_REMOVEDIR) == 0;
        } else {
          removed |= unlinkat(dirFd, e->d_name, 0) == 0;
        }
      }
      closedir(d);
    }
  }

  std::string path_;
};
