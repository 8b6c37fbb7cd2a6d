// The menu item file: 174-byte MenuItemRec records, no header (its kind in
// data/record_kind.h, its file access in data/record_file.h).
#pragma once
#include "data/record_kind.h"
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
inline const RecordKind& KindOf(const MenuItemRec&) { return kMenuItemKind; }

// Trims the password and rebuilds ProgramFile.
void PrepareMenuItem(MenuItemRec& rec);
// ProgramFile := ProgramName + "." + ProgramExt.
void BuildMenuProgramFile(MenuItemRec& rec);
