#include "platform/dos/host_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/text/text.h"

namespace {

// Bounds, so that a long PATH or a huge directory cannot make the launcher grow
// without end: past them everything is forgotten and learnt again.
constexpr size_t kMaxSpellings = 4096;
constexpr size_t kMaxNames = 65536;
// A listing read less than this long after the directory last changed may
// miss a change made in the same tick of the file system's clock: it serves
// the lookup that read it and is not kept.
constexpr time_t kSettledSeconds = 2;

using DirKey = std::pair<dev_t, ino_t>;

// Sorted vectors rather than maps: few entries, and no more of the C++
// library to load at start-up.
struct Spelling {
  std::string dos, host;  // upper DOS -> host, both relative to the mount
};
std::vector<Spelling> spellings;  // by dos
uint64_t generation = 0;
struct Kept {
  DirKey key;
  DirectoryNames names;
};
std::vector<Kept> listings;
struct Listed {
  std::string dir;  // a host directory read, and its listing
  DirKey key;
};
std::vector<Listed> listed;  // by dir
size_t namesKept = 0;

template <typename T>
auto Lower(std::vector<T>& v, std::string_view key, std::string T::*field) {
  return std::lower_bound(v.begin(), v.end(), key,
                          [&](const T& e, std::string_view k) { return e.*field < k; });
}

Spelling* FindSpelling(std::string_view dos) {
  auto it = Lower(spellings, dos, &Spelling::dos);
  return it != spellings.end() && it->dos == dos ? &*it : nullptr;
}

void SetSpelling(const std::string& dos, const std::string& host) {
  auto it = Lower(spellings, dos, &Spelling::dos);
  if (it != spellings.end() && it->dos == dos)
    it->host = host;
  else
    spellings.insert(it, Spelling{dos, host});
}

Kept* FindKept(const DirKey& key) {
  for (Kept& k : listings)
    if (k.key == key) return &k;
  return nullptr;
}

void DropKept(const DirKey& key) {
  for (size_t i = 0; i < listings.size(); ++i)
    if (listings[i].key == key) {
      namesKept -= listings[i].names.count;
      listings.erase(listings.begin() + long(i));
      return;
    }
}

void SetListed(const std::string& dir, const DirKey& key) {
  auto it = Lower(listed, dir, &Listed::dir);
  if (it != listed.end() && it->dir == dir)
    it->key = key;
  else
    listed.insert(it, Listed{dir, key});
}
uint64_t reads = 0;

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(sep, start);
    if (end == std::string_view::npos) end = s.size();
    if (end > start) parts.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool SameTimes(const DirectoryNames& l, const struct stat& st) {
  return l.mtimeSec == st.st_mtim.tv_sec && l.mtimeNsec == st.st_mtim.tv_nsec &&
         l.ctimeSec == st.st_ctim.tv_sec && l.ctimeNsec == st.st_ctim.tv_nsec;
}

// The upper-cased DOS spelling of a host name; false when code page 437
// cannot spell it (it would come back as '?' and match the wrong DOS name).
bool DosSpelling(std::string_view name, std::string& upper) {
  std::string dos = Utf8ToCp437(name);
  if (Cp437ToUtf8(dos) != name) return false;
  upper = UpperCase(dos);
  return true;
}

// Whether the host name spells upperName in DOS form. A printable ASCII name
// is compared in place; only a name with other bytes, and of a length that
// could spell it (one to three bytes a character), is converted.
bool PrintableAscii(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

bool Spells(std::string_view name, std::string_view upperName, std::string& scratch) {
  size_t n = upperName.size();
  if (name.size() < n || name.size() > 3 * n) return false;
  if (PrintableAscii(name)) {
    if (name.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
      char c = name[i] >= 'a' && name[i] <= 'z' ? char(name[i] - 32) : name[i];
      if (c != upperName[i]) return false;
    }
    return true;
  }
  return DosSpelling(name, scratch) && scratch == upperName;
}

// Reads the open directory to its end; false when that fails.
bool ReadNames(int fd, DirectoryNames& l) {
  alignas(8) char buf[32768];
  while (true) {
    ssize_t n = getdents64(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    for (ssize_t at = 0; at < n;) {
      const dirent64* e = reinterpret_cast<const dirent64*>(buf + at);
      at += e->d_reclen;
      const char* name = e->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      size_t len = std::strlen(name);  // at most NAME_MAX, 255: it fits the length byte
      l.blob += char(len);
      l.blob.append(name, len);
      l.blob += char(e->d_type);
      ++l.count;
    }
  }
  l.blob.shrink_to_fit();
  return true;
}

void ForgetListings() {
  listings.clear();
  listed.clear();
  namesKept = 0;
}

}  // namespace

void RememberHostSpelling(std::string_view upperDos, std::string_view hostRel) {
  if (spellings.size() > kMaxSpellings) {
    spellings.clear();
    ++generation;
  }
  // Each leading part too, up to the first name '?' would stand for in DOS
  // form: where each part ends in both spellings.
  std::vector<std::pair<size_t, size_t>> ends;
  size_t d = 0, h = 0;
  while (d < upperDos.size() && h < hostRel.size()) {
    size_t dEnd = std::min(upperDos.find('\\', d), upperDos.size());
    size_t hEnd = std::min(hostRel.find('/', h), hostRel.size());
    std::string_view part = hostRel.substr(h, hEnd - h);
    bool plain = std::all_of(part.begin(), part.end(), [](char c) { return uint8_t(c) < 0x80; });
    if (!plain && Cp437ToUtf8(Utf8ToCp437(part)) != part) break;
    ends.emplace_back(dEnd, hEnd);
    d = dEnd + 1;
    h = hEnd + 1;
  }
  // Longest first: where a part is known as spelled here, so are the parts
  // before it (PATH entries mostly share their leading directories).
  for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
    std::string_view dos = upperDos.substr(0, it->first), host = hostRel.substr(0, it->second);
    if (const Spelling* had = FindSpelling(dos); had && had->host == host) break;
    SetSpelling(std::string(dos), std::string(host));
  }
}

int KnownHostSpelling(std::string_view upperDos, std::string& hostRel) {
  if (spellings.empty()) return 0;
  std::vector<std::string_view> dos = Split(upperDos, '\\');
  for (size_t k = dos.size(); k > 0; --k) {
    std::string_view key =
        upperDos.substr(0, size_t(dos[k - 1].data() + dos[k - 1].size() - upperDos.data()));
    if (const Spelling* had = FindSpelling(key)) {
      hostRel = had->host;
      return int(k);
    }
  }
  return 0;
}

uint64_t HostSpellingGeneration() { return generation; }

const DirectoryNames* KnownDirectory(const std::string& hostDir) {
  auto at = Lower(listed, hostDir, &Listed::dir);
  if (at == listed.end() || at->dir != hostDir) return nullptr;
  struct stat st;
  Kept* kept = FindKept(at->key);
  if (stat(hostDir.c_str(), &st) != 0 || DirKey(st.st_dev, st.st_ino) != at->key || !kept ||
      !SameTimes(kept->names, st)) {
    listed.erase(at);
    return nullptr;
  }
  return &kept->names;
}

const DirectoryNames* ListDirectory(const std::string& hostDir, DirectoryNames& spare) {
  spare = DirectoryNames();
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // Not there or no directory: none. There but not to be read: no names.
    struct stat st;
    return errno == EACCES && stat(hostDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? &spare : nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return &spare;
  }
  DirKey key(st.st_dev, st.st_ino);
  if (Kept* kept = FindKept(key)) {
    if (SameTimes(kept->names, st)) {
      close(fd);
      SetListed(hostDir, key);
      return &kept->names;
    }
    DropKept(key);
  }
  timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) now.tv_sec = 0;
  ++reads;
  // The times from before the read: a change made meanwhile shows as newer
  // times at the next lookup, which then reads the directory again.
  DirectoryNames l;
  l.mtimeSec = st.st_mtim.tv_sec;
  l.mtimeNsec = st.st_mtim.tv_nsec;
  l.ctimeSec = st.st_ctim.tv_sec;
  l.ctimeNsec = st.st_ctim.tv_nsec;
  bool whole = ReadNames(fd, l);
  // Closing a directory read has no failure that could spoil what was read.
  close(fd);
  if (!whole) return &spare;
  bool settled =
      now.tv_sec - st.st_ctim.tv_sec >= kSettledSeconds && now.tv_sec - st.st_mtim.tv_sec >= kSettledSeconds;
  if (!settled || l.count > kMaxNames) {
    spare = std::move(l);
    return &spare;
  }
  if (namesKept + l.count > kMaxNames || listed.size() >= kMaxSpellings) ForgetListings();
  namesKept += l.count;
  SetListed(hostDir, key);
  listings.push_back(Kept{key, std::move(l)});
  return &listings.back().names;
}

