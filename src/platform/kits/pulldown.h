// The pull-down menu: a boxed bar of headings, each with a box of picks that
// drops below it. Built from a definition array: an entry "\Text" is a
// heading, the entries after it are its picks, the entry "\\" ends it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/text.h"

constexpr int kPullDownMaxHeadings = 8;
constexpr int kPullDownMaxPicks = 10;

struct PullDownColours {
  uint8_t normal;   // headings and picks
  uint8_t hot;      // hot letters
  uint8_t heading;  // highlighted heading
  uint8_t pick;     // highlighted pick
  uint8_t border;
};

struct PullDownSettings {
  int left = 1;  // 1-based column of the bar box's left edge
  int top = 1;   // 1-based row of the bar box's top edge; the headings are one row below
  int gap = 1;   // blanks before, between and after the headings
  PullDownColours colours = {0x07, 0x0F, 0x70, 0x70, 0x07};
};

// Why a definition was refused; 0 when it is sound.
enum PullDownError : int {
  PullDownOk = 0,
  PullDownNoEnd,            // no "\\" entry
  PullDownPickFirst,        // a pick before the first heading
  PullDownTooFewHeadings,   // fewer than 2
  PullDownTooManyHeadings,  // more than kPullDownMaxHeadings
  PullDownNoPicks,          // a heading without picks
  PullDownTooManyPicks,     // more than kPullDownMaxPicks under one heading
  PullDownTooWide,          // the bar goes past column 80
  PullDownTooLow,           // a pull-down would go past row 25
};

// Where the hot letter of a heading or pick text stands: its first capital
// A-Z; -1 when it has none. The key that chooses the entry.
constexpr int PullDownHotIndex(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] >= 'A' && text[i] <= 'Z') return int(i);
  return -1;
}

// The text for one of the codes above, for the user.
std::string PullDownErrorText(int error);

// Called for F1; the menu stays as it was. Set once at start-up.
extern void (*PullDownHelp)();

// Runs the menu until a pick is chosen or Esc is pressed on the bar.
// heading and pick are 1-based; on entry the position highlighted first (the
// pull-down of that heading opens at once), on return the chosen one, or
// heading 0 when the menu was left. The screen under the menu comes back
// before it returns. A refused definition returns its error without drawing
// or reading a key, and leaves heading and pick alone.
int PullDown(const Text<30>* def, int count, const PullDownSettings& settings, int& heading, int& pick);
