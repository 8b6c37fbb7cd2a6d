#include "data/record_file.h"

#include <cstring>

#include "platform/dos/dos.h"

namespace {

uint64_t WholeRecords(DosFile& f, size_t recordSize, bool& ok) {
  int64_t size = DosFileSize(f);
  ok = size >= 0 && recordSize > 0;
  return ok ? uint64_t(size) / recordSize : 0;
}

// Whether record n of the open file holds the bytes of expected.
WriteResult Holds(DosFile& f, size_t recordSize, uint64_t records, uint16_t n, const void* expected) {
  if (n < 1 || n > records) return WriteResult::Changed;
  std::vector<uint8_t> now(recordSize);
  if (!ReadDosFile(f, uint64_t(n - 1) * recordSize, now.data(), recordSize)) return WriteResult::ReadFailed;
  return std::memcmp(now.data(), expected, recordSize) == 0 ? WriteResult::Ok : WriteResult::Changed;
}

// A record written whole is in the file whatever the flush says after it:
// other readers see it, though the disk may not hold it.
WriteResult WriteAndFlush(DosFile& f, uint64_t offset, const void* record, size_t size) {
  if (!WriteDosFile(f, offset, record, size)) return WriteResult::WriteFailed;
  return FlushDosFile(f) ? WriteResult::Ok : WriteResult::Unflushed;
}

// expected null: whatever record n holds.
WriteResult Rewrite(std::string_view fileName, size_t recordSize, uint16_t n, const void* expected,
                    const void* record) {
  DosFile f;
  if (OpenLockedDosFile(fileName, FileAccess::ReadWrite, true, f) != DosError::None)
    return WriteResult::CannotOpen;
  bool ok;
  uint64_t records = WholeRecords(f, recordSize, ok);
  WriteResult result = WriteResult::WriteFailed;
  // Only a record that is there: writing past the end would leave a hole of
  // zero records, or make a partial trailing record look whole.
  if (ok && expected)
    result = Holds(f, recordSize, records, n, expected);
  else if (ok && n >= 1 && n <= records)
    result = WriteResult::Ok;
  if (result == WriteResult::Ok) result = WriteAndFlush(f, uint64_t(n - 1) * recordSize, record, recordSize);
  (void)CloseDosFile(f);  // after the flush, a close that complains cannot take the record back
  return result;
}

// Ends a removal that failed after the temporary file was made: it goes
// while it is still locked, so no other launcher is using it. Once record n
// may have been blanked, it is written back first: a blank the user was
// never told of would be an item lost.
RemoveOutcome Abandon(RecordRemoval& r, RemoveOutcome outcome, bool blanked) {
  const size_t size = r.kind->size;
  const uint64_t at = uint64_t(r.n - 1) * size;
  if (blanked && !WriteDosFile(r.file, at, r.record.data(), size)) {
    std::vector<uint8_t> now(size);
    bool intact = ReadDosFile(r.file, at, now.data(), size) && now == r.record;
    if (!intact) outcome = RemoveOutcome::NotCompacted;
  }
  // Only the file this removal made: what has the name now is someone else's.
  if (DosFileStillNamed(r.temp, r.tempName)) (void)EraseDosFile(r.tempName);
  (void)CloseDosFile(r.temp);
  (void)CloseDosFile(r.dir);
  (void)CloseDosFile(r.file);
  return outcome;
}

}  // namespace

int OpenRecordFile(std::string_view fileName, size_t recordSize, RecordFile& rf) {
  rf.recordSize = recordSize;
  rf.records = 0;
  int err = OpenLockedDosFile(fileName, FileAccess::Read, false, rf.file);
  if (err != DosError::None) return err;
  bool ok;
  rf.records = WholeRecords(rf.file, recordSize, ok);
  if (!ok) {
    CloseRecordFile(rf);
    return DosError::AccessDenied;
  }
  return DosError::None;
}

bool ReadRecord(RecordFile& rf, uint64_t n, void* record) {
  if (n < 1 || n > rf.records) return false;
  return ReadDosFile(rf.file, (n - 1) * rf.recordSize, record, rf.recordSize);
}

