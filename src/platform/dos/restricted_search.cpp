#include "platform/dos/restricted_search.h"

#include "platform/dos/host_paths.h"
#include "platform/dos/search.h"
#include "platform/dos/trusted_path.h"
#include "platform/log/session_log.h"
#include "platform/text/text.h"

namespace {

struct Restriction {
  bool on = false;
  std::vector<SearchPlace> path;
  uid_t owner = 0;
};
Restriction restriction;

bool IsAbsoluteDos(const std::string& form) {
  return (form.size() >= 3 && form[1] == ':' && form[2] == '\\') || (!form.empty() && form[0] == '\\');
}

bool IsBareName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && !StartsAtHome(name) &&
         name.find_first_of(std::string_view("\\/:\0", 4)) == std::string_view::npos;
}

// A file found by its DOS name: taken only when it passes the ownership test.
bool Trusted(const std::string& dosName) {
  std::string host, why;
  if (!DosToHost(dosName, host) || host.empty() || host[0] != '/') return false;
  if (TrustedProgramPath(NormalHostPath(host), restriction.owner, why)) return true;
  SessionLogHost("program refused: " + why);
  return false;
}

}  // namespace

void RestrictFileSearch(const std::string& path, uid_t owner) {
  restriction = Restriction{true, {}, owner};
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    start = end + 1;
    if (dir.empty() || dir[0] != '/') continue;  // a relative entry would go by the current directory
    std::string host = NormalHostPath(dir);
    SearchPlace place{HostToDos(host), host};
    if (Cp437ToUtf8(Utf8ToCp437(host)) != host) place.host.clear();
    if (!place.dos.empty()) restriction.path.push_back(place);
  }
}

void LiftFileSearchRestriction() { restriction = Restriction{}; }

bool FileSearchRestricted() { return restriction.on; }

bool RestrictedSearchDosPath(std::string_view name, std::string& fullName, NameField field,
                             AmbiguousName* ambiguous) {
  std::string given(name.substr(0, 89));
  fullName = given;
  if (given.empty() || given.find('\0') != std::string::npos) return false;
  if (!IsBareName(given)) {
    std::string form = DosPathForm(given);
    if (!IsAbsoluteDos(form)) return false;
    if (IsPlainFile(given) && Trusted(given)) return true;
    std::string longer = LongHostName(given, field, ambiguous);
    if (longer != given && IsPlainFile(longer) && Trusted(longer)) {
      fullName = longer;
      return true;
    }
    return false;
  }
  std::vector<SearchPlace> places = LauncherPlaces();
  places.insert(places.end(), restriction.path.begin(), restriction.path.end());
  // As the normal search: every place as spelled first, then in any letter case.
  for (bool blind : {false, true}) {
    for (const SearchPlace& place : places) {
      std::string found, host;
      if (IsPlainFileInPlace(place, given, found, host, blind) && Trusted(found)) {
        fullName = found;
        return true;
      }
    }
  }
  if (field.width <= 0) return false;
  for (const SearchPlace& place : places) {
    std::string path = NameInPlace(place.dos, given);
    std::string longer = LongHostName(path, field, ambiguous);
    if (longer != path && IsPlainFile(longer) && Trusted(longer)) {
      fullName = longer;
      return true;
    }
  }
  return false;
}
