// The one password check of every flow that guards a record: ask, trim both
// sides and compare them byte for byte, letter case counting. The flows show
// their own texts around it.
#pragma once
#include <string>
#include <string_view>

enum class PasswordCheck {
  Open,       // the record has no password; nothing was asked
  Accepted,   // the typed text matches
  Abandoned,  // Esc, or nothing typed: the flow ends without a message
  Refused,    // it does not match: the flow shows its invalid-password message
};

// stored is the record's password. keep is the capacity the flow holds both
// texts in (40 for menu items, 35 when a link is run, 15 when one is
// deleted): each is cut to it before the trim. typed, when given, gets what
// was typed, cut to keep.
PasswordCheck CheckPassword(std::string_view stored, int keep, std::string* typed = nullptr);
