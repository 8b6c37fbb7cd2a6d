#include <string>

#include "platform/dos/dos.h"

namespace {

std::string WithSeparator(const std::string& dir) {
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == ':')) return dir;
  return dir + "\\";
}

}  // namespace

bool SearchDosPath(std::string_view name, std::string& fullName) {
  fullName = std::string(name.substr(0, 89));
  if (fullName.empty()) return false;
  std::string given = fullName;
  if (IsPlainFile(given)) return true;
  std::string own = LauncherDir();
  if (!own.empty()) {
    std::string candidate = WithSeparator(own) + given;
    if (IsPlainFileAsSpelled(candidate)) {
      fullName = candidate;
      return true;
    }
  }
  for (const SearchPlace& place : PathPlaces()) {
    if (IsPlainFileInPlace(place, given)) {
      fullName = WithSeparator(place.dos) + given;
      return true;
    }
  }
  fullName = given;
  return false;
}
