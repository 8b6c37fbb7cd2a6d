// The configuration file KESTRAVO.CFG: one 6-byte LayoutConfig record.
#pragma once

#include "app/globals.h"

constexpr const char* kConfigFileName = "KESTRAVO.CFG";

// Copies the file's record into LiveLayout when it can be read; otherwise
// LiveLayout keeps its values. Never reports, never creates the file.
void ReadConfiguration();

// Where a list stands: absolute, 1-based outer corners (left < right <= 79),
// the number of item columns (at least 1) and the width of one.
struct ListWindow {
  int left, top, right, bottom;
  int columns;
  int itemWidth;
};
constexpr int ItemWidth = 23;

// The windows of the menu item and link lists, from LiveLayout each time a list
// opens. The margin corrections (and a link column count above 5 cut to 5)
// stay in LiveLayout; MenuColumns is never changed there.
ListWindow MenuListWindow();
ListWindow LinkListWindow();
