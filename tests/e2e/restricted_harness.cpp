/*
 * Gives end-to-end tests their surroundings: a datagram socket that gathers log lines, programs
 * run with their output caught, throwaway accounts and groups, and files written with a set mode.
 * Accounts, groups and records all go through RunPiped, so a refusal reaches the test as the
 * tool's own standard error. JailedLauncherTest::SetUp builds the scratch directory and opens the
 * log socket first; the fixture's command lines then name paths inside that directory. The screen
 * helpers at the end send keys and wait for the drawing to settle before a test looks or types
 * again.
 */
#include "e2e/restricted_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

// Names unique to this test process, so that tests running side by side
// never share an account.
std::string UniqueName(const std::string& tag) { return "kr" + tag + std::to_string(getpid() % 1000000); }

}  // namespace

// Success shows only in fd_: when the path does not fit sun_path with its closing NUL, or bind or
// chmod fails, fd_ stays -1, ok() is false and no thread runs.
LogSocket::LogSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (fd >= 0 && path.size() < sizeof addr.sun_path &&
      bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && chmod(path.c_str(), 0666) == 0) {
    // Set before the thread starts, because Read() copies fd_ into its pollfd once.
    fd_ = fd;
    reader_ = std::thread([this] { Read(); });
  } else if (fd >= 0) {
    close(fd);
  }
}

LogSocket::~LogSocket() {
  // The order matters: the flag lets the reader leave its loop, join waits for that, and only then
  // may the descriptor it polls be closed.
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  if (fd_ >= 0) close(fd_);
}

void LogSocket::Read() {
  pollfd p = {fd_, POLLIN, 0};
  while (!stop_) {
    // The 50 ms limit is what lets the loop see stop_ when no datagram comes, so the destructor
    // waits about that long at most.
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[8192];
    // One recv takes one datagram, which becomes one entry in lines_; bytes past 8192 are cut off.
    ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) continue;
    std::string line(buf, size_t(n));
    while (!line.empty() && (line.back() == '\0' || line.back() == '\n')) line.pop_back();
    std::lock_guard<std::mutex> hold(mutex_);
    lines_.push_back(line);
  }
}

std::vector<std::string> LogSocket::Lines() {
  std::lock_guard<std::mutex> hold(mutex_);
  return lines_;
}

// Searches a fresh copy of the lines every 20 ms. All parts must be in the same line, in any
// order. A caller passes Lines().size() taken before its action as from, so that older lines
// cannot match.
std::string LogSocket::WaitFor(const std::vector<std::string>& parts, int timeoutMs, size_t from) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    std::vector<std::string> lines = Lines();
    for (size_t i = from; i < lines.size(); ++i) {
      bool all = true;
      for (const std::string& part : parts) all = all && lines[i].find(part) != std::string::npos;
      if (all) return lines[i];
    }
    // Tested after the search, so even a timeout of 0 looks once.
    if (MsLeft(deadline) == 0) return std::string();
    usleep(20000);
  }
}

std::string LogSocket::All() {
  std::string out;
  for (const std::string& l : Lines()) out += l + "\n";
  return out;
}

// Forks, then reads both pipes in one poll loop, so a child that fills one of them is not held up
// while the other is read. Both streams must reach their end within 30 seconds for status to be
// set.
PipedRun RunPiped(const std::vector<std::string>& argv, const std::string& cwd) {
  PipedRun run;
  int out[2], err[2];
  if (argv.empty() || pipe2(out, O_CLOEXEC) != 0) return run;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    // The copies made by dup2 on 0, 1 and 2 stay open across exec, while the O_CLOEXEC originals
    // close there.
    if (null < 0 || dup2(null, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) _exit(126);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // No PATH search is done, so argv[0] must be a path; a failed exec shows up as status 127.
    execv(args[0], args.data());
    _exit(127);
  }
  // While the parent held these write ends, its reads would never meet end of file.
  close(out[1]);
  close(err[1]);
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&run.out, &run.err};
  int pending = 2;
  while (pid > 0 && pending > 0 && MsLeft(deadline) > 0) {
    if (poll(p, 2, MsLeft(deadline)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(p[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, size_t(n));
      } else {
        close(p[i].fd);
        // poll skips a negative descriptor, so the finished stream drops out while the other is
        // still read.
        p[i].fd = -1;
        --pending;
      }
    }
  }
  for (pollfd& q : p)
    if (q.fd >= 0) close(q.fd);
  if (pid < 0) return run;
  // A stream still open counts as not ended, even if it is a descendant that holds it.
  if (pending > 0) kill(pid, SIGKILL);  // it did not end in time
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status) && pending == 0) run.status = WEXITSTATUS(status);
  return run;
}

