/*
 * Turns fixed-size binary records into tab-separated UTF-8 text and back, driven by one field
 * table per file kind. Export reads each field's bytes out of a record and writes them as a column
 * under a header of field names. Import goes the other way: the header is matched to field
 * indexes, then each line is built up in a fresh record. Typed FIELD=VALUE arguments take the same
 * path through StoreField, so the limits on a value are checked in one place. Text inside a record
 * is code page 437 behind a length byte, and it is converted to or from UTF-8 at the edge.
 */
#include "companions/records/record_text.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "data/record_kind.h"
#include "platform/text/text.h"
#include "state/globals.h"

namespace {

// A record file: its fields are its kind's text fields.
FileLayout KindLayout(FileKind kind, const char* name, const RecordKind& records) {
  // The layout keeps a pointer to the kind, not a copy, so the kind must outlive it.
  FileLayout layout{kind, name, &records, records.size, {}};
  // The order is kept, so the indexes in the kind's required list also index layout.fields.
  for (const TextField& f : records.fields)
    layout.fields.push_back(FieldLayout{f.name, f.offset, f.capacity, f.formWidth});
  return layout;
}

// Capacity 0 marks a field as a one-byte number; FieldValue and StoreField branch on it. The
// column name is the member's own name, so renaming a member of LayoutConfig changes the text
// format.
#define NUMBER_FIELD(Field) \
  FieldLayout { #Field, offsetof(LayoutConfig, Field), 0, 0 }

const FileLayout kMenuFile = KindLayout(FileKind::Menu, "menu", kMenuItemKind);
const FileLayout kLinkFile = KindLayout(FileKind::Link, "link", kLinkKind);
// The null records pointer is how the code below knows a layout file: it has no required fields,
// no program file to build and no free slots.
const FileLayout kLayoutFile{
    FileKind::Layout,
    "layout",
    nullptr,
    sizeof(LayoutConfig),
    {NUMBER_FIELD(MenuLeftMargin), NUMBER_FIELD(MenuTopMargin), NUMBER_FIELD(MenuColumns),
     NUMBER_FIELD(LinkLeftMargin), NUMBER_FIELD(LinkTopMargin), NUMBER_FIELD(LinkColumns)}};

#undef NUMBER_FIELD

// U+2400 SYMBOL FOR NULL stands for code 0, which the code page shows as a blank.
constexpr char32_t kNullSymbol = 0x2400;

bool SameName(std::string_view a, std::string_view b) { return UpperCase(a) == UpperCase(b); }

// Matches names without regard to case, so a header may say "password" or "PASSWORD". An unknown
// name gives -1, which callers must rule out before they use the result as an index.
int FieldIndex(const FileLayout& layout, std::string_view name) {
  for (size_t i = 0; i < layout.fields.size(); ++i)
    if (SameName(layout.fields[i].name, name)) return int(i);
  return -1;
}

// Compares with the table's own spelling, not the user's, so an exact match is enough. The masking
// on export and the trimming and "*" forms on input hang on this name.
bool IsPassword(const FieldLayout& f) { return std::strcmp(f.name, "Password") == 0; }

// Gives at least one part: an empty string yields one empty part, and "a," split at a comma yields
// "a" and "". The parts are views into s, which must outlive them.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t end = s.find(sep, start);
    if (end == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, end - start));
    start = end + 1;
  }
}

// Zero bytes make every text field empty, as its length byte is 0. A layout record starts from the
// defaults instead, so a column left out of an import keeps its default number.
RecordBytes NewRecord(const FileLayout& layout) {
  RecordBytes r(layout.recordSize, '\0');
  if (!layout.records) std::memcpy(r.data(), &kDefaultLayout, sizeof kDefaultLayout);
  return r;
}

// A menu item or link as the launcher's code reads it.
RecordView View(const FileLayout& layout, const RecordBytes& r) {
  // Needs a menu or link layout, as records is dereferenced; callers that may hold a layout file
  // check records first.
  return RecordView(*layout.records, reinterpret_cast<const uint8_t*>(r.data()));
}

