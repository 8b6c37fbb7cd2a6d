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
