// OS [Shell to DOS]: the user's shell with a prompt that tells how to come back.
#pragma once
#include <cstdint>
#include <string_view>

// The reminder in DOS PROMPT codes: CR LF start the second line, $p is the
// current directory.
constexpr std::string_view kShellPrompt =
    "[You are in the KESTRAVO DOS Shell. Type \"EXIT\" To Return.]\r\n[Directory of: $p] ";

void ShellToDos();

// Runs the interactive shell with the launcher's environment in which PROMPT
// (any letter case) is replaced by "PROMPT=" + prompt as the last entry.
// bash, zsh, fish and the POSIX shells are also given the same prompt in
// their own terms, after the user's start-up files, and take EXIT in any
// letter case for exit; any other shell, or one whose set-up cannot be
// written, starts with the user's own prompt. The launcher's own environment
// is not touched, and no file is left behind. The result of RunHostProgram.
int16_t RunPromptedShell(std::string_view prompt);
