#include "platform/log/session_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/text/text.h"

namespace {

bool open = false;
std::string userPrefix;

// The signal-end line: its own connection to the log socket, opened while
// the program can still do so, and the datagram up to the signal's number.
int signalSocket = -1;
bool signalStream = false;
char signalLine[1024];
size_t signalLen = 0;

int ConnectLogSocket(int type) {
  int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, "/dev/log", sizeof addr.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  close(fd);  // nothing was sent
  return -1;
}

}  // namespace

void OpenSessionLog() {
  if (open) return;
  openlog("kestravo", LOG_PID | LOG_NDELAY, LOG_AUTHPRIV);
  open = true;
}

void SetSessionLogUser(std::string_view user) {
  bool plain = !user.empty();
  for (char c : user)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.');
  userPrefix = (plain ? std::string(user) : LogQuoted(user)) + ": ";
}

void SessionLog(std::string_view line) { SessionLogHost(Cp437ToUtf8(line)); }

void SessionLogHost(std::string_view line) {
  if (!open) return;
  std::string text = userPrefix + std::string(line);
  syslog(LOG_AUTHPRIV | LOG_NOTICE, "%s", text.c_str());
}

std::string LogQuoted(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void PrepareSignalEndLine(std::string_view line) {
  if (!open) return;
  if (signalSocket < 0) {
    signalSocket = ConnectLogSocket(SOCK_DGRAM);
    signalStream = false;
    if (signalSocket < 0 && (signalSocket = ConnectLogSocket(SOCK_STREAM)) >= 0) signalStream = true;
  }
  // The daemon stamps the time it is received: the line carries none.
  std::string head = "<" + std::to_string(LOG_AUTHPRIV | LOG_NOTICE) + ">kestravo[" +
                     std::to_string(getpid()) + "]: " + userPrefix + std::string(line) + " signal=";
  signalLen = head.size() < sizeof signalLine - 16 ? head.size() : 0;  // too long: none rather than cut
  std::memcpy(signalLine, head.data(), signalLen);
}

void LogSignalEnd(int signal) {
  if (signalSocket < 0 || signalLen == 0) return;
  int saved = errno;
  char digits[12];
  size_t n = 0;
  unsigned value = signal > 0 ? unsigned(signal) : 0;
  do digits[n++] = char('0' + value % 10);
  while ((value /= 10) != 0 && n < sizeof digits);
  size_t len = signalLen;
  while (n > 0) signalLine[len++] = digits[--n];
  if (signalStream) signalLine[len++] = '\0';  // a stream socket's messages end so
  (void)send(signalSocket, signalLine, len, MSG_NOSIGNAL | MSG_DONTWAIT);
  errno = saved;
}
