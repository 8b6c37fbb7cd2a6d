// The installed tree: cmake --install into a fresh prefix puts the launcher,
// its companions, the help document and the man pages in place, and the
// installed launcher finds what lies beside it and in its private directory;
// cpack makes a Debian package of the same files, which runs where it is
// unpacked.
#include <dirent.h>
#include <errno.h>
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

// The system menus' directory: there, a directory, 0755 and empty.
bool IsEmptySystemDir(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & 07777) != 0755) return false;
  DIR* d = opendir(path.c_str());
  if (!d) return false;
  int names = 0;
  while (dirent* e = readdir(d)) names += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
  closedir(d);
  return names == 0;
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

// What every install holds: the programs for PATH, the two only the launcher
// starts in its private directory, and the documents.
const std::set<std::string> kInstalled = {"bin/kestravo",
                                          "bin/kestravo-records",
                                          "lib/kestravo/morveth",
                                          "lib/kestravo/quiblor",
                                          "share/kestravo/kestravo-help.txt",
                                          "share/man/man1/kestravo.1.gz",
                                          "share/man/man1/kestravo-records.1.gz",
                                          "share/doc/kestravo/copyright",
                                          "share/doc/kestravo/changelog.gz"};

// Makes the Debian package into dir and unpacks it as dpkg would install it
// into root; the package's file name, empty when that failed (with why).
std::string MakeAndUnpackPackage(const std::string& dir, const std::string& root, std::string& why) {
  Output o = Shell("'" KESTRAVO_CPACK "' -G DEB --config '" KESTRAVO_BUILD_DIR "/CPackConfig.cmake' -B '" +
                   dir + "'");
  std::string deb = dir + "/kestravo_" KESTRAVO_VERSION "_" + Shell("dpkg --print-architecture").text;
  deb = deb.substr(0, deb.find('\n')) + ".deb";
  if (o.code != 0 || !IsFile(deb)) {
    why = o.text;
    return std::string();
  }
  Output x = Shell("mkdir '" + root + "' && dpkg-deb -x '" + deb + "' '" + root + "'");
  if (x.code != 0) {
    why = x.text;
    return std::string();
  }
  return deb;
}

// The first line of the help document with text on it, as the viewer shows it.
std::string FirstHelpLine(const std::string& path) {
  std::ifstream doc(path);
  std::string first;
  while (first.find_first_not_of(' ') == std::string::npos && std::getline(doc, first)) {}
  first = first.substr(first.find_first_not_of(' '), 40);
  return first.substr(0, first.find_last_not_of(' ') + 1);
}

// The installed launcher, started from a directory of its own with a PATH
// that holds none of the tree: its menu file beside it, F1 opens the installed
// help viewer over the installed document, Filer finds quiblor.
void RunInstalledLauncher(const std::string& prefix, const std::string& dir) {
  SCOPED_TRACE(prefix);
  std::string item(174, '\0');
  std::string title = "FOUND BESIDE";
  item[0] = char(title.size());
  item.replace(1, title.size(), title);
  std::ofstream(prefix + "/bin/KESTRAVO.DBF", std::ios::binary)
      .write(item.data(), std::streamsize(item.size()));
  std::string elsewhere = dir + "/elsewhere";
  ASSERT_TRUE(mkdir(elsewhere.c_str(), 0755) == 0 || errno == EEXIST);
  std::string marker = elsewhere + "/filer-ran";
  std::string filer = dir + "/filer.sh";
  std::ofstream(filer) << "#!/bin/sh\necho \"$PWD\" > '" << marker << "'\n";
  ASSERT_EQ(chmod(filer.c_str(), 0755), 0);
  unlink(marker.c_str());

  PtySession s;
  PtyOptions o;
  o.program = prefix + "/bin/kestravo";
  o.cwd = elsewhere;
  o.env = {"PATH=/usr/bin:/bin", "KESTRAVO_FILER=" + filer};
  std::string error;
  ASSERT_TRUE(StartProgram(s, o, error)) << error;
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("FOUND BESIDE") != std::string::npos; }))
      << ScreenDump(s);

  std::string first = FirstHelpLine(prefix + "/share/kestravo/kestravo-help.txt");
  WaitForQuiet(s);
  SendBytes(s, TermKey::F(1));
  EXPECT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find(first) != std::string::npos; }))
      << "looked for: " << first << "\n"
      << ScreenDump(s);
  SendBytes(s, "q");
  EXPECT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("FOUND BESIDE") != std::string::npos; }))
      << ScreenDump(s);

  WaitForQuiet(s);
  SendBytes(s, TermKey::Esc);  // the main menu, its second heading, Filer
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("Special Functions") != std::string::npos; }))
      << ScreenDump(s);
  SendBytes(s, TermKey::Right);
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("Filer  [File Manager]") != std::string::npos; }))
      << ScreenDump(s);
  SendBytes(s, "f");
  EXPECT_TRUE(WaitUntil(s, [&] { return IsFile(marker); })) << ScreenDump(s);
  EXPECT_EQ(ScreenDump(s).find("unable to locate QUIBLOR.EXE"), std::string::npos) << ScreenDump(s);
  ASSERT_TRUE(WaitUntil(s, [&] { return ScreenDump(s).find("Special Functions") != std::string::npos; }))
      << ScreenDump(s);
  WaitForQuiet(s);
  SendBytes(s, TermKey::Esc);
  WaitForQuiet(s);
  SendBytes(s, TermKey::Esc);
  EXPECT_TRUE(WaitForExit(s)) << ScreenDump(s);
  EXPECT_EQ(ExitCode(s), 0);
}

}  // namespace

