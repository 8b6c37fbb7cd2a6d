// The texts of the boxes for a record file that is there but could not be
// used, each naming the file and why, and for a record written whose flush
// failed. Every flow shows them alike; a file that is missing or cannot be
// made keeps each flow's own text.
#pragma once
#include <string>
#include <string_view>

#include "data/pick_entries.h"
#include "data/record_file.h"

// A load that listed nothing though the file is there (CannotOpen, Locked,
// ReadFailed); empty for the others, which have nothing to list.
std::string ReadTroubleText(std::string_view file, LoadOutcome load);
// A write that ended CannotOpen while the file is there, or Full; empty for
// a file that is missing and cannot be made, and for every other result.
std::string WriteTroubleText(std::string_view file, WriteResult result);
// The record is in the file though the disk reported an error: what names
// what was written ("item", "link", "change").
std::string UnflushedText(std::string_view what);
