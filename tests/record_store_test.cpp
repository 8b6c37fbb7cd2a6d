// kestravo-records' changes that end without writing: a file the change made
// goes again, but only while nobody else has put anything in it.
#include "companions/records/record_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "test_dir.h"

namespace {

TEST(RecordStore, AnAbandonedChangeRemovesOnlyAnEmptyFileItMade) {
  TestDir scratch("krecstore");
  ASSERT_TRUE(scratch.made());
  struct Case {
    const char* what;
    bool there;          // the file was there before the change
    std::string theirs;  // what another writer puts in it while the change holds it
    bool stays;
  } cases[] = {
      {"made, left empty", false, "", false},
      {"made, then filled by another writer", false, "THEIR RECORD", true},
      {"there before, empty", true, "", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = scratch.path() + "/F" + std::to_string(++n) + ".DBF";
    if (c.there) {
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      ASSERT_GE(fd, 0);
      close(fd);
    }
    FileChange change;
    std::string bytes, why;
    ASSERT_TRUE(BeginChange(path, 1 << 20, change, bytes, why)) << why;
    EXPECT_EQ(change.created, !c.there);
    if (!c.theirs.empty()) {
      // As a writer that opened the file between its making and the lock.
      int fd = open(path.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(pwrite(fd, c.theirs.data(), c.theirs.size(), 0), ssize_t(c.theirs.size()));
      close(fd);
    }
    AbandonChange(change);
    EXPECT_EQ(access(path.c_str(), F_OK) == 0, c.stays);
    if (c.stays) {
      std::string read, readWhy;
      ASSERT_TRUE(ReadHostFile(path, 1 << 20, read, readWhy)) << readWhy;
      EXPECT_EQ(read, c.theirs);
    }
  }
}

}  // namespace