TempGroup::TempGroup(const std::string& tag) : name_(UniqueName(tag)) {
  PipedRun r = RunPiped({"/usr/sbin/groupadd", name_});
  made_ = r.status == 0;
  if (!made_) error_ = "groupadd " + name_ + ": " + r.err;
}

TempGroup::~TempGroup() {
  // Only a group this object made is deleted, never one whose groupadd was refused.
  if (made_) (void)RunPiped({"/usr/sbin/groupdel", name_});
}

TempAccount::TempAccount(const std::string& tag, const std::string& home, const std::string& shell,
                         const std::vector<std::string>& groups)
    : name_(UniqueName(tag)) {
  std::vector<std::string> argv = {"/usr/sbin/useradd", "-M", "-U", "-d", home, "-s", shell};
  std::string list;
  // Groups "a" and "b" become "a,b", the single argument -G takes.
  for (const std::string& g : groups) list += (list.empty() ? "" : ",") + g;
  if (!list.empty()) argv.insert(argv.end(), {"-G", list});
  argv.push_back(name_);
  PipedRun r = RunPiped(argv);
  // The ids come from the password database, so made_ also means that the new account can be
  // looked up.
  const struct passwd* pw = r.status == 0 ? getpwnam(name_.c_str()) : nullptr;
  made_ = pw != nullptr;
  if (pw) {
    uid_ = pw->pw_uid;
    gid_ = pw->pw_gid;
  } else {
    error_ = "useradd " + name_ + ": " + (r.status == 0 ? "not in the password database" : r.err);
  }
}

TempAccount::~TempAccount() {
  if (made_) (void)RunPiped({"/usr/sbin/userdel", name_});
}

bool TempAccount::SetShell(const std::string& shell) {
  PipedRun r = RunPiped({"/usr/sbin/usermod", "-s", shell, name_});
  if (r.status != 0) error_ = "usermod " + name_ + ": " + r.err;
  return r.status == 0;
}

std::string AddRecord(const std::string& file, const std::vector<std::string>& fields,
                      const std::string& kind) {
  std::vector<std::string> argv = {KESTRAVO_RECORDS_BIN, "--kind", kind, "add", file};
  argv.insert(argv.end(), fields.begin(), fields.end());
  PipedRun r = RunPiped(argv);
  if (r.status != 0) return "kestravo-records add " + file + ": " + r.err;
  if (chmod(file.c_str(), 0644) != 0) return "chmod " + file + ": " + std::strerror(errno);
  return std::string();
}

bool WriteFileMode(const std::string& path, const std::string& bytes, mode_t mode) {
  // O_EXCL makes an existing path a failure, so a test cannot overwrite a file by writing it
  // twice.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  // fchmod sets the exact mode whatever the umask; it stands before "&& ok" so that it runs even
  // after a short write.
  ok = fchmod(fd, mode) == 0 && ok;
  return close(fd) == 0 && ok;
}

