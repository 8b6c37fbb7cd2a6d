// The record a restricted session leaves: syslog, facility authpriv, ident
// "kestravo". Nothing is written until the log is opened, so a launcher in
// its normal mode logs nothing. Where the lines go is the system's: the
// program has no way to send them elsewhere.
#pragma once
#include <string>
#include <string_view>

void OpenSessionLog();
// The account every later line begins with ("alice: run ..."), so that each
// line tells whose session it is.
void SetSessionLogUser(std::string_view user);
// One line (code page 437 text is sent as UTF-8); nothing when not open.
void SessionLog(std::string_view line);
// One line of host text (UTF-8, as arguments, paths and the environment
// come), sent as it is.
void SessionLogHost(std::string_view line);

// A value for a log line: in double quotes, with quotes, backslashes and
// control characters written as \" \\ \xNN, so that no value can make a line
// of its own or pass for another field.
std::string LogQuoted(std::string_view value);

// The line (host text) for a session that a signal ends (a hang-up, a
// kill), made ready beforehand: a signal handler can neither format nor call
// syslog. The signal's number is put behind it.
void PrepareSignalEndLine(std::string_view line);
// Sends that line with the signal's number: async-signal-safe; nothing when
// no line is prepared.
void LogSignalEnd(int signal);
