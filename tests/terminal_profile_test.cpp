#include "platform/console/terminal_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kept_environment.h"

namespace {

const char* const kNames[] = {"NO_COLOR", "STY", "KESTRAVO_MOUSE", "SSH_CONNECTION", "SSH_TTY"};

}  // namespace

// Each quirk the environment brings, and whether mouse reporting goes on
// with it where the terminal type sends mouse reports: an empty value says
// nothing, and the user's word on the mouse goes over GNU screen's rule.
TEST(TerminalProfile, EnvironmentGivesEachQuirk) {
  // The variables the profile reads, as they were, put back at the end.
  KeptEnvironment saved;
  for (const char* name : kNames) saved.Keep(name);
  struct Case {
    std::vector<std::pair<const char*, const char*>> env;
    bool noColour, insideScreen, remote, mouse;
  } cases[] = {
      {{}, false, false, false, true},
      {{{"NO_COLOR", "1"}}, true, false, false, true},
      {{{"NO_COLOR", ""}}, false, false, false, true},
      {{{"STY", "4242.pts-3.host"}}, false, true, false, false},
      {{{"STY", ""}}, false, false, false, true},
      {{{"STY", "4242.pts-3.host"}, {"KESTRAVO_MOUSE", "on"}}, false, true, false, true},
      {{{"STY", "4242.pts-3.host"}, {"KESTRAVO_MOUSE", "1"}}, false, true, false, true},
      {{{"STY", "4242.pts-3.host"}, {"KESTRAVO_MOUSE", "yes"}}, false, true, false, true},
      {{{"STY", "4242.pts-3.host"}, {"KESTRAVO_MOUSE", "TRUE"}}, false, true, false, true},
      {{{"STY", "4242.pts-3.host"}, {"KESTRAVO_MOUSE", "On"}}, false, true, false, true},
      {{{"STY", "4242.pts-3.host"}, {"KESTRAVO_MOUSE", ""}}, false, true, false, false},
      {{{"KESTRAVO_MOUSE", "off"}}, false, false, false, false},
      {{{"KESTRAVO_MOUSE", "OFF"}}, false, false, false, false},
      {{{"KESTRAVO_MOUSE", "No"}}, false, false, false, false},
      {{{"KESTRAVO_MOUSE", "false"}}, false, false, false, false},
      {{{"KESTRAVO_MOUSE", "0"}}, false, false, false, false},
      {{{"SSH_CONNECTION", "10.0.0.1 50000 10.0.0.2 22"}}, false, false, true, true},
      {{{"SSH_TTY", "/dev/pts/3"}}, false, false, true, true},
      {{{"SSH_TTY", ""}, {"SSH_CONNECTION", ""}}, false, false, false, true},
  };
  for (const Case& c : cases) {
    for (const char* name : kNames) unsetenv(name);
    std::string what;
    for (const auto& [name, value] : c.env) {
      setenv(name, value, 1);
      what += std::string(name) + "=" + value + " ";
    }
    TerminalProfile profile;
    ReadTerminalEnvironment(profile);
    EXPECT_EQ(profile.noColour, c.noColour) << what;
    EXPECT_EQ(profile.insideScreen, c.insideScreen) << what;
    EXPECT_EQ(profile.remote, c.remote) << what;
    profile.caps.kmous = "\x1b[M";
    EXPECT_EQ(MouseWanted(profile), c.mouse) << what;
    profile.caps.kmous.clear();
    EXPECT_FALSE(MouseWanted(profile)) << what << "without mouse reports";
  }
}

// A word the variable does not take is said once, and counts as none.
TEST(TerminalProfile, AnUnknownMouseWordIsToldOnceAndLeftOut) {
  // The variables the profile reads, as they were, put back at the end.
  KeptEnvironment saved;
  for (const char* name : kNames) saved.Keep(name);
  for (const char* name : kNames) unsetenv(name);
  setenv("KESTRAVO_MOUSE", "maybe", 1);
  testing::internal::CaptureStderr();
  TerminalProfile profile;
  ReadTerminalEnvironment(profile);
  ReadTerminalEnvironment(profile);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(profile.mouse, MouseChoice::Unsaid);
  size_t at = said.find("KESTRAVO_MOUSE=maybe is not on or off (yes/no, true/false, 1/0): left out\n");
  EXPECT_NE(at, std::string::npos) << said;
  EXPECT_EQ(said.find("KESTRAVO_MOUSE", at + 1), std::string::npos) << said;
}
