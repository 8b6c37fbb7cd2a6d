// The RUN MENU screen: one pass chooses a menu item and runs it.
#pragma once
#include <string>

void RunMenuItem();
std::string ChooseMenuItem();
