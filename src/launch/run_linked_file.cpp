#include "launch/run_linked_file.h"

#include "app/globals.h"

void RunLinkedFile() { ListDone = true; }
std::string ChooseLinkedFile() { return std::string(); }
