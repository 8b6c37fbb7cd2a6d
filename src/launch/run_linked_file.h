// The RUN LINK screen: one pass chooses a link and opens its document.
#pragma once
#include <string>

#include "data/link_file.h"

void RunLinkedFile();
// The command line to run (empty when nothing is to run).
std::string ChooseLinkedFile();
