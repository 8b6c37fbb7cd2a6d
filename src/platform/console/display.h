// Display detection: the graphics driver number of the adapter the terminal
// resembles. 5 (EGA/VGA MONO) where the terminal profile counts as
// monochrome (NO_COLOR, or fewer than 8 colours); 9 (VGA) otherwise.
#pragma once

int DetectGraphDriver();
