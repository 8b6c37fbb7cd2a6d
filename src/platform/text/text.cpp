#include "platform/text/text.h"

#include <unordered_map>

namespace {

constexpr char32_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// u in UTF-8 at b, which has room for four bytes; the count written.
constexpr size_t EncodeUtf8(char32_t u, char* b) {
  if (u < 0x80) {
    b[0] = char(u);
    return 1;
  }
  if (u < 0x800) {
    b[0] = char(0xC0 | (u >> 6));
    b[1] = char(0x80 | (u & 0x3F));
    return 2;
  }
  if (u < 0x10000) {
    b[0] = char(0xE0 | (u >> 12));
    b[1] = char(0x80 | ((u >> 6) & 0x3F));
    b[2] = char(0x80 | (u & 0x3F));
    return 3;
  }
  b[0] = char(0xF0 | (u >> 18));
  b[1] = char(0x80 | ((u >> 12) & 0x3F));
  b[2] = char(0x80 | ((u >> 6) & 0x3F));
  b[3] = char(0x80 | (u & 0x3F));
  return 4;
}

// The UTF-8 form of each code's glyph (Cp437ToUnicode), worked out at
// compile time: a screen of glyphs goes to the terminal at every paint.
struct Utf8Forms {
  char bytes[256][4];
  uint8_t size[256];
};

constexpr Utf8Forms MakeUtf8Forms() {
  Utf8Forms f{};
  for (int c = 0; c < 256; ++c) f.size[c] = uint8_t(EncodeUtf8(kCp437[c], f.bytes[c]));
  return f;
}

constexpr Utf8Forms kGlyphUtf8 = MakeUtf8Forms();

// Upper-case forms of 0x80-0xA7: the code page's capital where it has one,
// otherwise the plain capital letter.
const uint8_t kUpper80[0x28] = {
    0x80, 0x9A, 0x90, 'A',  0x8E, 'A',  0x8F, 0x80,  // 80 Ç ü é â ä à å ç
    'E',  'E',  'E',  'I',  'I',  'I',  0x8E, 0x8F,  // 88 ê ë è ï î ì Ä Å
    0x90, 0x92, 0x92, 'O',  0x99, 'O',  'U',  'U',   // 90 É æ Æ ô ö ò û ù
    'Y',  0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,  // 98 ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    'A',  'I',  'O',  'U',  0xA5, 0xA5, 'A',  'O',   // A0 á í ó ú ñ Ñ ª º
};

}  // namespace

void AppendUtf8(std::string& out, char32_t u) {
  char b[4];
  out.append(b, EncodeUtf8(u, b));
}

uint8_t UpCase(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
  if (c >= 0x80 && c <= 0xA7) return kUpper80[c - 0x80];
  return c;
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = char(UpCase(uint8_t(c)));
  return r;
}

std::string Trim(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && uint8_t(s[e - 1]) <= 32) --e;
  size_t b = 0;
  while (b < e && uint8_t(s[b]) <= 32) ++b;
  return std::string(s.substr(b, e - b));
}

char32_t Cp437ToUnicode(uint8_t c) {
  if (c == 0) return 0x0020;
  return kCp437[c];
}

int UnicodeToCp437(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return int(u);
  static const std::unordered_map<char32_t, int> reverse = [] {
    std::unordered_map<char32_t, int> m;
    for (int i = 255; i >= 1; --i) m[kCp437[i]] = i;  // lowest code wins for shared glyphs
    m[0x0020] = 0x20;
    return m;
  }();
  auto it = reverse.find(u);
  return it == reverse.end() ? -1 : it->second;
}

std::string Cp437ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    uint8_t b = uint8_t(c);
    if (b < 0x80)
      out += c;  // control codes stay control codes in names and text
    else
      out += GlyphUtf8(b);
  }
  return out;
}

bool NextUtf8(std::string_view s, size_t& i, char32_t& u) {
  uint8_t b = uint8_t(s[i++]);
  if (b < 0x80) {
    u = b;
    return true;
  }
  int extra = b >= 0xC2 && b < 0xE0 ? 1 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xF0 && b < 0xF5 ? 3 : 0;
  if (extra == 0) return false;
  char32_t v = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i + size_t(k) >= s.size() || (uint8_t(s[i + size_t(k)]) & 0xC0) != 0x80) return false;
    v = (v << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
  }
  static const char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
  if (v < kLeast[extra] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  i += size_t(extra);
  u = v;
  return true;
}

std::string Utf8ToCp437(std::string_view s) {
  size_t ascii = 0;
  while (ascii < s.size() && uint8_t(s[ascii]) < 0x80) ++ascii;
  if (ascii == s.size()) return std::string(s);  // host names mostly are
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char32_t u;
    // Control codes stay control codes, as Cp437ToUtf8 leaves them.
    int c = !NextUtf8(s, i, u) ? -1 : u < 0x80 ? int(u) : UnicodeToCp437(u);
    out += c < 0 ? '?' : char(c);
  }
  return out;
}

std::string_view GlyphUtf8(uint8_t c) { return {kGlyphUtf8.bytes[c], kGlyphUtf8.size[c]}; }

std::string GlyphsToUtf8(std::string_view s) {
  std::string out;
  for (char c : s) out += GlyphUtf8(uint8_t(c));
  return out;
}
