// What both delete flows share after the list: the boxes for the chosen
// record, and the progress frame over the blank-and-compact removal with a
// box for each way it can end badly.
#pragma once
#include <string_view>

#include "data/record_file.h"
#include "editors/chosen_record.h"

// The boxes for the chosen-record step's outcome; true when the record goes
// on to the confirmation (the window cleared when a password was accepted).
bool ChosenForRemoval(Chosen outcome, bool hadPassword);

// begun is what BeginRemoval gave for r. fileName is the record file as shown
// in the messages; key the item's key field. The menu item variant clears the
// progress frame before it closes it. Sets DeleteDone when nothing remains
// and after every failure but a changed list, which brings the list back.
void CompleteRemoval(RemoveOutcome begun, RecordRemoval& r, std::string_view fileName,
                     std::string_view progressTitle, std::string_view key, bool clearFrame);
