// The link file: 233-byte LinkRec records, no header (its kind in
// data/record_kind.h, its file access in data/record_file.h).
#pragma once
#include "data/record_kind.h"
#include "platform/text/text.h"

// A document and the program that opens it.
struct LinkRec {
  Text<12> DocumentName;
  Text<12> ProgramName;
  Text<40> DocumentDir;
  Text<40> ProgramPath;
  Text<25> ProgramParameters;
  Text<15> Password;
  Text<80> ProgramFile;
  Text<1> SpaceAfterParameter;
};
static_assert(sizeof(LinkRec) == 233);

// ProgramFile from ProgramPath and ProgramName, for a program the path search
// did not find: the name alone under an empty path, directly behind a drive
// root or a lone backslash, else behind the path and a backslash.
void BuildLinkProgramFile(LinkRec& rec);
inline const RecordKind& KindOf(const LinkRec&) { return kLinkKind; }
