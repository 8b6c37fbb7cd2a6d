// The record a restricted session leaves: syslog, facility authpriv, ident
// "kestravo". Nothing is written until the log is opened, so a launcher in
// its normal mode logs nothing.
#pragma once
#include <string_view>

void OpenSessionLog();
bool SessionLogOpen();
// One line (code page 437 text is sent as UTF-8); nothing when not open.
void SessionLog(std::string_view line);
