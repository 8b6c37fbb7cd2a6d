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

#include "platform/dos/host_names.h"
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
  ForgetHostNames();
}

const std::string& DriveCRoot() { return mountRoot; }

namespace {

// One component of a path being resolved: as DOS spells it, and as the host
// does where that is known (the current directory's own components).
struct PathPart {
  std::string dos;
  std::string host;
};

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// base, then parts [from, size) as spell() writes each.
template <typename Spell>
std::string HostPathOf(std::string base, const std::vector<PathPart>& parts, size_t from, Spell spell) {
  for (size_t i = from; i < parts.size(); ++i) base = Join(base, spell(parts[i].dos));
  return base;
}

std::string HostPrefix(const std::vector<PathPart>& parts, size_t count) {
  std::string host = mountRoot;
  for (size_t i = 0; i < count; ++i) host = Join(host, parts[i].host);
  return host;
}

// The name's host file, picked from the names that match it in DOS spelling:
// the spelling given, else lower case, else the first in byte order.
std::string PickName(const std::vector<std::string>& matches, const std::string& dosName) {
  if (matches.empty()) return std::string();
  std::string given = Cp437ToUtf8(dosName), lower = Cp437ToUtf8(LowerAscii(dosName));
  for (const std::string& m : matches)
    if (m == given) return m;
  for (const std::string& m : matches)
    if (m == lower) return m;
  return matches.front();
}

// The DOS path split into components from the root of the drive, "." and
// ".." taken; a relative path starts with the current directory's components.
bool SplitDosPath(std::string_view dosPath, std::vector<PathPart>& parts, bool& trailing) {
  std::string p(dosPath);
  if (p.size() >= 2 && p[1] == ':') {
    if (UpCase(uint8_t(p[0])) != 'C') return false;
    p.erase(0, 2);
  }
  bool fromRoot = !p.empty() && (p[0] == '\\' || p[0] == '/');
  // "C:\TEMP\" names a directory: the host path keeps its trailing slash, so a
  // plain file named that way is not found and a program sees a directory.
  trailing = !p.empty() && (p.back() == '\\' || p.back() == '/');
  parts.clear();
  if (!fromRoot) {
    std::string cwd = DosCwd();
    std::string rest = cwd.substr(mountRoot == "/" ? 1 : mountRoot.size());
    size_t start = 0;
    while (start < rest.size()) {
      size_t end = rest.find('/', start);
      if (end == std::string::npos) end = rest.size();
      if (end > start) {
        std::string host = rest.substr(start, end - start);
        parts.push_back(PathPart{Utf8ToCp437(host), host});
      }
      start = end + 1;
    }
  }
  std::string cur;
  p += '\\';
  for (char c : p) {
    if (c != '\\' && c != '/') {
      cur += c;
      continue;
    }
    if (cur == "..") {
      if (!parts.empty()) parts.pop_back();  // never above the root of the drive
    } else if (!cur.empty() && cur != ".") {
      parts.push_back(PathPart{cur, std::string()});
    }
    cur.clear();
  }
  return true;
}

// Resolves a DOS path; found tells whether the host path exists (lstat in st).
// First the host paths that cost one stat each: the spelling given, the host
// spelling of the part that came from the host, lower case. Only when none
// exists, each component is looked up in its directory without regard to case.
bool Resolve(std::string_view dosPath, std::string& hostPath, bool& found, struct stat& st) {
  std::vector<PathPart> parts;
  bool trailing = false;
  if (!SplitDosPath(dosPath, parts, trailing)) return false;
  size_t known = 0;
  while (known < parts.size() && !parts[known].host.empty()) ++known;
  std::string knownHost = HostPrefix(parts, known);

  std::string upperDos;
  for (size_t i = 0; i < parts.size(); ++i) upperDos += (i ? "\\" : "") + UpperCase(parts[i].dos);
  std::string spelt;
  size_t spelled = size_t(KnownHostSpelling(upperDos, spelt));
  std::string speltHost = spelled > known ? Join(mountRoot, spelt) : std::string();
  if (spelled <= known) spelled = 0;

  // A trailing slash, except on the root, which has one.
  auto slash = [&](const std::string& h) { return trailing && h.back() != '/' ? h + "/" : h; };
  auto given = [](const std::string& d) { return Cp437ToUtf8(d); };
  auto lower = [](const std::string& d) { return Cp437ToUtf8(LowerAscii(d)); };
  auto candidates = [&](const std::vector<PathPart>& ps) {
    std::vector<std::string> c;
    c.push_back(HostPathOf(knownHost, ps, known, given));
    if (spelled) c.push_back(HostPathOf(speltHost, ps, spelled, given));
    if (spelled) c.push_back(HostPathOf(speltHost, ps, spelled, lower));
    c.push_back(HostPathOf(knownHost, ps, known, lower));
    return c;
  };
  std::vector<std::string> tried;
  for (const std::string& c : candidates(parts)) {
    if (std::find(tried.begin(), tried.end(), c) != tried.end()) continue;
    tried.push_back(c);
    if (lstat(slash(c).c_str(), &st) == 0) {
      hostPath = slash(c);
      found = true;
      return true;
    }
  }
  // A program named with .EXE or .COM: an executable file without it.
  bool program = !parts.empty() && !trailing && parts.size() > known &&
                 EndsWithProgramExt(UpperCase(parts.back().dos));
  std::vector<PathPart> stem = parts;
  if (program) {
    stem.back().dos.resize(stem.back().dos.size() - 4);
    tried.clear();
    for (const std::string& c : candidates(stem)) {
      if (std::find(tried.begin(), tried.end(), c) != tried.end()) continue;
      tried.push_back(c);
      if (IsExecutableFile(c) && lstat(c.c_str(), &st) == 0) {
        hostPath = c;
        found = true;
        return true;
      }
    }
  }

  // Component by component, from the deepest directory whose host spelling is
  // known; each directory is read once. What does not exist keeps the
  // spelling given, so a new file is created under the launcher's name.
  size_t from = known;
  std::string host = knownHost;
  const DirectoryNames* names = nullptr;
  if (spelled && (names = ListDirectory(speltHost))) {
    from = spelled;
    host = speltHost;
  }
  found = true;
  for (size_t i = from; i < parts.size(); ++i) {
    const std::string& dos = parts[i].dos;
    std::string match;
    if (found) {
      if (i > from || !names) names = ListDirectory(host);
      if (names) match = PickName(NamesMatching(*names, UpperCase(dos)), dos);
      if (names && match.empty() && program && i + 1 == parts.size()) {
        for (const std::string& m : NamesMatching(*names, UpperCase(stem.back().dos)))
          if (IsExecutableFile(Join(host, m))) {
            match = m;
            break;
          }
      }
      found = !match.empty();
    }
    host = Join(host, found ? match : Cp437ToUtf8(dos));
  }
  hostPath = slash(host);
  if (found) found = lstat(hostPath.c_str(), &st) == 0;
  return true;
}

}  // namespace

