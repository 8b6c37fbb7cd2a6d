// A full-screen pager in video memory: the text on rows 1-24, a status line
// on row 25; where the terminal does not show row 1 (24 rows), the text on
// rows 2-24 and the title on row 1, for the terminal's title. Keys and the
// wheel come through the console, so the same code runs on the terminal and
// under the tests.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The screen lines of a UTF-8 text, in code page 437: tabs expanded to every
// eighth column, lines longer than the screen wrapped, a last line feed
// ending the last line rather than starting an empty one.
std::vector<std::string> PagerLines(std::string_view utf8);

// Shows the lines until Esc or q. title (code page 437) stands on the status line.
void RunPager(const std::vector<std::string>& lines, std::string_view title);