// Writes the length byte and then the characters, so "AB" becomes 2, 'A', 'B'. The size is not
// checked here: the caller must have made sure it is within the capacity, or the next field is
// overwritten. Bytes past the new text stay as they were.
void SetText(const FieldLayout& f, RecordBytes& r, std::string_view cp437) {
  r[f.offset] = char(uint8_t(cp437.size()));
  std::memcpy(&r[f.offset + 1], cp437.data(), cp437.size());
}

// The values wider than the form that the records hold, field by field.
using WideValues = std::vector<std::unordered_set<std::string>>;
// With no records given the sets are all empty, so the form's width then holds for every value. A
// formWidth of 0 means the form sets no limit of its own.
WideValues WideValuesOf(const FileLayout& layout, const std::vector<RecordBytes>* records) {
  WideValues wide(layout.fields.size());
  for (size_t i = 0; records && i < layout.fields.size(); ++i) {
    const FieldLayout& f = layout.fields[i];
    for (const RecordBytes& r : *records) {
      std::string value = FieldValue(f, r);
      if (f.formWidth && value.size() > f.formWidth) wide[i].insert(value);
    }
  }
  return wide;
}

// One field's text into the record; false with why when it does not fit in
// the field, or is wider than the form takes and not one of the wide values
// held for the field.
bool StoreField(const FieldLayout& f, std::string_view utf8, RecordBytes& r, std::string& why,
                const std::unordered_set<std::string>* held = nullptr) {
  // The length test comes before the digits are summed, so a long string that wraps v is refused
  // all the same. Leading zeros pass: "007" stores 7, while "256" and "" are refused.
  if (f.capacity == 0) {
    unsigned v = 0;
    bool ok = !utf8.empty() && utf8.size() <= 3;
    for (char c : utf8) {
      ok = ok && c >= '0' && c <= '9';
      v = v * 10 + unsigned(c - '0');
    }
    if (!ok || v > 255) {
      why = "\"" + std::string(utf8) + "\" is not a number from 0 to 255";
      return false;
    }
    r[f.offset] = char(uint8_t(v));
    return true;
  }
  std::string cp437;
  if (!FieldFromUtf8(utf8, cp437, why)) return false;
  // Sizes are counted after conversion, one byte per character. With a capacity of 30 and a form
  // width of 20, a value of 25 characters passes only if the held set has it, and one of 31 is
  // refused either way, since SetText would run past the field.
  size_t most = f.formWidth ? f.formWidth : f.capacity;
  if (cp437.size() > f.capacity || (cp437.size() > most && !(held && held->count(cp437)))) {
    why = std::to_string(cp437.size()) + " characters, at most " + std::to_string(most) + " fit";
    if (most < f.capacity)
      why += " (what the form takes; the file has room for " + std::to_string(f.capacity) +
             ", which other programs may have filled)";
    return false;
  }
  SetText(f, r, cp437);
  return true;
}

// The program file as the launcher's editors build it. The link editor's
// search along the path at save time is left out: the launcher searches for
// the program again when it runs the link.
void DeriveProgramFile(const FileLayout& layout, RecordBytes& r) {
  layout.records->buildProgramFile(reinterpret_cast<uint8_t*>(r.data()));
}

bool IsComment(std::string_view line) { return !line.empty() && line[0] == '#'; }

// "*N", as an edit shows the password of record N.
bool IsPasswordNumber(std::string_view value, size_t& number) {
  // Takes "*" and one to nine digits, so number stays below 1,000,000,000 and cannot overflow.
  // "*12" gives 12; "*" alone is no number. On false, number may hold part of a value and must not
  // be used.
  if (value.size() < 2 || value.size() > 10 || value[0] != '*') return false;
  number = 0;
  for (char c : value.substr(1)) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + size_t(c - '0');
  }
  return true;
}

