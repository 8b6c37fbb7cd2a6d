// The link file: 233-byte LinkRec records, no header.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "data/record_file.h"
#include "platform/text/text.h"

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
constexpr int kLinkRecordSize = 233;

// LinkFileName through FindOnPath: the full name found, else the name as given.
std::string LocateLinkFile();
bool ReadLink(std::string_view fileName, uint16_t n, LinkRec& rec);
// As AddMenuItem and RewriteMenuItem.
WriteResult AddLink(std::string_view fileName, const LinkRec& rec, uint16_t& recordNo);
WriteResult RewriteLink(std::string_view fileName, uint16_t n, const LinkRec& rec);
// As RewriteMenuItemIf and BeginMenuItemRemoval; a blank link has an empty DocumentName.
WriteResult RewriteLinkIf(std::string_view fileName, uint16_t n, const LinkRec& read, const LinkRec& rec);
RemoveOutcome BeginLinkRemoval(std::string_view fileName, uint16_t n, const LinkRec& read, RecordRemoval& r);
// ProgramFile from ProgramPath and ProgramName, for a program the path search
// did not find: the name alone under an empty path, directly behind a drive
// root or a lone backslash, else behind the path and a backslash.
void BuildLinkProgramFile(LinkRec& rec);
