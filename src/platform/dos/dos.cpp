#include "platform/dos/dos.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    if (UpperCase(Utf8ToCp437(name)) == want) found.push_back(name);
  }
  closedir(d);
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

}  // namespace

void MountDriveC(const std::string& hostDir) {
  mountRoot = hostDir.empty() ? "/" : hostDir;
  while (mountRoot.size() > 1 && mountRoot.back() == '/') mountRoot.pop_back();
}

const std::string& DriveCRoot() { return mountRoot; }

bool DosToHost(std::string_view dosPath, std::string& hostPath) {
  std::string p(dosPath);
  std::string base;
  if (p.size() >= 2 && p[1] == ':') {
    if (UpCase(uint8_t(p[0])) != 'C') return false;
    p.erase(0, 2);
  }
  std::vector<std::string> parts;
  if (!p.empty() && (p[0] == '\\' || p[0] == '/')) {
    base = mountRoot;
  } else {
    base = HostCwd();
  }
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

  std::string host = base;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part == ".") continue;
    if (part == "..") {
      // Never above the root of the drive.
      if (host.size() > mountRoot.size()) {
        size_t slash = host.find_last_of('/');
        host = slash == 0 ? "/" : host.substr(0, slash);
        if (host.size() < mountRoot.size()) host = mountRoot;
      }
      continue;
    }
    std::string match = MatchComponent(host, part);
    if (match.empty() && i + 1 == parts.size() && EndsWithProgramExt(UpperCase(part))) {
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
  hostPath = host;
  return true;
}

std::string HostToDos(const std::string& hostPath) {
  std::string rest;
  if (mountRoot == "/") {
    if (hostPath.empty() || hostPath[0] != '/') return std::string();
    rest = hostPath.substr(1);
  } else {
    if (hostPath.compare(0, mountRoot.size(), mountRoot) != 0) return std::string();
    if (hostPath.size() > mountRoot.size() && hostPath[mountRoot.size()] != '/') return std::string();
    rest = hostPath.size() > mountRoot.size() ? hostPath.substr(mountRoot.size() + 1) : std::string();
  }
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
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
  if (chdir(host.c_str()) != 0) return DosError::PathNotFound;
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
      std::string d = HostToDos(piece[0] == '/' ? piece : Join(HostCwd(), piece));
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
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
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
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  unsigned long kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "MemAvailable: %lu kB", &kb) == 1) break;
  }
  std::fclose(f);
  return uint32_t(kb > 0xFFFFFFFFul ? 0xFFFFFFFFul : kb);
}
