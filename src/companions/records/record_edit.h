// The user's editor over a private text file: what `edit` needs besides the
// records themselves.
#pragma once
#include <string>
#include <vector>

// $VISUAL, else $EDITOR, else vi, split into words (a program and its
// arguments; no shell).
std::vector<std::string> EditorCommand();

// A text file of our own for the editor: made new in $TMPDIR (else /tmp),
// mode 0600, never through a name that existed; removed when it goes.
struct EditorFile {
  std::string path;
  EditorFile() = default;
  EditorFile(const EditorFile&) = delete;
  EditorFile& operator=(const EditorFile&) = delete;
  ~EditorFile() { Remove(); }
  bool Make(const std::string& text, std::string& why);
  void Remove();
};

// Ctrl-C and Ctrl-\ belong to the editor while it runs; SIGTERM and SIGHUP
// are noted (unless they came ignored) so that the edit can clean up first.
void TakeEditSignals();
// The ending signal that arrived, or 0.
int EndSignal();
// Ends the process by that signal, as it would have without us.
[[noreturn]] void EndBySignal(int sig);

// Runs the editor on the file and waits for it. True when it ended with
// status 0; otherwise why says how it ended (not started, a status, a
// signal). An ending signal that reaches us meanwhile is passed on to the
// editor, which is waited for; EndSignal() then tells.
bool RunEditor(const std::vector<std::string>& command, const std::string& file, std::string& why);
