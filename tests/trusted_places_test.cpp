// Where restricted mode takes files from: the ownership test on paths, the
// menu directory held open (the files sealed to it), and the program search
// that goes only to trusted places.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>

#include "data/config.h"
#include "data/file_search.h"
#include "data/menu_file.h"
#include "data/record_file.h"
#include "platform/dos/dos.h"
#include "platform/dos/files.h"
#include "platform/dos/restricted_search.h"
#include "platform/dos/search.h"
#include "platform/dos/trusted_path.h"
#include "state/globals.h"
#include "test_support.h"

namespace {

// The fixture's drive C: lies in a directory of this user's below the
// sticky /tmp: its own places pass the test with this user as the owner.
class TrustedPlaces : public LauncherTest {
 protected:
  // The effective user owns what the fixture creates, so passing it as the accepted owner leaves
  // modes, links and file types as the grounds for refusal.
  uid_t owner = geteuid();
  void Link(const std::string& target, const std::string& rel) {
    ASSERT_EQ(symlink(target.c_str(), Host(rel).c_str()), 0) << rel;
  }
  // MakeDir asks for 0755, so write bits for group or others and the sticky bit have to be added
  // afterwards; chmod also ignores the umask.
  void Mode(const std::string& rel, mode_t mode) { ASSERT_EQ(chmod(Host(rel).c_str(), mode), 0) << rel; }
};

}  // namespace

// Each row goes to OpenTrustedDir, which must return a descriptor for an accepted path and
// otherwise a negative value with a reason naming the part of the path that failed.
TEST_F(TrustedPlaces, ADirectoryIsWalkedWithoutFollowingLinks) {
  MakeDir("ETC");
  MakeDir("ETC/MENU");
  MakeDir("STICKY");
  // In a sticky directory others may add entries but cannot rename or remove those of another
  // user, which is why one is accepted as a parent of MENU.
  Mode("STICKY", 01777);
  MakeDir("STICKY/MENU");
  // The target is itself an accepted directory, so a refusal of LINKED can come only from the
  // link.
  Link(Host("ETC/MENU"), "LINKED");
  MakeDir("ETC/OPEN");
  Mode("ETC/OPEN", 0777);
  MakeDir("ETC/OPEN/MENU");
  WriteFile("ETC/FILE", "");
  const struct {
    std::string path, why;  // why empty: accepted
    mode_t mode = 0;        // given to the directory first, unless 0
  } cases[] = {
      {"ETC/MENU", ""},
      {"STICKY/MENU", ""},                              // a sticky parent counts as safe
      {"STICKY", "may be written by group or others"},  // but not as the directory itself
      {"ETC/MENU", "may be written by group or others", 0775},
      {"ETC/MENU", "may be written by group or others", 0757},
      {"LINKED", "LINKED is a symbolic link"},
      {"ETC/OPEN/MENU", "ETC/OPEN may be written by group or others"},
      {"ETC/FILE", "ETC/FILE is not a directory"},
      {"ETC/NONE", "ETC/NONE does not exist"},
      {"ETC/MENU/../MENU", "holds \"..\""},
  };
  for (const auto& c : cases) {
    // 0775 adds just the group's write bit and 0757 just the others' bit, so each is tested alone.
    // The mode goes back to 0755 at the end of the round, or the later row ETC/MENU/../MENU would
    // have two faults instead of one.
    if (c.mode) Mode(c.path, c.mode);
    std::string why;
    int fd = OpenTrustedDir(Host(c.path), owner, why);
    EXPECT_EQ(fd >= 0, c.why.empty()) << c.path << ": " << why;
    // For an accepted row this looks for an empty string, which find reports at 0 in any text, so
    // the line tests the wording of refusals only.
    EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
    if (fd >= 0) close(fd);
    if (c.mode) Mode(c.path, 0755);
  }
  std::string why;
  // The path need not exist: it is turned down for its form, before ownership or modes could
  // matter.
  EXPECT_LT(OpenTrustedDir("etc/kestravo", owner, why), 0);
  EXPECT_NE(why.find("not an absolute path"), std::string::npos);
  // Giving a directory to another user takes root, so this part is skipped in an ordinary run.
  if (geteuid() == 0) {
    // Another user's directory: only root and the owner given count.
    ASSERT_EQ(chown(Host("ETC/MENU").c_str(), 4242, 4242), 0);
    EXPECT_LT(OpenTrustedDir(Host("ETC/MENU"), owner, why), 0);
    EXPECT_NE(why.find("owned by user 4242"), std::string::npos) << why;
    // The same directory opens once 4242 is the owner given, although its parents still belong to
    // root: both owners count along one path.
    int fd = OpenTrustedDir(Host("ETC/MENU"), 4242, why);
    EXPECT_GE(fd, 0) << why;
    if (fd >= 0) close(fd);
  }
}

