/*
 * Gives a test a C: drive of its own and puts the process back afterwards. SetUp makes the scratch
 * directory, mounts it and enters it, then sets the environment, screen, globals and console;
 * TearDown undoes what would reach the next test. The file helpers go through Host and so need
 * root_, which SetUp fills in.
 */
#include "test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/dos/dos.h"
#include "platform/dos/search.h"
#include "platform/video/video.h"
#include "screen/window.h"
#include "state/globals.h"

namespace {
void FailOnEmptyQueue(const std::string& dump) {
  ADD_FAILURE() << "waited for a key with none left in the script\n" << dump;
}
}  // namespace

void LauncherTest::SetUp() {
  char buf[4096];
  oldCwd_ = getcwd(buf, sizeof buf) ? buf : "/";
  scratch_ = std::make_unique<TestDir>("kestravo-test");
  ASSERT_TRUE(scratch_->made());
  root_ = scratch_->path() + "/c";
  ASSERT_EQ(mkdir(root_.c_str(), 0755), 0);
  MountDriveC(root_);
  ASSERT_EQ(chdir(root_.c_str()), 0);
  SetLauncherDir("C:\\LAUNCHER");
  env_.Keep("PATH");
  env_.Set("HOME", Host("HOME"));
  env_.Set("XDG_CONFIG_HOME", nullptr);
  ResetVideo();
  ResetGlobals();
  console.onEmpty = FailOnEmptyQueue;
  SetConsole(&console);
}

void LauncherTest::TearDown() {
  ResetGlobals();  // nothing a test left open or set reaches the next
  SetConsole(nullptr);
  env_.Restore();
  // The process leaves the scratch tree and C: is mounted elsewhere before the tree is deleted, so
  // neither is left pointing at a removed directory.
  if (chdir(oldCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << oldCwd_;
  MountDriveC("/");
  scratch_.reset();
}

void LauncherTest::WriteFile(const std::string& rel, const std::string& bytes, int mode) {
  std::ofstream out(Host(rel), std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out) << rel;
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  // The stream creates the file with the umask applied; chmod then gives exactly the mode asked
  // for, so 0775 keeps its group write bit under a umask of 022.
  ASSERT_EQ(chmod(Host(rel).c_str(), mode_t(mode)), 0);
}

// A file that cannot be opened reads as an empty string, so a test that must tell missing from
// empty asks Exists as well.
std::string LauncherTest::ReadFile(const std::string& rel) const {
  std::ifstream in(Host(rel), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool LauncherTest::Exists(const std::string& rel) const {
  struct stat st;
  return stat(Host(rel).c_str(), &st) == 0;
}

void LauncherTest::MakeDir(const std::string& rel) { ASSERT_EQ(mkdir(Host(rel).c_str(), 0755), 0) << rel; }

void LauncherTest::MakeScript(const std::string& rel, const std::string& body) {
  WriteFile(rel, "#!/bin/sh\n" + body, 0755);
}

void LauncherTest::Cd(const std::string& rel) { ASSERT_EQ(chdir(Host(rel).c_str()), 0) << rel; }
