// The installed tree: cmake --install into a fresh prefix puts the launcher,
// its companions, the help document and the man pages in place, and the
// installed launcher finds what lies beside it; cpack makes a Debian package
// of the same files.
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "e2e/pty_harness.h"
#include "test_dir.h"

namespace {

struct Output {
  int code = -1;
  std::string text;  // standard output and standard error
};

Output Shell(const std::string& command) {
  Output o;
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return o;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) o.text.append(buf, n);
  int status = pclose(p);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::set<std::string>* collected = nullptr;
size_t prefixLength = 0;
int Collect(const char* path, const struct stat* st, int, struct FTW*) {
  if (!S_ISDIR(st->st_mode)) collected->insert(std::string(path).substr(prefixLength));
  return 0;
}

class InstallE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.made());
    dir_ = scratch_.path();
    prefix_ = dir_ + "/prefix";
    Output o = Shell("'" KESTRAVO_CMAKE "' --install '" KESTRAVO_BUILD_DIR "' --prefix '" + prefix_ + "'");
    ASSERT_EQ(o.code, 0) << o.text;
  }

  std::set<std::string> Files(const std::string& root) {
    std::set<std::string> files;
    collected = &files;
    prefixLength = root.size() + 1;
    nftw(root.c_str(), Collect, 16, FTW_PHYS);
    return files;
  }

  TestDir scratch_{"kinstall"};
  std::string dir_, prefix_;
};

// What every install holds, and what it holds once the companions are built.
const std::set<std::string> kAlways = {"bin/kestravo", "bin/kestravo-records", "share/man/man1/kestravo.1",
                                       "share/man/man1/kestravo-records.1"};
const std::set<std::string> kCompanions = {"bin/morveth", "bin/quiblor", "share/kestravo/kestravo-help.txt"};

}  // namespace

TEST_F(InstallE2E, EverythingLandsInPlaceAndNothingElse) {
  std::set<std::string> files = Files(prefix_);
  for (const std::string& f : kAlways) EXPECT_TRUE(files.count(f)) << f;
  for (const std::string& f : files) EXPECT_TRUE(kAlways.count(f) || kCompanions.count(f)) << "unexpected " << f;
  if (IsFile(KESTRAVO_SOURCE_DIR "/doc/kestravo-help.txt")) {
    EXPECT_TRUE(files.count("share/kestravo/kestravo-help.txt"));
  }
  for (const char* program : {"kestravo", "kestravo-records"}) {
    Output o = Shell("'" + prefix_ + "/bin/" + program + "' --version");
    EXPECT_EQ(o.code, 0) << program;
    EXPECT_EQ(o.text, std::string(program) + " " KESTRAVO_VERSION "\n");
  }
  // The man pages format without a warning, where groff is there to say so.
  if (IsFile("/usr/bin/groff")) {
    for (const char* page : {"kestravo.1", "kestravo-records.1"}) {
      Output o = Shell("groff -man -ww -z '" + prefix_ + "/share/man/man1/" + page + "'");
      EXPECT_EQ(o.code, 0) << page;
      EXPECT_EQ(o.text, "") << page;
    }
  }
}

TEST_F(InstallE2E, TheInstalledLauncherLooksBesideItselfSecond) {
  // A menu item file beside the installed program, none in the current
  // directory, PATH without the prefix: the list still shows its item.
  std::string item(174, '\0');
  std::string title = "FOUND BESIDE";
  item[0] = char(title.size());
  item.replace(1, title.size(), title);
  std::ofstream(prefix_ + "/bin/KESTRAVO.DBF", std::ios::binary).write(item.data(), std::streamsize(item.size()));
  ASSERT_EQ(mkdir((dir_ + "/elsewhere").c_str(), 0755), 0);

  PtySession s;
  PtyOptions o;
  o.program = prefix_ + "/bin/kestravo";
  o.cwd = dir_ + "/elsewhere";
  o.env = {"PATH=/usr/bin:/bin"};
  std::string error;
  ASSERT_TRUE(StartProgram(s, o, error)) << error;
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("FOUND BESIDE") != std::string::npos; }))
      << ScreenDump(s);

  // The help viewer is found the same way, and shows the installed document.
  if (IsFile(prefix_ + "/bin/morveth") && IsFile(prefix_ + "/share/kestravo/kestravo-help.txt")) {
    std::ifstream doc(prefix_ + "/share/kestravo/kestravo-help.txt");
    std::string first;
    while (first.find_first_not_of(' ') == std::string::npos && std::getline(doc, first)) {
    }
    first = first.substr(first.find_first_not_of(' '), 40);
    first = first.substr(0, first.find_last_not_of(' ') + 1);
    WaitForQuiet(s);
    SendBytes(s, TermKey::F(1));
    EXPECT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find(first) != std::string::npos; }))
        << "looked for: " << first << "\n" << ScreenDump(s);
    SendBytes(s, "q");
    EXPECT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("FOUND BESIDE") != std::string::npos; }))
        << ScreenDump(s);
  }
  WaitForQuiet(s);
  SendBytes(s, TermKey::Esc);  // the list, then the main menu
  WaitForQuiet(s);
  SendBytes(s, TermKey::Esc);
  WaitForQuiet(s);
  SendBytes(s, TermKey::Esc);
  EXPECT_TRUE(WaitForExit(s)) << ScreenDump(s);
  EXPECT_EQ(ExitCode(s), 0);
}

TEST_F(InstallE2E, TheDebianPackageHoldsTheSameFiles) {
  if (!IsFile("/usr/bin/dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
  std::string out = dir_ + "/package";
  Output o = Shell("'" KESTRAVO_CPACK "' -G DEB --config '" KESTRAVO_BUILD_DIR "/CPackConfig.cmake' -B '" + out + "'");
  ASSERT_EQ(o.code, 0) << o.text;
  std::string deb = out + "/kestravo_" KESTRAVO_VERSION "_" + Shell("dpkg --print-architecture").text;
  deb = deb.substr(0, deb.find('\n')) + ".deb";
  ASSERT_TRUE(IsFile(deb)) << o.text;

  Output fields = Shell("dpkg-deb -f '" + deb + "' Package Version Maintainer Depends");
  EXPECT_NE(fields.text.find("Package: kestravo\n"), std::string::npos) << fields.text;
  EXPECT_NE(fields.text.find("Version: " KESTRAVO_VERSION "\n"), std::string::npos) << fields.text;
  EXPECT_NE(fields.text.find("Maintainer: "), std::string::npos) << fields.text;
  EXPECT_NE(fields.text.find("libc6"), std::string::npos) << fields.text;

  ASSERT_EQ(Shell("mkdir '" + dir_ + "/unpacked' && dpkg-deb -x '" + deb + "' '" + dir_ + "/unpacked'").code, 0);
  std::set<std::string> packaged = Files(dir_ + "/unpacked/usr");
  EXPECT_EQ(packaged, Files(prefix_));
}
