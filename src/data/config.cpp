#include "data/config.h"

#include <cstring>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/files.h"
#include "platform/dos/search.h"

void ReadConfiguration() {
  std::string name;
  // Restricted mode's layout lies beside its menu, and only there; else only
  // a plain file is found, and only one no other user can change.
  std::string wanted = SystemMenuDir.empty() ? std::string(kConfigFileName)
                                             : DosPathJoin(SystemMenuDir.view(), kConfigFileName);
  if (!SearchDosPath(wanted, name, {}, Sought::DecidesWhatRuns)) return;
  DosFile f;
  // Anything but a regular file (a FIFO, a device) reads as missing.
  if (OpenDosFile(name, false, f) != 0) return;
  LayoutConfig record;
  bool ok = DosFileSize(f) >= int64_t(sizeof record) && ReadDosFile(f, 0, &record, sizeof record);
  // A failed close of a file opened for reading cannot spoil what was read.
  (void)CloseDosFile(f);
  if (ok) std::memcpy(&LiveLayout, &record, sizeof record);
}

ConfigFile OpenConfigurationForEdit(std::string_view fileName, LayoutConfig& layout, DosFile& made) {
  made.fd = -1;
  DosFile f;
  int err = OpenDosFile(fileName, true, f);
  if (err == DosError::FileNotFound || err == DosError::PathNotFound) {
    // Held open, so that it is known again when the form is left. Never
    // emptied: another launcher may have saved its layout there meanwhile.
    return OpenOrCreateDosFile(fileName, made) == DosError::None ? ConfigFile::Created
                                                                 : ConfigFile::CannotCreate;
  }
  if (err != DosError::None) return ConfigFile::CannotOpen;
  LayoutConfig record;
  int64_t size = DosFileSize(f);
  ConfigFile state = ConfigFile::Short;
  if (size < 0)
    state = ConfigFile::CannotRead;
  else if (size >= int64_t(sizeof record))
    state = ReadDosFile(f, 0, &record, sizeof record) ? ConfigFile::Record : ConfigFile::CannotRead;
  // Only read: a failed close cannot spoil the file.
  (void)CloseDosFile(f);
  if (state == ConfigFile::Record) std::memcpy(&layout, &record, sizeof record);
  return state;
}

void LetGoOfMadeConfiguration(std::string_view fileName, DosFile& made, bool erase) {
  // With the writers' lock on it, no save can rename a new file over it
  // between the look and the erase.
  if (erase && made.fd >= 0 && LockDosFile(made, true) && DosFileStillNamed(made, fileName) &&
      DosFileSize(made) == 0)
    (void)EraseDosFile(fileName);  // a failure leaves a file the reader ignores
  (void)CloseDosFile(made);        // never written: nothing to report
}

bool SaveConfiguration(std::string_view fileName, const LayoutConfig& layout) {
  // Held with the writers' lock while it is replaced, as the record files
  // are: another launcher or kestravo-records may be writing it. Read-only
  // is enough: the new file takes the name, the old one is never written.
  DosFile held;
  int err = OpenLockedDosFile(fileName, FileAccess::Read, true, held);
  if (err != DosError::None && err != DosError::FileNotFound && err != DosError::PathNotFound) return false;
  bool saved = ReplaceDosFile(fileName, &layout, sizeof layout) == DosError::None;
  (void)CloseDosFile(held);  // only read: the close lets go of the lock
  return saved;
}

// The editor never stores what the following guards handle; a file made
// elsewhere may. Neither guard is written back into LiveLayout:
// - 0 columns counts as 1, so the list has a column (and a column width);
// - the right edge is computed without byte wrap-around and cut at 79, and a
//   left margin beyond 77 counts as 77, so the window keeps a frame and at
//   least one column inside it, whatever the stored margin.
namespace {

constexpr int kRightEdge = 79;
constexpr int kMaxLeft = kRightEdge - 2;

ListWindow Place(int left, int top, int columns, int width) {
  if (columns < 1) columns = 1;
  if (left > kMaxLeft) left = kMaxLeft;
  int right = left + columns * width;
  if (right > kRightEdge) right = kRightEdge;
  return ListWindow{left, top, right, 23, columns, width};
}

void ClampTop(uint8_t& top) {
  if (top < 3) top = 3;
  if (top > 20) top = 20;
}

}  // namespace

ListWindow MenuListWindow() {
  LayoutConfig& l = LiveLayout;
  if (l.MenuLeftMargin < 2) l.MenuLeftMargin = 2;
  ClampTop(l.MenuTopMargin);
  return Place(l.MenuLeftMargin, l.MenuTopMargin, l.MenuColumns, ItemWidth);
}

ListWindow LinkListWindow() {
  LayoutConfig& l = LiveLayout;
  if (l.LinkColumns >= 5) {
    l.LinkColumns = 5;
    l.LinkLeftMargin = 2;  // five columns always start at column 2
  }
  int columns = l.LinkColumns < 1 ? 1 : l.LinkColumns;
  int width = columns == 5 ? ItemWidth - 7 : columns >= 3 ? ItemWidth - 5 : ItemWidth - 3;
  if (l.LinkLeftMargin < 2) l.LinkLeftMargin = 2;
  ClampTop(l.LinkTopMargin);
  return Place(l.LinkLeftMargin, l.LinkTopMargin, columns, width);
}