// Records count from 1, so "*0" and a number past the end fail in the same way as a record with an
// empty password. The copy skips StoreField, so a password wider than the form is kept whole; it
// fits because FieldValue cuts it to this same field's capacity.
bool KeepPassword(const FieldLayout& f, const std::vector<RecordBytes>& numbered, size_t number,
                  RecordBytes& r, std::string& why) {
  std::string password = number >= 1 && number <= numbered.size() ? FieldValue(f, numbered[number - 1]) : "";
  if (password.empty()) {
    why = "\"*" + std::to_string(number) + "\" keeps the password of record " + std::to_string(number) +
          ", and it has none";
    return false;
  }
  SetText(f, r, password);
  return true;
}

// Column counts tab-separated fields from 1, not characters.
std::string Where(int line, int column, const FieldLayout* f) {
  std::string s = "line " + std::to_string(line) + ", column " + std::to_string(column);
  if (f) s += std::string(" (") + f->name + ")";
  return s + ": ";
}

}  // namespace

const FileLayout& LayoutOf(FileKind kind) {
  switch (kind) {
    case FileKind::Menu: return kMenuFile;
    case FileKind::Link: return kLinkFile;
    default: return kLayoutFile;
  }
}

bool KindFromName(std::string_view name, FileKind& kind) {
  for (FileKind k : kFileKinds) {
    if (name == LayoutOf(k).name) {
      kind = k;
      return true;
    }
  }
  return false;
}

// Only the part after the last slash counts, in upper case, so defaultFileName has to be upper
// case to match. Any other name ending in .CFG is a layout file, but ".cfg" with nothing before it
// is not.
bool KindFromFileName(std::string_view path, FileKind& kind) {
  size_t slash = path.find_last_of('/');
  std::string base = UpperCase(slash == std::string_view::npos ? path : path.substr(slash + 1));
  for (FileKind k : kFileKinds) {
    const RecordKind* records = LayoutOf(k).records;
    if (records && base == records->defaultFileName) {
      kind = k;
      return true;
    }
  }
  if (base.size() <= 4 || base.compare(base.size() - 4, 4, ".CFG") != 0) return false;
  kind = FileKind::Layout;
  return true;
}

// Leaves room for an incomplete record at the end, which WholeRecords drops. With records of 100
// bytes and a limit of 10 this gives 1099; at 1100 there would be an eleventh record.
size_t MostFileBytes(const FileLayout& layout) {
  return kMaxRecords * layout.recordSize + layout.recordSize - 1;
}

// A tail shorter than a record is left out: 250 bytes in records of 100 give two.
std::vector<RecordBytes> WholeRecords(const FileLayout& layout, std::string_view bytes) {
  std::vector<RecordBytes> records;
  for (size_t at = 0; at + layout.recordSize <= bytes.size(); at += layout.recordSize)
    records.emplace_back(bytes.substr(at, layout.recordSize));
  return records;
}

// The length byte comes from the file and may be larger than the field. It is cut to the capacity,
// so a length of 200 in a field of 30 reads 30 bytes and none of the next field.
std::string FieldValue(const FieldLayout& f, const RecordBytes& r) {
  uint8_t b = uint8_t(r[f.offset]);
  if (f.capacity == 0) return std::to_string(b);
  return r.substr(f.offset + 1, b < f.capacity ? b : f.capacity);
}

std::string ListText(const FileLayout& layout, const RecordBytes& r) {
  // Without the two blanks the list puts in front.
  return std::string(PickText(View(layout, r)).view().substr(2));
}

// FieldFromUtf8 turns the null symbol back into code 0, so such a byte survives an export and
// import.
std::string FieldToUtf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) AppendUtf8(out, c == '\0' ? kNullSymbol : Cp437ToUnicode(uint8_t(c)));
  return out;
}

