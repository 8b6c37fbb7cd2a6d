#include "screen/refused_box.h"

#include <string>

#include "platform/log/session_log.h"
#include "screen/boxes.h"

void RefuseFunction(std::string_view function) {
  SessionLog("refused: " + std::string(function));
  MessageBox(kRefusedTitle, kRefusedText);
}
