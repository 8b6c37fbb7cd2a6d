// Restricted mode's process rules, each checked in a child process that
// switched them on, so that the test process keeps its own core limit,
// signals and children: no core, no stop, and nothing a program leaves
// behind outlives it, wherever it went.
#include "platform/exec/hardening.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "forked_child.h"
#include "platform/console/console.h"
#include "platform/exec/exec.h"
#include "platform/exec/spawn.h"
#include "process_state.h"
#include "test_support.h"

namespace {

// What check says, run in a child process once the rules are on; its own
// failure to switch them on, or a stop, is said instead.
std::string InHardenedChild(const std::function<std::string()>& check) {
  ChildSaid said = InForkedChild([&] {
    std::string error;
    return HardenProcessForRestrictedMode(error) ? check() : "not hardened: " + error;
  });
  return said.stopped ? "stopped" : said.text;
}

std::vector<pid_t> Pids(const std::string& path) {
  std::ifstream in(path);
  std::vector<pid_t> pids;
  for (pid_t p; in >> p;) pids.push_back(p);
  return pids;
}

using Hardening = LauncherTest;

TEST_F(Hardening, NoCoreNoDumpNoStopForTheLauncherAndTheDefaultsForItsChildren) {
  MakeScript("child",
             "ulimit -c > '" + Host("out") + "'\nkill -TSTP $$\necho back >> '" + Host("out") + "'\n");
  std::string said = InHardenedChild([this] {
    std::ostringstream out;
    rlimit core;
    getrlimit(RLIMIT_CORE, &core);
    int subreaper = 0;
    prctl(PR_GET_CHILD_SUBREAPER, &subreaper, 0, 0, 0);
    out << "core " << core.rlim_cur << "/" << core.rlim_max << ", dumpable "
        << prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) << ", subreaper " << subreaper << ",";
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
      struct sigaction now;
      sigaction(sig, nullptr, &now);
      out << (now.sa_handler == SIG_IGN ? " ignored" : " caught");
      raise(sig);  // a stop here is seen by the test
    }
    rlimit more = {RLIM_INFINITY, RLIM_INFINITY};
    out << ", raised again: " << (setrlimit(RLIMIT_CORE, &more) == 0 ? "yes" : "no");
    out << ", rules: " << EndLeftoversAfterChild << FlushInputBeforePrompts;
    RunHostProgram({Host("child")}, {});
    std::ifstream in(Host("out"));
    out << ", child: " << std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return out.str();
  });
  EXPECT_EQ(said,
            "core 0/0, dumpable 0, subreaper 1, ignored ignored ignored, raised again: no, rules: 11, "
            "child: 0\nback\n");
}

// Each program leaves a process behind that writes its pid to C:\PIDS; it
// survives in normal mode (whose runs stay as they were) and is gone as
// soon as the run has returned in restricted mode, however it hid: in the
// group, deaf to SIGTERM, stopped, in a session of its own, orphaned at
// once. The program's own end is still the one reported.
TEST_F(Hardening, WhatAChildLeavesBehindEndsWithIt) {
  const std::string pids = Host("PIDS");
  // Each leaver writes its own pid once it is ready; the program waits for
  // them all before it ends.
  auto leaving = [&](const std::string& starts, size_t n) {
    return starts + "\nuntil [ \"$(cat '" + pids + "' 2>/dev/null | wc -l)\" -ge " + std::to_string(n) +
           " ]; do sleep 0.01; done\nexit 3\n";
  };
  const std::string ready = "echo $$ >> \"$0\"; exec sleep 300' '" + pids + "'";
  struct Case {
    const char* what;
    std::string script;
    size_t left;  // processes it leaves
  } cases[] = {
      {"in the group", leaving("sh -c '" + ready + " &", 1), 1},
      {"deaf to SIGTERM and SIGHUP", leaving("sh -c 'trap \"\" TERM HUP; " + ready + " &", 1), 1},
      // In a session of its own: a stopped process in the group itself gets
      // the kernel's SIGHUP once the group is orphaned.
      {"stopped",
       leaving("setsid sh -c 'echo $$ >> \"$0\"; kill -STOP $$; exec sleep 300' '" + pids + "' &", 1), 1},
      {"in a session of its own", leaving("setsid sh -c '" + ready + " &", 1), 1},
      {"orphaned at once, with a child, deaf",
       leaving("(setsid sh -c 'trap \"\" TERM; sleep 300 & echo $! >> \"$0\"; " + ready + " &)", 2), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeScript("leaver", c.script);
    for (bool restricted : {false, true}) {
      std::remove(pids.c_str());
      if (!restricted) {
        ASSERT_EQ(RunHostProgram({Host("leaver")}, {}), 0);
        EXPECT_EQ(LastChildEnd().status, 3);
        std::vector<pid_t> left = Pids(pids);
        ASSERT_EQ(left.size(), c.left);
        for (pid_t p : left) {
          EXPECT_TRUE(Alive(p)) << p;
          kill(p, SIGKILL);
        }
        continue;
      }
      std::string said = InHardenedChild([&] {
        int16_t started = RunHostProgram({Host("leaver")}, {});
        std::string out = "started " + std::to_string(started) + ", status " +
                          std::to_string(LastChildEnd().status) + ", left " +
                          std::to_string(Pids(pids).size()) + ", alive:";
        for (pid_t p : Pids(pids))
          if (Alive(p)) out += " " + std::to_string(p);
        return out;
      });
      EXPECT_EQ(said, "started 0, status 3, left " + std::to_string(c.left) + ", alive:");
      for (pid_t p : Pids(pids)) kill(p, SIGKILL);  // should the case fail: nothing stays
    }
  }
}

}  // namespace