// Unlike the directory walk above, a program path may pass through links, but where a link leads
// is tested as well as where it lies. Each row expects true with no reason, or false with the
// given text in why.
TEST_F(TrustedPlaces, AProgramPathFollowsOnlyLinksThatAreSafe) {
  MakeDir("BIN");
  MakeDir("OPEN");
  Mode("OPEN", 0777);
  MakeDir("TMP");
  Mode("TMP", 01777);
  MakeScript("BIN/tool", "true\n");
  MakeScript("OPEN/tool", "true\n");
  MakeScript("TMP/tool", "true\n");
  // The directory is in order and the file is not: group write on the program itself has to be
  // enough for a refusal.
  WriteFile("BIN/shared", "#!/bin/sh\n", 0775);
  // A relative target counts from the directory holding the link, so this one leads to BIN/tool,
  // and the next goes up from BIN and back into it.
  Link("tool", "BIN/same-dir");
  Link("../BIN/tool", "BIN/up-and-back");
  // The link lies in an accepted directory and its target in one that anyone may write to; the
  // reason expected names OPEN, not BIN.
  Link(Host("OPEN/tool"), "BIN/to-open");
  Link(Host("BIN"), "BINLINK");
  // The link names itself, so following it would never end without a limit on the number of links.
  Link("loop", "BIN/loop");
  // The fifo has the same 0755 mode as the scripts, which leaves its type as the reason to refuse
  // it.
  ASSERT_EQ(mkfifo(Host("BIN/fifo").c_str(), 0755), 0);
  const struct {
    std::string path, why;  // why empty: accepted
  } cases[] = {
      {"BIN/tool", ""},
      {"BIN/same-dir", ""},
      {"BIN/up-and-back", ""},
      {"BINLINK/tool", ""},
      {"TMP/tool", ""},  // a sticky directory counts as safe
      {"OPEN/tool", "OPEN may be written by group or others"},
      {"BIN/to-open", "OPEN may be written by group or others"},
      {"BIN/shared", "BIN/shared may be written by group or others"},
      {"BIN/loop", "too many symbolic links"},
      {"BIN/fifo", "is not a regular file"},
      {"BIN", "is a directory"},
      {"BIN/tool/x", "is not a directory"},
      {"BIN/none", "BIN/none: No such file"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(TrustedProgramPath(Host(c.path), owner, why), c.why.empty()) << c.path << ": " << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
  }
  if (geteuid() == 0) {
    // lchown changes the link and not its target, so BIN/tool keeps its owner and the path
    // accepted in the table is now refused for the link alone.
    ASSERT_EQ(lchown(Host("BIN/same-dir").c_str(), 4242, 4242), 0);
    std::string why;
    EXPECT_FALSE(TrustedProgramPath(Host("BIN/same-dir"), owner, why));
    EXPECT_NE(why.find("a link owned by user 4242"), std::string::npos) << why;
  }
}

// Seals the DOS file calls to one held directory, then tries reads, writes and a swap of the
// directory's name, and lifts the seal at the end. The order matters: the rename comes after the
// checks that go by MENU's host path.
TEST_F(TrustedPlaces, SealedFilesOpenOnlyFromTheHeldDirectoryAndOnlyForReading) {
  MakeDir("MENU");
  WriteFile("MENU/KESTRAVO.DBF", "menu bytes");
  // The name is in lower case on the host, so opening PALUDINE.DBF shows that the search in the
  // held directory ignores case.
  WriteFile("MENU/paludine.dbf", "link bytes");
  WriteFile("MENU/OPEN.DBF", "open", 0666);
  WriteFile("ELSEWHERE.DBF", "elsewhere");
  Link(Host("ELSEWHERE.DBF"), "MENU/LINKED.DBF");
  std::string why;
  int fd = OpenTrustedDir(Host("MENU"), owner, why);
  ASSERT_GE(fd, 0) << why;
  // The seal works on the descriptor opened here, which the test goes on owning: it must stay open
  // until UnsealDosFiles.
  SealDosFiles(fd, "C:\\MENU\\", owner);
  // A name missing from the sealed directory gives FileNotFound, while a name outside it gives
  // AccessDenied even where the file exists. The bare ELSEWHERE.DBF is refused too, though the
  // current directory is the root of C: and holds it.
  const struct {
    std::string name;
    int error;
    std::string content;
  } opens[] = {
      {"C:\\MENU\\KESTRAVO.DBF", DosError::None, "menu bytes"},
      {"c:/menu/kestravo.dbf", DosError::None, "menu bytes"},
      {"C:\\MENU\\PALUDINE.DBF", DosError::None, "link bytes"},  // found in any case
      {"C:\\MENU\\NONE.DBF", DosError::FileNotFound, ""},
      {"C:\\MENU\\OPEN.DBF", DosError::AccessDenied, ""},
      {"C:\\MENU\\LINKED.DBF", DosError::AccessDenied, ""},
      {"C:\\ELSEWHERE.DBF", DosError::AccessDenied, ""},
      {"C:\\MENU\\..\\ELSEWHERE.DBF", DosError::AccessDenied, ""},
      {"C:\\MENU\\..", DosError::AccessDenied, ""},
      {"C:\\MENU\\.", DosError::AccessDenied, ""},
      {"ELSEWHERE.DBF", DosError::AccessDenied, ""},
  };
  for (const auto& o : opens) {
    DosFile f;
    EXPECT_EQ(OpenDosFile(o.name, false, f), o.error) << o.name;
    if (f.fd >= 0) {
      std::string got(size_t(DosFileSize(f)), '\0');
      EXPECT_TRUE(ReadDosFile(f, 0, got.data(), got.size()));
      EXPECT_EQ(got, o.content) << o.name;
      EXPECT_TRUE(DosFileStillNamed(f, o.name)) << o.name;
      EXPECT_TRUE(CloseDosFile(f));
    }
  }
  // The reasons a start is refused with.
  EXPECT_EQ(CheckSealedDosFile("C:\\MENU\\LINKED.DBF", why), DosError::AccessDenied);
  EXPECT_NE(why.find("LINKED.DBF is a symbolic link"), std::string::npos) << why;
  EXPECT_EQ(CheckSealedDosFile("C:\\MENU\\OPEN.DBF", why), DosError::AccessDenied);
  EXPECT_NE(why.find("OPEN.DBF may be written"), std::string::npos) << why;
  EXPECT_EQ(CheckSealedDosFile("C:\\MENU\\NONE.DBF", why), DosError::FileNotFound);
  // why still held the reason for OPEN.DBF before this call, so an empty string shows that it is
  // cleared: a missing file is not a refusal.
  EXPECT_EQ(why, "");

  // Nothing is written, made, moved or taken away.
  DosFile f;
  EXPECT_EQ(OpenDosFile("C:\\MENU\\KESTRAVO.DBF", true, f), DosError::AccessDenied);
  EXPECT_EQ(CreateDosFile("C:\\MENU\\NEW.DBF", f), DosError::AccessDenied);
  EXPECT_EQ(OpenOrCreateDosFile("C:\\MENU\\KESTRAVO.DBF", f), DosError::AccessDenied);
  EXPECT_EQ(CreateFreshDosFile("C:\\MENU\\MENUFILE.$$$", f), DosError::AccessDenied);
  EXPECT_EQ(ReplaceDosFile("C:\\MENU\\KESTRAVO.DBF", "x", 1), DosError::AccessDenied);
  EXPECT_EQ(RenameDosFile("C:\\MENU\\KESTRAVO.DBF", "C:\\MENU\\X.DBF"), DosError::AccessDenied);
  EXPECT_EQ(EraseDosFile("C:\\MENU\\KESTRAVO.DBF"), DosError::AccessDenied);
  EXPECT_EQ(LockDosDirOf("C:\\MENU\\KESTRAVO.DBF", f), DosError::AccessDenied);
  EXPECT_FALSE(EnsureRecordFile("C:\\MENU\\NEW.DBF"));
  uint16_t n = 0;
  MenuItemRec item;
  item.Title = "NEW";
  item.ProgramName = "NEW";
  EXPECT_EQ(AddRecord("C:\\MENU\\KESTRAVO.DBF", item, n), WriteResult::CannotOpen);
  // The return values alone would not show a write that happened before the error, so the bytes
  // and the names on the host are checked too.
  EXPECT_EQ(ReadFile("MENU/KESTRAVO.DBF"), "menu bytes");
  EXPECT_FALSE(Exists("MENU/NEW.DBF"));
  EXPECT_FALSE(Exists("MENU/X.DBF"));

  // The directory was held: a name that now leads elsewhere is not followed
  // to it, and the files are read through the hold.
  ASSERT_EQ(rename(Host("MENU").c_str(), Host("MOVED").c_str()), 0);
  // The descriptor follows the directory to MOVED, while the path C:\MENU now leads to the new
  // one. Reading "menu bytes" and not "planted" tells which of the two was used.
  MakeDir("MENU");
  WriteFile("MENU/KESTRAVO.DBF", "planted");
  ASSERT_EQ(OpenDosFile("C:\\MENU\\KESTRAVO.DBF", false, f), DosError::None);
  std::string got(size_t(DosFileSize(f)), '\0');
  EXPECT_TRUE(ReadDosFile(f, 0, got.data(), got.size()));
  EXPECT_EQ(got, "menu bytes");
  EXPECT_TRUE(CloseDosFile(f));

  // The seal is lifted before the descriptor is closed, so that no file call can use a number that
  // is closed or already given to another file.
  UnsealDosFiles();
  close(fd);
  // The table got AccessDenied for this same name; it opens now, so the seal is gone.
  ASSERT_EQ(OpenDosFile("C:\\ELSEWHERE.DBF", false, f), DosError::None);
  EXPECT_TRUE(CloseDosFile(f));
}

// Puts one program in each place a search could look, shows that the normal search finds those in
// the user's places, then restricts the search and expects only the launcher's directory, the
// fixed path and absolute names to work.
TEST_F(TrustedPlaces, ProgramsOnlyByAbsolutePathTheLaunchersPlacesAndTheFixedPath) {
  MakeDir("LAUNCHER");
  MakeDir("FIXED");
  MakeDir("OPEN");
  Mode("OPEN", 0777);
  MakeDir("USERBIN");
  MakeDir("HOME");
  MakeDir("HOME/.config");
  MakeDir("HOME/.config/kestravo");
  MakeDir("HOME/SUB");
  MakeScript("LAUNCHER/own", "true\n");
  MakeScript("FIXED/fixed", "true\n");
  MakeScript("FIXED/journalctl", "true\n");
  MakeScript("OPEN/fixed2", "true\n");
  MakeScript("OPEN/opened", "true\n");
  MakeScript("USERBIN/userbin", "true\n");
  MakeScript("HOME/home", "true\n");
  MakeScript("HOME/SUB/rel", "true\n");
  MakeScript("HOME/.config/kestravo/peruser", "true\n");
  WriteFile("HOME/shared", "#!/bin/sh\n", 0775);
  Cd("HOME");
  // The fixture kept PATH in SetUp and restores it in TearDown, so it can be overwritten here.
  setenv("PATH", Host("USERBIN").c_str(), 1);
  // Found in the normal mode: the places the restricted search leaves out.
  std::string found;
  // Without this check a misplaced script would also make the restricted rows below come out as
  // not found, and they would pass for the wrong reason.
  for (const char* name : {"HOME.EXE", "USERBIN.EXE", "PERUSER.EXE", "SUB\\REL.EXE"})
    EXPECT_TRUE(FindOnPath(name, found)) << name;

  // Of the three entries one passes, one is relative and one can be written by anyone. FIXED2
  // exists only in the last, so finding it would mean that entries of the fixed path go untested.
  RestrictFileSearch(Host("FIXED") + ":relative:" + Host("OPEN"), owner);
  const struct {
    std::string name;
    bool found;
    std::string fullName;
  } cases[] = {
      {"OWN.EXE", true, "C:\\LAUNCHER\\OWN.EXE"},
      {"FIXED.EXE", true, "C:\\FIXED\\FIXED.EXE"},
      {"C:\\FIXED\\FIXED.EXE", true, "C:\\FIXED\\FIXED.EXE"},
      {"/FIXED/FIXED.EXE", true, "/FIXED/FIXED.EXE"},
      {"JOURNALC.EXE", true, "C:\\FIXED\\journalctl"},  // a cut name, where it is safe
      {"FIXED2.EXE", false, ""},                        // on the fixed PATH, but in an open directory
      {"C:\\OPEN\\OPENED.EXE", false, ""},
      {"HOME.EXE", false, ""},      // the current directory and the home
      {"USERBIN.EXE", false, ""},   // the user's PATH
      {"PERUSER.EXE", false, ""},   // the per-user directory
      {"SUB\\REL.EXE", false, ""},  // a relative path names nothing
      {".\\HOME.EXE", false, ""},
      {"C:HOME.EXE", false, ""},
      {"C:\\HOME\\SHARED", false, ""},
      {"~\\HOME.EXE", true, "~\\HOME.EXE"},  // by its absolute path: the home itself is safe here
  };
  for (const auto& c : cases) {
    // JOURNALC is the first eight of the ten letters of journalctl and fills the width of 8 given
    // here, so the row can be matched to the longer host name.
    EXPECT_EQ(SearchDosPath(c.name, found, NameField{8, true}), c.found) << c.name;
    // found is shared by the rows, so a miss has to overwrite the name left by the row before it.
    EXPECT_EQ(found, c.found ? c.fullName : c.name) << "not found: the name as given";
  }
  EXPECT_EQ(PerUserPlace().dos, "");
  EXPECT_TRUE(FileSearchRestricted());
  LiftFileSearchRestriction();
  // The same name was not found in the table, so finding it shows that the per-user directory is
  // searched again.
  EXPECT_TRUE(SearchDosPath("PERUSER.EXE", found));
}

TEST_F(TrustedPlaces, TheLayoutComesFromTheMenuDirectoryAlone) {
  // Reads LiveLayout anew at each call, so the same lambda serves before and after a second
  // ReadConfiguration.
  auto fields = [] {
    const LayoutConfig& l = LiveLayout;
    return std::array<int, 6>{l.MenuLeftMargin, l.MenuTopMargin, l.MenuColumns,
                              l.LinkLeftMargin, l.LinkTopMargin, l.LinkColumns};
  };
  MakeDir("MENU");
  // This file lies in the current directory and its twin in the launcher's. Their values match
  // neither expectation below, so a read from either place would show.
  WriteFile("KESTRAVO.CFG", std::string("\x32\x05\x01\x32\x05\x01", 6));
  MakeDir("LAUNCHER");
  WriteFile("LAUNCHER/KESTRAVO.CFG", std::string("\x32\x05\x01\x32\x05\x01", 6));
  SystemMenuDir = "C:\\MENU";
  ReadConfiguration();
  EXPECT_EQ(fields(), (std::array<int, 6>{31, 3, 1, 5, 3, 4})) << "none there: the defaults";
  // The six values all differ, so two fields read in the wrong order would fail the comparison.
  // The second read must also replace the defaults that the first one left.
  WriteFile("MENU/KESTRAVO.CFG", std::string("\x05\x04\x02\x06\x07\x03", 6));
  ReadConfiguration();
  EXPECT_EQ(fields(), (std::array<int, 6>{5, 4, 2, 6, 7, 3}));
}
