#include "screen/passed_over.h"

#include "data/file_search.h"
#include "screen/boxes.h"

namespace {

// What a message box holds on its one line.
constexpr size_t kBoxLine = 67;

// " NAME not used: why ", the name cut at its front where the line is too short.
std::string PassedOverText(const PassedOver& p) {
  std::string tail = " not used: " + p.why + " ";
  std::string name = p.name;
  size_t room = kBoxLine - 1 - tail.size();
  if (name.size() > room) name = "..." + name.substr(name.size() - (room - 3));
  return " " + name + tail;
}

}  // namespace

void TellPassedOver() {
  for (const PassedOver& p : TakePassedOver()) MessageBox(" ATTENTION ", PassedOverText(p));
}

std::string LocateRecordFile(std::string_view name) {
  std::string found;
  FindRecordFile(name, found);
  TellPassedOver();
  return found;
}