bool ReadRecords(RecordFile& rf, uint64_t first, uint64_t count, void* records) {
  if (first < 1 || count > rf.records || first > rf.records - count + 1) return false;
  return ReadDosFile(rf.file, (first - 1) * rf.recordSize, records, count * rf.recordSize);
}

void CloseRecordFile(RecordFile& rf) { (void)CloseDosFile(rf.file); }

bool ReadRecordOf(std::string_view fileName, uint16_t n, RecordBuffer record) {
  RecordFile rf;
  if (OpenRecordFile(fileName, record.kind.size, rf) != DosError::None) return false;
  std::vector<uint8_t> read(record.kind.size);
  bool ok = ReadRecord(rf, n, read.data());
  CloseRecordFile(rf);
  if (ok) std::memcpy(record.bytes, read.data(), read.size());
  return ok;
}

WriteResult RewriteRecord(std::string_view fileName, uint16_t n, RecordView record) {
  return Rewrite(fileName, record.kind.size, n, nullptr, record.bytes);
}

WriteResult RewriteRecordIf(std::string_view fileName, uint16_t n, RecordView expected, RecordView record) {
  return Rewrite(fileName, record.kind.size, n, expected.bytes, record.bytes);
}

WriteResult AddRecord(std::string_view fileName, RecordView record, uint16_t& recordNo) {
  const size_t recordSize = record.kind.size;
  DosFile f;
  // Created only when missing: an existing file that refuses writing must
  // never be emptied, nor one that another launcher has just filled.
  if (OpenLockedDosFile(fileName, FileAccess::ReadWriteCreate, true, f) != DosError::None)
    return WriteResult::CannotOpen;

  bool ok;
  uint64_t records = WholeRecords(f, recordSize, ok);
  uint64_t slot = records + 1;
  std::vector<uint8_t> buffer(recordSize);
  // A free slot past the last number is no place for a record either.
  for (uint64_t n = 1; ok && n <= records && n <= kMaxRecords; ++n) {
    ok = ReadDosFile(f, (n - 1) * recordSize, buffer.data(), recordSize);
    if (ok && IsFreeSlot(RecordView(record.kind, buffer.data()))) {
      slot = n;
      break;
    }
  }
  if (!ok) {
    (void)CloseDosFile(f);  // nothing was written: the close cannot spoil the file
    return WriteResult::ReadFailed;
  }
  WriteResult result = slot > kMaxRecords
                           ? WriteResult::Full
                           : WriteAndFlush(f, (slot - 1) * recordSize, record.bytes, recordSize);
  (void)CloseDosFile(f);  // after the flush, a close that complains cannot take the record back
  if (result == WriteResult::Ok || result == WriteResult::Unflushed) recordNo = uint16_t(slot);
  return result;
}

OpenTrouble WhyNotOpened(std::string_view fileName, bool forWriting) {
  DosFile f;
  int err = OpenDosFile(fileName, forWriting, f);
  if (err == DosError::None) {
    (void)CloseDosFile(f);  // only opened to tell
    return OpenTrouble::Locked;
  }
  if (err == DosError::FileNotFound || err == DosError::PathNotFound || err == DosError::DriveNotReady)
    return OpenTrouble::Missing;
  return IsPlainFile(fileName) ? OpenTrouble::Refused : OpenTrouble::NotAFile;
}

bool EnsureRecordFile(std::string_view fileName) {
  DosFile f;
  int err = OpenDosFile(fileName, false, f);
  // Never emptied: another launcher may have made and filled it meanwhile.
  if (err == DosError::FileNotFound) err = OpenOrCreateDosFile(fileName, f);
  if (err != DosError::None) return false;
  // Nothing was written, so a failed close leaves the file as it is.
  (void)CloseDosFile(f);
  return true;
}

std::string TempFileBeside(std::string_view fileName) {
  size_t cut = fileName.find_last_of("\\/:");
  std::string dir = cut == std::string_view::npos ? std::string() : std::string(fileName.substr(0, cut + 1));
  return dir + "MENUFILE.$$$";
}

