/*
 * Prompts only when a password is stored, then sorts the answer into one outcome.
 */
#include "screen/password_check.h"

#include "platform/text/text.h"
#include "screen/boxes.h"

PasswordCheck CheckPassword(std::string_view stored, int keep, std::string* typed) {
  if (stored.empty()) return PasswordCheck::Open;
  std::string answer = PasswordPrompt();
  answer = answer.substr(0, size_t(keep));
  if (typed) *typed = answer;
  // Tested before the trim: an answer of blanks alone still gets compared.
  if (answer.empty()) return PasswordCheck::Abandoned;
  bool same = Trim(answer) == Trim(stored.substr(0, size_t(keep)));
  return same ? PasswordCheck::Accepted : PasswordCheck::Refused;
}
