#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/dos/dos.h"

namespace {

std::string InPlace(const std::string& place, const std::string& name) {
  if (place.empty() || place.back() == '\\' || place.back() == ':') return place + name;
  return place + "\\" + name;
}

}  // namespace

bool SearchDosPath(std::string_view name, std::string& fullName, NameField field) {
  std::string given(name.substr(0, 89));
  fullName = given;
  if (given.empty()) return false;
  if (IsPlainFile(given)) return true;
  SearchPlace user = PerUserPlace();
  // A directory named twice (PATH often repeats one, or holds the launcher's
  // own) answers the same the second time: it is looked in once.
  std::unordered_set<std::string_view> searched;
  auto found = [&](const SearchPlace& place) {
    if (!place.host.empty() && !searched.insert(place.host).second) return false;
    return IsPlainFileInPlace(place, given, fullName);
  };
  if (!user.dos.empty() && found(user)) return true;
  std::vector<SearchPlace> own = LauncherPlaces();
  for (const SearchPlace& place : own)
    if (found(place)) return true;
  for (const SearchPlace& place : PathPlaces())
    if (found(place)) return true;
  fullName = given;
  if (field.width <= 0) return false;
  // A name cut to its field: only where no place has the name itself, each
  // place in the same order.
  std::vector<std::string> paths = {given};
  if (!user.dos.empty()) paths.push_back(InPlace(user.dos, given));
  for (const SearchPlace& place : own) paths.push_back(InPlace(place.dos, given));
  for (const SearchPlace& place : PathPlaces()) paths.push_back(InPlace(place.dos, given));
  for (const std::string& path : paths) {
    std::string longer = LongHostName(path, field);
    if (longer != path && IsPlainFile(longer)) {
      fullName = longer;
      return true;
    }
  }
  return false;
}
