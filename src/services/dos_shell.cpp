#include "services/dos_shell.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/exec/exec.h"
#include "platform/text/text.h"
#include "platform/video/video.h"
#include "screen/status.h"
#include "state/globals.h"
#include "steps/run_command.h"

extern char** environ;

namespace {

// A prompt as the shells need it: lines of pieces, each literal text or the
// current directory.
struct PromptPiece {
  bool cwd;
  std::string text;  // UTF-8
};
using PromptLine = std::vector<PromptPiece>;

// DOS PROMPT codes to lines: CR LF and $_ break the line, $p is the
// directory, $g $l $b $q $$ are > < | = $; other codes show nothing, as on DOS.
std::vector<PromptLine> PromptLines(std::string_view dos) {
  std::vector<PromptLine> lines(1);
  std::string text;
  auto literal = [&] {
    if (!text.empty()) lines.back().push_back({false, Cp437ToUtf8(text)});
    text.clear();
  };
  for (size_t i = 0; i < dos.size(); ++i) {
    char c = dos[i];
    if (c == '\r' && i + 1 < dos.size() && dos[i + 1] == '\n') continue;
    if (c == '\n' || (c == '$' && i + 1 < dos.size() && dos[i + 1] == '_')) {
      literal();
      lines.emplace_back();
      if (c == '$') ++i;
      continue;
    }
    if (c != '$' || i + 1 == dos.size()) {
      text += c;
      continue;
    }
    switch (UpCase(uint8_t(dos[++i]))) {
      case 'P':
        literal();
        lines.back().push_back({true, ""});
        break;
      case 'G': text += '>'; break;
      case 'L': text += '<'; break;
      case 'B': text += '|'; break;
      case 'Q': text += '='; break;
      case '$': text += '$'; break;
      default: break;
    }
  }
  literal();
  return lines;
}

// Each piece in a shell's terms: how a literal is escaped, what the directory
// is, what joins the lines.
std::string Render(const std::vector<PromptLine>& lines, std::string (*escape)(const std::string&),
                   const std::string& cwd, const std::string& newline) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += newline;
    for (const PromptPiece& p : lines[i]) out += p.cwd ? cwd : escape(p.text);
  }
  return out;
}

// In bash's PS1 a backslash starts an escape, and $ and ` start expansions.
std::string BashEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '$' || c == '`') out += '\\';
    out += c;
  }
  return out;
}

std::string ZshEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '%') out += '%';
    out += c;
  }
  return out;
}

std::string Quoted(const std::string& s) { return ShellQuoted({s}); }

// Every spelling of EXIT but "exit" itself, which is the shell's own.
std::vector<std::string> ExitSpellings() {
  std::vector<std::string> out;
  for (int mask = 1; mask < 16; ++mask) {
    std::string w = "exit";
    for (int i = 0; i < 4; ++i)
      if (mask & (1 << i)) w[size_t(i)] = char(w[size_t(i)] - 'a' + 'A');
    out.push_back(w);
  }
  return out;
}

std::string ExitAliases() {
  std::string out = "alias";
  for (const std::string& w : ExitSpellings()) out += " " + w + "=exit";
  return out + "\n";
}

// bash reads this instead of ~/.bashrc: first the user's own, then our
// prompt, also after each PROMPT_COMMAND of theirs that sets PS1 anew.
std::string BashRc(const std::vector<PromptLine>& lines) {
  return "[ -f ~/.bashrc ] && . ~/.bashrc\n"
         "shopt -s promptvars\n"
         "__kestravo_prompt() { PS1=" +
         Quoted(Render(lines, BashEscaped, "$PWD", "\\n")) +
         "; }\n"
         "if [[ $(declare -p PROMPT_COMMAND 2>/dev/null) == 'declare -a'* ]]; then\n"
         "  PROMPT_COMMAND+=(__kestravo_prompt)\n"
         "else\n"
         "  PROMPT_COMMAND=\"${PROMPT_COMMAND:+$PROMPT_COMMAND\n}__kestravo_prompt\"\n"
         "fi\n"
         "__kestravo_prompt\n" +
         ExitAliases();
}

// Sets a variable back to what the launcher's environment held, or unsets it.
std::string RestoreVariable(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(name) + "=" + Quoted(v) + "\n" : std::string("unset ") + name + "\n";
}

// zsh finds these through ZDOTDIR: the user's .zshenv and .zshrc from where
// they would have been read, then our prompt, also after their precmd hooks.
std::string ZshEnv(const std::string& scratch) {
  return RestoreVariable("ZDOTDIR") +
         "[[ -f \"${ZDOTDIR:-$HOME}/.zshenv\" ]] && . \"${ZDOTDIR:-$HOME}/.zshenv\"\n"
         "__kestravo_zdotdir=${ZDOTDIR-} __kestravo_zdotdir_set=${ZDOTDIR+1}\n"
         "ZDOTDIR=" +
         Quoted(scratch) + "\n";
}

