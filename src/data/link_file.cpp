#include "data/link_file.h"

#include <type_traits>

#include "app/globals.h"
#include "data/record_file.h"
#include "platform/dos/dos.h"

static_assert(std::is_trivially_copyable_v<LinkRec>, "records are read and written as bytes");

namespace {

bool IsFreeLinkSlot(const void* record) {
  const LinkRec& r = *static_cast<const LinkRec*>(record);
  return r.DocumentName.empty() || r.ProgramName.empty();
}

}  // namespace

std::string LocateLinkFile() {
  std::string name;
  SearchDosPath(LinkFileName.view(), name);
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
