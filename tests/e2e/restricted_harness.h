// What restricted mode's end-to-end tests need besides the pseudo-terminal:
// the log socket the jail puts over /dev/log, runs without a terminal,
// throwaway accounts and groups, record files written by kestravo-records
// as a site would, and the fixture that starts the launcher through the jail.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_harness.h"
#include "test_dir.h"

// A datagram socket at path that the launcher's syslog lines reach (the jail
// binds it over /dev/log); anyone may send to it. It is read all the time,
// as a log daemon reads: a full socket would hold the sender up.
class LogSocket {
 public:
  explicit LogSocket(const std::string& path);
  ~LogSocket();
  LogSocket(const LogSocket&) = delete;
  LogSocket& operator=(const LogSocket&) = delete;
  bool ok() const { return fd_ >= 0; }
  // Every line received so far.
  std::vector<std::string> Lines();
  // Waits (bounded) until a line from the from-th on holds every part; that
  // line, or empty.
  std::string WaitFor(const std::vector<std::string>& parts, int timeoutMs = 10000, size_t from = 0);
  // Every line so far, for failure messages.
  std::string All();

 private:
  void Read();
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::thread reader_;
};

// A program run to its end without a terminal: standard input from
// /dev/null, standard output and error each caught.
struct PipedRun {
  int status = -1;  // the exit code; -1 when a signal ended it or it did not end in time
  std::string out, err;
};
PipedRun RunPiped(const std::vector<std::string>& argv, const std::string& cwd = "");

// A group or an account made for one test and removed at its end (as root,
// with groupadd/useradd). made() false with error when the system refused.
class TempGroup {
 public:
  explicit TempGroup(const std::string& tag);
  ~TempGroup();
  TempGroup(const TempGroup&) = delete;
  TempGroup& operator=(const TempGroup&) = delete;
  bool made() const { return made_; }
  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }

 private:
  std::string name_, error_;
  bool made_ = false;
};

class TempAccount {
 public:
  // An account whose home and shell are these, with a group of its own name
  // as its primary group and the groups given besides.
  TempAccount(const std::string& tag, const std::string& home, const std::string& shell,
              const std::vector<std::string>& groups = {});
  ~TempAccount();
  TempAccount(const TempAccount&) = delete;
  TempAccount& operator=(const TempAccount&) = delete;
  bool made() const { return made_; }
  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }
  // usermod -s: false with error when refused.
  bool SetShell(const std::string& shell);

 private:
  std::string name_, error_;
  bool made_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// kestravo-records --kind KIND add FILE FIELD=VALUE...; then the file
// readable by all, as a system menu must be. Empty on success, else what
// went wrong.
std::string AddRecord(const std::string& file, const std::vector<std::string>& fields,
                      const std::string& kind = "menu");
// Writes a file whole, with that mode; false on any failure.
bool WriteFileMode(const std::string& path, const std::string& bytes, mode_t mode);
std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);

// A host path as a record names it: C:\TMP\KRE2E-AB12CD\PROGS.
std::string Dos(const std::string& host);
bool Has(const std::string& text, const std::string& part);

// The launcher run by restricted_jail, in a scratch directory of the test:
// menu (what the jail shows as the system menu directory), work (the
// current directory), progs (programs), home, marks (where programs leave
// their marks, writable by all), mnt (the jail's), and the log socket.
class JailedLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override;

  std::string Path(const std::string& rel) const { return dir_ + "/" + rel; }
  // A program of the test: a script that leaves a mark named after it.
  void MarkingProgram(const std::string& path, const std::string& mark, mode_t mode = 0755);
  // The marks left so far, by name.
  std::vector<std::string> Marks() const;
  void Item(const std::string& file, const std::vector<std::string>& fields,
            const std::string& kind = "menu");

  // The jail's command line: the menu and the log in place, then the launcher.
  std::vector<std::string> Jailed(const std::string& argv0, const std::vector<std::string>& args,
                                  const std::vector<std::string>& options = {}) const;
  // That command line on a pseudo-terminal, in work.
  PtyOptions Launcher(const std::string& argv0, const std::vector<std::string>& args = {},
                      const std::vector<std::string>& options = {},
                      const std::vector<std::string>& env = {}) const;
  void Start(PtySession& s, const PtyOptions& o);
  void Start(PtySession& s, const std::string& argv0, const std::vector<std::string>& args = {},
             const std::vector<std::string>& options = {}, const std::vector<std::string>& env = {}) {
    Start(s, Launcher(argv0, args, options, env));
  }
  // The text is on the screen, drawn whole; or gone from it.
  static bool Shows(PtySession& s, const std::string& text);
  static bool Gone(PtySession& s, const std::string& text);
  // The first list is up and drawn whole.
  static bool ListUp(PtySession& s, const std::string& header = "RUN MENU") { return Shows(s, header); }
  // Esc to the main menu, Esc again: the session ends with status 0.
  static void Quit(PtySession& s);
  // The item n steps after the first, chosen.
  static void Choose(PtySession& s, int n, const char* step = TermKey::Down);

  TestDir scratch_{"kre2e"};
  std::string dir_;
  std::unique_ptr<LogSocket> log_;
  std::vector<std::string> menuOption_;
};
