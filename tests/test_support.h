// Shared fixture of the flow tests: drive C: mounted on a private temporary
// directory (also the current directory), a fresh screen, the scripted
// console, and the launcher's globals at their start values.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kept_environment.h"
#include "platform/console/scripted_console.h"
#include "test_dir.h"

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Host path of a path relative to the root of drive C:.
  std::string Host(const std::string& rel) const { return root_ + "/" + rel; }
  void WriteFile(const std::string& rel, const std::string& bytes, int mode = 0644);
  std::string ReadFile(const std::string& rel) const;
  bool Exists(const std::string& rel) const;
  void MakeDir(const std::string& rel);
  // An executable /bin/sh script.
  void MakeScript(const std::string& rel, const std::string& body);
  // Changes the host current directory to a path under C:.
  void Cd(const std::string& rel);

  ScriptedConsole console;
  std::string root_;  // host directory of C:\ (no trailing slash)

 private:
  std::unique_ptr<TestDir> scratch_;
  std::string oldCwd_;
  // PATH, HOME and XDG_CONFIG_HOME as they were: a test's home is C:\HOME, not made.
  KeptEnvironment env_;
};
