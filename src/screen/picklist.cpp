#include "screen/picklist.h"

#include <cstring>
#include <string>
#include <vector>

#include "data/config.h"
#include "data/link_file.h"
#include "data/menu_file.h"
#include "data/record_file.h"
#include "platform/dos/dos.h"
#include "platform/keys/keys.h"
#include "platform/kits/kit_settings.h"
#include "platform/kits/pick_kit.h"
#include "screen/boxes.h"
#include "screen/window.h"
#include "state/globals.h"

namespace {

constexpr uint8_t kCmdDelete = 14;
constexpr uint8_t kCmdEdit = 15;
constexpr uint8_t kCmdSetup = 16;

// Loads the first records of a file into the table. displayText makes an
// entry's text from a record.
void LoadEntries(std::string_view fileName, size_t recordSize,
                 Text<24> (*displayText)(const uint8_t* record)) {
  NoItems = false;
  RecordFile rf;
  if (OpenRecordFile(fileName, recordSize, rf) != DosError::None) {
    NoItems = true;
    return;
  }
  if (rf.records == 0) {
    CloseRecordFile(rf);
    NoItems = true;
    return;
  }
  PickCount = 0;
  for (int i = 1; i <= kMaxPickEntries; ++i) PickEntries[i] = PickEntry{};
  uint64_t last = rf.records < uint64_t(kMaxPickEntries) ? rf.records : uint64_t(kMaxPickEntries);
  // All in one read; where that fails, record by record, so that the load
  // ends at the record that cannot be read.
  std::vector<uint8_t> listed(last * recordSize);
  bool together = ReadRecords(rf, 1, last, listed.data());
  for (uint64_t i = 1; i <= last; ++i) {
    PickCount = uint8_t(i);
    const uint8_t* record = listed.data() + (i - 1) * recordSize;
    if (!together) {
      record = listed.data();
      // A read that fails ends the load: the entry stays empty with record
      // number 0, so choosing it is like leaving the list, and nothing is sorted.
      if (!ReadRecord(rf, i, listed.data())) {
        CloseRecordFile(rf);
        return;
      }
    }
    PickEntries[i].text = displayText(record);
    PickEntries[i].record = uint8_t(i);
  }
  CloseRecordFile(rf);
  SortPickEntries(1, int16_t(PickCount));
}

Text<24> MenuItemText(const uint8_t* record) {
  MenuItemRec r;
  std::memcpy(&r, record, sizeof r);
  return MenuPickText(r);
}

Text<24> LinkText(const uint8_t* record) {
  LinkRec r;
  std::memcpy(&r, record, sizeof r);
  return LinkPickText(r);
}

// Byte by byte by code; a prefix is smaller than the longer text.
bool Less(const Text<24>& a, const Text<24>& b) {
  int n = a.size() < b.size() ? a.size() : b.size();
  // memcmp compares the bytes as unsigned, as the codes are.
  int c = std::memcmp(a.ch, b.ch, size_t(n));
  return c != 0 ? c < 0 : a.size() < b.size();
}

bool ListedAs(uint16_t record, const Text<24>& text) {
  for (int i = 1; i <= PickCount; ++i)
    if (PickEntries[i].record == record) return PickEntries[i].text == text;
  return false;
}

std::string EntryText(uint16_t item) {
  return item >= 1 && item <= kMaxPickEntries ? PickEntries[item].text.str() : std::string();
}

// A left margin this far right leaves the list a single cell inside its frame.
constexpr int kNoRoomLeft = 77;

// storedLeft is the layout's left margin, which a correction updates.
int16_t RunList(ListWindow w, uint8_t& storedLeft, std::string_view header, const uint8_t colours[6]) {
  // A stored column count of 0, or a left edge so far right that no item
  // fits: show one column rather than no list.
  if (w.columns < 1) {
    w.columns = 1;
    w.right = w.left + w.itemWidth < 79 ? w.left + w.itemWidth : 79;
  }
  if (w.right - w.left < 2) w.left = w.right - w.itemWidth > 2 ? w.right - w.itemWidth : 2;
  // Items could not show: move the list left until its widest entry fits in
  // every column, and keep the correction, as the layout's others are kept.
  if (w.left >= kNoRoomLeft) {
    int widest = 1;
    for (int i = 1; i <= PickCount; ++i)
      if (PickEntries[i].text.size() > widest) widest = PickEntries[i].text.size();
    int left = w.right - 1 - w.columns * widest;
    w.left = left < 2 ? 2 : left;
    storedLeft = uint8_t(w.left);
  }
  ScopedSetting<uint8_t> search(PickKit.searchMode, kPickSearchRestart);
  ScopedSetting<uint8_t> columns(PickKit.columns, uint8_t(w.columns > 255 ? 255 : w.columns));
  PickOutcome out;
  if (!RunPickWindow(EntryText, PickCount, w.left, w.top, w.right, w.bottom, colours, header, 1, out))
    return -1;
  PickCommand = "";
  int16_t chosen = int16_t(out.item >= 1 && out.item <= PickCount ? PickEntries[out.item].record : 0);
  switch (out.command) {
    case PickCmd::Choose: return chosen;
    case kCmdDelete: PickCommand = "DELETE"; return chosen;
    case kCmdEdit: PickCommand = "EDIT"; return chosen;
    case kCmdSetup: PickCommand = "SETUP"; return chosen;
    default: return 0;
  }
}

}  // namespace

Text<24> MenuPickText(const MenuItemRec& r) { return "  " + r.Title.str(); }

Text<24> LinkPickText(const LinkRec& r) { return "  " + Trim(r.DocumentName.view()); }

void LoadMenuItems(std::string_view fileName) { LoadEntries(fileName, kMenuRecordSize, MenuItemText); }

void LoadLinks(std::string_view fileName) { LoadEntries(fileName, kLinkRecordSize, LinkText); }

void SortPickEntries(int16_t lo, int16_t hi) {
  if (lo < 0 || hi > kMaxPickEntries) return;
  int16_t i = lo, j = hi;
  Text<24> pivot = PickEntries[uint16_t(uint16_t(lo) + uint16_t(hi)) / 2].text;
  do {
    while (Less(PickEntries[i].text, pivot)) ++i;
    while (Less(pivot, PickEntries[j].text)) --j;
    if (i <= j) {
      PickEntry t = PickEntries[i];
      PickEntries[i] = PickEntries[j];
      PickEntries[j] = t;
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) SortPickEntries(lo, j);
  if (i < hi) SortPickEntries(i, hi);
}

int16_t RunMenuPickList(std::string_view header, const uint8_t colours[6]) {
  return RunList(MenuListWindow(), LiveLayout.MenuLeftMargin, header, colours);
}

int16_t RunLinkPickList(std::string_view header, const uint8_t colours[6]) {
  return RunList(LinkListWindow(), LiveLayout.LinkLeftMargin, header, colours);
}

bool StillListed(uint16_t record, const MenuItemRec& item) {
  return record >= 1 && ListedAs(record, MenuPickText(item));
}

bool StillListed(uint16_t record, const LinkRec& link) {
  return record >= 1 && ListedAs(record, LinkPickText(link));
}

void ShowListChanged() {
  PaintBackdrop();
  MessageBox(" ERROR ", " The list has changed - please choose again ");
}

void RegisterPickKeys() {
  AddPickKey(Key::AltD, kCmdDelete);
  AddPickKey(Key::AltE, kCmdEdit);
  AddPickKey(Key::AltS, kCmdSetup);
}
