// The configuration file KESTRAVO.CFG: one 6-byte LayoutConfig record.
#pragma once

#include "app/globals.h"

constexpr const char* kConfigFileName = "KESTRAVO.CFG";

// Copies the file's record into LiveLayout when it can be read; otherwise
// LiveLayout keeps its values. Never reports, never creates the file.
void ReadConfiguration();
