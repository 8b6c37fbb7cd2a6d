// The three record files as text: their fields by name, a record as one line
// of tab-separated UTF-8, and the checks that text must pass before it may
// become records. Pure functions over bytes; no file is touched here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_kind.h"

// What a file holds: menu items, links (each of its RecordKind) or a layout.
enum class FileKind { Menu, Link, Layout };
constexpr FileKind kFileKinds[] = {FileKind::Menu, FileKind::Link, FileKind::Layout};

struct FieldLayout {
  const char* name;
  size_t offset;      // a text's length byte, or a layout's number byte
  uint8_t capacity;   // characters of a text; 0 for a number byte
  uint8_t formWidth;  // characters the entry form takes; 0 where it shows none
};

struct FileLayout {
  FileKind kind;
  const char* name;           // as --kind takes it
  const RecordKind* records;  // what the launcher knows of a menu item or a link; none for a layout
  size_t recordSize;
  std::vector<FieldLayout> fields;  // in record order: a record kind's text fields, or a layout's bytes
};

const FileLayout& LayoutOf(FileKind kind);
// "menu", "link" or "layout".
bool KindFromName(std::string_view name, FileKind& kind);
// By the file's name, as the launcher names its files: KESTRAVO.DBF holds menu
// items, PALUDINE.DBF links (each kind's default file), and any *.CFG a
// layout (letter case aside).
bool KindFromFileName(std::string_view path, FileKind& kind);

using RecordBytes = std::string;  // recordSize bytes

// The most a file of the layout can be: as many whole records as a record
// number reaches, and what fills no record after them.
size_t MostFileBytes(const FileLayout& layout);
// The most text an import or an edit takes: far more than the lines of the
// most records a file holds.
constexpr size_t kMostTextBytes = size_t(128) << 20;

// A file's bytes cut into whole records; trailing bytes that fill no record
// are no record, as the launcher reads the files.
std::vector<RecordBytes> WholeRecords(const FileLayout& layout, std::string_view bytes);

// The code page 437 characters of a text field (its length capped at the
// capacity), or a number byte in decimal.
std::string FieldValue(const FieldLayout& field, const RecordBytes& record);
// What the pick lists show for a menu item or a link.
std::string ListText(const FileLayout& layout, const RecordBytes& record);

// Code page 437 to UTF-8 and back for one field: every code has its own
// character (the glyphs of codes 1-31 and 127 included, and U+2400 for 0), so
// any field comes back byte for byte. False with a reason for UTF-8 that is
// malformed, holds a carriage return or a character the code page lacks.
std::string FieldToUtf8(std::string_view cp437);
bool FieldFromUtf8(std::string_view utf8, std::string& cp437, std::string& why);

std::string ExportHeader(const FileLayout& layout);
// One line with its newline. A password is "*" unless withPasswords (empty
// stays empty, so it shows which records are protected); given the record's
// number, "*" and the number, which an edit reads back as that password.
std::string ExportLine(const FileLayout& layout, const RecordBytes& record, bool withPasswords,
                       size_t number = 0);

// The text of an export (a header naming some or all fields, in any order,
// then one record a line) as records built from zero bytes (a layout from the
// defaults), or every fault found, each as "line L, column C (Field): why".
// A byte-order mark before it is left out. Lines that start with "#" before
// the header are comments; line numbers count them. Records are checked as
// the entry forms check them: no value wider than the form takes, and none
// without the fields a record in use needs; at most kMaxRecords of them.
// Without withPasswords a password of "*" is refused: it is what an export
// shows in place of one. With numbered (the records an edit began from, its
// passwords shown as numbers), "*N" stands for the password record N has
// there. With stored (the records an edit began from), a value wider than
// the form is taken where the same field holds it there, as the form keeps
// a stored value that is not changed. A menu item or link without a
// ProgramFile column gets the one the launcher would derive.
struct ImportOutcome {
  std::vector<RecordBytes> records;
  std::vector<std::string> errors;
};
ImportOutcome ParseImport(const FileLayout& layout, std::string_view text, bool withPasswords,
                          const std::vector<RecordBytes>* numbered = nullptr,
                          const std::vector<RecordBytes>* stored = nullptr);

// The text without the byte-order mark an editor may put before it.
std::string_view WithoutByteOrderMark(std::string_view text);
// The text without a byte-order mark and the comment lines before its header.
std::string_view WithoutComments(std::string_view text);
// A comment line for each note, then the text.
std::string Commented(const std::vector<std::string>& notes, std::string_view text);

// FIELD=VALUE arguments as one new record, checked as a line of import is and
// then as the launcher's editors save one: the password without leading and
// trailing blanks, no value wider than the form takes, the fields a record
// needs to be in use, ProgramFile derived unless given. usage gets a malformed, unknown or repeated field
// (exit 2), errors the faults of the values (exit 1).
bool ParseAssignments(const FileLayout& layout, const std::vector<std::string>& args, RecordBytes& record,
                      std::string& usage, std::vector<std::string>& errors);

// Whether the launcher reuses this record's place for a new one.
bool IsFreeSlot(const FileLayout& layout, const RecordBytes& record);
