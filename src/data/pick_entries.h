// The entries of a pick list (PickEntries, PickCount and NoItems, with the
// other globals in state/globals.h): the first records of a file of one kind,
// each as its pick text and record number, sorted by that text.
#pragma once
#include <cstdint>
#include <string_view>

#include "data/record_kind.h"

// How a load went. NoItems is set for every outcome that lists nothing, and
// the entries of the list before are then left as they were.
enum class LoadOutcome {
  Loaded,      // the first records are listed, sorted
  Missing,     // there is no such file
  Empty,       // the file holds no whole record
  CannotOpen,  // it is there but refuses reading
  NotAFile,    // what has the name is no regular file: as good as missing
  Locked,      // it opens, but another launcher's writer kept it locked
  ReadFailed,  // a record could not be read: the entries before it are listed unsorted, then one
               // empty entry with record number 0, so that choosing it is like leaving the list
};
LoadOutcome LoadEntries(std::string_view fileName, const RecordKind& kind);
// The same from records already read (count of them, one after the other),
// for kestravo-records, which reads its files itself.
void ListEntries(const RecordKind& kind, const uint8_t* records, uint64_t count);
// Entries lo..hi by their text: byte by byte by code, a prefix before the longer text.
void SortPickEntries(int16_t lo, int16_t hi);
// Whether a record, as read now, is still the entry the last list showed
// under its number: another launcher may have removed or moved records since.
bool StillListed(uint16_t record, RecordView rec);
