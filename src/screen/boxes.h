// Message, question and password boxes: modal, each with a drop shadow, and
// the screen under them restored when they return. A question and the
// password prompt drop stale input first (FlushStaleInput).
#pragma once
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

// Shows title and text with an OK button and waits for any key or click;
// a second line, where given, stands under the text.
void MessageBox(std::string_view title, std::string_view text, std::string_view second = {});
// Waits for a key out of accepted (character codes, upper-cased) and returns it.
uint8_t QuestionBox(std::string_view title, std::string_view line1, std::string_view line2,
                    const std::bitset<256>& accepted);
// The answers of every yes-or-no question: Y, N, Enter and Esc.
std::bitset<256> YesNoKeys();
// Asks for a password with hidden echo; empty when abandoned with Esc.
std::string PasswordPrompt();
