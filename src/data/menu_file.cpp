#include "data/menu_file.h"

#include <type_traits>

#include "app/globals.h"
#include "data/record_file.h"
#include "platform/dos/dos.h"

static_assert(std::is_trivially_copyable_v<MenuItemRec>, "records are read and written as bytes");

namespace {

bool IsFreeMenuSlot(const void* record) {
  const MenuItemRec& r = *static_cast<const MenuItemRec*>(record);
  return r.Title.empty() || r.ProgramName.empty();
}

}  // namespace

std::string LocateMenuFile() {
  std::string name;
  SearchDosPath(MenuFileName.view(), name);
  return name;
}

bool ReadMenuItem(std::string_view fileName, uint16_t n, MenuItemRec& rec) {
  MenuItemRec read;
  if (!ReadRecordOf(fileName, sizeof read, n, &read)) return false;
  rec = read;
  return true;
}

void PrepareMenuItem(MenuItemRec& rec) {
  rec.Password = Trim(rec.Password.view());
  rec.ProgramFile = rec.ProgramName.str() + "." + rec.ProgramExt.str();
}

WriteResult AddMenuItem(std::string_view fileName, const MenuItemRec& rec, uint16_t& recordNo) {
  return AddRecord(fileName, sizeof rec, &rec, IsFreeMenuSlot, recordNo);
}

WriteResult RewriteMenuItem(std::string_view fileName, uint16_t n, const MenuItemRec& rec) {
  return RewriteRecord(fileName, sizeof rec, n, &rec);
}
