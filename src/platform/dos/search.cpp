#include "platform/dos/search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/host_names.h"
#include "platform/dos/host_paths.h"
#include "platform/dos/restricted_search.h"
#include "platform/dos/user.h"
#include "platform/text/text.h"

namespace {

std::string launcherDirOverride;
bool launcherDirSet = false;
std::vector<std::string> notedHosts;  // every file passed over this session
std::vector<PassedOver> untold;

}  // namespace

SearchPlace PlaceAt(const std::string& host) {
  SearchPlace place{HostToDos(host), host};
  if (Cp437ToUtf8(Utf8ToCp437(host)) != host) place.host.clear();
  return place;
}

const std::vector<SearchPlace>& PathPlaces() {
  static std::vector<SearchPlace> places;
  const char* v = std::getenv("PATH");
  std::string value = v ? v : "";
  // Asked for at every file search: the last answer holds while PATH, the
  // current directory (for relative entries) and the spellings stay.
  static std::string lastValue, lastCwd, lastHome;
  static uint64_t lastGeneration = ~uint64_t(0);
  bool relative = false;  // an entry not starting with '/'
  for (size_t i = 0; i < value.size() && !relative; ++i)
    relative = (i == 0 || value[i - 1] == ':') && value[i] != '/' && value[i] != ':';
  std::string cwd;
  bool placed = !relative || DosCwd(cwd);  // relative entries lead nowhere when it has gone
  // "~" pieces go by the home, which then counts as well.
  std::string home = relative ? HomeHostDir() : std::string();
  if (value == lastValue && cwd == lastCwd && home == lastHome && lastGeneration == HostSpellingGeneration())
    return places;
  places.clear();
  size_t start = 0;
  while (start < value.size()) {
    size_t end = std::min(value.find(':', start), value.size());
    std::string piece = value.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    // "~/bin" as shells take it in PATH: the home directory's.
    if ((piece == "~" || piece.starts_with("~/")) && home.starts_with('/')) piece = home + piece.substr(1);
    if (piece[0] != '/' && !placed) continue;
    SearchPlace place = PlaceAt(NormalHostPath(piece[0] == '/' ? piece : JoinHostPath(cwd, piece)));
    if (!place.dos.empty()) places.push_back(place);
  }
  // Repeats by sorting the places' order by their host spelling: equal ones
  // side by side, the first named kept.
  std::vector<uint32_t> order(places.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
  std::sort(order.begin(), order.end(), [](uint32_t a, uint32_t b) {
    int c = places[a].host.compare(places[b].host);
    return c != 0 ? c < 0 : a < b;
  });
  for (size_t i = 1; i < order.size(); ++i) {
    const SearchPlace& before = places[order[i - 1]];
    SearchPlace& place = places[order[i]];
    place.repeat = !place.host.empty() && place.host == before.host;
  }
  lastValue = value;
  lastCwd = cwd;
  lastHome = home;
  lastGeneration = HostSpellingGeneration();
  return places;
}

std::string NameInPlace(const std::string& placeDos, std::string_view name) {
  std::string out = placeDos;
  if (!out.empty() && out.back() != '\\' && out.back() != ':') out += '\\';
  return out.append(name);
}

bool IsOneName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("\\/:\0", 4)) == std::string_view::npos;
}

bool IsPlainFileInPlace(const SearchPlace& place, std::string_view name, std::string& fullName,
                        std::string& host, bool blind) {
  fullName = NameInPlace(place.dos, name);
  if (place.host.empty() || !IsOneName(name)) return PlainFileHost(fullName, host, blind);
  // The place's host directory is known: no need to resolve its DOS form.
  return IsPlainFileInHostDir(place.host, name, host, blind);
}

SearchPlace PerUserPlace() {
  if (FileSearchRestricted()) return SearchPlace{};
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string dir;
  if (config && config[0] == '/') {
    dir = config;  // a relative one is to be ignored
  } else {
    dir = HomeHostDir();
    if (dir.empty()) return SearchPlace{};
    dir += "/.config";
  }
  dir = NormalHostPath(dir + "/kestravo");
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return SearchPlace{};
  // Another user's directory, or one others may write, would take the user's
  // menus and passwords: as if there were none.
  if (std::string why = WhyNotOwnDirectory(st); !why.empty()) {
    NotePassedOver(dir, why);
    return SearchPlace{};
  }
  return PlaceAt(dir);
}

void NotePassedOver(const std::string& host, const std::string& why) {
  for (const std::string& h : notedHosts)
    if (h == host) return;
  notedHosts.push_back(host);
  std::string dos = host.starts_with('/') ? HostToDos(host) : std::string();
  untold.push_back(PassedOver{dos.empty() ? Utf8ToCp437(host) : dos, why});
}

std::vector<PassedOver> TakePassedOver() {
  std::vector<PassedOver> out;
  out.swap(untold);
  return out;
}

void ForgetPassedOver() {
  notedHosts.clear();
  untold.clear();
}

std::string DosEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::string();
  if (std::string_view(name) != "PATH") return Utf8ToCp437(v);
  std::string out;
  for (const SearchPlace& place : PathPlaces()) out += (out.empty() ? "" : ";") + place.dos;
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