bool DosToHost(std::string_view dosPath, std::string& hostPath) {
  bool found;
  struct stat st;
  return Resolve(dosPath, hostPath, found, st);
}

std::string HostToDos(const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') return std::string();
  std::string host = NormalHostPath(hostPath);
  if (!InsideMount(host)) return std::string();
  std::string rest = mountRoot == "/" ? host.substr(1) : host.substr(mountRoot.size());
  if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
  std::string dos = UpperCase(Utf8ToCp437(rest));
  for (char& c : dos)
    if (c == '/') c = '\\';
  // The launcher names host places by this DOS form; their host spelling
  // makes resolving it back one stat.
  RememberHostSpelling(dos, rest);
  return "C:\\" + dos;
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

namespace {

// The type of what a DOS path names, through symbolic links; 0 when nothing.
mode_t TypeOf(std::string_view dosPath) {
  std::string host;
  bool found = false;
  struct stat st;
  if (!Resolve(dosPath, host, found, st) || !found) return 0;
  if (S_ISLNK(st.st_mode) && stat(host.c_str(), &st) != 0) return 0;
  return st.st_mode & S_IFMT;
}

}  // namespace

bool IsPlainFile(std::string_view dosPath) { return TypeOf(dosPath) == S_IFREG; }

bool IsDirectory(std::string_view dosPath) { return TypeOf(dosPath) == S_IFDIR; }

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

std::string LauncherDir() {
  if (launcherDirSet) return launcherDirOverride;
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  if (n <= 0 || size_t(n) >= sizeof buf) return std::string();  // none, or cut short
  std::string exe(buf, size_t(n));
  size_t slash = exe.find_last_of('/');
  return HostToDos(slash == 0 ? std::string("/") : exe.substr(0, slash));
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
