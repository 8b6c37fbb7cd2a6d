#include "data/link_file.h"

#include <cstring>
#include <type_traits>

#include "data/record_file.h"
#include "platform/dos/dos.h"
#include "platform/dos/search.h"
#include "state/globals.h"

static_assert(std::is_trivially_copyable_v<LinkRec>, "records are read and written as bytes");

namespace {

bool IsFreeLinkSlot(const void* record) {
  const LinkRec& r = *static_cast<const LinkRec*>(record);
  return r.DocumentName.empty() || r.ProgramName.empty();
}

// Every length byte to 0; the characters behind them stay as they were.
void BlankLink(uint8_t* record) {
  LinkRec r;
  std::memcpy(&r, record, sizeof r);
  r.DocumentName = "";
  r.ProgramName = "";
  r.DocumentDir = "";
  r.ProgramPath = "";
  r.ProgramParameters = "";
  r.Password = "";
  r.ProgramFile = "";
  r.SpaceAfterParameter = "";
  std::memcpy(record, &r, sizeof r);
}

bool LinkDocumentEmpty(const uint8_t* record) {
  LinkRec r;
  std::memcpy(&r, record, sizeof r);
  return r.DocumentName.empty();
}

}  // namespace

std::string LocateLinkFile() {
  std::string name;
  SearchDosPath(LinkFileName.view(), name, {}, Sought::DecidesWhatRuns);
  return name;
}

bool ReadLink(std::string_view fileName, uint16_t n, LinkRec& rec) {
  LinkRec read;
  if (!ReadRecordOf(fileName, sizeof read, n, &read)) return false;
  rec = read;
  return true;
}

WriteResult AddLink(std::string_view fileName, const LinkRec& rec, uint16_t& recordNo) {
  return AddRecord(fileName, sizeof rec, &rec, IsFreeLinkSlot, recordNo);
}

WriteResult RewriteLink(std::string_view fileName, uint16_t n, const LinkRec& rec) {
  return RewriteRecord(fileName, sizeof rec, n, &rec);
}

WriteResult RewriteLinkIf(std::string_view fileName, uint16_t n, const LinkRec& read, const LinkRec& rec) {
  return RewriteRecordIf(fileName, sizeof rec, n, &read, &rec);
}

RemoveOutcome BeginLinkRemoval(std::string_view fileName, uint16_t n, const LinkRec& read, RecordRemoval& r) {
  r.blank = BlankLink;
  r.keyEmpty = LinkDocumentEmpty;
  return BeginRemoval(fileName, sizeof read, n, &read, r);
}

void BuildLinkProgramFile(LinkRec& rec) {
  rec.ProgramFile = DosPathJoin(rec.ProgramPath.view(), rec.ProgramName.view());
}