std::vector<SearchPlace> LauncherPlaces() {
  std::vector<SearchPlace> places;
  if (launcherDirSet) {
    // Looked for as spelled, so no directory is read for them; one that is
    // not there has nothing to find.
    auto add = [&places](const std::string& dos) {
      std::string host;
      if (IsDirectoryAsSpelled(dos) && DosToHost(dos, host))
        places.push_back(SearchPlace{dos, NormalHostPath(host)});
    };
    if (launcherDirOverride.empty()) return places;
    add(launcherDirOverride);
    std::string dos = launcherDirOverride;
    while (dos.size() > 3 && dos.back() == '\\') dos.pop_back();
    size_t cut = dos.find_last_of('\\');
    if (cut != std::string::npos && dos.size() > 3) add(dos.substr(0, cut + 1) + "LIB\\KESTRAVO");
    return places;
  }
  // The executable does not move: its places are looked for once.
  static const std::vector<std::string> hosts = [] {
    std::vector<std::string> found;
    std::string dir = ExecutableHostDir();
    if (dir.empty()) return found;
    found.push_back(dir);
    size_t cut = dir.find_last_of('/');
    if (cut == std::string::npos || dir == "/") return found;
    std::string priv = dir.substr(0, cut) + "/lib/kestravo";
    struct stat st;
    if (stat(priv.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) found.push_back(priv);
    return found;
  }();
  for (const std::string& host : hosts) {
    std::string dos = HostToDos(host);
    if (!dos.empty()) places.push_back(SearchPlace{dos, host});
  }
  return places;
}

void SetLauncherDir(const std::string& dosDir) {
  launcherDirOverride = dosDir;
  launcherDirSet = true;
}

bool FindInPlaces(const std::vector<const SearchPlace*>& places, std::string_view name, bool anyCase,
                  const TakeFound& take, std::string& found) {
  for (bool blind : {false, true}) {
    if (blind && !anyCase) break;
    for (const SearchPlace* place : places) {
      std::string dos, host;
      if (IsPlainFileInPlace(*place, name, dos, host, blind) && take(dos, host)) {
        found = dos;
        return true;
      }
    }
  }
  return false;
}

bool FindCutName(const std::vector<std::string>& paths, NameField field, AmbiguousName* ambiguous,
                 const TakeFound& take, std::string& found) {
  for (const std::string& path : paths) {
    std::string longer = LongHostName(path, field, ambiguous), host;
    if (longer != path && PlainFileHost(longer, host) && take(longer, host)) {
      found = longer;
      return true;
    }
  }
  return false;
}

bool SearchDosPath(std::string_view name, std::string& fullName, NameField field, Sought sought,
                   AmbiguousName* ambiguous) {
  if (FileSearchRestricted()) return RestrictedSearchDosPath(name, fullName, field, ambiguous);
  std::string given(name.substr(0, 89));
  fullName = given;
  if (given.empty()) return false;
  // A record or layout file the user cannot read gives way to one further
  // on (and is told as passed over); with none further, it is the one found,
  // so that its reader names it.
  std::string unreadableDos, unreadableHost;
  auto usable = [&](const std::string& dos, const std::string& found) {
    if (sought == Sought::Any) return true;
    std::string why = WhyOthersCanChange(found);
    if (why.empty() && faccessat(AT_FDCWD, found.c_str(), R_OK, AT_EACCESS) == 0) {
      if (!unreadableHost.empty()) NotePassedOver(unreadableHost, "cannot be read");
      return true;
    }
    if (!why.empty()) {
      NotePassedOver(found, why);
    } else if (unreadableHost.empty()) {
      unreadableDos = dos;
      unreadableHost = found;
    }
    return false;
  };
  std::string host;
  if (PlainFileHost(given, host) && usable(given, host)) return true;
  SearchPlace user = PerUserPlace();
  std::vector<SearchPlace> own = LauncherPlaces();
  const std::vector<SearchPlace>& onPath = PathPlaces();
  // The places in order. A directory named twice (PATH often repeats one, or
  // holds the launcher's own) answers the same the second time: it is looked
  // in once.
  std::vector<const SearchPlace*> places;
  size_t beforePath = 0;  // PATH's own repeats are marked already
  auto add = [&](const SearchPlace& place) {
    if (place.repeat) return;
    for (size_t i = 0; i < beforePath && !place.host.empty(); ++i)
      if (places[i]->host == place.host) return;
    places.push_back(&place);
  };
  if (!user.dos.empty()) add(user);
  beforePath = places.size();
  for (const SearchPlace& place : own) {
    add(place);
    beforePath = places.size();
  }
  for (const SearchPlace& place : onPath) add(place);
  // Every place first with the name as given or in lower case, a stat or two
  // each; only when none has it so, in any letter case, which reads their
  // directories. Record and layout files go by the first alone: the start
  // looks for a layout file that is mostly nowhere, and must not read every
  // directory on PATH to learn it.
  if (FindInPlaces(places, given, sought != Sought::DecidesWhatRuns, usable, fullName)) return true;
  if (!unreadableHost.empty()) {
    fullName = unreadableDos;
    return true;
  }
  if (field.width <= 0) return false;
  // A name cut to its field: only where no place has the name itself, each
  // place in the same order.
  std::vector<std::string> paths = {given};
  for (const SearchPlace* place : places) paths.push_back(NameInPlace(place->dos, given));
  return FindCutName(paths, field, ambiguous, usable, fullName);
}
