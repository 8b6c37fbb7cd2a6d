// What a restricted session's log hears from the steps every flow shares:
// each run, before and after, and each wrong password. Nothing in normal
// mode.
#pragma once
#include <cstdint>
#include <string_view>

#include "steps/run_command.h"

// The name the next run's screen shows (ClearScreenForRun): its title in the log.
void NoteRunTitle(std::string_view title);
// The run about to start: its title, the program's host path and words as
// they will reach it, and the directory it runs in.
void NoteRunStart(const RunRequest& request);
// How it ended: its process id and exit status or signal, or the DOS error
// when it could not be started. The title is used up.
void NoteRunEnd(int16_t result);
// A password typed wrong for the record of that title: logged, and the
// refusal waits two seconds, as login does, before its box.
void NoteWrongPassword(std::string_view title);
