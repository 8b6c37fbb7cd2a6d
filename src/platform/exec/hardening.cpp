/*
 * Applies the restricted mode settings in turn and stops at the first that fails, leaving earlier
 * ones in force and both flags untouched.
 */
#include "platform/exec/hardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>

#include "platform/console/console.h"
#include "platform/console/terminal_modes.h"
#include "platform/exec/spawn.h"

bool HardenProcessForRestrictedMode(std::string& error) {
  auto fail = [&error](const char* what) {
    // Reads errno, so no other call may come between the failure and this.
    error = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  const rlimit noCore = {0, 0};
  if (setrlimit(RLIMIT_CORE, &noCore) != 0) return fail("cannot switch off core dumps");
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return fail("cannot make the process undumpable");
  // Orphans of the children come to the launcher, which ends them.
  if (prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) return fail("cannot adopt what children leave behind");
  if (!IgnoreStopSignals()) return fail("cannot ignore the stop signals");
  // Relies on the subreaper call above: Orphans() finds leftovers by their parent being the
  // launcher.
  EndLeftoversAfterChild = true;
  FlushInputBeforePrompts = true;
  return true;
}
