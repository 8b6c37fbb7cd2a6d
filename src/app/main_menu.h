// The main screen: the big frame, the status line, the pull-down main menu and
// the dispatch of its choice.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// What a pick lets the user do beyond using the lists: a mode that keeps the
// user to the lists refuses all but Use.
enum class PickKind : uint8_t {
  Use,     // runs from the lists, blanks the screen, shows the help, quits
  Change,  // creates, edits or deletes records, or edits the layout
  System,  // hands over the system: the DOS shell, the command window, the file manager
};

// One pick of the main menu. The pull-down is built from these rows and the
// choice is carried out from them, so a pick's label, key, code and function
// are stated once.
struct MainMenuPick {
  uint8_t heading;         // 1: Kestravo Main Menu, 2: Special Functions
  char hot;                // the key that chooses it in its pull-down: the label's first capital
  std::string_view label;  // as drawn, blanks included
  uint16_t action;         // the ActionCode PullMainMenu gives for it
  PickKind kind;
  void (*start)();  // what MainMenuScreen does for it
};

// Every pick of both headings, in the order they are drawn.
std::span<const MainMenuPick> MainMenuPicks();
// The pick an ActionCode stands for; null for 0 (the menu left with Esc) and
// any code no pick gives.
const MainMenuPick* MainMenuPickOf(uint16_t action);

// Draws the main screen, runs the menu once and carries out the choice.
void MainMenuScreen();
// Fills MainMenuDef with the two headings and their picks.
void BuildMainMenu();
// Runs the pull-down menu; the result is the ActionCode (0 when left with Esc).
uint16_t PullMainMenu();
