#include "screen/status.h"

#include <cstdio>

#include "platform/dos/search.h"

namespace {

const char* const kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

}  // namespace

std::string DateTextOf(const DosDate& d) {
  char buf[48];
  // The double modulo keeps the index within 0 to 6: a weekday of -1 gives 6, Saturday.
  std::snprintf(buf, sizeof buf, "%s %02d-%02d-%d", kWeekdays[(d.dayOfWeek % 7 + 7) % 7], d.day, d.month,
                d.year);
  return buf;
}

std::string MakeDateText() { return DateTextOf(LocalDate()); }

std::string CurrentDirText() { return CurrentDosDir(); }

bool FindOnPath(std::string_view name, std::string& fullName, NameField field) {
  if (SearchDosPath(name, fullName, field)) return true;
  // A name with a slash, backslash or colon already names its place, so a miss does not move it.
  bool bare = !name.empty() && name.find_first_of("\\/:") == std::string_view::npos;
  SearchPlace user = bare ? PerUserPlace() : SearchPlace{};
  if (!user.dos.empty()) fullName = user.dos + "\\" + std::string(name.substr(0, 89));
  return false;
}
