// How a child program ended: told by the process side (spawn), shown by the
// callers of the exec layer, so both take it from here.
#pragma once

// Its exit status, or the signal that ended it; both 0 when it ended well (or
// nothing was started). pid: its process id, 0 when none was started.
struct ChildEnd {
  int status = 0;
  int signal = 0;
  int pid = 0;
};
// The end of the last child that was started.
ChildEnd LastChildEnd();
