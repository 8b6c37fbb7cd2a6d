// The pick-list kit: a framed, scrolling, multi-column list of item texts
// chosen with the keyboard or the mouse. It draws straight into video memory
// and puts back the cells under its window when it returns.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Commands of the kit. Keys of the extra table end the list with their own.
namespace PickCmd {
constexpr uint8_t Leave = 8;
constexpr uint8_t Choose = 9;
constexpr uint8_t Help = 10;
}  // namespace PickCmd

// The text of item n (1-based).
using PickItemTextFn = std::string (*)(uint16_t item);
// Called for F1 and for both mouse buttons together, with the highlighted
// item; the list stays open and is drawn again afterwards.
using PickHelpFn = void (*)(uint16_t item);

constexpr uint8_t kPickSearchOff = 0;
// Incremental search; a text that stops matching restarts from its last character.
constexpr uint8_t kPickSearchRestart = 2;
constexpr int kPickSearchMax = 16;
constexpr int kPickExtraKeys = 16;

struct PickExtraKey {
  uint16_t key;  // BIOS key code
  uint8_t command;
};

// Settings kept from one list to the next.
struct PickKitSettings {
  // upper-left, lower-left, upper-right, lower-right, horizontal, vertical
  uint8_t frameChars[6] = {0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xB3};
  uint8_t columns = 1;
  uint8_t searchMode = kPickSearchOff;
  bool mouse = false;
  PickHelpFn help = nullptr;
  PickExtraKey extra[kPickExtraKeys] = {};
  int extraCount = 0;
};
extern PickKitSettings PickKit;

void SetPickFrameChars(const uint8_t chars[6]);
// Binds a key to a command that ends the list; a key bound again gets the new
// command. False when the table is full.
bool AddPickKey(uint16_t key, uint8_t command);

struct PickOutcome {
  uint8_t command = 0;  // the command that ended the list
  uint16_t item = 0;    // the item chosen or highlighted at the end (1-based)
};

// Shows count items in the frame x1,y1-x2,y2 (absolute, 1-based; the bottom
// is raised to what the items need). colours: normal item, frame, header,
// highlighted item, then two for alternate items, which this kit never shows.
// False, with nothing drawn, when there is nothing to show or the window
// leaves no room for an item.
bool RunPickWindow(PickItemTextFn itemText, uint16_t count, int x1, int y1, int x2, int y2,
                   const uint8_t colours[6], std::string_view header, uint16_t initial, PickOutcome& outcome);
