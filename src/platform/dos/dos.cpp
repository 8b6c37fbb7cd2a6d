#include "platform/dos/dos.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/text/text.h"

namespace {

std::string mountRoot = "/";
std::string launcherDirOverride;
bool launcherDirSet = false;

std::string Join(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool IsExecutableFile(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

bool Exists(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0;
}

// The host names in dir whose DOS spelling equals want (already upper-cased), sorted.
std::vector<std::string> CaseMatches(const std::string& dir, const std::string& want) {
  std::vector<std::string> found;
  DIR* d = opendir(dir.c_str());
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string dos = Utf8ToCp437(name);
    // A name CP437 cannot spell would turn into '?' and match the wrong DOS name.
    if (Cp437ToUtf8(dos) != name) continue;
    if (UpperCase(dos) == want) found.push_back(name);
  }
  if (closedir(d) != 0) found.clear();
  std::sort(found.begin(), found.end());
  return found;
}

// One component: exact, else case-insensitive, else empty.
std::string MatchComponent(const std::string& dir, const std::string& dosName) {
  std::string exact = Cp437ToUtf8(dosName);
  if (Exists(Join(dir, exact))) return exact;
  std::vector<std::string> m = CaseMatches(dir, UpperCase(dosName));
  return m.empty() ? std::string() : m.front();
}

bool EndsWithProgramExt(const std::string& upper) {
  return upper.size() > 4 &&
         (upper.compare(upper.size() - 4, 4, ".EXE") == 0 || upper.compare(upper.size() - 4, 4, ".COM") == 0);
}

std::string HostCwd() {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return mountRoot;
  return buf;
}

// An absolute host path without doubled slashes, "." or ".." (taken lexically),
// and without a trailing slash except for the root itself.
std::string NormalHostPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? std::string("/") : out;
}

// True when the normalised host path lies on drive C:.
bool InsideMount(const std::string& host) {
  if (mountRoot == "/") return true;
  return host.compare(0, mountRoot.size(), mountRoot) == 0 &&
         (host.size() == mountRoot.size() || host[mountRoot.size()] == '/');
}

// The host directory DOS sees as current: outside the mount that is C:\ itself,
// so relative names agree with what CurrentDosDir reports.
std::string DosCwd() {
  std::string cwd = NormalHostPath(HostCwd());
  return InsideMount(cwd) ? cwd : mountRoot;
}

}  // namespace

int DosErrorFromErrno(int e) {
  static const struct { int errnoValue, dosError; } kTable[] = {
      {ENOENT, DosError::FileNotFound},
      {ENOTDIR, DosError::PathNotFound},  // a part of the path is no directory
      {ENAMETOOLONG, DosError::PathNotFound},
      {ELOOP, DosError::PathNotFound},
      {EMFILE, DosError::TooManyOpenFiles},
      {ENFILE, DosError::TooManyOpenFiles},
      {EACCES, DosError::AccessDenied},
      {EPERM, DosError::AccessDenied},
      {ENOMEM, DosError::NotEnoughMemory},
      {E2BIG, DosError::NotEnoughMemory},
      {EAGAIN, DosError::NotEnoughMemory},
      {ENOEXEC, DosError::BadFormat},
      {ELIBBAD, DosError::BadFormat},
      {EINVAL, DosError::BadFormat},  // what execve says of a bad ELF interpreter
  };
  for (const auto& row : kTable)
    if (row.errnoValue == e) return row.dosError;
  return DosError::AccessDenied;
}

void MountDriveC(const std::string& hostDir) {
  // The real path, so that getcwd() results (always real) compare with it.
  char* real = realpath(hostDir.empty() ? "/" : hostDir.c_str(), nullptr);
  mountRoot = NormalHostPath(real ? std::string(real) : hostDir.empty() ? std::string("/") : hostDir);
  std::free(real);
}

const std::string& DriveCRoot() { return mountRoot; }

