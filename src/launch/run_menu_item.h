// The RUN MENU screen: one pass chooses a menu item and runs it.
#pragma once
#include <string>

#include "data/menu_file.h"

void RunMenuItem();
// The command line to run (empty when nothing is to run); item gets the record read.
std::string ChooseMenuItem(MenuItemRec& item);
