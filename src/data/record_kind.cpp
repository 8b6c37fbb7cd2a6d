#include "data/record_kind.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "data/link_file.h"
#include "data/menu_file.h"

namespace {

// A field with the width its entry form takes (0: not on the form).
#define FIELD(Rec, Field, formWidth) \
  TextField { #Field, offsetof(Rec, Field), uint8_t(decltype(Rec::Field)::capacity), uint8_t(formWidth) }

constexpr TextField kMenuFields[] = {
    FIELD(MenuItemRec, Title, 19),       FIELD(MenuItemRec, ProgramName, 8),
    FIELD(MenuItemRec, ProgramFile, 0),  FIELD(MenuItemRec, ProgramExt, 3),
    FIELD(MenuItemRec, ProgramPath, 35), FIELD(MenuItemRec, Parameters, 35),
    FIELD(MenuItemRec, Password, 35),    FIELD(MenuItemRec, PauseOnReturn, 1)};
constexpr TextField kLinkFields[] = {
    FIELD(LinkRec, DocumentName, 12), FIELD(LinkRec, ProgramName, 12),       FIELD(LinkRec, DocumentDir, 40),
    FIELD(LinkRec, ProgramPath, 40),  FIELD(LinkRec, ProgramParameters, 25), FIELD(LinkRec, Password, 15),
    FIELD(LinkRec, ProgramFile, 0),   FIELD(LinkRec, SpaceAfterParameter, 1)};

#undef FIELD

// Title, ProgramName, ProgramExt; DocumentName, ProgramName.
constexpr int kMenuRequired[] = {0, 1, 3};
constexpr int kLinkRequired[] = {0, 1};

std::string_view TextAt(const TextField& f, const uint8_t* record) {
  uint8_t len = record[f.offset];
  return std::string_view(reinterpret_cast<const char*>(record + f.offset + 1),
                          len < f.capacity ? len : f.capacity);
}

// The title as it is; a document name without the blanks around it.
Text<24> MenuItemPickText(const uint8_t* record) {
  return "  " + std::string(TextAt(kMenuFields[0], record));
}
Text<24> LinkPickText(const uint8_t* record) { return "  " + Trim(TextAt(kLinkFields[0], record)); }

// A change of a record type applied to a record's bytes.
template <class Rec, void (*Change)(Rec&)>
void OnBytes(uint8_t* record) {
  Rec r;
  std::memcpy(&r, record, sizeof r);
  Change(r);
  std::memcpy(record, &r, sizeof r);
}

// One row a kind: its size, default file and fields; its key, program and
// password fields and those it is not saved without; its pick text, its
// program file, and its list's window and left margin.
constexpr RecordKind kKinds[] = {
    {sizeof(MenuItemRec), "KESTRAVO.DBF", kMenuFields, 0, 1, 6, kMenuRequired, MenuItemPickText,
     OnBytes<MenuItemRec, BuildMenuProgramFile>, MenuListWindow, &LayoutConfig::MenuLeftMargin},
    {sizeof(LinkRec), "PALUDINE.DBF", kLinkFields, 0, 1, 5, kLinkRequired, LinkPickText,
     OnBytes<LinkRec, BuildLinkProgramFile>, LinkListWindow, &LayoutConfig::LinkLeftMargin},
};

}  // namespace

constinit const RecordKind& kMenuItemKind = kKinds[0];
constinit const RecordKind& kLinkKind = kKinds[1];

const TextField& FieldAt(const RecordKind& kind, size_t offset) {
  for (const TextField& f : kind.fields)
    if (f.offset == offset) return f;
  std::abort();  // a member that is no text field of the kind: a fault in the caller
}

std::string_view FieldText(RecordView record, int field) {
  return TextAt(record.kind.fields[size_t(field)], record.bytes);
}

bool IsFreeSlot(RecordView record) {
  return KeyText(record).empty() || FieldText(record, record.kind.programField).empty();
}

void BlankRecord(RecordBuffer record) {
  for (const TextField& f : record.kind.fields) record.bytes[f.offset] = 0;
}
