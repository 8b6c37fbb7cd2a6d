// Record-file input and output on DOS names. Every call reports failure;
// nothing here shows a message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

struct DosFile {
  int fd = -1;
};

// Opens an existing regular file; 0 or a DOS error (2 missing, 5 refused or
// not a regular file: a FIFO, a device or a directory is never opened for use).
int OpenDosFile(std::string_view dosName, bool forWriting, DosFile& file);
// Creates (or empties) a regular file, readable and writable by its owner
// only; anything else of that name is refused and left as it is.
int CreateDosFile(std::string_view dosName, DosFile& file);
// Reads exactly size bytes at offset; false on error or a short read.
bool ReadDosFile(DosFile& file, uint64_t offset, void* buffer, size_t size);
// Writes exactly size bytes at offset; false on any error.
bool WriteDosFile(DosFile& file, uint64_t offset, const void* buffer, size_t size);
// The file's length, or -1.
int64_t DosFileSize(DosFile& file);
// Flushes written data to the disk; false on error.
bool FlushDosFile(DosFile& file);
// Closes (a closed file is left alone); false when the close reports an error.
bool CloseDosFile(DosFile& file);
int EraseDosFile(std::string_view dosName);
// Gives the file exactly these bytes without a moment in which it is empty or
// short: they go to a new file in the same directory, which is flushed and
// renamed over the old one and keeps its permissions (and, where allowed, its
// owner). A new file is for its owner only. 0 or a DOS error; on an error the
// old file is as it was.
int ReplaceDosFile(std::string_view dosName, const void* data, size_t size);
// Renames over an existing target in one step.
int RenameDosFile(std::string_view from, std::string_view to);
