#include "screen/status.h"

#include <cstdio>

namespace {

const char* const kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string WithSeparator(const std::string& dir) {
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == ':')) return dir;
  return dir + "\\";
}

}  // namespace

std::string DateTextOf(const DosDate& d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s %02d-%02d-%d", kWeekdays[(d.dayOfWeek % 7 + 7) % 7], d.day, d.month, d.year);
  return buf;
}

std::string MakeDateText() { return DateTextOf(LocalDate()); }

std::string CurrentDirText() { return CurrentDosDir(); }

bool FindOnPath(std::string_view name, std::string& fullName) {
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
