/*
 * Turns the leading records of a file, or of a buffer, into the sorted global pick list and later
 * checks a chosen record against it. A load reads the records in one block and passes them to
 * ListEntries; if that read fails, it goes record by record. Entries count from 1, and each
 * carries its record number because sorting separates position from number.
 */
#include "data/pick_entries.h"

#include <cstring>
#include <vector>

#include "data/record_file.h"
#include "platform/dos/dos.h"
#include "platform/dos/files.h"
#include "state/globals.h"

namespace {

void ClearEntries() {
  PickCount = 0;
  for (int i = 1; i <= kMaxPickEntries; ++i) PickEntries[i] = PickEntry{};
}

void SetEntry(int i, RecordView record) {
  PickEntries[i].text = PickText(record);
  PickEntries[i].record = uint8_t(i);
}

// Byte by byte by code; a prefix is smaller than the longer text.
bool Less(const Text<24>& a, const Text<24>& b) {
  // "AB" against "ABC" compares 2 bytes, finds them equal, and the lengths 2 < 3 decide.
  int n = a.size() < b.size() ? a.size() : b.size();
  // memcmp compares the bytes as unsigned, as the codes are.
  int c = std::memcmp(a.ch, b.ch, size_t(n));
  return c != 0 ? c < 0 : a.size() < b.size();
}

// Why a file could not be opened with the readers' lock.
LoadOutcome NotOpened(std::string_view fileName, int err) {
  if (err == DosError::FileNotFound || err == DosError::PathNotFound) return LoadOutcome::Missing;
  // This opens the file again without the lock, so success here means the lock was the obstacle.
  switch (WhyNotOpened(fileName, false)) {
    case OpenTrouble::Missing: return LoadOutcome::Missing;
    case OpenTrouble::Locked: return LoadOutcome::Locked;
    case OpenTrouble::Refused: return LoadOutcome::CannotOpen;
    case OpenTrouble::NotAFile: return LoadOutcome::NotAFile;
  }
  return LoadOutcome::CannotOpen;
}

}  // namespace

LoadOutcome LoadEntries(std::string_view fileName, const RecordKind& kind) {
  NoItems = false;
  RecordFile rf;
  int err = OpenRecordFile(fileName, kind.size, rf);
  if (err != DosError::None) {
    NoItems = true;
    return NotOpened(fileName, err);
  }
  if (rf.records == 0) {
    CloseRecordFile(rf);
    NoItems = true;
    return LoadOutcome::Empty;
  }
  uint64_t last = rf.records < uint64_t(kMaxPickEntries) ? rf.records : uint64_t(kMaxPickEntries);
  std::vector<uint8_t> listed(last * kind.size);
  // All in one read; where that fails, record by record, so that the load
  // ends at the record that cannot be read.
  if (ReadRecords(rf, 1, last, listed.data())) {
    CloseRecordFile(rf);
    ListEntries(kind, listed.data(), last);
    return LoadOutcome::Loaded;
  }
  // Only now is the previous list given up; the outcomes above that list nothing return before
  // this.
  ClearEntries();
  for (uint64_t i = 1; i <= last; ++i) {
    // Counted before the read: a failure at record 3 leaves PickCount at 3, with entry 3 still
    // cleared.
    PickCount = uint8_t(i);
    if (!ReadRecord(rf, i, listed.data())) {
      CloseRecordFile(rf);
      return LoadOutcome::ReadFailed;
    }
    SetEntry(int(i), RecordView(kind, listed.data()));
  }
  CloseRecordFile(rf);
  SortPickEntries(1, int16_t(PickCount));
  return LoadOutcome::Loaded;
}

void ListEntries(const RecordKind& kind, const uint8_t* records, uint64_t count) {
  ClearEntries();
  uint64_t last = count < uint64_t(kMaxPickEntries) ? count : uint64_t(kMaxPickEntries);
  for (uint64_t i = 1; i <= last; ++i) SetEntry(int(i), RecordView(kind, records + (i - 1) * kind.size));
  PickCount = uint8_t(last);
  // With no records the bounds would be 1..0 and the pivot would come from index 0, outside the
  // list.
  if (last > 0) SortPickEntries(1, int16_t(last));
}

void SortPickEntries(int16_t lo, int16_t hi) {
  if (lo < 0 || hi > kMaxPickEntries) return;
  int16_t i = lo, j = hi;
  // A copy, since the swaps may move the middle entry; 1..4 takes entry 2. Entries equal to the
  // pivot are swapped too, so equal texts may change order.
  Text<24> pivot = PickEntries[uint16_t(uint16_t(lo) + uint16_t(hi)) / 2].text;
  do {
    while (Less(PickEntries[i].text, pivot)) ++i;
    while (Less(pivot, PickEntries[j].text)) --j;
    if (i <= j) {
      PickEntry t = PickEntries[i];
      PickEntries[i] = PickEntries[j];
      PickEntries[j] = t;
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) SortPickEntries(lo, j);
  if (i < hi) SortPickEntries(i, hi);
}

// Searches by record number, as sorting has moved the entries, and compares the pick text alone.
// Number 0 marks a cleared entry and never matches.
bool StillListed(uint16_t record, RecordView rec) {
  if (record < 1) return false;
  Text<24> text = PickText(rec);
  for (int i = 1; i <= PickCount; ++i)
    if (PickEntries[i].record == record) return PickEntries[i].text == text;
  return false;
}
