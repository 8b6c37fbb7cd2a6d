// Fixed-size record files without a header: record n (from 1) starts at byte
// (n - 1) x size, and bytes that do not fill a whole record are no record.
// The menu item file and the link file both follow these rules.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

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
// The file was only read: a failed close cannot spoil what was read, so it
// has nothing to report.
void CloseRecordFile(RecordFile& rf);

// Opens, reads record n and closes.
bool ReadRecordOf(std::string_view fileName, size_t recordSize, uint16_t n, void* record);
// How a write to a record file ended. Whatever fails, every other record of
// the file stays as it was.
enum class WriteResult {
  Ok,
  CannotOpen,   // the file can be neither opened nor created
  ReadFailed,   // a record could not be read while looking for a free slot
  WriteFailed,  // the write, the flush or the close failed, or record n is gone
};

// Writes record n in place; n must be a whole record of the file. Nothing else
// is written.
WriteResult RewriteRecord(std::string_view fileName, size_t recordSize, uint16_t n, const void* record);
// Writes the record into the first free slot, or behind the last whole record
// (over a partial trailing record). A missing file is created first.
// recordNo gets the record's number when the result is Ok.
WriteResult AddRecord(std::string_view fileName, size_t recordSize, const void* record,
                      bool (*isFreeSlot)(const void* record), uint16_t& recordNo);
// Creates the file empty when there is none; an existing file is left alone.
// False when it is neither there nor can be created.
bool EnsureRecordFile(std::string_view fileName);
