#include "data/menu_file.h"

#include <cstring>
#include <type_traits>

#include "data/record_file.h"
#include "platform/dos/search.h"
#include "state/globals.h"

static_assert(std::is_trivially_copyable_v<MenuItemRec>, "records are read and written as bytes");

namespace {

bool IsFreeMenuSlot(const void* record) {
  const MenuItemRec& r = *static_cast<const MenuItemRec*>(record);
  return r.Title.empty() || r.ProgramName.empty();
}

// Every length byte to 0; the characters behind them stay as they were.
void BlankMenuItem(uint8_t* record) {
  MenuItemRec r;
  std::memcpy(&r, record, sizeof r);
  r.Title = "";
  r.ProgramName = "";
  r.ProgramFile = "";
  r.ProgramExt = "";
  r.ProgramPath = "";
  r.Parameters = "";
  r.Password = "";
  r.PauseOnReturn = "";
  std::memcpy(record, &r, sizeof r);
}

bool MenuItemTitleEmpty(const uint8_t* record) {
  MenuItemRec r;
  std::memcpy(&r, record, sizeof r);
  return r.Title.empty();
}

}  // namespace

std::string LocateMenuFile() {
  std::string name;
  SearchDosPath(MenuFileName.view(), name, {}, Sought::DecidesWhatRuns);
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
  BuildMenuProgramFile(rec);
}

void BuildMenuProgramFile(MenuItemRec& rec) {
  rec.ProgramFile = rec.ProgramName.str() + "." + rec.ProgramExt.str();
}

WriteResult AddMenuItem(std::string_view fileName, const MenuItemRec& rec, uint16_t& recordNo) {
  return AddRecord(fileName, sizeof rec, &rec, IsFreeMenuSlot, recordNo);
}

WriteResult RewriteMenuItem(std::string_view fileName, uint16_t n, const MenuItemRec& rec) {
  return RewriteRecord(fileName, sizeof rec, n, &rec);
}

WriteResult RewriteMenuItemIf(std::string_view fileName, uint16_t n, const MenuItemRec& read,
                              const MenuItemRec& rec) {
  return RewriteRecordIf(fileName, sizeof rec, n, &read, &rec);
}

RemoveOutcome BeginMenuItemRemoval(std::string_view fileName, uint16_t n, const MenuItemRec& read,
                                   RecordRemoval& r) {
  r.blank = BlankMenuItem;
  r.keyEmpty = MenuItemTitleEmpty;
  return BeginRemoval(fileName, sizeof read, n, &read, r);
}
