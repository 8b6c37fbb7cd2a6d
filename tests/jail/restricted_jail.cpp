// Runs a program the way restricted mode's tests need it, in a mount
// namespace of its own (so nothing outside the test sees a change): the
// system menu directory fixed at build time shows a directory of the test,
// /dev/log is a socket of the test, and the program may run as another
// account. The launcher itself has no way to move either: this is how the
// tests reach them. Needs root.
//
//   restricted_jail --scratch DIR [--menu DIR | --menu-link DIR | --menu-absent]
//                   [--menu-parent-mode OCTAL] [--log SOCKET] [--user NAME]
//                   [--home DIR] [--cwd DIR] [--leak-fd FILE] -- PROGRAM ARGV0 [ARGS...]
// --home shows DIR as the home the password database gives the account the
// program runs as (root's too, which a test must not touch); --leak-fd
// leaves FILE open for the program, as a careless parent would.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef KESTRAVO_SYSTEM_DIR
#error "the build gives KESTRAVO_SYSTEM_DIR"
#endif

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "restricted_jail: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(125);
}

std::string Parent(const std::string& path) {
  size_t cut = path.find_last_of('/');
  return cut == 0 ? std::string("/") : path.substr(0, cut);
}

std::string Base(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// dir gets a tmpfs of its own mode that shows what it held (each entry
// bound back from a copy of the old mount kept in the scratch directory), so
// that entries can be added, and dir's mode changed, in this namespace only.
// An entry named skip is left out.
void Shadow(const std::string& dir, const std::string& scratch, const std::string& skip) {
  std::string stash = scratch + "/stash-XXXXXX";
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) Fail("stat " + dir);
  if (!mkdtemp(stash.data())) Fail("mkdtemp " + stash);
  if (mount(dir.c_str(), stash.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) Fail("bind " + dir);
  char options[64];
  std::snprintf(options, sizeof options, "mode=%o,uid=0,gid=0", unsigned(st.st_mode & 07777));
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options) != 0) Fail("tmpfs on " + dir);
  DIR* d = opendir(stash.c_str());
  if (!d) Fail("opendir " + stash);
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || name == skip) continue;
    std::string from = stash + "/" + name, to = dir + "/" + name;
    // Other tests add and remove accounts meanwhile: what is gone by now
    // (useradd's passwd+, a lock file) is left out.
    struct stat es;
    if (lstat(from.c_str(), &es) != 0) {
      if (errno == ENOENT) continue;
      Fail("lstat " + from);
    }
    if (S_ISLNK(es.st_mode)) {
      char target[PATH_MAX];
      ssize_t len = readlink(from.c_str(), target, sizeof target - 1);
      if (len < 0 && errno == ENOENT) continue;
      if (len < 0) Fail("readlink " + from);
      target[len] = '\0';
      if (symlink(target, to.c_str()) != 0) Fail("symlink " + to);
      continue;
    }
    if (S_ISDIR(es.st_mode)) {
      if (mkdir(to.c_str(), es.st_mode & 07777) != 0) Fail("mkdir " + to);
    } else {
      int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) Fail("create " + to);
      close(fd);
    }
    if (mount(from.c_str(), to.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
      if (errno != ENOENT) Fail("bind " + from);
      if ((S_ISDIR(es.st_mode) ? rmdir(to.c_str()) : unlink(to.c_str())) != 0) Fail("remove " + to);
    }
  }
  closedir(d);
}

// The directories from the deepest one that exists down to path's parent:
// the existing one shadowed, the rest made (0755).
void MakeRoomFor(const std::string& path, const std::string& scratch) {
  std::vector<std::string> missing;
  std::string at = Parent(path);
  while (!Exists(at)) {
    missing.push_back(at);
    at = Parent(at);
  }
  Shadow(at, scratch, missing.empty() ? Base(path) : Base(missing.back()));
  for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    if (mkdir(it->c_str(), 0755) != 0) Fail("mkdir " + *it);
}

}  // namespace

int main(int argc, char** argv) {
  std::string scratch, menu, menuLink, logSocket, user, home, cwd, leak;
  bool menuAbsent = false;
  long parentMode = -1;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        errno = EINVAL;
        Fail(a + " wants a value");
      }
      return argv[++i];
    };
    if (a == "--") break;
    if (a == "--scratch")
      scratch = value();
    else if (a == "--menu")
      menu = value();
    else if (a == "--menu-link")
      menuLink = value();
    else if (a == "--menu-absent")
      menuAbsent = true;
    else if (a == "--menu-parent-mode")
      parentMode = std::strtol(value().c_str(), nullptr, 8);
    else if (a == "--log")
      logSocket = value();
    else if (a == "--user")
      user = value();
    else if (a == "--home")
      home = value();
    else if (a == "--cwd")
      cwd = value();
    else if (a == "--leak-fd")
      leak = value();
    else {
      errno = EINVAL;
      Fail("unknown option " + a);
    }
  }
  if (i + 2 >= argc || scratch.empty()) {
    errno = EINVAL;
    Fail("usage: --scratch DIR [options] -- PROGRAM ARGV0 [ARGS...]");
  }
  if (unshare(CLONE_NEWNS) != 0) Fail("unshare (the tests need root)");
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) Fail("private mounts");

  const std::string system = KESTRAVO_SYSTEM_DIR;
  if (!menu.empty() || !menuLink.empty() || menuAbsent || parentMode >= 0) {
    MakeRoomFor(system, scratch);
    if (!menu.empty()) {
      if (mkdir(system.c_str(), 0755) != 0) Fail("mkdir " + system);
      if (mount(menu.c_str(), system.c_str(), nullptr, MS_BIND, nullptr) != 0) Fail("bind " + menu);
    } else if (!menuLink.empty() && symlink(menuLink.c_str(), system.c_str()) != 0) {
      Fail("symlink " + system);
    }
    if (parentMode >= 0 && chmod(Parent(system).c_str(), mode_t(parentMode)) != 0) Fail("chmod parent");
  }
  if (!logSocket.empty()) {
    Shadow("/dev", scratch, "log");
    int fd = open("/dev/log", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) Fail("create /dev/log");
    close(fd);
    if (mount(logSocket.c_str(), "/dev/log", nullptr, MS_BIND, nullptr) != 0) Fail("bind the log socket");
  }
  if (!home.empty()) {
    const struct passwd* pw = user.empty() ? getpwuid(getuid()) : getpwnam(user.c_str());
    if (!pw) Fail("no account " + user);
    if (mount(home.c_str(), pw->pw_dir, nullptr, MS_BIND, nullptr) != 0)
      Fail("bind " + home + " over " + pw->pw_dir);
  }
  if (!user.empty()) {
    const struct passwd* pw = getpwnam(user.c_str());
    if (!pw) Fail("no account " + user);
    if (initgroups(user.c_str(), pw->pw_gid) != 0 || setgid(pw->pw_gid) != 0 || setuid(pw->pw_uid) != 0)
      Fail("becoming " + user);
  }
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) Fail("chdir " + cwd);
  if (!leak.empty() && open(leak.c_str(), O_RDONLY) < 0) Fail("open " + leak);
  std::vector<char*> args(argv + i + 2, argv + argc);  // ARGV0 and the arguments
  args.push_back(nullptr);
  execv(argv[i + 1], args.data());
  Fail(std::string("exec ") + argv[i + 1]);
}
