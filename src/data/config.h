// The configuration file KESTRAVO.CFG: one 6-byte LayoutConfig record.
#pragma once

#include "app/globals.h"

constexpr const char* kConfigFileName = "KESTRAVO.CFG";

// Copies the file's record into LiveLayout when it can be read; otherwise
// LiveLayout keeps its values. Never reports, never creates the file.
void ReadConfiguration();

// Where a list stands: absolute, 1-based corners, columns and column width.
struct ListWindow {
  int left, top, right, bottom;
  int columns;
  int itemWidth;
};
constexpr int ItemWidth = 23;

// The windows of the menu item and link lists; corrections go back into LiveLayout.
ListWindow MenuListWindow();
ListWindow LinkListWindow();
