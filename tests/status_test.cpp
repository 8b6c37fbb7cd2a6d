/*
 * Checks that weekday (0 is Sunday), year, month and day become text with the day first,
 * zero-padded: "Friday 05-03-1993".
 */
#include "screen/status.h"

#include <gtest/gtest.h>

TEST(Status, DateText) {
  struct Case {
    DosDate date;
    const char* text;
  } cases[] = {
      {{0, 1998, 2, 1}, "Sunday 01-02-1998"},
      {{3, 1997, 12, 24}, "Wednesday 24-12-1997"},
      {{5, 1993, 3, 5}, "Friday 05-03-1993"},
      {{6, 2024, 10, 19}, "Saturday 19-10-2024"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateTextOf(c.date), c.text);
}
