// The status texts under every list: free memory on row 24, the key line on row 25.
#pragma once
#include <string>
#include <string_view>

// "\x11\xC4\xD9\x18\x19\xC4\x10\x11\xC4 = Select/Move; ESC; Alt E=Edit; Alt D=Delete; Alt S=Setup "
extern const std::string_view kListKeyLine;

// " 1234k Free Memory " (125 more unless the /N switch is in force).
std::string FreeMemoryText();
// The key line alone, under a list that stands on a screen already drawn.
void ShowListKeyLine();
void ShowListStatus();
// The frame with the banner over rows 1-24 and the backdrop inside it.
void OpenBannerFrame();

// The big framed screen every run list stands on: frame with the banner,
// backdrop, yellow text, no password typed yet, the status texts, and the
// mouse for the list where there is one. Gives the list file's name as found
// along the path, or where a new one goes (LocateRecordFile).
std::string OpenListScreen(std::string_view listFile);
