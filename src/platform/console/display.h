// Display detection: the graphics driver number of the adapter the terminal
// resembles. 5 (EGA/VGA MONO) when NO_COLOR is set and not empty or the
// terminal has fewer than 8 colours; 9 (VGA) otherwise.
#pragma once

int DetectGraphDriver();
