/*
 * Finds a program while the search is restricted. A name with a directory part must be absolute
 * and is tried only where it stands; a bare name goes through the launcher's places, then the
 * stored path. Both ways hand what they find to Trusted, and a refusal there sends the search on
 * to the next candidate. The owner and path it goes by sit in one shared Restriction, set by
 * RestrictFileSearch.
 */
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
  // "C:\BIN\X" and "\BIN\X" pass; "C:X" does not, as it depends on the drive's current directory.
  return (form.size() >= 3 && form[1] == ':' && form[2] == '\\') || (!form.empty() && form[0] == '\\');
}

bool IsBareName(std::string_view name) { return IsOneName(name) && !StartsAtHome(name); }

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
  // Replaces the whole state, so a second call drops the earlier path.
  restriction = Restriction{true, {}, owner};
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find(':', start);
    // The last piece has no ':' behind it: in "/usr/bin::/bin" the pieces end at 8, 9 and 14, and
    // the empty middle one is skipped.
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    start = end + 1;
    if (dir.empty() || dir[0] != '/') continue;  // a relative entry would go by the current directory
    SearchPlace place = PlaceAt(NormalHostPath(dir));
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
  auto trusted = [](const std::string& dos, const std::string&) { return Trusted(dos); };
  if (!IsBareName(given)) {
    if (!IsAbsoluteDos(DosPathForm(given))) return false;
    if (IsPlainFile(given) && Trusted(given)) return true;
    return FindCutName({given}, field, ambiguous, trusted, fullName);
  }
  // Must outlive places, which points into it.
  std::vector<SearchPlace> own = LauncherPlaces();
  std::vector<const SearchPlace*> places;
  for (const std::vector<SearchPlace>* list : {&own, &restriction.path})
    for (const SearchPlace& place : *list) places.push_back(&place);
  if (FindInPlaces(places, given, true, trusted, fullName)) return true;
  // Without a field width the name cannot have been cut, so no longer one is sought.
  if (field.width <= 0) return false;
  std::vector<std::string> paths;
  for (const SearchPlace* place : places) paths.push_back(NameInPlace(place->dos, given));
  return FindCutName(paths, field, ambiguous, trusted, fullName);
}
