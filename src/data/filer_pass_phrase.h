// The pass phrase that Filer glues to QUIBLOR's name and that quiblor wants
// before it starts anything, so that quiblor runs only when the launcher asks.
// It is an agreement between the two programs, not a secret, but neither
// shows it. KESTRAVO_FILER_PASS overrides it; quiblor inherits the launcher's
// environment, so both sides read the same value.
#pragma once
#include <cstdlib>
#include <string>
#include <string_view>

constexpr size_t kFilerPassPhraseLength = 53;
constexpr std::string_view kDefaultFilerPassPhrase = "/KESTRAVO-QUIBLOR-7F3A-9C21-E5B0-4D68-A1C3-F9E2-0B7D5";
static_assert(kDefaultFilerPassPhrase.size() == kFilerPassPhraseLength);

// A DOS switch word that crosses the command line unchanged: "/" and 52
// letters, digits or dashes (no blank to split it, no path to translate).
inline bool IsFilerPassPhrase(std::string_view s) {
  if (s.size() != kFilerPassPhraseLength || s[0] != '/') return false;
  for (char c : s.substr(1))
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
      return false;
  return true;
}

// The override when it is a usable phrase, else the built-in one.
inline std::string FilerPassPhrase() {
  const char* v = std::getenv("KESTRAVO_FILER_PASS");
  return std::string(v && IsFilerPassPhrase(v) ? std::string_view(v) : kDefaultFilerPassPhrase);
}