bool FieldFromUtf8(std::string_view utf8, std::string& cp437, std::string& why) {
  cp437.clear();
  size_t i = 0;
  while (i < utf8.size()) {
    // NextUtf8 moves i past the character; its start is kept for the messages.
    size_t at = i;
    char32_t u;
    if (!NextUtf8(utf8, i, u)) {
      why = "not UTF-8 (byte " + std::to_string(at + 1) + " of the field)";
      return false;
    }
    if (u == '\r') {
      why = "a carriage return inside the field (DOS or Windows line ends?)";
      return false;
    }
    // Printable ASCII stands for itself; the rest, 0x7F included, is looked up, and a negative
    // result means the code page has no such character.
    int c = u == kNullSymbol ? 0 : u >= 0x20 && u < 0x7F ? int(u) : UnicodeToCp437(u);
    if (c < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", unsigned(u));
      why = std::string(code) + (u >= 0x20 ? " \"" + std::string(utf8.substr(at, i - at)) + "\"" : "") +
            " is not in code page 437";
      return false;
    }
    cp437 += char(c);
  }
  return true;
}

std::string ExportHeader(const FileLayout& layout) {
  std::string line;
  for (const FieldLayout& f : layout.fields) line += (line.empty() ? "" : "\t") + std::string(f.name);
  return line + "\n";
}

// Without passwords, a password shows as "*N" when number is not 0 and as "*" when it is. An empty
// password stays an empty column, so the reader can tell that there is none.
std::string ExportLine(const FileLayout& layout, const RecordBytes& r, bool withPasswords, size_t number) {
  std::string line;
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldLayout& f = layout.fields[i];
    if (i) line += '\t';
    std::string value = FieldValue(f, r);
    if (IsPassword(f) && !withPasswords && !value.empty())
      line += number ? "*" + std::to_string(number) : "*";
    else
      line += f.capacity == 0 ? value : FieldToUtf8(value);
  }
  return line + "\n";
}

