#include "platform/dos/dos.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/dos/host_names.h"
#include "platform/dos/host_paths.h"
#include "platform/dos/user.h"
#include "platform/text/text.h"

namespace {

std::string mountRoot = "/";
// A current directory that has gone is still where the launcher stands; the
// name it had is what it is shown by, and changing back to it fails.
std::string lastKnownDosDir = "C:\\";

// What a name's entry is, as lstat says: S_IFREG, S_IFDIR, S_IFLNK... (0 when
// nothing is there), and whether it is the user's or root's own.
struct Entry {
  mode_t type = 0;
  bool own = false;
};

Entry LstatEntry(const std::string& host) {
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return Entry{};
  return Entry{mode_t(st.st_mode & S_IFMT), OwnedByUserOrRoot(st.st_uid)};
}

mode_t LstatType(const std::string& host) { return LstatEntry(host).type; }

// An executable regular file (through a link): its entry, else type 0.
Entry ExecutableEntry(const std::string& host) {
  Entry e = LstatEntry(host);
  struct stat st;
  if (e.type == S_IFLNK && stat(host.c_str(), &st) == 0) e.type = st.st_mode & S_IFMT;
  if (e.type != S_IFREG || access(host.c_str(), X_OK) != 0) return Entry{};
  return e;
}

bool IsExecutableFile(const std::string& host) { return ExecutableEntry(host).type == S_IFREG; }

bool EndsWithProgramExt(const std::string& upper) {
  return upper.size() > 4 &&
         (upper.compare(upper.size() - 4, 4, ".EXE") == 0 || upper.compare(upper.size() - 4, 4, ".COM") == 0);
}

// The host's current directory; false when it has gone (or cannot be told).
bool HostCwd(std::string& cwd) {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return false;
  cwd = buf;
  return true;
}

// True when the normalised host path lies on drive C:.
bool InsideMount(const std::string& host) {
  if (mountRoot == "/") return true;
  return host.compare(0, mountRoot.size(), mountRoot) == 0 &&
         (host.size() == mountRoot.size() || host[mountRoot.size()] == '/');
}

}  // namespace

