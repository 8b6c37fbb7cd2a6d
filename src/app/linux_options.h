// The options a Linux user tries first, answered before the terminal is
// touched: -h and --help, --version. Any other argument that starts with "-"
// is refused rather than ignored; the DOS switches (/F= and the rest) are
// StartUp's.
#pragma once
#include <cstdio>

// -1 when the launcher should start; otherwise the exit code, the answer
// written to out (help, version) or err (an unknown option, one line).
// The first of these arguments decides.
int AnswerLinuxOptions(int argc, char** argv, std::FILE* out, std::FILE* err);