// Works in three steps: the header becomes field indexes, the required fields are matched to
// columns, then each line becomes a record. Errors are gathered so that the user sees many at
// once, but a bad header ends it early, as the lines cannot be read without it. The passwords that
// "*N" refers to come from numbered; stored supplies the values wider than the form that may stay.
ImportOutcome ParseImport(const FileLayout& layout, std::string_view text, bool withPasswords,
                          const std::vector<RecordBytes>* numbered, const std::vector<RecordBytes>* stored) {
  ImportOutcome out;
  text = WithoutByteOrderMark(text);
  std::vector<std::string_view> lines = Split(text, '\n');
  // Split leaves an empty part after a final newline, which is no line. A blank line before it
  // does count as a record line.
  if (!text.empty() && text.back() == '\n') lines.pop_back();  // the last line's end
  size_t head = 0;                                             // the header's index, after the comments
  while (head < lines.size() && IsComment(lines[head])) ++head;
  // Empty text still splits into one empty line, so it needs its own test.
  if (text.empty() || head == lines.size()) {
    out.errors.push_back("line " + std::to_string(head + 1) + ": no header line naming the columns");
    return out;
  }
  int headLine = int(head + 1);

  std::vector<int> columns;  // field index of each column
  std::vector<std::string_view> names = Split(lines[head], '\t');
  for (size_t c = 0; c < names.size(); ++c) {
    std::string name(names[c]);
    if (name.find('\r') != std::string::npos) {
      out.errors.push_back(Where(headLine, int(c + 1), nullptr) +
                           "a carriage return in the header (DOS or Windows line ends?)");
      continue;
    }
    int field = FieldIndex(layout, name);
    bool twice = false;
    for (int seen : columns) twice = twice || (field >= 0 && seen == field);
    if (field < 0) {
      std::string known;
      for (const FieldLayout& f : layout.fields) known += std::string(known.empty() ? "" : " ") + f.name;
      out.errors.push_back(Where(headLine, int(c + 1), nullptr) + "unknown column \"" + name + "\" (a " +
                           layout.name + " file has " + known + ")");
    } else if (twice) {
      out.errors.push_back(Where(headLine, int(c + 1), nullptr) + "column \"" + name + "\" given twice");
    }
    columns.push_back(field);
  }
  // Past this point columns holds one valid field index per header name; the -1 of an unknown
  // column must not get further.
  if (!out.errors.empty()) return out;

  WideValues wide = WideValuesOf(layout, stored);
  bool derive = false;  // no ProgramFile column: the launcher's own is built
  // The column of each field a record in use needs.
  std::vector<std::pair<int, size_t>> needed;
  if (layout.records) {
    derive = true;
    for (int field : columns)
      derive = derive && std::strcmp(layout.fields[size_t(field)].name, "ProgramFile") != 0;
    // A missing required column is reported once here, not on every line, and only if record lines
    // follow: a header alone is a valid import of no records.
    for (int field : layout.records->required) {
      size_t c = 0;
      while (c < columns.size() && columns[c] != field) ++c;
      if (c < columns.size())
        needed.push_back({field, c});
      else if (lines.size() > head + 1)
        out.errors.push_back("line " + std::to_string(headLine) + ": no " +
                             layout.fields[size_t(field)].name + " column, and a " + layout.name +
                             " record in use needs one");
    }
  }

  for (size_t l = head + 1; l < lines.size(); ++l) {
    int line = int(l + 1);
    if (l - head > kMaxRecords) {
      out.errors.push_back("line " + std::to_string(line) + ": record " + std::to_string(l - head) +
                           ", and a file holds at most " + std::to_string(kMaxRecords) +
                           " (a record number reaches no further)");
      break;
    }
    std::vector<std::string_view> values = Split(lines[l], '\t');
    // The column named is the first one missing or the first one too many: under a header of 4, a
    // line of 3 points at column 4 and a line of 6 at column 5.
    if (values.size() != columns.size()) {
      bool more = values.size() > columns.size();
      size_t column = (more ? columns.size() : values.size()) + 1;
      out.errors.push_back(Where(line, int(column), nullptr) + std::to_string(values.size()) +
                           (values.size() == 1 ? " field" : " fields") + " where the header names " +
                           std::to_string(columns.size()) +
                           (more ? " (a tab inside a field?)" : " (a newline inside a field?)"));
      continue;
    }
    RecordBytes r = NewRecord(layout);
    bool ok = true;
    for (size_t c = 0; c < values.size(); ++c) {
      const FieldLayout& f = layout.fields[size_t(columns[c])];
      std::string why;
      // Stored as the editors store a password: without the blanks around it.
      std::string value = IsPassword(f) ? Trim(values[c]) : std::string(values[c]);
      size_t kept = 0;
      // The forms with "*" are tested before StoreField, which would store them as plain text.
      // With numbered given, a bare "*" is refused even when withPasswords is set, as it names no
      // record.
      if (IsPassword(f) && numbered && value == "*") {
        why = "\"*\" keeps no password: *N keeps the one of record N, or type the password itself";
      } else if (IsPassword(f) && numbered && IsPasswordNumber(value, kept)) {
        if (KeepPassword(f, *numbered, kept, r, why)) continue;
      } else if (IsPassword(f) && !withPasswords && value == "*") {
        why =
            "\"*\" is what an export shows for a password; export with --with-passwords, "
            "or import with --with-passwords to store \"*\" itself";
      } else if (StoreField(f, value, r, why, &wide[size_t(columns[c])])) {
        continue;
      }
      out.errors.push_back(Where(line, int(c + 1), &f) + why);
      ok = false;
    }
    // Runs only for a line whose fields were all stored, so a value already refused is not also
    // called empty. The first empty field clears ok, which leaves one such error per line.
    for (const auto& [field, c] : needed) {
      if (!ok || !FieldText(View(layout, r), field).empty()) continue;
      const FieldLayout& f = layout.fields[size_t(field)];
      out.errors.push_back(Where(line, int(c + 1), &f) + "empty, and a " + layout.name +
                           " record in use needs it (the form saves none without it)");
      ok = false;
    }
    if (!ok) continue;
    // The test of derive comes first: it is true only when records is set. A record with an empty
    // programField keeps its ProgramFile empty.
    if (derive && !FieldText(View(layout, r), layout.records->programField).empty())
      DeriveProgramFile(layout, r);
    out.records.push_back(r);
  }
  if (!layout.records && lines.size() > head + 2)
    out.errors.push_back("line " + std::to_string(head + 3) +
                         ": a layout file holds one record, this text has " +
                         std::to_string(lines.size() - head - 1));
  // All or nothing: a caller does not get the good lines of a text that also has bad ones.
  if (!out.errors.empty()) out.records.clear();
  return out;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  return text.starts_with(kMark) ? text.substr(kMark.size()) : text;
}

