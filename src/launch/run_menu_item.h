// The RUN MENU screen: one pass chooses a menu item and runs it.
#pragma once

#include "data/menu_file.h"
#include "platform/exec/exec.h"

void RunMenuItem();
// The command line to run (no program when nothing is to run); item gets the record read.
CommandLine ChooseMenuItem(MenuItemRec& item);
