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