// Strips comment lines at the top only; a line with '#' further down is data, as in ParseImport.
// The result is a view into text, empty when there is nothing but comments.
std::string_view WithoutComments(std::string_view text) {
  text = WithoutByteOrderMark(text);
  while (!text.empty() && IsComment(text)) {
    size_t end = text.find('\n');
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return text;
}

// Each note must be a single line: after a newline inside one, the rest would lack the '#' and be
// read as the header.
std::string Commented(const std::vector<std::string>& notes, std::string_view text) {
  std::string out;
  for (const std::string& n : notes) out += "# " + n + "\n";
  return out + std::string(text);
}

// Takes a menu or link layout only, as records is used unchecked. A malformed argument fills usage
// and stops at once; refused values are gathered in errors. On false the record may be half
// filled. No held values are passed to StoreField, so the form's width holds without exception.
bool ParseAssignments(const FileLayout& layout, const std::vector<std::string>& args, RecordBytes& record,
                      std::string& usage, std::vector<std::string>& errors) {
  record = NewRecord(layout);
  std::vector<bool> given(layout.fields.size(), false);
  for (size_t a = 0; a < args.size(); ++a) {
    const std::string& arg = args[a];
    // Splits at the first '=', so a value may contain more of them, and "FIELD=" gives an empty
    // value.
    size_t eq = arg.find('=');
    int field = eq == std::string::npos ? -1 : FieldIndex(layout, std::string_view(arg).substr(0, eq));
    if (eq == std::string::npos) {
      usage = "\"" + arg + "\" is not FIELD=VALUE";
      return false;
    }
    if (field < 0) {
      usage = "a " + std::string(layout.name) + " record has no field \"" + arg.substr(0, eq) + "\"";
      return false;
    }
    if (given[size_t(field)]) {
      usage = "field " + std::string(layout.fields[size_t(field)].name) + " given twice";
      return false;
    }
    given[size_t(field)] = true;
    const FieldLayout& f = layout.fields[size_t(field)];
    std::string value = arg.substr(eq + 1);
    // The editors store a password without the blanks around it.
    if (IsPassword(f)) value = Trim(value);
    std::string why;
    if (!StoreField(f, value, record, why)) errors.push_back(std::string(f.name) + ": " + why);
  }
  // Returns before the required fields are checked, or a refused value would be reported as
  // missing too.
  if (!errors.empty()) return false;

  std::string missing;
  for (int field : layout.records->required)
    if (FieldText(View(layout, record), field).empty())
      missing += std::string(missing.empty() ? "" : ", ") + layout.fields[size_t(field)].name;
  if (!missing.empty()) {
    errors.push_back("a " + std::string(layout.name) + " record in use needs " + missing);
    return false;
  }
  // A ProgramFile the user gave is kept, even an empty one. The index is used unchecked, so the
  // layout must have a field of that name.
  if (!given[size_t(FieldIndex(layout, "ProgramFile"))]) DeriveProgramFile(layout, record);
  return true;
}

// A layout file has no free slots; records is tested first because View needs it.
bool IsFreeSlot(const FileLayout& layout, const RecordBytes& r) {
  return layout.records && IsFreeSlot(View(layout, r));
}
