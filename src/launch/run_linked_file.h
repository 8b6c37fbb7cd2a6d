// The RUN LINK screen: one pass chooses a link and opens its document.
#pragma once
#include <string>

void RunLinkedFile();
std::string ChooseLinkedFile();
