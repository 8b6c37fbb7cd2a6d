#include "data/link_file.h"

#include "platform/dos/dos.h"

void BuildLinkProgramFile(LinkRec& rec) {
  // At most 40 + 1 + 12 = 53 characters, well within the 80 of ProgramFile.
  rec.ProgramFile = DosPathJoin(rec.ProgramPath.view(), rec.ProgramName.view());
}
