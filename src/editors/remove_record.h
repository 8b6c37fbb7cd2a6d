// What both delete flows share after the list: the boxes for the chosen
// record, and the progress frame over the blank-and-compact removal with a
// box for each way it can end badly.
#pragma once
#include <string>
#include <string_view>

#include "data/record_kind.h"
#include "steps/chosen_record.h"

// The boxes for the chosen-record step's outcome; true when the record goes
// on to the confirmation (the window cleared when a password was accepted).
bool ChosenForRemoval(Chosen outcome, bool hadPassword);

// The texts of one delete flow's question and progress frame.
struct RemovalTexts {
  std::string_view question;
  std::string_view prompt;
  std::string_view progressTitle;
  bool clearFrame;  // the progress frame is cleared before it closes
};

// The question, titled with the record's key field, and on Y the removal of
// record ChosenRecord, which must still hold rec. file is the record file as
// found, also as shown in the messages. Sets DeleteDone when nothing remains
// and after every failure but a changed list, which brings the list back.
void ConfirmAndRemove(const std::string& file, RecordView rec, const RemovalTexts& texts);
