// The configuration file KESTRAVO.CFG: one 6-byte LayoutConfig record.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/files.h"
#include "state/globals.h"

// The record is LayoutConfig and the lists' copy LiveLayout (state/globals.h).

constexpr const char* kConfigFileName = "KESTRAVO.CFG";

// Copies the file's record into LiveLayout when it can be read; otherwise
// LiveLayout keeps its values. Never reports, never creates the file.
void ReadConfiguration();

// What the configuration editor finds in the file when it starts.
enum class ConfigFile {
  Record,        // the first six bytes were read into the layout
  Short,         // the file holds no whole record
  Created,       // there was none; it has just been made (empty unless another launcher saved one
                 // meanwhile), and is held in made
  CannotCreate,  // there was none, and it cannot be made
  CannotOpen,    // it is there but cannot be opened for reading and writing
  CannotRead,    // the record cannot be read
};
ConfigFile OpenConfigurationForEdit(std::string_view fileName, LayoutConfig& layout, DosFile& made);
// Lets go of the file made above; with erase, the name goes as well, but only
// while it still names that file and the file is still empty: another
// launcher may have saved its layout under the name meanwhile.
void LetGoOfMadeConfiguration(std::string_view fileName, DosFile& made, bool erase);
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