namespace {

// The names for which matches(name, scratch) holds, sorted by host name.
template <class Matches>
std::vector<HostName> NamesWhere(const DirectoryNames& l, Matches matches) {
  std::vector<HostName> found;
  std::string scratch;
  for (size_t at = 0; at < l.blob.size();) {
    size_t len = uint8_t(l.blob[at]);
    std::string_view name(l.blob.data() + at + 1, len);
    if (matches(name, scratch)) found.push_back(HostName{std::string(name), uint8_t(l.blob[at + 1 + len])});
    at += len + 2;
  }
  std::sort(found.begin(), found.end(), [](const HostName& a, const HostName& b) { return a.name < b.name; });
  return found;
}

}  // namespace

std::vector<HostName> NamesMatching(const DirectoryNames& l, std::string_view upperName) {
  return NamesWhere(
      l, [&](std::string_view name, std::string& scratch) { return Spells(name, upperName, scratch); });
}

std::vector<HostName> NamesBeginning(const DirectoryNames& l, std::string_view upperPrefix) {
  size_t n = upperPrefix.size();
  return NamesWhere(l, [&](std::string_view name, std::string& scratch) {
    if (name.size() < n) return false;  // a character takes at least a byte
    return PrintableAscii(name)
               ? Spells(name.substr(0, n), upperPrefix, scratch)
               : DosSpelling(name, scratch) && std::string_view(scratch).starts_with(upperPrefix);
  });
}

void ForgetHostNames() {
  spellings.clear();
  ++generation;
  ForgetListings();
}

uint64_t DirectoryReads() { return reads; }
