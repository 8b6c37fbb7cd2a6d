#include "platform/console/wide_glyphs.h"

namespace {

// One bit per code, from the Unicode East Asian Width property (value A) of
// each code's glyph as Cp437ToUnicode gives it. Most letters with accents,
// the lines, blocks, arrows and Greek letters are ambiguous; the light shade
// (0xB0), the right half block (0xDE) and the others are not.
const uint32_t kAmbiguous[8] = {0xFF343AE8, 0x00000000, 0x00000000, 0x00000000,
                                0x00A62526, 0xFFFE39CF, 0xBFFFFFFF, 0x7DCFFFBF};

}  // namespace

bool AmbiguousWidth(uint8_t cp437) { return (kAmbiguous[cp437 >> 5] >> (cp437 & 31)) & 1; }
