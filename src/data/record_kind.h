// What sets one kind of record apart (menu items, links): its size, its text
// fields, the field that names it, what makes its place free, its pick-list
// text and where its list stands. The lists, the chosen-record step, the
// removal, the editors and kestravo-records all read it from here, so that
// none of them needs a version of itself for each kind.
#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "data/config.h"
#include "platform/text/text.h"
#include "state/globals.h"

// A record number is 16 bits: a file holds at most this many records.
constexpr size_t kMaxRecords = 65535;

// One Text<capacity> of a record: its length byte at offset, the characters
// behind it.
struct TextField {
  const char* name;  // as the record's member and kestravo-records' column are named
  size_t offset;
  uint8_t capacity;
  // The characters the entry form takes (its picture's width); 0 for a field
  // the form does not show. Other writers may have stored up to the capacity.
  uint8_t formWidth;
};

struct RecordKind {
  size_t size;                        // bytes of one record; a file is records of this size, no header
  const char* defaultFileName;        // the file the launcher uses unless told otherwise
  std::span<const TextField> fields;  // every field, in record order
  // Indexes into fields. The key names the record and is empty in a blank
  // one, which a removal drops; without the key or the program a record's
  // place is free for a new one.
  int keyField;
  int programField;
  int passwordField;
  std::span<const int> required;  // what the editors save no record without
  // Two blanks and the record's name: the entry the list shows and sorts by.
  Text<24> (*pickText)(const uint8_t* record);
  // ProgramFile from the other fields, as the editors build it.
  void (*buildProgramFile)(uint8_t* record);
  // Where the list of this kind stands, and the layout's left margin that a
  // list moved left keeps.
  ListWindow (*listWindow)();
  uint8_t LayoutConfig::*listLeft;
};

// The kinds, one row each of the table in data/record_kind.cpp.
extern const RecordKind& kMenuItemKind;
extern const RecordKind& kLinkKind;

// A record type knows its kind through KindOf (data/menu_file.h, data/link_file.h).
template <class Rec>
concept KindedRecord = std::is_trivially_copyable_v<Rec> && requires(const Rec& r) {
  { KindOf(r) } -> std::same_as<const RecordKind&>;
};

// A record as its bytes with its kind: what works on records of every kind
// takes one of these, and a MenuItemRec or LinkRec turns into one by itself.
struct RecordView {
  const RecordKind& kind;
  const uint8_t* bytes;
  RecordView(const RecordKind& k, const uint8_t* b) : kind(k), bytes(b) {}
  template <KindedRecord Rec>
  RecordView(const Rec& rec)  // NOLINT: implicit on purpose
      : kind(KindOf(rec)), bytes(reinterpret_cast<const uint8_t*>(&rec)) {}
};

// The same for a record that is written: read into, blanked.
struct RecordBuffer {
  const RecordKind& kind;
  uint8_t* bytes;
  RecordBuffer(const RecordKind& k, uint8_t* b) : kind(k), bytes(b) {}
  template <KindedRecord Rec>
  RecordBuffer(Rec& rec)  // NOLINT: implicit on purpose
      : kind(KindOf(rec)), bytes(reinterpret_cast<uint8_t*>(&rec)) {}
  operator RecordView() const { return RecordView(kind, bytes); }  // NOLINT
};

// The field at that offset of the kind's records; the entry forms and
// kestravo-records read each field's form width from it.
const TextField& FieldAt(const RecordKind& kind, size_t offset);
// The form width of a record's member: FormWidth(rec, rec.Title).
template <KindedRecord Rec, int N>
size_t FormWidth(const Rec& rec, const Text<N>& field) {
  size_t offset = size_t(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&rec));
  return FieldAt(KindOf(rec), offset).formWidth;
}

// A field's characters; a length byte beyond the capacity counts as the
// capacity, as Text<N> reads it.
std::string_view FieldText(RecordView record, int field);
inline std::string_view KeyText(RecordView record) { return FieldText(record, record.kind.keyField); }
inline Text<24> PickText(RecordView record) { return record.kind.pickText(record.bytes); }
// Whether a new record may take this one's place.
bool IsFreeSlot(RecordView record);
// Every length byte to 0; the characters behind them stay as they were.
void BlankRecord(RecordBuffer record);
