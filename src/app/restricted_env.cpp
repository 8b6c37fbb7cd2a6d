/*
 * Turns the variables a process was given into a fresh, restricted set and installs it.
 * CurrentEnvironment copies the variables out, BuildRestrictedEnvironment sorts the copies into
 * kept, dropped and replaced ones using the plan, and ReplaceEnvironment clears the process's
 * environment and sets the result. The copies must be taken before that clearing, because it
 * discards what they came from.
 */
#include "app/restricted_env.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace {

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// At least one character must follow the prefix of length from: "LC_ALL" passes with from 3, "LC_"
// alone and "LC_all" do not.
bool UpperWord(const std::string& s, size_t from) {
  if (s.size() <= from) return false;
  for (size_t i = from; i < s.size(); ++i)
    if (!((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= '0' && s[i] <= '9') || s[i] == '_')) return false;
  return true;
}

bool IsLocaleName(const std::string& name) {
  return name == "LANG" || (name.starts_with("LC_") && UpperWord(name, 3));
}
bool IsSshName(const std::string& name) { return name.starts_with("SSH_") && UpperWord(name, 4); }

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool SystemTerminfoHas(const std::string& term, const std::vector<std::string>& dirs) {
  // The name becomes part of a path below, so a leading dot, which would admit "." and "..", is
  // refused like a slash.
  if (term.empty() || term.size() > 128 || term[0] == '.') return false;
  for (char c : term)
    if (c == '/' || static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F)
      return false;
  char hex[3];
  // For "xterm" the two places tried in each directory are x/xterm and 78/xterm.
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& dir : dirs)
    if (IsRegularFile(dir + "/" + term[0] + "/" + term) || IsRegularFile(dir + "/" + hex + "/" + term))
      return true;
  return false;
}

std::string RefusingProgram() {
  const char* nologin = "/usr/sbin/nologin";
  return IsRegularFile(nologin) && access(nologin, X_OK) == 0 ? nologin : "/bin/false";
}

BuiltEnvironment BuildRestrictedEnvironment(const std::vector<std::string>& given,
                                            const RestrictedEnvironmentPlan& plan) {
  const std::pair<const char*, std::string> set[] = {
      {"HOME", plan.home},      {"USER", plan.user},     {"LOGNAME", plan.user},
      {"PATH", plan.path},      {"SHELL", plan.refuser}, {"EDITOR", plan.refuser},
      {"VISUAL", plan.refuser}, {"LESSSECURE", "1"},     {"SYSTEMD_PAGERSECURE", "1"},
  };
  BuiltEnvironment env;
  for (const auto& [name, value] : set) env.variables.push_back(std::string(name) + "=" + value);
  std::vector<std::string> seen;
  for (const std::string& entry : given) {
    std::string name = NameOf(entry);
    // A repeated name counts once: after TERM=xterm, a second TERM lands in dropped even if its
    // own value would pass.
    bool first = true;
    for (const std::string& s : seen) first = first && s != name;
    seen.push_back(name);
    size_t eq = entry.find('=');
    std::string value = eq == std::string::npos ? std::string() : entry.substr(eq + 1);
    const std::string* fixed = nullptr;
    for (const auto& [setName, setValue] : set)
      if (name == setName) fixed = &setValue;
    if (fixed) {
      // A set name is reported when its first entry has another value or no "=" at all; an equal
      // value and later repeats pass silently.
      if (first && (eq == std::string::npos || value != *fixed)) env.replaced.push_back(name);
      continue;
    }
    bool keep = first && eq != std::string::npos &&
                ((name == "TERM" && SystemTerminfoHas(value, plan.terminfoDirs)) ||
                 (IsLocaleName(name) && value.find('/') == std::string::npos) || IsSshName(name));
    if (keep)
      env.variables.push_back(entry);
    else
      env.dropped.push_back(name);
  }
  return env;
}

bool ReplaceEnvironment(const std::vector<std::string>& variables) {
  // A false return after this point leaves the environment cleared or partly filled, so the caller
  // must not carry on with it.
  if (clearenv() != 0) return false;
  for (const std::string& v : variables) {
    // The first "=" ends the name, so a value may itself contain "=".
    size_t eq = v.find('=');
    if (eq == std::string::npos || setenv(v.substr(0, eq).c_str(), v.c_str() + eq + 1, 1) != 0) return false;
  }
  return true;
}

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) out.push_back(*e);
  return out;
}
