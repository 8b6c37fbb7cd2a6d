// The menu item file: 174-byte MenuItemRec records, no header.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "data/record_file.h"
#include "platform/text/text.h"

struct MenuItemRec {
  Text<21> Title;
  Text<8> ProgramName;
  Text<13> ProgramFile;
  Text<3> ProgramExt;
  Text<40> ProgramPath;
  Text<40> Parameters;
  Text<40> Password;
  Text<1> PauseOnReturn;
};
static_assert(sizeof(MenuItemRec) == 174);
constexpr int kMenuRecordSize = 174;

// MenuFileName through FindOnPath: the full name found, else the name as given.
std::string LocateMenuFile();
// Record n (1-based) of the file; false when it cannot be read.
bool ReadMenuItem(std::string_view fileName, uint16_t n, MenuItemRec& rec);
// Trims the password and rebuilds ProgramFile.
void PrepareMenuItem(MenuItemRec& rec);
// ProgramFile := ProgramName + "." + ProgramExt.
void BuildMenuProgramFile(MenuItemRec& rec);
// Into the first free slot or after the last whole record; recordNo gets
// its number when the result is Ok.
WriteResult AddMenuItem(std::string_view fileName, const MenuItemRec& rec, uint16_t& recordNo);
// Replaces record n in place; whatever fails, the other records stay as they were.
WriteResult RewriteMenuItem(std::string_view fileName, uint16_t n, const MenuItemRec& rec);
// Replaces record n only while it still holds `read`, the record as it was
// read before the user changed it; Changed when another launcher has changed
// or moved it meanwhile (the flow then says the list has changed).
WriteResult RewriteMenuItemIf(std::string_view fileName, uint16_t n, const MenuItemRec& read,
                              const MenuItemRec& rec);
// Starts removing record n, which must still hold `read` (RecordRemoval in
// data/record_file.h); a blank record has an empty Title.
RemoveOutcome BeginMenuItemRemoval(std::string_view fileName, uint16_t n, const MenuItemRec& read,
                                   RecordRemoval& r);
