// The last step of both delete flows: the progress frame over the
// blank-and-compact removal, and a box for each way it can end badly.
#pragma once
#include <string_view>

#include "data/record_file.h"

// begun is what BeginRemoval gave for r. fileName is the record file as shown
// in the messages; key the item's key field. The menu item variant clears the
// progress frame before it closes it. Sets DeleteDone when nothing remains
// and after every failure but a changed list, which brings the list back.
void CompleteRemoval(RemoveOutcome begun, RecordRemoval& r, std::string_view fileName,
                     std::string_view progressTitle, std::string_view key, bool clearFrame);