TEST_F(InstallE2E, EverythingLandsInPlaceAndNothingElse) {
  EXPECT_EQ(Files(prefix_), kInstalled);
  EXPECT_TRUE(IsEmptySystemDir(prefix_ + "/etc/kestravo"));
  for (const char* program :
       {"bin/kestravo", "bin/kestravo-records", "lib/kestravo/morveth", "lib/kestravo/quiblor"}) {
    std::string name = std::string(program).substr(std::string(program).find_last_of('/') + 1);
    Output o = Shell("'" + prefix_ + "/" + program + "' --version");
    EXPECT_EQ(o.code, 0) << program;
    EXPECT_EQ(o.text, name + " " KESTRAVO_VERSION "\n");
  }
  // The man pages format without a warning, where groff is there to say so.
  if (IsFile("/usr/bin/groff")) {
    for (const char* page : {"kestravo.1.gz", "kestravo-records.1.gz"}) {
      Output o = Shell("gzip -dc '" + prefix_ + "/share/man/man1/" + page + "' | groff -man -ww -z");
      EXPECT_EQ(o.code, 0) << page;
      EXPECT_EQ(o.text, "") << page;
    }
  }
  // The change log is one a Debian tool reads, for this version.
  if (IsFile("/usr/bin/dpkg-parsechangelog")) {
    Output o = Shell("gzip -dc '" + prefix_ + "/share/doc/kestravo/changelog.gz' > '" + dir_ +
                     "/changelog' && dpkg-parsechangelog -l '" + dir_ + "/changelog' -S Version");
    EXPECT_EQ(o.text, KESTRAVO_VERSION "\n");
  }
}

TEST_F(InstallE2E, TheInstalledLauncherFindsItsCompanionsFromAnotherDirectory) {
  RunInstalledLauncher(prefix_, dir_);
}

TEST_F(InstallE2E, TheDebianPackageHoldsTheSameFilesAndRunsFromWhereItIsUnpacked) {
  if (!IsFile("/usr/bin/dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
  std::string why, root = dir_ + "/unpacked";
  std::string deb = MakeAndUnpackPackage(dir_ + "/package", root, why);
  ASSERT_NE(deb, "") << why;

  Output fields = Shell("dpkg-deb -f '" + deb + "' Package Version Maintainer Depends");
  EXPECT_NE(fields.text.find("Package: kestravo\n"), std::string::npos) << fields.text;
  EXPECT_NE(fields.text.find("Version: " KESTRAVO_VERSION "\n"), std::string::npos) << fields.text;
  EXPECT_NE(fields.text.find("Maintainer: "), std::string::npos) << fields.text;
  EXPECT_EQ(fields.text.find(".invalid"), std::string::npos) << fields.text;
  EXPECT_NE(fields.text.find("libc6"), std::string::npos) << fields.text;
  EXPECT_EQ(Files(root + "/usr"), Files(prefix_));
  // Outside /usr only the system menus' directory, the package's own.
  EXPECT_TRUE(IsEmptySystemDir(root + "/etc/kestravo"));
  EXPECT_EQ(Shell("cd '" + root + "' && find . -mindepth 1 -not -path './usr*'").text,
            "./etc\n./etc/kestravo\n");
  // terminfo comes from the system's shared library, so its updates reach us.
  if (IsFile("/usr/bin/readelf")) {
    Output needed = Shell("readelf -d '" + root + "/usr/bin/kestravo'");
    EXPECT_NE(needed.text.find("libtinfo.so"), std::string::npos) << needed.text;
  }
  RunInstalledLauncher(root + "/usr", dir_);
}
