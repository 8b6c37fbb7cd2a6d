// Length-prefixed strings of fixed capacity, code page 437 characters.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Text<N>: one length byte and N character bytes, exactly as in the record files.
// Assigning a longer value cuts it to N. Bytes past the length are never cleared
// by assignment, so a record read, changed and written back keeps them.
template <int N>
struct Text {
  static_assert(N >= 1 && N <= 255, "capacity is one byte");
  uint8_t len = 0;
  char ch[N] = {};

  Text() = default;
  Text(std::string_view s) { Assign(s); }    // NOLINT: implicit on purpose, like the DOS strings
  Text(const char* s) { Assign(s); }         // NOLINT
  Text(const std::string& s) { Assign(s); }  // NOLINT
  template <int M>
  Text(const Text<M>& t) {
    Assign(t.view());
  }  // NOLINT

  void Assign(std::string_view s) {
    size_t n = s.size() < size_t(N) ? s.size() : size_t(N);
    if (n) std::memmove(ch, s.data(), n);
    len = uint8_t(n);
  }
  Text& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  Text& operator=(const char* s) {
    Assign(s);
    return *this;
  }
  Text& operator=(const std::string& s) {
    Assign(s);
    return *this;
  }
  template <int M>
  Text& operator=(const Text<M>& t) {
    Assign(t.view());
    return *this;
  }

  // A length byte read from a file may exceed the capacity: it counts as N.
  int size() const { return len > N ? N : len; }
  bool empty() const { return size() == 0; }
  std::string_view view() const { return std::string_view(ch, size_t(size())); }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }        // NOLINT
  uint8_t operator[](int i) const { return uint8_t(ch[i]); }  // 0-based

  static constexpr int capacity = N;
};

template <int N, int M>
bool operator==(const Text<N>& a, const Text<M>& b) {
  return a.view() == b.view();
}
template <int N>
bool operator==(const Text<N>& a, std::string_view b) {
  return a.view() == b;
}
template <int N>
bool operator==(const Text<N>& a, const char* b) {
  return a.view() == std::string_view(b);
}

// Upper-casing of one code page 437 byte: a-z, and the accented letters 0x81-0xA7
// to their capital or plain capital forms.
uint8_t UpCase(uint8_t c);
std::string UpperCase(std::string_view s);

// Trailing, then leading characters with code 32 or below removed.
std::string Trim(std::string_view s);

// Code page 437 <-> Unicode. Codes 0-31 and 127 map to their graphic glyphs.
char32_t Cp437ToUnicode(uint8_t c);
// -1 when code page 437 has no such character.
int UnicodeToCp437(char32_t u);

void AppendUtf8(std::string& out, char32_t u);
// The UTF-8 character at s[i]; i moves past it. False for a byte that starts
// no well-formed character (cut short, overlong, a surrogate, past U+10FFFF):
// i then moves past that one byte.
bool NextUtf8(std::string_view s, size_t& i, char32_t& u);
// The glyph of a code (Cp437ToUnicode) in UTF-8.
std::string_view GlyphUtf8(uint8_t c);
// The glyphs of a screen row: every code, 0-31 included, as its picture.
std::string GlyphsToUtf8(std::string_view s);

// Conversions at the edges (terminal, host file names, environment).
std::string Cp437ToUtf8(std::string_view s);
std::string Utf8ToCp437(std::string_view s);  // unknown characters become '?'
