// What DOS tells of the machine: the date and the free memory.
#pragma once
#include <cstdint>

struct DosDate {
  int dayOfWeek;  // 0 = Sunday
  int year, month, day;
};
DosDate LocalDate();

// The host's available memory in kilobytes.
uint32_t FreeMemoryKb();
