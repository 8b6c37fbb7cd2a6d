/*
 * Normalises a menu item record in place.
 */
#include "data/menu_file.h"

void PrepareMenuItem(MenuItemRec& rec) {
  rec.Password = Trim(rec.Password.view());
  BuildMenuProgramFile(rec);
}

void BuildMenuProgramFile(MenuItemRec& rec) {
  // At most 8 + 1 + 3 = 12 characters, within the 13 of ProgramFile.
  rec.ProgramFile = rec.ProgramName.str() + "." + rec.ProgramExt.str();
}
