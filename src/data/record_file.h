// Fixed-size record files without a header: record n (from 1) starts at byte
// (n - 1) x size, and bytes that do not fill a whole record are no record.
// The menu item file and the link file both follow these rules; what a
// record of each kind holds is its RecordKind (data/record_kind.h).
//
// Two launchers may work on one file. Readers hold a shared lock while they
// read, every writer an exclusive one for its whole operation, and each of
// them checks after locking that the name still refers to the file it opened
// (a removal renames a new file over the old one). None of this changes a byte
// of the files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_kind.h"
#include "platform/dos/files.h"

// A record file open for reading; its whole records are counted at the open.
struct RecordFile {
  DosFile file;
  size_t recordSize = 0;
  uint64_t records = 0;
};

// Opens an existing file read-only, so a file the user may not write is still
// read. 0, or a DOS error (2 missing, 5 refused or not a plain file).
int OpenRecordFile(std::string_view fileName, size_t recordSize, RecordFile& rf);
// Record n of the open file; false when n is no whole record or the read fails.
bool ReadRecord(RecordFile& rf, uint64_t n, void* record);
// Records first .. first + count - 1 in one read; false when one of them is
// no whole record or the read fails.
bool ReadRecords(RecordFile& rf, uint64_t first, uint64_t count, void* records);
// The file was only read: a failed close cannot spoil what was read, so it
// has nothing to report.
void CloseRecordFile(RecordFile& rf);

// Opens, reads record n (from 1) and closes; false, the record as it was,
// when it cannot be read.
bool ReadRecordOf(std::string_view fileName, uint16_t n, RecordBuffer record);

// Why a record file could not be opened with its lock, told afterwards by
// an open without the lock.
enum class OpenTrouble {
  Missing,   // neither it nor the directory to make it in is there
  Locked,    // it opens, but another writer kept it locked
  Refused,   // it is there but refuses this access
  NotAFile,  // what has the name is no regular file (a directory, a FIFO, a device)
};
OpenTrouble WhyNotOpened(std::string_view fileName, bool forWriting);

// How a write to a record file ended. Whatever fails, every other record of
// the file stays as it was.
enum class WriteResult {
  Ok,
  CannotOpen,   // the file can be neither opened (and locked) nor created (WhyNotOpened tells why)
  ReadFailed,   // a record could not be read while looking for a free slot or checking
  WriteFailed,  // the write failed, or record n is gone: the record is not in the file
  Unflushed,    // the record is in the file, but the flush reported an error: the disk may lack it
  Full,         // no free slot among kMaxRecords records: nothing was written
  Changed,      // record n no longer holds the bytes expected: nothing was written
};

// Writes record n in place; n must be a whole record of the file. Nothing else
// is written.
WriteResult RewriteRecord(std::string_view fileName, uint16_t n, RecordView record);
// The same, but only while record n still holds the bytes of expected (the
// record as it was read before the user changed it, of the same kind):
// another launcher may have changed or removed records meanwhile. Changed
// when it no longer does (the flow then says the list has changed).
WriteResult RewriteRecordIf(std::string_view fileName, uint16_t n, RecordView expected, RecordView record);
// Writes the record into the first free slot (IsFreeSlot), or behind the last
// whole record (over a partial trailing record). A missing file is created
// first. recordNo gets the record's number when the result is Ok or Unflushed.
WriteResult AddRecord(std::string_view fileName, RecordView record, uint16_t& recordNo);
// Creates the file empty when there is none; an existing file is left alone.
// False when it is neither there nor can be created.
bool EnsureRecordFile(std::string_view fileName);

// Blank-and-compact removal of record n: the record is blanked in place
// (BlankRecord), every record whose key field is not empty is copied to
// MENUFILE.$$$ in the file's own directory, and that file, flushed, is
// renamed over the record file in one step. At every moment the name holds
// either all records, all with record n blanked, or the records that remain;
// a failure after the blank puts record n back, and removes the temporary
// file. Whatever had the name MENUFILE.$$$ before is removed, never followed
// or written, and the temporary file is made new.
enum class RemoveOutcome {
  Ready,         // BeginRemoval: the record is the one expected, the temporary file made
  Removed,       // FinishRemoval: done; copied tells how many records remain
  Changed,       // record n is gone or holds other bytes: nothing was written
  ReadFailed,    // record n could not be read, or the copy could not read a record; the file is as it was
  TempFailed,    // MENUFILE.$$$ could not be made; the file is untouched
  BlankFailed,   // record n could not be blanked; the file is as it was
  CopyFailed,    // a later write, flush or rename failed; the file is as it was
  NotCompacted,  // one of those failed and record n could not be put back: it stays blanked
};
struct RecordRemoval {
  std::string fileName, tempName;
  const RecordKind* kind = nullptr;
  uint16_t n = 0;
  uint64_t records = 0;
  std::vector<uint8_t> record;
  DosFile file, temp, dir;  // dir: locked while the temporary file has its name
  uint64_t copied = 0;
};
// MENUFILE.$$$ in the directory of fileName (up to its last "\", "/" or ":").
std::string TempFileBeside(std::string_view fileName);
// Locks the file, checks that record n still holds expected (the record as
// read), and makes the temporary file. Ready, or an outcome with everything
// released.
RemoveOutcome BeginRemoval(std::string_view fileName, uint16_t n, RecordView expected, RecordRemoval& r);
// The rest of a removal that is Ready; releases everything.
RemoveOutcome FinishRemoval(RecordRemoval& r);
