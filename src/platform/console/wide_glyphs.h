// Code page 437 glyphs whose Unicode form has East Asian "ambiguous" width:
// one cell on most terminals, two on those set up for CJK text.
#pragma once
#include <cstdint>

bool AmbiguousWidth(uint8_t cp437);