RemoveOutcome BeginRemoval(std::string_view fileName, uint16_t n, RecordView expected, RecordRemoval& r) {
  const size_t recordSize = expected.kind.size;
  r.fileName = DosNameThroughLinks(fileName);
  r.tempName = TempFileBeside(r.fileName);
  r.kind = &expected.kind;
  r.n = n;
  r.copied = 0;
  r.record.assign(expected.bytes, expected.bytes + recordSize);

  int err = OpenLockedDosFile(r.fileName, FileAccess::ReadWrite, true, r.file);
  if (err == DosError::FileNotFound) return RemoveOutcome::Changed;
  if (err != DosError::None) return RemoveOutcome::BlankFailed;
  bool ok;
  r.records = WholeRecords(r.file, recordSize, ok);
  WriteResult held = ok ? Holds(r.file, recordSize, r.records, n, expected.bytes) : WriteResult::ReadFailed;
  if (held != WriteResult::Ok) {
    (void)CloseDosFile(r.file);
    return held == WriteResult::Changed ? RemoveOutcome::Changed : RemoveOutcome::ReadFailed;
  }

  // Another removal in this directory (of the other record file) uses the
  // same name: they take turns. Whatever has the name is never followed or
  // written: a leftover, or something another user planted, is taken away
  // and the temporary file made new.
  if (LockDosDirOf(r.fileName, r.dir) != DosError::None) {
    (void)CloseDosFile(r.file);
    return RemoveOutcome::TempFailed;
  }
  if (CreateFreshDosFile(r.tempName, r.temp) != DosError::None) {
    (void)CloseDosFile(r.dir);
    (void)CloseDosFile(r.file);
    return RemoveOutcome::TempFailed;
  }
  if (!CopyDosFileAccess(r.file, r.temp)) return Abandon(r, RemoveOutcome::TempFailed, false);
  return RemoveOutcome::Ready;
}

RemoveOutcome FinishRemoval(RecordRemoval& r) {
  const size_t size = r.kind->size;
  std::vector<uint8_t> blanked = r.record;
  BlankRecord(RecordBuffer(*r.kind, blanked.data()));
  // A write that fails may still have changed some of the record's bytes.
  if (!WriteDosFile(r.file, uint64_t(r.n - 1) * size, blanked.data(), size))
    return Abandon(r, RemoveOutcome::BlankFailed, true);

  // The copy goes a block of records at a time.
  constexpr uint64_t kBlock = 256;
  std::vector<uint8_t> in(kBlock * size), out(kBlock * size);
  uint64_t written = 0;
  for (uint64_t first = 0; first < r.records; first += kBlock) {
    uint64_t count = r.records - first < kBlock ? r.records - first : kBlock;
    if (!ReadDosFile(r.file, first * size, in.data(), count * size))
      return Abandon(r, RemoveOutcome::ReadFailed, true);
    size_t kept = 0;
    for (uint64_t i = 0; i < count; ++i) {
      const uint8_t* rec = in.data() + i * size;
      if (KeyText(RecordView(*r.kind, rec)).empty()) continue;
      std::memcpy(out.data() + kept * size, rec, size);
      ++kept;
    }
    if (kept > 0 && !WriteDosFile(r.temp, written * size, out.data(), kept * size))
      return Abandon(r, RemoveOutcome::CopyFailed, true);
    written += kept;
  }
  r.copied = written;

  // Only the file written here takes the record file's name.
  if (!FlushDosFile(r.temp) || !DosFileStillNamed(r.temp, r.tempName) ||
      RenameDosFile(r.tempName, r.fileName) != DosError::None)
    return Abandon(r, RemoveOutcome::CopyFailed, true);
  // The records that remain are in place: a directory that cannot be flushed
  // now, or a close that complains, does not undo that.
  (void)FlushDosDirOf(r.fileName);
  (void)CloseDosFile(r.temp);
  (void)CloseDosFile(r.dir);
  (void)CloseDosFile(r.file);
  return RemoveOutcome::Removed;
}
