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
    if (IsPlainFile(candidate)) {
      fullName = candidate;
      return true;
    }
  }
  std::string path = DosEnv("PATH");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string piece = path.substr(start, end - start);
    if (!piece.empty()) {
      std::string candidate = WithSeparator(piece) + given;
      if (IsPlainFile(candidate)) {
        fullName = candidate;
        return true;
      }
    }
    start = end + 1;
  }
  fullName = given;
  return false;
}
