/*
 * Pins down the byte-level text rules: fixed-capacity Text fields, upper-casing, trimming, and
 * conversion between code page 437 and UTF-8. The conversions replace what they cannot map with
 * "?", while NextUtf8 reports failure and lets its caller go on.
 */
#include <gtest/gtest.h>

#include "platform/text/text.h"

TEST(Text, AssignmentCutsAndKeepsBytesPastTheLength) {
  Text<5> t = "ABCDEFG";
  EXPECT_EQ(t.str(), "ABCDE");
  // Writes only ch[0] and ch[1], so ch[2] still holds the C of "ABCDE".
  t = "XY";
  EXPECT_EQ(t.str(), "XY");
  EXPECT_EQ(t.ch[2], 'C');  // left behind, as the record files expect
  // 21 characters and one length byte, with no padding.
  static_assert(sizeof(Text<21>) == 22);
}

TEST(Text, LengthByteBeyondCapacityCountsAsCapacity) {
  Text<3> t;
  t.len = 200;
  t.ch[0] = 'A';
  t.ch[1] = 'B';
  t.ch[2] = 'C';
  EXPECT_EQ(t.size(), 3);
  EXPECT_EQ(t.str(), "ABC");
}

TEST(Text, UpperCasing) {
  struct Case {
    uint8_t in, out;
  } cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'1', '1'},   {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'},
      {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0x98, 'Y'},
      {0xA6, 'A'},  {0xA7, 'O'},  {0xA8, 0xA8}, {0xE1, 0xE1}, {0x8D, 'I'},  {0x97, 'U'},
  };
  // The cast prints the failing byte as a number; a uint8_t would print as a character.
  for (const Case& c : cases) EXPECT_EQ(UpCase(c.in), c.out) << int(c.in);
}

TEST(Text, TrimRemovesControlsAndBlanksAtBothEnds) {
  EXPECT_EQ(Trim("  \t ab c \x01\x20"), "ab c");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
}

TEST(Text, Cp437RoundTripsThroughUtf8) {
  std::string all;
  for (int c = 0x80; c < 256; ++c) all += char(c);
  // Equality over all 128 upper bytes means no two of them share a UTF-8 form.
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD"), "\u2554\u2550");
  // Each bad byte gives its own "?": 0xFF cannot start a character and 0xC3 lacks its second byte.
  EXPECT_EQ(Utf8ToCp437("\xFF\xC3"), "??");  // broken UTF-8 never crashes
  EXPECT_EQ(Utf8ToCp437("\u4E00"), "?");     // not in the code page
}

TEST(Text, Utf8DecodingTakesOnlyWellFormedCharacters) {
  struct Case {
    const char* bytes;
    bool ok;
    char32_t u;
    size_t next;
  } cases[] = {
      {"A", true, 'A', 1},
      {"\xC3\xBC", true, 0xFC, 2},
      {"\xE2\x95\x94", true, 0x2554, 3},
      {"\xF0\x9F\x98\x80", true, 0x1F600, 4},
      {"\xC0\xAF", false, 0, 1},          // overlong "/"
      {"\xE0\x80\xAF", false, 0, 1},      // overlong again
      {"\xED\xA0\x80", false, 0, 1},      // a surrogate
      {"\xF4\x90\x80\x80", false, 0, 1},  // past U+10FFFF
      {"\xE2\x95", false, 0, 1},          // cut short
      {"\x95", false, 0, 1},              // a continuation byte alone
  };
  for (const Case& c : cases) {
    size_t i = 0;
    char32_t u = 0;
    EXPECT_EQ(NextUtf8(c.bytes, i, u), c.ok) << c.bytes;
    // A failure moves on by exactly one byte, even for the two bytes of "\xE2\x95", so a loop over
    // bad input still advances.
    EXPECT_EQ(i, c.next) << c.bytes;
    if (c.ok) {
      EXPECT_EQ(u, c.u) << c.bytes;
    }
  }
}
