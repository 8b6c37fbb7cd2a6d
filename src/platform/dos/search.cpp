#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

bool SearchDosPath(std::string_view name, std::string& fullName, NameField field) {
  std::string given(name.substr(0, 89));
  fullName = given;
  if (given.empty()) return false;
  if (IsPlainFile(given)) return true;
  SearchPlace user = PerUserPlace();
  // A directory named twice (PATH often repeats one, or holds the launcher's
  // own) answers the same the second time: it is looked in once.
  std::vector<std::string_view> first;  // the few places before PATH
  auto found = [&](const SearchPlace& place) {
    if (place.repeat) return false;
    if (!place.host.empty()) {
      for (std::string_view host : first)
        if (host == place.host) return false;
    }
    return IsPlainFileInPlace(place, given, fullName);
  };
  if (!user.dos.empty()) {
    if (found(user)) return true;
    first.push_back(user.host);
  }
  std::vector<SearchPlace> own = LauncherPlaces();
  for (const SearchPlace& place : own) {
    if (found(place)) return true;
    first.push_back(place.host);
  }
  for (const SearchPlace& place : PathPlaces())
    if (found(place)) return true;
  fullName = given;
  if (field.width <= 0) return false;
  // A name cut to its field: only where no place has the name itself, each
  // place in the same order.
  std::vector<std::string> paths = {given};
  if (!user.dos.empty()) paths.push_back(NameInPlace(user.dos, given));
  for (const SearchPlace& place : own) paths.push_back(NameInPlace(place.dos, given));
  for (const SearchPlace& place : PathPlaces()) paths.push_back(NameInPlace(place.dos, given));
  for (const std::string& path : paths) {
    std::string longer = LongHostName(path, field);
    if (longer != path && IsPlainFile(longer)) {
      fullName = longer;
      return true;
    }
  }
  return false;
}
