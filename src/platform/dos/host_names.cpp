#include "platform/dos/host_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <unordered_map>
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

std::unordered_map<std::string, std::string> spellings;  // upper DOS -> host, both relative

}  // namespace

// "UPPER\0host\0" for each name, and their offsets sorted by (UPPER, host),
// so that equal DOS names come out in byte order.
struct DirectoryNames {
  timespec mtime{}, ctime{};
  std::string blob;
  std::vector<uint32_t> at;
};

namespace {

using Listing = DirectoryNames;
std::map<std::pair<dev_t, ino_t>, Listing> listings;
Listing scratch;  // a listing not kept, or none
size_t namesKept = 0;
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

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The upper-cased DOS spelling of a host name; false when code page 437
// cannot spell it (it would come back as '?' and match the wrong DOS name).
bool DosSpelling(const char* name, std::string& upper) {
  size_t n = std::strlen(name);
  bool plain = true;
  for (size_t i = 0; i < n && plain; ++i) plain = name[i] >= 0x20 && name[i] < 0x7F;
  if (plain) {
    upper.assign(name, n);
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = char(c - 32);
    return true;
  }
  std::string dos = Utf8ToCp437(name);
  if (Cp437ToUtf8(dos) != name) return false;
  upper = UpperCase(dos);
  return true;
}

const char* UpperAt(const Listing& l, uint32_t at) { return l.blob.data() + at; }
const char* HostAt(const Listing& l, uint32_t at) {
  const char* upper = UpperAt(l, at);
  return upper + std::strlen(upper) + 1;
}

// False when the directory cannot be read to its end.
bool ReadListing(DIR* d, Listing& l) {
  std::string upper;
  errno = 0;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (!DosSpelling(e->d_name, upper)) continue;
    l.at.push_back(uint32_t(l.blob.size()));
    l.blob += upper;
    l.blob += '\0';
    l.blob += e->d_name;
    l.blob += '\0';
  }
  if (errno != 0) return false;
  std::sort(l.at.begin(), l.at.end(), [&](uint32_t a, uint32_t b) {
    int c = std::strcmp(UpperAt(l, a), UpperAt(l, b));
    return c != 0 ? c < 0 : std::strcmp(HostAt(l, a), HostAt(l, b)) < 0;
  });
  return true;
}

}  // namespace

void RememberHostSpelling(std::string_view upperDos, std::string_view hostRel) {
  std::vector<std::string_view> dos = Split(upperDos, '\\'), host = Split(hostRel, '/');
  if (dos.size() != host.size()) return;
  if (spellings.size() + dos.size() > kMaxSpellings) spellings.clear();
  std::string key, value;
  for (size_t i = 0; i < dos.size(); ++i) {
    std::string part(host[i]);
    // Only names that come back from DOS form unchanged: '?' stands for many.
    if (Cp437ToUtf8(Utf8ToCp437(part)) != part) return;
    if (i > 0) key += '\\', value += '/';
    key += dos[i];
    value += part;
    spellings[key] = value;
  }
}

int KnownHostSpelling(std::string_view upperDos, std::string& hostRel) {
  if (spellings.empty()) return 0;
  std::vector<std::string_view> dos = Split(upperDos, '\\');
  for (size_t k = dos.size(); k > 0; --k) {
    std::string key;
    for (size_t i = 0; i < k; ++i) {
      if (i > 0) key += '\\';
      key += dos[i];
    }
    auto it = spellings.find(key);
    if (it != spellings.end()) {
      hostRel = it->second;
      return int(k);
    }
  }
  return 0;
}

const DirectoryNames* ListDirectory(const std::string& hostDir) {
  scratch = Listing();
  struct stat st;
  if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto key = std::make_pair(st.st_dev, st.st_ino);
  auto it = listings.find(key);
  if (it != listings.end()) {
    if (SameTime(it->second.mtime, st.st_mtim) && SameTime(it->second.ctime, st.st_ctim)) return &it->second;
    namesKept -= it->second.at.size();
    listings.erase(it);
  }
  timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) now.tv_sec = 0;
  DIR* d = opendir(hostDir.c_str());
  if (!d) return &scratch;
  ++reads;
  // The times from before the read: a change made meanwhile shows as newer
  // times at the next lookup, which then reads the directory again.
  Listing l;
  l.mtime = st.st_mtim;
  l.ctime = st.st_ctim;
  bool whole = ReadListing(d, l);
  if (closedir(d) != 0) whole = false;
  if (!whole) return &scratch;
  bool settled = now.tv_sec - st.st_ctim.tv_sec >= kSettledSeconds && now.tv_sec - st.st_mtim.tv_sec >= kSettledSeconds;
  if (!settled || l.at.size() > kMaxNames) {
    scratch = std::move(l);
    return &scratch;
  }
  if (namesKept + l.at.size() > kMaxNames) {
    listings.clear();
    namesKept = 0;
  }
  namesKept += l.at.size();
  return &(listings[key] = std::move(l));
}

std::vector<std::string> NamesMatching(const DirectoryNames& l, std::string_view upperName) {
  std::string want(upperName);
  auto lo = std::lower_bound(l.at.begin(), l.at.end(), want,
                             [&](uint32_t a, const std::string& w) { return std::strcmp(UpperAt(l, a), w.c_str()) < 0; });
  std::vector<std::string> found;
  for (auto it = lo; it != l.at.end() && want == UpperAt(l, *it); ++it) found.push_back(HostAt(l, *it));
  return found;
}

void ForgetHostNames() {
  scratch = Listing();
  spellings.clear();
  listings.clear();
  namesKept = 0;
}

uint64_t DirectoryReads() { return reads; }
