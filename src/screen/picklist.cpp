#include "screen/picklist.h"

#include <string>

#include "data/config.h"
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

int16_t RunPickList(const RecordKind& kind, std::string_view header, const uint8_t colours[6]) {
  return RunList(kind.listWindow(), LiveLayout.*kind.listLeft, header, colours);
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
