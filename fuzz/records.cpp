// The three record files as a user's disk may hold them, read through the
// launcher's own code: the first byte of the input chooses the file, the rest
// is its content. Whatever the bytes, the lists stay within their table and
// sorted, and the list windows stay on the screen with a frame and a column.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/config.h"
#include "data/link_file.h"
#include "data/menu_file.h"
#include "data/pick_entries.h"
#include "data/record_file.h"
#include "fuzz_support.h"
#include "state/globals.h"

namespace {

void WriteWhole(const std::string& path, const uint8_t* data, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, data, size) == ssize_t(size));
  FUZZ_CHECK(close(fd) == 0);
}

bool NotAfter(const PickEntry& a, const PickEntry& b) {
  std::string_view x = a.text.view(), y = b.text.view();
  return std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(),
                                      [](char p, char q) { return uint8_t(p) < uint8_t(q); }) == false;
}

void CheckList(size_t recordSize, size_t fileSize) {
  size_t records = fileSize / recordSize;
  if (records == 0) {
    FUZZ_CHECK(NoItems);
    return;
  }
  FUZZ_CHECK(!NoItems);
  FUZZ_CHECK(PickCount == (records < size_t(kMaxPickEntries) ? records : size_t(kMaxPickEntries)));
  bool seen[kMaxPickEntries + 1] = {};
  for (int i = 1; i <= PickCount; ++i) {
    int r = PickEntries[i].record;
    FUZZ_CHECK(r >= 1 && r <= PickCount && !seen[r]);
    seen[r] = true;
    if (i > 1) FUZZ_CHECK(NotAfter(PickEntries[i - 1], PickEntries[i]));
  }
}

void CheckWindow(const ListWindow& w) {
  FUZZ_CHECK(w.left >= 2 && w.left < w.right - 1 && w.right <= 79);
  FUZZ_CHECK(w.top >= 3 && w.top <= 20 && w.bottom == 23);
  FUZZ_CHECK(w.columns >= 1 && w.itemWidth >= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string& root = PrivateDriveC();
  const uint8_t* body = data + 1;
  size_t bodySize = size - 1;
  switch (data[0] % 3) {
    case 0: {
      WriteWhole(root + "/KESTRAVO.DBF", body, bodySize);
      LoadEntries("KESTRAVO.DBF", kMenuItemKind);
      CheckList(sizeof(MenuItemRec), bodySize);
      for (int i = 1; !NoItems && i <= PickCount && i <= 3; ++i) {
        MenuItemRec rec;
        FUZZ_CHECK(ReadRecordOf("KESTRAVO.DBF", PickEntries[i].record, rec));
        PrepareMenuItem(rec);
      }
      break;
    }
    case 1: {
      WriteWhole(root + "/PALUDINE.DBF", body, bodySize);
      LoadEntries("PALUDINE.DBF", kLinkKind);
      CheckList(sizeof(LinkRec), bodySize);
      for (int i = 1; !NoItems && i <= PickCount && i <= 3; ++i) {
        LinkRec rec;
        FUZZ_CHECK(ReadRecordOf("PALUDINE.DBF", PickEntries[i].record, rec));
      }
      break;
    }
    default: {
      WriteWhole(root + "/KESTRAVO.CFG", body, bodySize);
      LiveLayout = kDefaultLayout;
      ReadConfiguration();
      CheckWindow(MenuListWindow());
      CheckWindow(LinkListWindow());
      // The corrections hold when applied a second time.
      CheckWindow(MenuListWindow());
      CheckWindow(LinkListWindow());
      break;
    }
  }
  return 0;
}
