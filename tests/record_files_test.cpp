/*
 * Checks how menu items and links are stored, read, added and rewritten, down to the byte.
 * Expected files are built from tables of field offsets rather than from the record structs, so a
 * struct whose layout shifts fails here. Most tests write such a file, make one call to
 * ReadRecordOf, RewriteRecord or AddRecord, and compare the whole file, which also catches damage
 * to neighbouring records. The later tests make the file system refuse: read-only files, a size
 * limit, injected faults, things that are not regular files, and a name that changes while it is
 * opened. Record numbers count from 1 throughout.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "data/link_file.h"
#include "data/menu_file.h"
#include "data/pick_entries.h"
#include "data/record_file.h"
#include "platform/dos/files.h"
#include "state/globals.h"
#include "test_support.h"

namespace {

// Offsets and capacities of the fields, as the DOS layouts have them.
struct FieldAt {
  // A field is one length byte followed by capacity characters, so the next begins at offset +
  // capacity + 1: the first menu field ends before 0 + 21 + 1 = 22. The last ones end at 172 + 2 =
  // 174 and 231 + 2 = 233, the record sizes.
  int offset, capacity;
};
const std::vector<FieldAt> kMenuFields = {{0, 21},  {22, 8},  {31, 13},  {45, 3},
                                          {49, 40}, {90, 40}, {131, 40}, {172, 1}};
const std::vector<FieldAt> kLinkFields = {{0, 12},   {13, 12},  {26, 40},  {67, 40},
                                          {108, 25}, {134, 15}, {150, 80}, {231, 1}};

// One record as bytes: each value behind its length byte, every other byte fill.
std::string RecordBytes(const std::vector<FieldAt>& fields, int size, const std::vector<std::string>& values,
                        char fill = '\0') {
  // Values are not checked against the capacity, so a longer one would run into the next field.
  // Fields without a value keep the fill in their length byte too: with fill 'a' that length reads
  // 97, more than any capacity.
  std::string r(size_t(size), fill);
  for (size_t i = 0; i < fields.size() && i < values.size(); ++i) {
    r[size_t(fields[i].offset)] = char(values[i].size());
    r.replace(size_t(fields[i].offset + 1), values[i].size(), values[i]);
  }
  return r;
}

std::string MenuBytes(const std::vector<std::string>& values, char fill = '\0') {
  return RecordBytes(kMenuFields, 174, values, fill);
}
std::string LinkBytes(const std::vector<std::string>& values, char fill = '\0') {
  return RecordBytes(kLinkFields, 233, values, fill);
}

template <typename Rec>
Rec FromBytes(const std::string& bytes) {
  // Copies the raw bytes, fill and stray length bytes included, so a record written back unchanged
  // gives the same bytes. The string must hold at least one whole record.
  Rec r;
  std::memcpy(&r, bytes.data(), sizeof r);
  return r;
}

// The file after record n was written with rec: everything else as it was.
std::string WithRecord(std::string file, size_t n, const std::string& rec) {
  // Grows the file only when record n reaches past its end. With two menu records and 100 stray
  // bytes, 448 in all, record 3 makes it 522, and the stray bytes are overwritten from 348 on.
  if (file.size() < n * rec.size()) file.resize(n * rec.size());
  file.replace((n - 1) * rec.size(), rec.size(), rec);
  return file;
}

bool SetImmutable(const std::string& hostPath, bool on) {
  // Opened for reading only, because an immutable file cannot be opened for writing, and the flag
  // has to come off again the same way.
  int fd = open(hostPath.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  // The flags are read first so that setting them back changes just this one. A file system
  // without such flags, or a user without the right to set them, ends in false.
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

}  // namespace

using RecordFiles = LauncherTest;

// The middle record is the one read and changed, so a wrong offset shows in its values and a write
// that is too long or misplaced shows in a neighbour. Its fill of 0xEE makes the bytes behind each
// value visible.
TEST_F(RecordFiles, MenuItemLayoutRoundTripsByteForByte) {
  std::string one = MenuBytes({"ONE", "ONE", "ONE.EXE", "EXE", "", "", "", ""});
  std::string two =
      MenuBytes({"WORD PROCESSOR", "WP", "WP.EXE", "EXE", "C:\\WP51", "/R", "secret", "Y"}, '\xEE');
  std::string three = MenuBytes({"THREE", "T", "T.COM", "COM", "", "", "", "N"});
  WriteFile("KESTRAVO.DBF", one + two + three);

  MenuItemRec rec;
  ASSERT_TRUE(ReadRecordOf("KESTRAVO.DBF", 2, rec));
  EXPECT_EQ(rec.Title, "WORD PROCESSOR");
  EXPECT_EQ(rec.ProgramName, "WP");
  EXPECT_EQ(rec.ProgramFile, "WP.EXE");
  EXPECT_EQ(rec.ProgramExt, "EXE");
  EXPECT_EQ(rec.ProgramPath, "C:\\WP51");
  EXPECT_EQ(rec.Parameters, "/R");
  EXPECT_EQ(rec.Password, "secret");
  EXPECT_EQ(rec.PauseOnReturn, "Y");

  // Shortening a field leaves the old characters and the fill behind it.
  rec.Title = "WP";
  ASSERT_EQ(RewriteRecord("KESTRAVO.DBF", 2, rec), WriteResult::Ok);
  std::string changed = two;
  changed.replace(0, 3, "\x02WP");  // "WPRD PROCESSOR" past the length
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), one + changed + three);
}

TEST_F(RecordFiles, LinkLayoutRoundTripsByteForByte) {
  std::string one = LinkBytes({"A.TXT", "ED.COM", "", "", "", "", "C:\\ED.COM", ""});
  std::string two = LinkBytes(
      {"LETTER.DOC", "WP.EXE", "C:\\DOCS", "C:\\WP51", "/D", "pw", "C:\\WP51\\WP.EXE", "Y"}, '\x55');
  WriteFile("PALUDINE.DBF", one + two);

  LinkRec rec;
  ASSERT_TRUE(ReadRecordOf("PALUDINE.DBF", 2, rec));
  EXPECT_EQ(rec.DocumentName, "LETTER.DOC");
  EXPECT_EQ(rec.ProgramName, "WP.EXE");
  EXPECT_EQ(rec.DocumentDir, "C:\\DOCS");
  EXPECT_EQ(rec.ProgramPath, "C:\\WP51");
  EXPECT_EQ(rec.ProgramParameters, "/D");
  EXPECT_EQ(rec.Password, "pw");
  EXPECT_EQ(rec.ProgramFile, "C:\\WP51\\WP.EXE");
  EXPECT_EQ(rec.SpaceAfterParameter, "Y");

  rec.ProgramParameters = "";
  // Record 1 goes back exactly as it was. In record 2 emptying the parameters changes only their
  // length byte at 108; the characters of "/D" remain behind it.
  ASSERT_EQ(RewriteRecord("PALUDINE.DBF", 1, FromBytes<LinkRec>(one)), WriteResult::Ok);
  ASSERT_EQ(RewriteRecord("PALUDINE.DBF", 2, rec), WriteResult::Ok);
  std::string changed = two;
  changed[108] = 0;
  EXPECT_EQ(ReadFile("PALUDINE.DBF"), one + changed);
}

TEST_F(RecordFiles, LengthBytesBeyondTheCapacityCountAsTheCapacity) {
  std::string bytes = MenuBytes({std::string(21, 'T'), "P", "P.EXE", "EXE"});
  // 255 for a field of 21 characters and 127 for a field of one. Both are cut to the capacity when
  // the value is read, not when the record is loaded, so the odd bytes survive a rewrite.
  bytes[0] = char(0xFF);
  bytes[172] = char(0x7F);
  WriteFile("KESTRAVO.DBF", bytes);
  MenuItemRec rec;
  ASSERT_TRUE(ReadRecordOf("KESTRAVO.DBF", 1, rec));
  EXPECT_EQ(rec.Title.str(), std::string(21, 'T'));
  EXPECT_EQ(rec.PauseOnReturn.size(), 1);
  // Written back untouched, the stored length bytes stay as they were.
  ASSERT_EQ(RewriteRecord("KESTRAVO.DBF", 1, rec), WriteResult::Ok);
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), bytes);
}

TEST_F(RecordFiles, RecordsThatAreNotThereCannotBeReadOrRewritten) {
  std::string two = MenuBytes({"A", "A", "A.EXE", "EXE"}) + MenuBytes({"B", "B", "B.EXE", "EXE"});
  WriteFile("KESTRAVO.DBF", two + std::string(100, 'x'));
  MenuItemRec rec = FromBytes<MenuItemRec>(MenuBytes({"KEEP"}));
  // The file holds two records and 100 bytes of a third. Number 0 does not exist, 3 is the
  // incomplete one and 4 lies wholly past the end. A rewrite must not complete the third, although
  // AddRecord may write over such a tail.
  for (int n : {0, 3, 4}) {
    EXPECT_FALSE(ReadRecordOf("KESTRAVO.DBF", uint16_t(n), rec)) << n;
    EXPECT_EQ(RewriteRecord("KESTRAVO.DBF", uint16_t(n), rec), WriteResult::WriteFailed) << n;
  }
  // A failed read leaves the caller's record as it was.
  EXPECT_EQ(rec.Title, "KEEP");
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), two + std::string(100, 'x'));
  EXPECT_FALSE(ReadRecordOf("MISSING.DBF", 1, rec));
  // Rewriting does not create a file; only adding does.
  EXPECT_EQ(RewriteRecord("MISSING.DBF", 1, rec), WriteResult::CannotOpen);
  EXPECT_FALSE(Exists("MISSING.DBF"));
}

// A slot is free when its title or its program name is empty, even if the other is filled in, and
// the first such slot is taken. Otherwise the record goes behind the last whole one, over any
// incomplete tail. The different fills show that the slot's old bytes are replaced completely.
TEST_F(RecordFiles, AddingUsesTheFirstFreeSlotOrAppends) {
  std::string a = MenuBytes({"A", "A", "A.EXE", "EXE"}, 'a');
  std::string noTitle = MenuBytes({"", "X", "X.EXE", "EXE"}, 'b');
  std::string noProgram = MenuBytes({"X", "", ".EXE", "EXE"}, 'c');
  std::string records201;
  // One more than the 200 a pick list shows: adding is not bound by that limit and gives number
  // 202.
  for (int i = 0; i < 201; ++i) records201 += a;
  struct Case {
    const char* what;
    std::string before;
    uint16_t recordNo;
  } cases[] = {
      {"empty file", "", 1},
      {"no free slot", a + a, 3},
      {"empty title", a + noTitle + a, 2},
      {"empty program name", a + a + noProgram, 3},
      {"first of two free slots", a + noProgram + noTitle, 2},
      {"partial trailing record", a + a + std::string(100, 'z'), 3},
      {"201 records", records201, 202},
  };
  std::string added = MenuBytes({"NEW", "NEW", "NEW.COM", "COM", "", "", "", "Y"});
  for (const Case& c : cases) {
    WriteFile("KESTRAVO.DBF", c.before);
    uint16_t n = 0;
    EXPECT_EQ(AddRecord("KESTRAVO.DBF", FromBytes<MenuItemRec>(added), n), WriteResult::Ok) << c.what;
    EXPECT_EQ(n, c.recordNo) << c.what;
    EXPECT_EQ(ReadFile("KESTRAVO.DBF"), WithRecord(c.before, c.recordNo, added)) << c.what;
  }
}

TEST_F(RecordFiles, LinksAreAddedIntoSlotsWithoutDocumentOrProgram) {
  std::string a = LinkBytes({"A.TXT", "ED.COM"}, 'a');
  std::string noDocument = LinkBytes({"", "ED.COM"}, 'b');
  std::string noProgram = LinkBytes({"B.TXT", ""}, 'c');
  std::string added = LinkBytes({"NEW.TXT", "ED.COM", "", "", "", "", "C:\\ED.COM", "Y"});
  struct Case {
    std::string before;
    uint16_t recordNo;
  } cases[] = {{a + noDocument, 2}, {a + a + noProgram, 3}, {a + a + std::string(232, 'z'), 3}};
  // The 232 stray bytes are one short of a link, so they do not count as a record, and number 3 is
  // written over them.
  for (const Case& c : cases) {
    WriteFile("PALUDINE.DBF", c.before);
    uint16_t n = 0;
    EXPECT_EQ(AddRecord("PALUDINE.DBF", FromBytes<LinkRec>(added), n), WriteResult::Ok);
    EXPECT_EQ(n, c.recordNo);
    EXPECT_EQ(ReadFile("PALUDINE.DBF"), WithRecord(c.before, c.recordNo, added));
  }
}

TEST_F(RecordFiles, AMissingFileIsCreatedForItsOwnerOnly) {
  std::string added = LinkBytes({"NEW.TXT", "ED.COM"});
  uint16_t n = 0;
  ASSERT_EQ(AddRecord("PALUDINE.DBF", FromBytes<LinkRec>(added), n), WriteResult::Ok);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(ReadFile("PALUDINE.DBF"), added);
  struct stat st;
  ASSERT_EQ(stat(Host("PALUDINE.DBF").c_str(), &st), 0);
  // The records have a password field, and with 0600 neither the group nor others can read it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A directory that does not exist cannot take the file.
  EXPECT_EQ(AddRecord("C:\\NODIR\\PALUDINE.DBF", FromBytes<LinkRec>(added), n), WriteResult::CannotOpen);
}

TEST_F(RecordFiles, AReadOnlyFileIsReadAndListedButNotWritten) {
  std::string file = MenuBytes({"B", "B", "B.EXE", "EXE"}) + MenuBytes({"A", "A", "A.EXE", "EXE"});
  WriteFile("KESTRAVO.DBF", file, 0444);
  // Root writes whatever the mode says, but not into an immutable file, where
  // the file system offers that.
  bool root = geteuid() == 0;
  // For an ordinary user mode 0444 is enough. Where root cannot set the flag either, nothing would
  // refuse the write, and the write checks below are left out.
  bool refusesWriting = !root || SetImmutable(Host("KESTRAVO.DBF"), true);

  MenuItemRec rec;
  EXPECT_TRUE(ReadRecordOf("KESTRAVO.DBF", 2, rec));
  EXPECT_EQ(rec.Title, "A");
  LoadEntries("KESTRAVO.DBF", kMenuItemKind);
  EXPECT_FALSE(NoItems);
  EXPECT_EQ(PickCount, 2);
  if (refusesWriting) {
    uint16_t n = 0;
    EXPECT_EQ(AddRecord("KESTRAVO.DBF", rec, n), WriteResult::CannotOpen);
    EXPECT_EQ(RewriteRecord("KESTRAVO.DBF", 1, rec), WriteResult::CannotOpen);
  }
  // With the flag still on, even root could not delete the file after the test.
  if (root && refusesWriting) {
    EXPECT_TRUE(SetImmutable(Host("KESTRAVO.DBF"), false));
  }
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), file);
}

TEST_F(RecordFiles, AFailedWriteLeavesTheOtherRecordsIntact) {
  std::string a = MenuBytes({"A", "A", "A.EXE", "EXE"}, 'a');
  std::string b = MenuBytes({"B", "B", "B.EXE", "EXE"}, 'b');
  MenuItemRec added = FromBytes<MenuItemRec>(MenuBytes({"NEW", "NEW", "NEW.COM", "COM"}));
  // The first file has no free slot and ends on a whole record, so adding starts right at the
  // limit. The second is 398 bytes long and its third record would start at 348: 50 bytes fit
  // before the limit stops the write.
  for (const std::string& before : {a + b + a, a + b + std::string(50, 'z')}) {
    WriteFile("KESTRAVO.DBF", before);
    // The file may not grow: appending fails where the file ends now.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = before.size();
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write come back with an error instead.
    sighandler_t oldSignal = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    uint16_t n = 0;
    WriteResult result = AddRecord("KESTRAVO.DBF", added, n);
    WriteResult rewritten = RewriteRecord("KESTRAVO.DBF", 2, added);
    // The limit holds for every file this process writes, so it is lifted before the checks can
    // report anything.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    signal(SIGXFSZ, oldSignal);

    EXPECT_EQ(result, WriteResult::WriteFailed);
    EXPECT_EQ(rewritten, WriteResult::Ok);  // in place, within the file
    // Every whole record is as it was, but for the one rewritten on purpose.
    std::string after = ReadFile("KESTRAVO.DBF");
    // No part of the failed record may lengthen the file. What the 50 stray bytes hold afterwards
    // is left open; only whole records are compared.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 174), a);
    EXPECT_EQ(after.substr(174, 174), MenuBytes({"NEW", "NEW", "NEW.COM", "COM"}));
    if (before.size() >= 3 * 174) {
      EXPECT_EQ(after.substr(348, 174), a);
    }
  }
}

// A record written whole is in the file, and the result says so even where
// the flush after it, or the close after that, fails; only a failed write
// leaves it out.
TEST_F(RecordFiles, AWriteIsReportedAsWhatTheFileHolds) {
  const std::string a = MenuBytes({"A", "A", "A.EXE", "EXE"}, 'a');
  const std::string added = MenuBytes({"NEW", "NEW", "NEW.COM", "COM"});
  struct Case {
    FileOp op;
    WriteResult result;
    bool inFile;
  } cases[] = {
      {FileOp::Write, WriteResult::WriteFailed, false},
      {FileOp::Flush, WriteResult::Unflushed, true},
      {FileOp::Close, WriteResult::Ok, true},
  };
  for (const Case& c : cases) {
    for (bool add : {true, false}) {
      SCOPED_TRACE(std::string(add ? "add" : "rewrite") + ", fault on op " + std::to_string(int(c.op)));
      WriteFile("KESTRAVO.DBF", a + a);
      // The faults are global, so they are armed just for the one call and cleared again before
      // the file is read back.
      FileFaults = FileFaultSeam{};
      FileFaults.op = c.op;
      FileFaults.at = 1;
      uint16_t n = 0;
      WriteResult result = add ? AddRecord("KESTRAVO.DBF", FromBytes<MenuItemRec>(added), n)
                               : RewriteRecord("KESTRAVO.DBF", 2, FromBytes<MenuItemRec>(added));
      FileFaults = FileFaultSeam{};
      EXPECT_EQ(result, c.result);
      // Adding reports its number whenever the record is in the file, also when the flush failed,
      // so the caller can still find it. After a failed write it stays 0; a rewrite has no number
      // to give.
      EXPECT_EQ(n, add && c.inFile ? 3 : 0);
      std::string after = add ? a + a + added : a + added;
      EXPECT_EQ(ReadFile("KESTRAVO.DBF"), c.inFile ? after : a + a);
    }
  }
}

// Blanks and tabs go from both ends of the password, while the space between its words stays. The
// program file is the name, a dot and the extension.
TEST_F(RecordFiles, PreparingTrimsThePasswordAndBuildsTheProgramFile) {
  MenuItemRec rec;
  rec.ProgramName = "ED";
  rec.ProgramExt = "COM";
  rec.Password = "  Open Sesame \t";
  PrepareMenuItem(rec);
  EXPECT_EQ(rec.Password, "Open Sesame");
  EXPECT_EQ(rec.ProgramFile, "ED.COM");
}

TEST_F(RecordFiles, AnythingButARegularFileReadsAsMissingAndIsNeverWritten) {
  MakeDir("DIR.DBF");
  ASSERT_EQ(mkfifo(Host("FIFO.DBF").c_str(), 0600), 0);
  // /dev/zero would deliver records without end and /dev/null would accept every write, so either
  // could pass for a working file. A plain open of the FIFO would wait for someone at its other
  // end.
  ASSERT_EQ(symlink("/dev/zero", Host("ZERO.DBF").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", Host("NULL.DBF").c_str()), 0);
  MenuItemRec rec = FromBytes<MenuItemRec>(MenuBytes({"NEW", "NEW", "NEW.COM", "COM"}));
  for (const char* name : {"DIR.DBF", "FIFO.DBF", "ZERO.DBF", "NULL.DBF"}) {
    SCOPED_TRACE(name);
    LoadEntries(name, kMenuItemKind);
    EXPECT_TRUE(NoItems);
    EXPECT_EQ(PickCount, 0);
    MenuItemRec read;
    EXPECT_FALSE(ReadRecordOf(name, 1, read));
    EXPECT_NE(RewriteRecord(name, 1, rec), WriteResult::Ok);
    uint16_t n = 0;
    EXPECT_EQ(AddRecord(name, rec, n), WriteResult::CannotOpen);  // refused, not created over
    EXPECT_FALSE(EnsureRecordFile(name));
    DosFile f;
    EXPECT_NE(CreateDosFile(name, f), 0);
    // A refused creation hands out no descriptor, so the caller has nothing to close.
    EXPECT_EQ(f.fd, -1);
  }
  struct stat st;
  // lstat looks at the name itself, not at what it points to: neither the FIFO nor the link was
  // replaced by a new file.
  ASSERT_EQ(lstat(Host("FIFO.DBF").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(lstat(Host("ZERO.DBF").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// The name flips between a record file and a FIFO while it is opened again
// and again: an open never waits for a writer and never hands out the FIFO.
// The opens run in a child process so that a blocked one cannot hang the tests.
TEST_F(RecordFiles, ANameTurningIntoAFifoDuringTheOpenNeverBlocks) {
  const std::string name = Host("KESTRAVO.DBF"), tmp = Host("swap.tmp");
  WriteFile("plain", MenuBytes({"A", "A", "A.EXE", "EXE"}));
  ASSERT_EQ(mkfifo(Host("fifo").c_str(), 0600), 0);
  ASSERT_EQ(link(Host("plain").c_str(), name.c_str()), 0);

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child leaves by _exit, so it runs none of the test program's own cleanup. Its status
  // carries the verdict: 0, 2 or 3, as the last check explains.
  if (pid == 0) {
    int regular = 0;
    for (int i = 0; i < 20000; ++i) {
      DosFile f;
      // Failing is allowed here, as the name may be the FIFO at that moment. What counts is that
      // the call returns, and that whatever it does open is a regular file.
      if (OpenDosFile("KESTRAVO.DBF", false, f) != 0) continue;
      struct stat st;
      if (fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) _exit(2);
      ++regular;
      (void)CloseDosFile(f);
    }
    // If every open had failed, the loop would have proved nothing, so at least one must have
    // succeeded.
    _exit(regular > 0 ? 0 : 3);
  }
  // Swap until the child is done; one still at it after half a minute is
  // stuck in an open.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  bool done = false;
  for (int i = 0; !done && std::chrono::steady_clock::now() < giveUp; ++i) {
    // The first swap puts in the FIFO because the name starts as the plain file. The order
    // matters: renaming one link over another to the same file does nothing and leaves swap.tmp
    // behind, and the next link would then fail.
    const std::string from = Host(i % 2 ? "plain" : "fifo");
    ASSERT_EQ(link(from.c_str(), tmp.c_str()), 0);
    // rename replaces the name in one step, so the child finds one file or the other and not a gap
    // between them.
    ASSERT_EQ(rename(tmp.c_str(), name.c_str()), 0);
    // WNOHANG lets the swapping go on while the child works; 0 means it is still running.
    pid_t r = waitpid(pid, &status, WNOHANG);
    ASSERT_GE(r, 0);
    done = r == pid;
  }
  if (!done) {
    // A child stuck in an open would not end by itself. It is killed and then waited for, so that
    // no process outlives the test.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "an open of the swapped name blocked";
  }
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: a FIFO was handed out; 3: the file never opened";
}
