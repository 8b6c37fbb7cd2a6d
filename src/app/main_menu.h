// The main screen: the big frame, the status line, the pull-down main menu and
// the dispatch of its choice.
#pragma once
#include <cstdint>
#include <string>

// Draws the main screen, runs the menu once and carries out the choice.
void MainMenuScreen();
// Fills MainMenuDef with the two headings and their picks.
void BuildMainMenu();
// Runs the pull-down menu; the result is the ActionCode (0 when left with Esc).
uint16_t PullMainMenu();

// The pull-down component's message when it refused the definition, empty
// otherwise. PullMainMenu then gives 0, so the menu loop ends as on Quit; the
// program shows this once the terminal is back to normal and ends non-zero.
extern std::string MainMenuFault;
