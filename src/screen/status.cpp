#include "screen/status.h"

#include <cstdio>

namespace {

const char* const kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

}  // namespace

std::string DateTextOf(const DosDate& d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s %02d-%02d-%d", kWeekdays[(d.dayOfWeek % 7 + 7) % 7], d.day, d.month,
                d.year);
  return buf;
}

std::string MakeDateText() { return DateTextOf(LocalDate()); }

std::string CurrentDirText() { return CurrentDosDir(); }
