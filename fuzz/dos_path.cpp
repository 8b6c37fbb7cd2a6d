// DOS paths of any bytes resolved on a private drive C: holding a small tree
// with names that differ only in case, a program without extension, a link
// that leads out of the drive, and HOME on it for paths that start with "~". Whatever the path, the host path
// stays on the drive (no "..", nothing above its root) and names a place the drive can name back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/dos/dos.h"

namespace {

void Touch(const std::string& path, int mode) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  FUZZ_CHECK(fd >= 0 && close(fd) == 0);
}

const std::string& Tree() {
  static const std::string root = [] {
    const std::string& r = PrivateDriveC();
    for (const char* d : {"/Docs", "/docs", "/Docs/Old", "/BIN", "/Mixed Case Dir"})
      FUZZ_CHECK(mkdir((r + d).c_str(), 0755) == 0);
    Touch(r + "/Docs/Letter.TXT", 0644);
    Touch(r + "/Docs/letter.txt", 0644);
    Touch(r + "/BIN/vim", 0755);
    Touch(r + "/BIN/notes", 0644);
    Touch(r + "/Mixed Case Dir/Read Me.txt", 0644);
    FUZZ_CHECK(symlink("/", (r + "/Docs/out").c_str()) == 0);
    FUZZ_CHECK(chdir((r + "/Docs/Old").c_str()) == 0);
    // "~" at the start of a path is HOME: one on the drive.
    FUZZ_CHECK(setenv("HOME", (r + "/Docs").c_str(), 1) == 0);
    return r;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tree();
  std::string_view dos(reinterpret_cast<const char*>(data), size);
  std::string host;
  if (!DosToHost(dos, host)) {
    // Only another drive letter is refused.
    FUZZ_CHECK(dos.size() >= 2 && dos[1] == ':');
    return 0;
  }
  const std::string& mount = DriveCRoot();  // the real path of the directory
  FUZZ_CHECK(host.compare(0, mount.size(), mount) == 0);
  FUZZ_CHECK(host.size() == mount.size() || host[mount.size()] == '/');
  for (size_t at = host.find("/.."); at != std::string::npos; at = host.find("/..", at + 1)) {
    size_t end = at + 3;
    FUZZ_CHECK(end < host.size() && host[end] != '/');  // "..." and longer are names
  }
  FUZZ_CHECK(host.find("/./") == std::string::npos && host.find("//") == std::string::npos);
  FUZZ_CHECK(!HostToDos(host).empty());
  return 0;
}
