// The configuration file KESTRAVO.CFG: one 6-byte LayoutConfig record.
#pragma once

#include <cstdint>

// The pick-list layout, as stored in KESTRAVO.CFG (six unsigned bytes).
struct LayoutConfig {
  uint8_t MenuLeftMargin;
  uint8_t MenuTopMargin;
  uint8_t MenuColumns;
  uint8_t LinkLeftMargin;
  uint8_t LinkTopMargin;
  uint8_t LinkColumns;
};
static_assert(sizeof(LayoutConfig) == 6);
constexpr LayoutConfig kDefaultLayout = {31, 3, 1, 5, 3, 4};

// The layout the lists use: the defaults until a read of the file succeeds.
extern LayoutConfig LiveLayout;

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
