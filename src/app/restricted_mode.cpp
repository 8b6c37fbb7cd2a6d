#include "app/restricted_mode.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "app/linux_options.h"
#include "app/restricted_env.h"
#include "app/startup.h"
#include "app/system_menu.h"
#include "data/config.h"
#include "data/record_kind.h"
#include "platform/console/terminal_modes.h"
#include "platform/dos/dos.h"
#include "platform/dos/files.h"
#include "platform/dos/restricted_search.h"
#include "platform/dos/trusted_path.h"
#include "platform/log/session_log.h"
#include "platform/text/text.h"
#include "state/globals.h"

#if !defined(KESTRAVO_SYSTEM_DIR) || !defined(KESTRAVO_RESTRICTED_PATH)
#error "the build fixes KESTRAVO_SYSTEM_DIR and KESTRAVO_RESTRICTED_PATH"
#endif

namespace {

constexpr const char* kAllowed = "/F=name /L=name /2 /E /N /D";

// What the checks found, for start-up and the end of the session.
struct Session {
  bool prepared = false;
  SystemMenu menu;
  uid_t owner = 0;
  std::string path;
} session;

std::string AllArguments(int argc, char** argv) {
  std::string out;
  for (int i = 1; i < argc; ++i) out += (i > 1 ? " " : "") + LogQuoted(argv[i]);
  return out;
}

RestrictedArguments Refusal(std::string message, std::string log) {
  RestrictedArguments r;
  r.outcome = RestrictedArguments::Refused;
  r.message = std::move(message);
  r.log = std::move(log);
  return r;
}

// An argument the mode has no place for; logged is the word as it came.
RestrictedArguments UnknownArgument(const std::string& argument, const std::string& logged,
                                    const std::string& all) {
  return Refusal(
      "'" + argument + "' is not accepted: this account's login is a menu (allowed: " + kAllowed + ")",
      "unknown argument " + LogQuoted(logged) + " (arguments: " + all + ")");
}

// A name that stays inside the menu directory: no directory part, no drive,
// no way up, not the home.
bool BareFileName(const std::string& name) {
  return name != "." && name.find_first_of("\\/:") == std::string::npos &&
         name.find("..") == std::string::npos && !StartsAtHome(name);
}

// Whether the account's shell in the password database is the file this
// process runs, told by the file, not by its name.
bool ShellIsThisExecutable(const char* argv0) {
  const struct passwd* pw = getpwuid(getuid());
  if (!pw || !pw->pw_shell || !pw->pw_shell[0]) return false;
  struct stat shell, self;
  if (stat(pw->pw_shell, &shell) != 0) return false;
  if (ExecutableStat(self)) return shell.st_dev == self.st_dev && shell.st_ino == self.st_ino;
  // Nothing tells which file runs: the names decide, on the safe side.
  const char* mine = argv0 ? std::strrchr(argv0, '/') : nullptr;
  const char* theirs = std::strrchr(pw->pw_shell, '/');
  return argv0 && std::strcmp(mine ? mine + 1 : argv0, theirs ? theirs + 1 : pw->pw_shell) == 0;
}

// A refused start: the message, the log line, status 1.
int Refuse(std::FILE* err, const std::string& message, const std::string& log) {
  std::fprintf(err, "kestravo: %s\n", message.c_str());
  std::fflush(err);
  SessionLogHost("refused start: " + log);
  return 1;
}

// What started the launcher may have left descriptors open: none of them
// reaches the menu's programs.
void KeepDescriptorsFromChildren() {
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  long max = sysconf(_SC_OPEN_MAX);
  for (int fd = 3; fd < (max > 0 && max < 65536 ? max : 65536); ++fd)
    if (int flags = fcntl(fd, F_GETFD); flags >= 0) (void)fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

const RestrictedPlaces& BuiltInRestrictedPlaces() {
  static const RestrictedPlaces places = {
      KESTRAVO_SYSTEM_DIR,
      KESTRAVO_RESTRICTED_PATH,
      {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"},
  };
  return places;
}

bool RestrictedStart(int argc, char** argv) {
  // No program name at all is no start a shell or a login makes: the safe side.
  if (argc < 1 || !argv[0] || argv[0][0] == '-') return true;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--restricted") == 0) return true;
  return ShellIsThisExecutable(argv[0]);
}

RestrictedArguments CheckRestrictedArguments(int argc, char** argv) {
  RestrictedArguments r;
  std::string all = AllArguments(argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--restricted") continue;
    if (a == "--help" || a == "-h" || a == "--version") {
      if (r.outcome == RestrictedArguments::Start)
        r.outcome = a == "--version" ? RestrictedArguments::Version : RestrictedArguments::Help;
      continue;
    }
    if (a == "-c")
      return Refusal("this account's login is a menu: commands (-c) are not run",
                     "-c " + LogQuoted(i + 1 < argc ? argv[i + 1] : "") + " (arguments: " + all + ")");
    if (a[0] == '-') return UnknownArgument(a, a, all);
    char* one[] = {argv[0], argv[i]};
    for (const std::string& word : DosArguments(2, one)) {
      CommandSwitch sw = SplitSwitch(word);
      std::string key = sw.Key.str(), value = sw.Value.str();
      bool file = key == "/F=" || key == "/L=";
      bool flag = (key == "/2" || key == "/E" || key == "/N" || key == "/D") && word.size() == 2;
      // A value longer than the switch holds would be cut into another name.
      bool whole = word.size() <= 3 + sw.Value.capacity;
      if (file && whole && BareFileName(value)) {
        (key == "/F=" ? r.menuFile : r.linkFile) = value;
      } else if (file) {
        return Refusal("/F= and /L= take the bare name of a file in the menu directory, not '" + a + "'",
                       "file name outside the menu directory " + LogQuoted(Cp437ToUtf8(word)) +
                           " (arguments: " + all + ")");
      } else if (!flag) {
        return UnknownArgument(a, Cp437ToUtf8(word), all);
      }
    }
  }
  return r;
}

int PrepareRestrictedSession(int argc, char** argv, const RestrictedPlaces& places, std::FILE* out,
                             std::FILE* err) {
  KeepDescriptorsFromChildren();
  OpenSessionLog();
  uid_t uid = getuid();
  const struct passwd* found = getpwuid(uid);
  // Copied: later look-ups may reuse the library's buffer.
  std::string user = found && found->pw_name ? found->pw_name : "uid " + std::to_string(uid);
  std::string home = found && found->pw_dir ? found->pw_dir : "";
  gid_t primary = found ? found->pw_gid : getgid();
  SetSessionLogUser(user);

  RestrictedArguments args = CheckRestrictedArguments(argc, argv);
  if (args.outcome == RestrictedArguments::Refused) return Refuse(err, args.message, args.log);
  if (args.outcome != RestrictedArguments::Start) {
    char* answer[] = {argv[0],
                      const_cast<char*>(args.outcome == RestrictedArguments::Help ? "--help" : "--version")};
    return AnswerLinuxOptions(2, answer, out, err);
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return Refuse(err, "this account's login is a menu, which needs a terminal", "no terminal");
  if (!found) return Refuse(err, "the account is not in the password database", "no password database entry");
  uid_t owner = 0;
  if (!ExecutableOwner(owner))
    return Refuse(err, "the launcher cannot tell its own file", "the executable cannot be told");
  if (uid != 0 && owner == uid)
    return Refuse(err, "the account owns the launcher's executable, so nothing it restricts holds",
                  "the account owns the executable");

  // The environment first: what the account gave must not reach anything else.
  RestrictedEnvironmentPlan plan{user, home, places.path, places.terminfoDirs, RefusingProgram()};
  BuiltEnvironment env = BuildRestrictedEnvironment(CurrentEnvironment(), plan);
  for (const std::string& name : env.dropped) SessionLogHost("environment: dropped " + LogQuoted(name));
  for (const std::string& name : env.replaced) SessionLogHost("environment: replaced " + LogQuoted(name));
  if (!ReplaceEnvironment(env.variables))
    return Refuse(err, "the environment cannot be set", "the environment cannot be set");
  if (EnvValue("TERM").empty())
    return Refuse(err, "the terminal's type (TERM) is unknown to the system",
                  "no terminal type the system knows");

  std::vector<gid_t> gids = AccountGroupIds(user.c_str(), primary);
  std::string why;
  if (!HomeHoldsNoSettingsOfTheAccount(home, uid, gids, why)) return Refuse(err, why, why);
  if (chdir(home.c_str()) != 0)
    return Refuse(err, "the home directory " + home + " cannot be entered", "the home cannot be entered");

  SystemMenu menu;
  if (!OpenSystemMenu(places.systemDir, GroupNames(gids), owner, menu, why)) return Refuse(err, why, why);
  // Every file the session will read is checked now, as it will be opened.
  std::vector<std::string> files = {args.menuFile.empty() ? kMenuItemKind.defaultFileName : args.menuFile,
                                    args.linkFile.empty() ? kLinkKind.defaultFileName : args.linkFile,
                                    kConfigFileName};
  if (!CheckSystemMenuFiles(menu, files, owner, why)) {
    CloseSystemMenu(menu);
    return Refuse(err, why, why);
  }

  session.prepared = true;
  session.menu = menu;
  session.owner = owner;
  session.path = places.path;
  const char* tty = ttyname(STDIN_FILENO);
  SessionLogHost("session start tty=" + LogQuoted(tty ? tty : "") +
                 " ssh_connection=" + LogQuoted(EnvValue("SSH_CONNECTION")) + " ssh_original_command=" +
                 LogQuoted(EnvValue("SSH_ORIGINAL_COMMAND")) + " menu=" + LogQuoted(menu.hostDir));
  // A hang-up ends the session by a signal: its line is ready for the handler.
  PrepareSignalEndLine("session end");
  SetEndingSignalNote(LogSignalEnd);
  return -1;
}

void RestrictedStartFailed(const std::string& reason) {
  if (session.prepared) SessionLogHost("refused start: " + reason);
}

void ApplyRestrictedSession() {
  if (!session.prepared) return;
  RestrictedMode = true;
  SystemMenuDir = session.menu.dosDir;
  SealDosFiles(session.menu.fd, session.menu.dosDir, session.owner);
  RestrictFileSearch(session.path, session.owner);
}

void PlaceSystemMenuFiles() {
  if (!RestrictedMode) return;
  // The switches gave bare names, or the defaults stand.
  MenuFileName = DosPathJoin(SystemMenuDir.view(), MenuFileName.view());
  LinkFileName = DosPathJoin(SystemMenuDir.view(), LinkFileName.view());
}

void EndRestrictedSession(int status) {
  if (!session.prepared) return;
  SetEndingSignalNote(nullptr);
  SessionLogHost("session end status=" + std::to_string(status));
}