std::string ReadWholeFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::string Dos(const std::string& host) {
  std::string out = "C:";
  // "/tmp/a-1" becomes "C:\TMP\A-1". The cast keeps bytes above 127 in the range toupper accepts.
  for (char c : host) out += c == '/' ? '\\' : char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void JailedLauncherTest::SetUp() {
  ASSERT_TRUE(scratch_.made());
  dir_ = scratch_.path();
  // Other accounts must reach what is in it; it stays root's alone.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  for (const char* sub : {"menu", "work", "progs", "home", "mnt"})
    ASSERT_EQ(mkdir(Path(sub).c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("marks").c_str(), 0777), 0);
  // mkdir's mode is cut by the umask; under 022 it would leave 0755, and other accounts could not
  // leave marks.
  ASSERT_EQ(chmod(Path("marks").c_str(), 0777), 0);
  log_ = std::make_unique<LogSocket>(Path("log.sock"));
  ASSERT_TRUE(log_->ok());
  menuOption_ = {"--menu", Path("menu")};
}

void JailedLauncherTest::MarkingProgram(const std::string& path, const std::string& mark, mode_t mode) {
  ASSERT_TRUE(WriteFileMode(path, "#!/bin/sh\necho $$ > " + Path("marks/" + mark) + "\n", mode)) << path;
}

std::vector<std::string> JailedLauncherTest::Marks() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(Path("marks")))
    names.push_back(e.path().filename());
  // Directory order is unspecified; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

void JailedLauncherTest::Item(const std::string& file, const std::vector<std::string>& fields,
                              const std::string& kind) {
  // A failed ASSERT here ends only Item(), not the test that called it.
  std::string error = AddRecord(file, fields, kind);
  ASSERT_TRUE(error.empty()) << error;
}

std::vector<std::string> JailedLauncherTest::Jailed(const std::string& argv0,
                                                    const std::vector<std::string>& args,
                                                    const std::vector<std::string>& options) const {
  // What stands before "--" is for the jail: menuOption_, then the caller's options. After it come
  // the launcher's path, the argv[0] it is to see, and its arguments.
  std::vector<std::string> argv = {RESTRICTED_JAIL_BIN, "--scratch", Path("mnt"), "--log", Path("log.sock")};
  argv.insert(argv.end(), menuOption_.begin(), menuOption_.end());
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"--", KESTRAVO_BIN, argv0});
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

PtyOptions JailedLauncherTest::Launcher(const std::string& argv0, const std::vector<std::string>& args,
                                        const std::vector<std::string>& options,
                                        const std::vector<std::string>& env) const {
  PtyOptions o;
  std::vector<std::string> argv = Jailed(argv0, args, options);
  o.program = argv[0];
  o.args.assign(argv.begin() + 1, argv.end());
  o.cwd = Path("work");
  o.env = env;
  return o;
}

void JailedLauncherTest::Start(PtySession& s, const PtyOptions& o) {
  std::string error;
  ASSERT_TRUE(StartProgram(s, o, error)) << error;
}

bool JailedLauncherTest::Shows(PtySession& s, const std::string& text) {
  // Waiting for quiet after the text appears keeps a test from reading a half-drawn screen.
  return WaitUntil(s, [&] { return Has(ScreenDump(s), text); }) && WaitForQuiet(s);
}

bool JailedLauncherTest::Gone(PtySession& s, const std::string& text) {
  return WaitUntil(s, [&] { return !Has(ScreenDump(s), text); }) && WaitForQuiet(s);
}

// Expects a list on the screen: the first Esc must bring up the main menu, and two more, each sent
// after the output has settled, must end the session.
void JailedLauncherTest::Quit(PtySession& s) {
  SendBytes(s, TermKey::Esc);
  ASSERT_TRUE(WaitUntil(s, [&] { return Has(ScreenDump(s), "Kestravo Main Menu"); })) << ScreenDump(s);
  WaitForQuiet(s);
  SendBytes(s, TermKey::Esc);
  WaitForQuiet(s);
  SendBytes(s, TermKey::Esc);
  ASSERT_TRUE(WaitForExit(s)) << ScreenDump(s);
  EXPECT_EQ(ExitCode(s), 0);
}

// Home goes to the first item, so n counts from zero: 2 sends two steps and chooses the third.
void JailedLauncherTest::Choose(PtySession& s, int n, const char* step) {
  SendBytes(s, "\x1b[H");
  WaitForQuiet(s, 50);
  for (int i = 0; i < n; ++i) {
    SendBytes(s, step);
    WaitForQuiet(s, 50);
  }
  SendBytes(s, TermKey::Enter);
}
