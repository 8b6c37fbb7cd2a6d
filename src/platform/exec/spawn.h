// Starting one child program with the terminal handed over, and waiting for
// it: the process side of the exec layer (exec.h says what callers see).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Runs argv (a host path first) in the environment given (the launcher's when
// empty) while the launcher waits; 0 when it started, else the DOS error of
// the start. Does not return when SIGTERM or SIGHUP ends the launcher meanwhile.
int16_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

// Restricted mode (HardenProcessForRestrictedMode): when a child ends, or the
// launcher is told to end while it runs, what it leaves behind is ended too:
// the rest of its process group, and every process orphaned to the launcher
// (its subreaper then), SIGTERM first and SIGKILL after a short wait.
extern bool EndLeftoversAfterChild;
