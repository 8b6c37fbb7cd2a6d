// Blank [The Screen]: a dark screen with one dim line until a key.
#pragma once

void BlankScreen();
