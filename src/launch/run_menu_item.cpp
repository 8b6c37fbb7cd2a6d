#include "launch/run_menu_item.h"

#include "app/globals.h"

void RunMenuItem() { ListDone = true; }
std::string ChooseMenuItem() { return std::string(); }
