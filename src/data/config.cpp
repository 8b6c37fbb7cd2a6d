#include "data/config.h"

#include <cstring>
#include <string>

#include "platform/dos/files.h"
#include "screen/status.h"

void ReadConfiguration() {
  std::string name;
  FindOnPath(kConfigFileName, name);
  if (!IsPlainFile(name)) return;
  DosFile f;
  if (OpenDosFile(name, false, f) != 0) return;
  LayoutConfig record;
  bool ok = DosFileSize(f) >= int64_t(sizeof record) && ReadDosFile(f, 0, &record, sizeof record);
  CloseDosFile(f);
  if (ok) std::memcpy(&LiveLayout, &record, sizeof record);
}

ListWindow MenuListWindow() {
  LayoutConfig& l = LiveLayout;
  if (l.MenuLeftMargin < 2) l.MenuLeftMargin = 2;
  int right = l.MenuLeftMargin + l.MenuColumns * ItemWidth;
  if (right > 79) right = 79;
  if (l.MenuTopMargin < 3) l.MenuTopMargin = 3;
  if (l.MenuTopMargin > 20) l.MenuTopMargin = 20;
  return ListWindow{l.MenuLeftMargin, l.MenuTopMargin, right, 23, l.MenuColumns, ItemWidth};
}

ListWindow LinkListWindow() {
  LayoutConfig& l = LiveLayout;
  if (l.LinkColumns >= 5) {
    l.LinkColumns = 5;
    l.LinkLeftMargin = 2;
  }
  int width = l.LinkColumns == 5 ? ItemWidth - 7 : l.LinkColumns >= 3 ? ItemWidth - 5 : ItemWidth - 3;
  if (l.LinkLeftMargin < 2) l.LinkLeftMargin = 2;
  int right = l.LinkLeftMargin + l.LinkColumns * width;
  if (right > 79) right = 79;
  if (l.LinkTopMargin < 3) l.LinkTopMargin = 3;
  if (l.LinkTopMargin > 20) l.LinkTopMargin = 20;
  return ListWindow{l.LinkLeftMargin, l.LinkTopMargin, right, 23, l.LinkColumns, width};
}