bool DosToHost(std::string_view dosPath, std::string& hostPath) {
  std::string p(dosPath);
  if (p.size() >= 2 && p[1] == ':') {
    if (UpCase(uint8_t(p[0])) != 'C') return false;
    p.erase(0, 2);
  }
  bool fromRoot = !p.empty() && (p[0] == '\\' || p[0] == '/');
  // "C:\TEMP\" names a directory: the host path keeps its trailing slash, so a
  // plain file named that way is not found and a program sees a directory.
  bool trailing = !p.empty() && (p.back() == '\\' || p.back() == '/');
  std::vector<std::string> parts;
  std::string cur;
  for (char c : p) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);

  std::string host = fromRoot ? mountRoot : DosCwd();
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part == ".") continue;
    if (part == "..") {
      // Never above the root of the drive.
      if (host.size() > mountRoot.size()) {
        size_t slash = host.find_last_of('/');
        host = slash == 0 ? std::string("/") : host.substr(0, slash);
      }
      continue;
    }
    std::string match = MatchComponent(host, part);
    if (match.empty() && i + 1 == parts.size() && !trailing && EndsWithProgramExt(UpperCase(part))) {
      std::string stem = part.substr(0, part.size() - 4);
      std::string exact = Cp437ToUtf8(stem);
      if (IsExecutableFile(Join(host, exact))) {
        match = exact;
      } else {
        for (const std::string& m : CaseMatches(host, UpperCase(stem)))
          if (IsExecutableFile(Join(host, m))) { match = m; break; }
      }
    }
    host = Join(host, match.empty() ? Cp437ToUtf8(part) : match);
  }
  if (trailing && host.back() != '/') host += '/';
  hostPath = host;
  return true;
}

std::string HostToDos(const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') return std::string();
  std::string host = NormalHostPath(hostPath);
  if (!InsideMount(host)) return std::string();
  std::string rest = mountRoot == "/" ? host.substr(1) : host.substr(mountRoot.size());
  if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
  std::string dos = "C:\\";
  for (char c : rest) dos += c == '/' ? '\\' : c;
  return UpperCase(Utf8ToCp437(dos));
}

std::string CurrentDosDir() {
  std::string d = HostToDos(HostCwd());
  return d.empty() ? std::string("C:\\") : d;
}

int ChangeDosDir(std::string_view dosPath) {
  std::string host;
  if (!DosToHost(dosPath, host)) return DosError::DriveNotReady;
  if (chdir(host.c_str()) != 0) return errno == EACCES ? DosError::AccessDenied : DosError::PathNotFound;
  return DosError::None;
}

bool IsPlainFile(std::string_view dosPath) {
  std::string host;
  struct stat st;
  return DosToHost(dosPath, host) && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(std::string_view dosPath) {
  std::string host;
  struct stat st;
  return DosToHost(dosPath, host) && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DosEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::string();
  if (std::string_view(name) != "PATH") return Utf8ToCp437(v);
  std::string out, piece;
  std::string value = v;
  value += ':';
  for (char c : value) {
    if (c != ':') { piece += c; continue; }
    if (!piece.empty()) {
      std::string d = HostToDos(piece[0] == '/' ? piece : Join(DosCwd(), piece));
      if (!d.empty()) {
        if (!out.empty()) out += ';';
        out += d;
      }
    }
    piece.clear();
  }
  return out;
}

std::string ExecutableHostDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  if (n <= 0 || size_t(n) >= sizeof buf) return std::string();  // none, or cut short
  std::string exe(buf, size_t(n));
  size_t slash = exe.find_last_of('/');
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::string LauncherDir() {
  if (launcherDirSet) return launcherDirOverride;
  std::string dir = ExecutableHostDir();
  return dir.empty() ? dir : HostToDos(dir);
}

void SetLauncherDir(const std::string& dosDir) {
  launcherDirOverride = dosDir;
  launcherDirSet = true;
}

DosDate LocalDate() {
  time_t now = time(nullptr);
  struct tm t;
  if (!localtime_r(&now, &t)) return DosDate{4, 1970, 1, 1};
  return DosDate{t.tm_wday, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

uint32_t FreeMemoryKb() {
  unsigned long kb = 0;
  bool found = false;
  if (FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "MemAvailable: %lu kB", &kb) == 1;
    std::fclose(f);  // read only: nothing to lose
  }
  if (!found) {
    // Without /proc (or on old kernels): the free pages.
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) kb = (unsigned long)pages * ((unsigned long)size / 1024ul);
  }
  return uint32_t(kb > 0xFFFFFFFFul ? 0xFFFFFFFFul : kb);
}
