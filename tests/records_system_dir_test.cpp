// kestravo-records writing the system menus: a file made in the system
// directory, or in a group's subdirectory of it, is readable by every
// account (0644); one there already keeps its mode; anywhere else a file is
// its owner's alone, as before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "companions/records/record_store.h"
#include "test_dir.h"

namespace {

int ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

TEST(RecordsSystemDir, NewFilesThereAreReadableByAllAndOldOnesKeepTheirMode) {
  TestDir scratch("krecsys");
  ASSERT_TRUE(scratch.made());
  const std::string d = scratch.path();
  for (const char* sub : {"/kestravo", "/kestravo/staff", "/kestravo2", "/home"})
    ASSERT_EQ(mkdir((d + sub).c_str(), 0755), 0);
  ASSERT_EQ(symlink((d + "/kestravo").c_str(), (d + "/link").c_str()), 0);
  const std::string saved = SystemMenusHostDir;
  SystemMenusHostDir = d + "/kestravo";
  struct Case {
    const char* what;
    std::string file;
    int before;  // its mode, -1 for a file that is not there yet
    int after;
  } cases[] = {
      {"new in the system directory", "/kestravo/KESTRAVO.DBF", -1, 0644},
      {"new in a group's subdirectory", "/kestravo/staff/PALUDINE.DBF", -1, 0644},
      {"new, named through a link to it", "/link/MENU.CFG", -1, 0644},
      {"there already, for a group", "/kestravo/staff/KESTRAVO.DBF", 0640, 0640},
      {"there already, the owner's alone", "/kestravo/PALUDINE.DBF", 0600, 0600},
      {"new beside it, a name that begins like it", "/kestravo2/KESTRAVO.DBF", -1, 0600},
      {"new elsewhere", "/home/KESTRAVO.DBF", -1, 0600},
      {"there already elsewhere", "/home/PALUDINE.DBF", 0644, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = d + c.file;
    if (c.before >= 0) {
      FILE* f = fopen(path.c_str(), "w");
      ASSERT_NE(f, nullptr);
      fclose(f);
      ASSERT_EQ(chmod(path.c_str(), mode_t(c.before)), 0);
    }
    FileChange change;
    std::string bytes, why;
    ASSERT_TRUE(BeginChange(path, 1 << 20, change, bytes, why)) << why;
    ASSERT_TRUE(CommitChange(change, "RECORDS", why)) << why;
    EXPECT_EQ(ModeOf(path), c.after);
    FILE* f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    EXPECT_EQ(fread(buf, 1, sizeof buf, f), 7u);
    fclose(f);
    EXPECT_STREQ(buf, "RECORDS");
  }
  SystemMenusHostDir = saved;
}

}  // namespace
