// The process rules of restricted mode, switched on once at start-up when the
// launcher is someone's whole login.
#pragma once
#include <string>

// Dumps no core (RLIMIT_CORE 0, for the children too, and not dumpable, so
// that nothing of its memory can be read through /proc or a debugger),
// ignores the stop signals, becomes the subreaper of what its children start
// and ends what each child leaves behind (EndLeftoversAfterChild), and drops
// pending input after each child and before each prompt
// (FlushInputBeforePrompts). False with a one-line reason when one of them
// cannot be had: the launcher must not start then.
bool HardenProcessForRestrictedMode(std::string& error);
