#include "platform/dos/machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

DosDate LocalDate() {
  time_t now = time(nullptr);
  struct tm t;
  if (!localtime_r(&now, &t)) return DosDate{4, 1970, 1, 1};
  return DosDate{t.tm_wday, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

uint32_t FreeMemoryKb() {
  unsigned long kb = 0;
  bool found = false;
  // MemAvailable is the third line: one read of the file's start finds it.
  int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char text[512];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);  // read only: nothing to lose
    // Only whole lines: a number cut at the end of the read would be wrong.
    char* line = text;
    for (char* end;
         !found && n > 0 && (end = static_cast<char*>(std::memchr(line, '\n', size_t(text + n - line))));
         line = end + 1) {
      *end = '\0';
      found = std::sscanf(line, "MemAvailable: %lu kB", &kb) == 1;
    }
  }
  if (!found) {
    // Without /proc (or on old kernels): the free pages.
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) kb = (unsigned long)pages * ((unsigned long)size / 1024ul);
  }
  return uint32_t(kb > 0xFFFFFFFFul ? 0xFFFFFFFFul : kb);
}
