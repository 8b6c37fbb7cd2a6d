// The configuration file KESTRAVO.CFG: one 6-byte LayoutConfig record.
#pragma once

#include <cstdint>
#include <string_view>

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

// What the configuration editor finds in the file when it starts.
enum class ConfigFile {
  Record,        // the first six bytes were read into the layout
  Short,         // the file holds no whole record
  Created,       // there was none; it has just been made, empty
  CannotCreate,  // there was none, and it cannot be made
  CannotOpen,    // it is there but cannot be opened for reading and writing
  CannotRead,    // the record cannot be read
};
ConfigFile OpenConfigurationForEdit(std::string_view fileName, LayoutConfig& layout);
// The file becomes exactly the one record; on failure it is as it was.
bool SaveConfiguration(std::string_view fileName, const LayoutConfig& layout);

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
