// Record-file input and output on DOS names. Every call reports failure;
// nothing here shows a message.
//
// These files decide what runs, so only the user's are trusted (user.h): a
// file another user could change (WhyOthersCanChange) reads as missing and is
// never written, and a write goes through a symbolic link only when the user
// or root made the link.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct DosFile {
  int fd = -1;
};

// Opens an existing regular file; 0 or a DOS error (2 missing or one another
// user could change, 5 refused or not a regular file: a FIFO, a device or a
// directory is never opened for use).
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

// Opens a file for reading and writing, creating it (owner only) when it is
// missing; an existing file is never emptied. 0 or a DOS error.
int OpenOrCreateDosFile(std::string_view dosName, DosFile& file);
// Advisory lock on the whole open file, shared or exclusive, held until the
// file is closed. Waits a little while another launcher holds it; false when
// it is not free by then.
bool LockDosFile(DosFile& file, bool exclusive);
// Whether dosName still names the open file: another launcher may have
// renamed a new file over it since it was opened.
bool DosFileStillNamed(DosFile& file, std::string_view dosName);
// Opens and locks a file, exclusive or shared, as every writer and reader of
// the launcher's files does. When another writer renamed a new file over it
// while this one waited for the lock, the old file is let go and the new one
// opened. 0 or a DOS error (5 also when the lock stays taken).
enum class FileAccess { Read, ReadWrite, ReadWriteCreate };
int OpenLockedDosFile(std::string_view dosName, FileAccess access, bool exclusive, DosFile& file);
// Gives `to` the permission bits of `from`, and its owner and group where
// this process may; false when the permissions cannot be set.
bool CopyDosFileAccess(DosFile& from, DosFile& to);
// The DOS name of the file a symbolic link of that name leads to; the name
// itself when it is no link, leads outside drive C: or is not to be followed
// for a write (another user's). A file replaced by a rename must be the one
// the link names, or the link would be lost.
std::string DosNameThroughLinks(std::string_view dosName);
// Flushes the directory that holds dosName, so that a rename in it lasts.
bool FlushDosDirOf(std::string_view dosName);
// Opens the directory that holds dosName and locks it exclusively (as
// LockDosFile): removals in one directory share the name of their temporary
// file, so they take turns. 0 or a DOS error.
int LockDosDirOf(std::string_view dosName, DosFile& dir);
// Makes a file of a fixed name new, for its owner only: whatever has the name
// (a file left behind, one another process holds open, a symbolic link) is
// removed first without being followed, then the file is created with
// O_CREAT|O_EXCL|O_NOFOLLOW. Should the name be taken again in between, the
// create fails and nothing of what took it is touched. 0 or a DOS error.
int CreateFreshDosFile(std::string_view dosName, DosFile& file);

// Restricted mode's menu directory, held open (dirFd, its DOS form dosDir).
// Once sealed, files open only for reading, and only a single name directly
// inside that directory, through dirFd without following a link, and only a
// regular file that root or owner alone may write (trusted_path.h): nothing
// re-resolves the directory's path. Every other open, and every create,
// erase, rename and replace, is refused (access denied). dirFd stays the
// caller's.
void SealDosFiles(int dirFd, const std::string& dosDir, uid_t owner);
void UnsealDosFiles();
// The sealed directory's file of that DOS name, as OpenDosFile would take
// it: 0 when it passes, 2 when there is none, else a DOS error with why set.
int CheckSealedDosFile(std::string_view dosName, std::string& why);

// Test seam: makes the at-th call (from 1) of one operation fail as the disk
// would, or stops the process (SIGSTOP) just before it so that a test can
// kill it there. Calls are always counted.
enum class FileOp { Write, Flush, Close, Rename, DirFlush, Read };
constexpr int kFileOps = 6;
struct FileFaultSeam {
  FileOp op = FileOp::Write;
  int at = 0;  // 0: no fault
  bool stop = false;
  bool onward = false;  // every later call fails too, as on a disk that has gone bad
  int calls[kFileOps] = {};
};
extern FileFaultSeam FileFaults;
