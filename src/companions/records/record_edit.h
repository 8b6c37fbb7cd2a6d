// The user's editor over a private text file: what `edit` needs besides the
// records themselves.
#pragma once
#include <string>
#include <vector>

// $VISUAL, else $EDITOR, else vi, split into words (a program and its
// arguments; no shell).
std::vector<std::string> EditorCommand();

// A text file of our own for the editor: made new in $TMPDIR when that is
// an absolute path (else /tmp), mode 0600, never through a name that existed;
// removed when it goes unless kept.
struct EditorFile {
  std::string path;
  EditorFile() = default;
  EditorFile(const EditorFile&) = delete;
  EditorFile& operator=(const EditorFile&) = delete;
  ~EditorFile() { Remove(); }
  // A new file with the text, which then takes the place of the one before
  // (removed only once the new one is written).
  bool Make(const std::string& text, std::string& why);
  void Remove();
  // Leaves the file where it is, for the user: its path.
  std::string Keep();
};

// Runs the editor on the file and waits for it. True when it ended with
// status 0; otherwise why says how it ended (not started, a status, a
// signal). An ending signal that reaches us meanwhile is passed on to the
// editor, which is waited for; EndSignal() then tells. The caller leaves
// Ctrl-C to the editor meanwhile (LeaveInterruptsToEditor).
bool RunEditor(const std::vector<std::string>& command, const std::string& file, std::string& why);
