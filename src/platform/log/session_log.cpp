#include "platform/log/session_log.h"

#include <syslog.h>

#include <string>

#include "platform/text/text.h"

namespace {
bool open = false;
}

void OpenSessionLog() {
  if (open) return;
  openlog("kestravo", LOG_PID | LOG_NDELAY, LOG_AUTHPRIV);
  open = true;
}

bool SessionLogOpen() { return open; }

void SessionLog(std::string_view line) {
  if (!open) return;
  std::string text = Cp437ToUtf8(line);
  syslog(LOG_AUTHPRIV | LOG_NOTICE, "%s", text.c_str());
}
