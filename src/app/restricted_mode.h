// Restricted mode: the launcher as an account's whole login. It is on when
// the launcher starts as a login shell (argv[0] begins with "-"), with
// --restricted, or when the account's shell in the password database is this
// executable (sshd runs "SHELL -c CMD" without the dash); nothing the account
// controls turns it off. Before the terminal is touched, the start is
// checked (arguments, terminal, home, the system menu) and the environment
// built; a start that fails a check ends with a message on standard error,
// status 1 and a line in the log (session_log.h).
//
// Arguments allowed: /F=name and /L=name (bare names of files in the menu
// directory), /2, /E, /N, /D, and --restricted; --help, -h and --version are
// answered. Everything else, -c above all, is refused; so is /D=dir, which
// would name a directory for nothing.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// What is fixed at build time for the mode: in the launcher these come from
// the build (KESTRAVO_SYSTEM_DIR, KESTRAVO_RESTRICTED_PATH) and nothing moves
// them.
struct RestrictedPlaces {
  std::string systemDir;                  // the system menu directory, a host path
  std::string path;                       // PATH, host directories separated by ':'
  std::vector<std::string> terminfoDirs;  // where a TERM must be known
};
const RestrictedPlaces& BuiltInRestrictedPlaces();

// Whether this start is in restricted mode.
bool RestrictedStart(int argc, char** argv);

// What the arguments of a restricted start ask for.
struct RestrictedArguments {
  enum Outcome { Start, Help, Version, Refused } outcome = Start;
  std::string message;             // for standard error, when refused
  std::string log;                 // for the log, when refused
  std::string menuFile, linkFile;  // the names /F= and /L= give (code page 437); empty: the defaults
};
RestrictedArguments CheckRestrictedArguments(int argc, char** argv);

// The checks and set-up of a restricted start, before the terminal is
// touched: -1 when the launcher goes on to start, else its exit status
// (answers on out, refusals on err).
int PrepareRestrictedSession(int argc, char** argv, const RestrictedPlaces& places, std::FILE* out,
                             std::FILE* err);
// A start that failed after the checks (the terminal could not be used): logged.
void RestrictedStartFailed(const std::string& reason);
// Start-up's part, once the globals are at their start values: the mode's
// globals and the platform's restrictions from the prepared session; then,
// after the switches, the record file names placed in the menu directory.
// Nothing in normal mode.
void ApplyRestrictedSession();
void PlaceSystemMenuFiles();
// The session's end, with the launcher's exit status, in the log.
void EndRestrictedSession(int status);