std::string ZshRc(const std::vector<PromptLine>& lines) {
  std::string prompt = Render(lines, ZshEscaped, "%/", "\n");
  return "if [[ -n $__kestravo_zdotdir_set ]]; then ZDOTDIR=$__kestravo_zdotdir; else unset ZDOTDIR; fi\n"
         "unset __kestravo_zdotdir __kestravo_zdotdir_set\n"
         "[[ -f \"${ZDOTDIR:-$HOME}/.zshrc\" ]] && . \"${ZDOTDIR:-$HOME}/.zshrc\"\n"
         "setopt prompt_percent\n"
         "__kestravo_prompt() { PROMPT=" +
         Quoted(prompt) +
         "; }\n"
         "precmd_functions+=(__kestravo_prompt)\n"
         "__kestravo_prompt\n" +
         ExitAliases();
}

// A POSIX shell reads the file that ENV names: first the user's own ENV file,
// then our prompt.
std::string PosixRc(const std::vector<PromptLine>& lines) {
  return RestoreVariable("ENV") +
         "if [ -n \"${ENV-}\" ]; then\n"
         "  eval \"__kestravo_env=\\\"$ENV\\\"\"\n"
         "  [ -r \"$__kestravo_env\" ] && . \"$__kestravo_env\"\n"
         "  unset __kestravo_env\n"
         "fi\n"
         "PS1=" +
         Quoted(Render(lines, BashEscaped, "$PWD", "\n")) + "\n" + ExitAliases();
}

// fish runs this after its configuration files.
std::string FishInit(const std::vector<PromptLine>& lines) {
  std::string out = "function fish_prompt\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    out += i + 1 < lines.size() ? "  echo " : "  echo -n ";
    std::string line;
    for (const PromptPiece& p : lines[i]) line += p.cwd ? std::string("$PWD") : FishQuoted(p.text);
    out += line.empty() ? "''" : line;
    out += "\n";
  }
  out += "end\n";
  for (const std::string& w : ExitSpellings()) out += "function " + w + "; exit $argv; end\n";
  return out;
}

bool IsPromptEntry(const char* entry) {
  std::string name;
  for (const char* c = entry; *c && *c != '='; ++c) name += *c;
  return UpperCase(name) == "PROMPT";
}

// The launcher's environment with every PROMPT entry removed, extra entries
// ("NAME=value") in place of their names, and PROMPT last.
std::vector<std::string> ShellEnvironment(std::string_view prompt, const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (IsPromptEntry(*e)) continue;
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& x : extra)
      if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  for (const std::string& x : extra) env.push_back(x);
  env.push_back("PROMPT=" + Cp437ToUtf8(prompt));
  return env;
}

}  // namespace

int16_t RunPromptedShell(std::string_view prompt) {
  std::string shell = InteractiveProcessor();
  ShellKind kind = ShellKindOf(shell);
  std::vector<PromptLine> lines = PromptLines(prompt);
  std::vector<std::string> argv = {shell}, extra;
  // The start-up files are read by the shell and removed by the launcher
  // once the shell has ended, through the directory it made and holds.
  ScratchDir scratch;
  bool made = (kind == ShellKind::Bash || kind == ShellKind::Zsh || kind == ShellKind::Posix) &&
              MakeScratchDir(scratch);
  const std::string& dir = scratch.path;
  switch (kind) {
    case ShellKind::Bash:
      if (made && WriteScratchFile(scratch, "bashrc", BashRc(lines)))
        argv = {shell, "--rcfile", dir + "/bashrc", "-i"};
      break;
    case ShellKind::Zsh:
      if (made && WriteScratchFile(scratch, ".zshenv", ZshEnv(dir)) &&
          WriteScratchFile(scratch, ".zshrc", ZshRc(lines))) {
        argv = {shell, "-i"};
        extra = {"ZDOTDIR=" + dir};
      }
      break;
    case ShellKind::Posix:
      if (made && WriteScratchFile(scratch, "shrc", PosixRc(lines))) {
        argv = {shell, "-i"};
        extra = {"ENV=" + dir + "/shrc"};
      }
      break;
    case ShellKind::Fish: argv = {shell, "-i", "-C", FishInit(lines)}; break;
    case ShellKind::Other: break;
  }
  int16_t result = RunHostProgram(argv, ShellEnvironment(prompt, extra));
  if (made) RemoveScratchDir(scratch, {"bashrc", ".zshenv", ".zshrc", "shrc"});
  return result;
}

void ShellToDos() {
  SetTextColor(kYellow);
  // Whole: a directory cut to a capacity would be another one.
  std::string before = CurrentDirText();
  SetWindow(1, 1, kScreenCols, kScreenRows);
  SetCursorShape(CursorShape::Block);
  ClearWindow();
  RunPromptedShell(kShellPrompt);  // whatever it gives, the main menu comes next
  // The child cannot move the launcher, but the directory may have gone meanwhile.
  if (!ChangeBackTo(before)) ChangeDosDir(HomeDir.view());
}
