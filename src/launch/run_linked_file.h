// The RUN LINK screen: one pass chooses a link and opens its document.
#pragma once

#include "data/link_file.h"
#include "platform/exec/exec.h"

void RunLinkedFile();
// The command line to run (no program when nothing is to run).
CommandLine ChooseLinkedFile();
