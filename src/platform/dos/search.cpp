#include <string>

#include "platform/dos/dos.h"

bool SearchDosPath(std::string_view name, std::string& fullName) {
  std::string given(name.substr(0, 89));
  fullName = given;
  if (given.empty()) return false;
  if (IsPlainFile(given)) return true;
  SearchPlace user = PerUserPlace();
  if (!user.dos.empty() && IsPlainFileInPlace(user, given, fullName)) return true;
  std::string own = LauncherDir();
  if (!own.empty() && IsPlainFileInPlace(SearchPlace{own, std::string()}, given, fullName)) return true;
  for (const SearchPlace& place : PathPlaces())
    if (IsPlainFileInPlace(place, given, fullName)) return true;
  fullName = given;
  return false;
}
