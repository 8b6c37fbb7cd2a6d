#include "data/record_file.h"

#include <vector>

#include "platform/dos/dos.h"

namespace {

uint64_t WholeRecords(DosFile& f, size_t recordSize, bool& ok) {
  int64_t size = DosFileSize(f);
  ok = size >= 0 && recordSize > 0;
  return ok ? uint64_t(size) / recordSize : 0;
}

}  // namespace

int OpenRecordFile(std::string_view fileName, size_t recordSize, RecordFile& rf) {
  rf.recordSize = recordSize;
  rf.records = 0;
  int err = OpenDosFile(fileName, false, rf.file);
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

void CloseRecordFile(RecordFile& rf) { (void)CloseDosFile(rf.file); }

bool ReadRecordOf(std::string_view fileName, size_t recordSize, uint16_t n, void* record) {
  RecordFile rf;
  if (OpenRecordFile(fileName, recordSize, rf) != DosError::None) return false;
  bool ok = ReadRecord(rf, n, record);
  CloseRecordFile(rf);
  return ok;
}

WriteResult RewriteRecord(std::string_view fileName, size_t recordSize, uint16_t n, const void* record) {
  DosFile f;
  if (OpenDosFile(fileName, true, f) != DosError::None) return WriteResult::CannotOpen;
  bool ok;
  uint64_t records = WholeRecords(f, recordSize, ok);
  // Only a record that is there: writing past the end would leave a hole of
  // zero records, or make a partial trailing record look whole.
  ok = ok && n >= 1 && n <= records &&
       WriteDosFile(f, uint64_t(n - 1) * recordSize, record, recordSize) && FlushDosFile(f);
  return CloseDosFile(f) && ok ? WriteResult::Ok : WriteResult::WriteFailed;
}

WriteResult AddRecord(std::string_view fileName, size_t recordSize, const void* record,
                      bool (*isFreeSlot)(const void* record), uint16_t& recordNo) {
  DosFile f;
  int err = OpenDosFile(fileName, true, f);
  // Create only what is not there: an existing file that refuses writing must
  // never be emptied by a create.
  if (err == DosError::FileNotFound) err = CreateDosFile(fileName, f);
  if (err != DosError::None) return WriteResult::CannotOpen;

  bool ok;
  uint64_t records = WholeRecords(f, recordSize, ok);
  uint64_t slot = records + 1;
  std::vector<uint8_t> buffer(recordSize);
  for (uint64_t n = 1; ok && n <= records; ++n) {
    ok = ReadDosFile(f, (n - 1) * recordSize, buffer.data(), recordSize);
    if (ok && isFreeSlot(buffer.data())) {
      slot = n;
      break;
    }
  }
  if (!ok) {
    (void)CloseDosFile(f);  // nothing was written: the close cannot spoil the file
    return WriteResult::ReadFailed;
  }
  // Record numbers are 16-bit; a record no one could address is not written.
  ok = slot <= 0xFFFF && WriteDosFile(f, (slot - 1) * recordSize, record, recordSize) &&
       FlushDosFile(f);
  if (!CloseDosFile(f) || !ok) return WriteResult::WriteFailed;
  recordNo = uint16_t(slot);
  return WriteResult::Ok;
}

bool EnsureRecordFile(std::string_view fileName) {
  DosFile f;
  int err = OpenDosFile(fileName, false, f);
  if (err == DosError::FileNotFound) err = CreateDosFile(fileName, f);
  if (err != DosError::None) return false;
  // Nothing was written, so a failed close leaves the file as it is.
  (void)CloseDosFile(f);
  return true;
}