std::string JoinHostPath(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string HostDirOf(const std::string& host) {
  size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? std::string(".")
         : slash == 0               ? std::string("/")
                                    : host.substr(0, slash);
}

std::vector<std::string> HostPathNames(const std::string& path) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start && path.compare(start, end - start, ".") != 0)
      names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::string NormalHostPath(const std::string& path) {
  // Most paths (PATH entries, getcwd) are normal already.
  bool normal = path.size() > 1 && path[0] == '/' && path.back() != '/';
  for (size_t i = 0; normal && i < path.size(); ++i)
    if (path[i] == '/')
      normal = path[i + 1] != '/' && path.compare(i + 1, 2, ".") != 0 && path.compare(i + 1, 2, "./") != 0 &&
               path.compare(i + 1, 2, "..") != 0;
  if (normal) return path;
  std::vector<std::string> parts;
  for (std::string& part : HostPathNames(path)) {
    if (part != "..")
      parts.push_back(std::move(part));
    else if (!parts.empty())
      parts.pop_back();
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? std::string("/") : out;
}

bool DosCwd(std::string& dir) {
  std::string cwd;
  if (!HostCwd(cwd)) return false;
  cwd = NormalHostPath(cwd);
  dir = InsideMount(cwd) ? cwd : mountRoot;
  return true;
}

int DosErrorFromErrno(int e) {
  static const struct {
    int errnoValue, dosError;
  } kTable[] = {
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
  for (size_t i = from; i < parts.size(); ++i) base = JoinHostPath(base, spell(parts[i].dos));
  return base;
}

std::string HostPrefix(const std::vector<PathPart>& parts, size_t count) {
  std::string host = mountRoot;
  for (size_t i = 0; i < count; ++i) host = JoinHostPath(host, parts[i].host);
  return host;
}

// The name's host file, picked from the names in dir that match it in DOS
// spelling: the spelling given, else lower case, else (blind) the first in
// byte order. Not blind, the name counts only where one of them is spelled
// so. Of twins, the user's (or root's) own win over another user's, who could
// have put theirs there to be run or written instead.
const HostName* PickName(const std::vector<HostName>& matches, const std::string& dir,
                         const std::string& dosName, bool blind) {
  if (matches.empty()) return nullptr;
  std::string given = Cp437ToUtf8(dosName), lower = Cp437ToUtf8(LowerAscii(dosName));
  auto spelled = [&](const HostName* m) { return m->name == given || m->name == lower; };
  std::vector<const HostName*> pool, own;
  for (const HostName& m : matches) pool.push_back(&m);
  if (!blind && std::none_of(pool.begin(), pool.end(), spelled)) return nullptr;
  if (pool.size() > 1)
    for (const HostName* m : pool)
      if (LstatEntry(JoinHostPath(dir, m->name)).own) own.push_back(m);
  if (!own.empty()) pool = own;
  for (const HostName* m : pool)
    if (m->name == given) return m;
  for (const HostName* m : pool)
    if (m->name == lower) return m;
  return pool.front();
}

// What a lookup found: the host path, the type of what is there (S_IFREG,
// S_IFDIR, S_IFLNK... as lstat says; 0 when nothing is), and whether it is
// the user's or root's own where that was asked.
struct Resolved {
  std::string host;
  mode_t type = 0;
  bool own = false;
};

mode_t TypeOfName(const HostName& n) {
  switch (n.type) {
    case DT_REG: return S_IFREG;
    case DT_DIR: return S_IFDIR;
    case DT_LNK: return S_IFLNK;
    default: return 0;  // asked of the file itself
  }
}

// In a directory's names: the name, else (for a program) an executable file
// of its stem.
bool PickInDirectory(const DirectoryNames& names, const std::string& dir, const std::string& dos,
                     const std::string* stem, bool blind, Resolved& r) {
  std::vector<HostName> matches = NamesMatching(names, UpperCase(dos));
  const HostName* m = PickName(matches, dir, dos, blind);
  if (m) {
    r.host = JoinHostPath(dir, m->name);
    r.type = TypeOfName(*m);
    if (r.type == 0) r.type = LstatType(r.host);
    return true;
  }
  if (!stem) return false;
  std::vector<HostName> programs = NamesMatching(names, UpperCase(*stem));
  std::vector<HostName> executable;
  for (const HostName& p : programs)
    if (IsExecutableFile(JoinHostPath(dir, p.name))) executable.push_back(p);
  m = PickName(executable, dir, *stem, blind);
  if (!m) return false;
  r.host = JoinHostPath(dir, m->name);
  r.type = S_IFREG;
  return true;
}

// One name in a host directory as given, then in lower case, then for a
// program its stem both ways: a stat each.
bool FindSpelled(const std::string& dir, const std::string& dos, const std::string* stem, Resolved& r) {
  std::string asGiven = Cp437ToUtf8(dos), inLower = Cp437ToUtf8(LowerAscii(dos));
  for (const std::string* name : {&asGiven, &inLower}) {
    if (name == &inLower && inLower == asGiven) break;
    r.host = JoinHostPath(dir, *name);
    Entry e = LstatEntry(r.host);
    r.type = e.type;
    r.own = e.own;
    if (r.type != 0) return true;
  }
  if (!stem) return false;
  asGiven = Cp437ToUtf8(*stem);
  inLower = Cp437ToUtf8(LowerAscii(*stem));
  for (const std::string* name : {&asGiven, &inLower}) {
    if (name == &inLower && inLower == asGiven) break;
    r.host = JoinHostPath(dir, *name);
    Entry e = ExecutableEntry(r.host);
    r.type = e.type;
    r.own = e.own;
    if (r.type != 0) return true;
  }
  r.type = 0;
  return false;
}

// One name in a host directory: from the directory's names where they were
// read before and it is unchanged, else by FindSpelled. A hit that is another
// user's may have a twin of the user's own, and blind a name may be there in
// another spelling: then the directory is read. known tells that its names
// answered, so a name they lack is not there.
bool FindNameIn(const std::string& dir, const std::string& dos, const std::string* stem, bool blind,
                bool& known, Resolved& r) {
  known = false;
  if (const DirectoryNames* names = KnownDirectory(dir)) {
    known = true;
    return PickInDirectory(*names, dir, dos, stem, blind, r);
  }
  bool hit = FindSpelled(dir, dos, stem, r);
  if (hit && r.own) return true;
  if (!hit && !blind) return false;
  DirectoryNames spare;
  const DirectoryNames* names = ListDirectory(dir, spare);
  if (!names) return hit;
  Resolved picked;
  if (PickInDirectory(*names, dir, dos, stem, blind, picked)) {
    r = picked;
    known = true;
    return true;
  }
  // A directory that cannot be read has no names: what the stat found stands.
  known = !hit;
  return hit;
}

// The DOS path split into components from the root of the drive, "." and
// ".." taken; a relative path starts with the current directory's components.
// When the current directory has gone, a relative path gets none: unplaced.
bool SplitDosPath(std::string_view dosPath, std::vector<PathPart>& parts, bool& trailing, bool& unplaced) {
  std::string p = StartsAtHome(dosPath) ? DosPathForm(dosPath) : std::string(dosPath);
  // Without a home on drive C: "~" names nothing: never "~" in the current directory.
  if (StartsAtHome(p)) return false;
  if (p.size() >= 2 && p[1] == ':') {
    if (UpCase(uint8_t(p[0])) != 'C') return false;
    p.erase(0, 2);
  }
  bool fromRoot = !p.empty() && (p[0] == '\\' || p[0] == '/');
  // "C:\TEMP\" names a directory: the host path keeps its trailing slash, so a
  // plain file named that way is not found and a program sees a directory.
  trailing = !p.empty() && (p.back() == '\\' || p.back() == '/');
  parts.clear();
  std::string cwd;
  unplaced = !fromRoot && !DosCwd(cwd);
  if (!fromRoot && !unplaced) {
    for (std::string& host : HostPathNames(cwd.substr(mountRoot == "/" ? 1 : mountRoot.size())))
      parts.push_back(PathPart{Utf8ToCp437(host), host});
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

// Resolves a DOS path. Where the part that came from the host is known,
// it counts as spelled the host's way. Then, where that directory's names
// were read before and it is unchanged, they answer for the last name (one
// stat); else the host paths that cost one stat each: the name as given, in
// lower case. Only when neither exists, and blind, each component is looked
// up in its directory without regard to case.
bool Resolve(std::string_view dosPath, Resolved& r, bool blind = true) {
  std::vector<PathPart> parts;
  bool trailing = false, unplaced = false;
  if (!SplitDosPath(dosPath, parts, trailing, unplaced)) return false;
  if (unplaced) {
    // In the directory that has gone, as the host takes it: nothing is found
    // there and nothing can be made there, so no write lands anywhere else
    // (C:\ least of all). Its parent is unknown: ".." leads no higher.
    std::string host = ".";
    for (const PathPart& part : parts) host += "/" + Cp437ToUtf8(part.dos);
    r.host = trailing ? host + "/" : host;
    r.type = LstatType(r.host);
    return true;
  }
  size_t from = 0;
  if (dosPath.find('\0') != std::string_view::npos) {
    // A NUL would end the host name early and name another file: none.
    r.host = HostPathOf(HostPrefix(parts, 0), parts, 0, [](const std::string& d) { return Cp437ToUtf8(d); });
    r.type = 0;
    return true;
  }
  while (from < parts.size() && !parts[from].host.empty()) ++from;
  std::string base = HostPrefix(parts, from);
  std::string knownBase = base;
  size_t knownFrom = from;
  if (from < parts.size()) {
    std::string upperDos, spelt;
    for (size_t i = 0; i < parts.size(); ++i) upperDos += (i ? "\\" : "") + UpperCase(parts[i].dos);
    size_t spelled = size_t(KnownHostSpelling(upperDos, spelt));
    if (spelled > from) {
      from = spelled;
      base = JoinHostPath(mountRoot, spelt);
    }
  }
  // A trailing slash, except on the root, which has one.
  auto slash = [&](std::string h) { return trailing && h.back() != '/' ? h + "/" : h; };
  auto finish = [&](std::string host, mode_t type) {
    r.host = slash(host);
    // "DIR\" names a directory: a plain file named that way is not there.
    r.type = trailing && type != S_IFDIR ? LstatType(r.host) : type;
    return true;
  };
  // A program named with .EXE or .COM: an executable file without it.
  bool program = !trailing && parts.size() > from && EndsWithProgramExt(UpperCase(parts.back().dos));
  std::string stem = program ? parts.back().dos.substr(0, parts.back().dos.size() - 4) : std::string();
  const std::string* stemOf = program ? &stem : nullptr;

  if (parts.size() == from) return finish(base, LstatType(base));
  Resolved foreign;  // a file found as spelled that is another user's
  auto given = [](const std::string& d) { return Cp437ToUtf8(d); };
  auto lower = [](const std::string& d) { return Cp437ToUtf8(LowerAscii(d)); };
  std::string asGiven = HostPathOf(base, parts, from, given);
  if (parts.size() == from + 1) {
    Resolved found;
    bool known = false;
    if (FindNameIn(base, parts.back().dos, stemOf, blind, known, found))
      return finish(found.host, found.type);
    if (known) return finish(asGiven, 0);
  } else {
    // Another user's file may have a twin of the user's own: it stands only
    // when the names, read below, show none.
    std::string names[2] = {asGiven, HostPathOf(base, parts, from, lower)};
    for (int k = 0; k < 2 && !(k == 1 && names[1] == names[0]); ++k) {
      Entry e = LstatEntry(slash(names[k]));
      if (e.type && e.own) return finish(names[k], e.type);
      if (e.type && foreign.type == 0) foreign = Resolved{names[k], e.type};
    }
    if (program && foreign.type == 0) {
      std::vector<PathPart> stemmed = parts;
      stemmed.back().dos = stem;
      std::string stems[2] = {HostPathOf(base, stemmed, from, given), HostPathOf(base, stemmed, from, lower)};
      for (int k = 0; k < 2 && !(k == 1 && stems[1] == stems[0]) && foreign.type == 0; ++k) {
        Entry e = ExecutableEntry(stems[k]);
        if (e.type && e.own) return finish(stems[k], S_IFREG);
        if (e.type) foreign = Resolved{stems[k], S_IFREG};
      }
    }
  }

  // Component by component, from the deepest directory whose host spelling is
  // known. Blind, each directory is read once and its names matched without
  // regard to case; else each name counts as given or in lower case only.
  // What does not exist keeps the spelling given, so a new file is created
  // under the launcher's name.
  if (!blind && parts.size() == from + 1) return finish(asGiven, 0);  // nothing else to try
  DirectoryNames spare;
  const DirectoryNames* names = blind ? ListDirectory(base, spare) : nullptr;
  if (blind && !names && base != knownBase) {
    base = knownBase;  // a spelling that no longer holds
    from = knownFrom;
    names = ListDirectory(base, spare);
  }
  std::string host = base;
  mode_t type = S_IFDIR;
  for (size_t i = from; i < parts.size(); ++i) {
    const std::string& dos = parts[i].dos;
    bool last = i + 1 == parts.size();
    Resolved found;
    bool match = false;
    if (type != 0 && blind) {
      match = names && PickInDirectory(*names, host, dos, last ? stemOf : nullptr, true, found);
    } else if (type != 0) {
      bool known = false;
      match = FindNameIn(host, dos, last ? stemOf : nullptr, false, known, found);
    }
    if (match) {
      host = found.host;
      type = found.type;
    } else {
      host = JoinHostPath(host, Cp437ToUtf8(dos));
      type = 0;
    }
    if (!last && blind) names = type != 0 ? ListDirectory(host, spare) : nullptr;
  }
  if (type == 0 && foreign.type != 0) return finish(foreign.host, foreign.type);
  return finish(host, type);
}

}  // namespace

bool DosToHost(std::string_view dosPath, std::string& hostPath) {
  Resolved r;
  if (!Resolve(dosPath, r)) return false;
  hostPath = r.host;
  return true;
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

bool StartsAtHome(std::string_view path) {
  return !path.empty() && path[0] == '~' && (path.size() == 1 || path[1] == '\\' || path[1] == '/');
}

std::string DosPathJoin(std::string_view dir, std::string_view name) {
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  bool root =
      (dir.size() == 3 && dir[1] == ':' && separator(dir[2])) || (dir.size() == 1 && separator(dir[0]));
  std::string out(dir);
  if (!dir.empty() && !root) out += '\\';
  return out.append(name);
}

std::string DosPathForm(std::string_view path) {
  std::string out;
  size_t from = 0;
  if (StartsAtHome(path)) {
    std::string home = HomeHostDir();
    std::string dos = home.empty() ? std::string() : HostToDos(home);
    if (!dos.empty()) {
      out = dos;
      from = dos.back() == '\\' && path.size() > 1 ? 2 : 1;  // C:\ and "\SUB": one separator
    }
  }
  out.reserve(out.size() + path.size() - from);
  for (size_t i = from; i < path.size(); ++i) out += path[i] == '/' ? '\\' : path[i];
  return out;
}

std::string CurrentDosDir() {
  std::string host;
  if (!HostCwd(host)) return lastKnownDosDir;
  std::string d = HostToDos(host);
  lastKnownDosDir = d.empty() ? std::string("C:\\") : d;
  return lastKnownDosDir;
}

int ChangeDosDir(std::string_view dosPath) {
  std::string host;
  if (!DosToHost(dosPath, host)) return DosError::DriveNotReady;
  if (chdir(host.c_str()) != 0) return errno == EACCES ? DosError::AccessDenied : DosError::PathNotFound;
  return DosError::None;
}

namespace {

// The type of what was found, through symbolic links; 0 when nothing.
mode_t FollowedType(const Resolved& r) {
  if (r.type != S_IFLNK) return r.type;
  struct stat st;
  return stat(r.host.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// The type of what a DOS path names, through symbolic links; 0 when nothing.
mode_t TypeOf(std::string_view dosPath, bool blind) {
  Resolved r;
  return Resolve(dosPath, r, blind) ? FollowedType(r) : 0;
}

}  // namespace

bool IsPlainFile(std::string_view dosPath) { return TypeOf(dosPath, true) == S_IFREG; }

namespace {

// How many plain files (executable, if asked) in the directory's names begin
// with prefix and end with suffix, upper-cased DOS spellings; hostName gets
// the first. Twins (one DOS name in several spellings) count as one file,
// spelled as the user's or root's own, else as the first. Counting stops at
// two unless all are asked for.
int FilesBeginning(const DirectoryNames& names, const std::string& dir, const std::string& prefix,
                   const std::string& suffix, bool executable, bool all, std::string& hostName) {
  int found = 0;
  std::string firstUpper;
  bool firstOwn = false;
  std::vector<std::string> counted;
  for (const HostName& n : NamesBeginning(names, prefix)) {
    std::string upper = UpperCase(Utf8ToCp437(n.name));
    if (upper.size() < prefix.size() + suffix.size() || !upper.ends_with(suffix)) continue;
    struct stat st;
    std::string host = JoinHostPath(dir, n.name);
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (executable && access(host.c_str(), X_OK) != 0) continue;
    bool own = LstatEntry(host).own;
    if (found > 0 && upper == firstUpper) {
      if (own && !firstOwn) hostName = n.name;
      firstOwn = firstOwn || own;
      continue;
    }
    if (std::find(counted.begin(), counted.end(), upper) != counted.end()) continue;
    counted.push_back(upper);
    if (found == 0) {
      hostName = n.name;
      firstUpper = upper;
      firstOwn = own;
    }
    if (++found == 2 && !all) break;
  }
  return found;
}

}  // namespace

std::string LongHostName(std::string_view dosPath, NameField field, AmbiguousName* ambiguous) {
  std::string path(dosPath);
  if (field.width <= 0 || path.find('\0') != std::string::npos) return path;
  size_t cut = path.find_last_of("\\/:");
  std::string dirPart = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  std::string upper = UpperCase(path.substr(dirPart.size()));
  std::string prefix = upper, suffix;
  size_t dot = upper.rfind('.');
  if (field.beforeExtension && dot != std::string::npos) {
    prefix = upper.substr(0, dot);
    suffix = upper.substr(dot);
  }
  if (int(prefix.size()) != field.width || TypeOf(path, true) != 0) return path;
  Resolved dir;
  if (!Resolve(dirPart.empty() ? std::string_view(".") : std::string_view(dirPart), dir) ||
      dir.host[0] != '/' || FollowedType(dir) != S_IFDIR)  // not in a directory that has gone
    return path;
  std::string host = NormalHostPath(dir.host);
  DirectoryNames spare;
  const DirectoryNames* names = ListDirectory(host, spare);
  if (!names) return path;
  std::string hostName;
  bool all = ambiguous != nullptr;
  int found = FilesBeginning(*names, host, prefix, suffix, false, all, hostName);
  // A program's extension: then an executable file of the name before it.
  if (found == 0 && EndsWithProgramExt(upper)) {
    prefix = upper.substr(0, upper.size() - 4);
    found = FilesBeginning(*names, host, prefix, std::string(), true, all, hostName);
  }
  if (found > 1 && ambiguous && found > ambiguous->count) *ambiguous = AmbiguousName{found, prefix};
  return found == 1 ? dirPart + Utf8ToCp437(hostName) : path;
}

bool IsDirectory(std::string_view dosPath) { return TypeOf(dosPath, true) == S_IFDIR; }

bool IsPlainFileInHostDir(const std::string& hostDir, std::string_view name, std::string& host, bool blind) {
  std::string dos(name);
  std::string stem = dos.size() > 4 ? dos.substr(0, dos.size() - 4) : std::string();
  bool program = EndsWithProgramExt(UpperCase(dos));
  Resolved r;
  bool known = false;
  if (!FindNameIn(hostDir, dos, program ? &stem : nullptr, blind, known, r) || FollowedType(r) != S_IFREG)
    return false;
  host = r.host;
  return true;
}

bool PlainFileHost(std::string_view dosPath, std::string& host, bool blind) {
  Resolved r;
  if (!Resolve(dosPath, r, blind) || FollowedType(r) != S_IFREG) return false;
  host = r.host;
  return true;
}

bool IsDirectoryAsSpelled(std::string_view dosPath) { return TypeOf(dosPath, false) == S_IFDIR; }
