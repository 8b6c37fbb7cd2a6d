// The description of each record kind against the DOS layouts, byte by
// byte: what every list, removal, editor and kestravo-records reads from it.
#include "data/record_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/link_file.h"
#include "data/menu_file.h"

namespace {

struct Layout {
  const char* what;
  const RecordKind& kind;
  size_t typeSize;  // of the record type that names the kind through KindOf
  const RecordKind* typeKind;
  size_t size;
  const char* file;
  // Length bytes and capacities of the eight fields, in record order.
  std::vector<std::pair<size_t, int>> fields;
  size_t key, program, password;  // indexes into fields
  std::string name, pick;         // a key with blanks around it, and its entry
};

// Every byte a fill that a writer must not take for a field, then the texts.
std::string Fixture(const Layout& l, const std::vector<std::pair<size_t, std::string>>& texts) {
  std::string r(l.size, '\xEE');
  for (const auto& [field, text] : texts) {
    r[l.fields[field].first] = char(text.size());
    r.replace(l.fields[field].first + 1, text.size(), text);
  }
  return r;
}

const uint8_t* Bytes(const std::string& r) { return reinterpret_cast<const uint8_t*>(r.data()); }

}  // namespace

TEST(RecordKinds, EachKindDescribesItsDosLayout) {
  const Layout layouts[] = {
      {"menu item",
       kMenuItemKind,
       sizeof(MenuItemRec),
       &KindOf(MenuItemRec{}),
       174,
       "KESTRAVO.DBF",
       {{0, 21}, {22, 8}, {31, 13}, {45, 3}, {49, 40}, {90, 40}, {131, 40}, {172, 1}},
       0,
       1,
       6,
       " ED  IT ",
       "   ED  IT "},
      {"link",
       kLinkKind,
       sizeof(LinkRec),
       &KindOf(LinkRec{}),
       233,
       "PALUDINE.DBF",
       {{0, 12}, {13, 12}, {26, 40}, {67, 40}, {108, 25}, {134, 15}, {150, 80}, {231, 1}},
       0,
       1,
       5,
       " NOTE.TXT ",
       "  NOTE.TXT"},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    const RecordKind& k = l.kind;
    EXPECT_EQ(k.size, l.size);
    EXPECT_EQ(l.typeSize, l.size);
    EXPECT_EQ(l.typeKind, &k);
    EXPECT_STREQ(k.defaultFileName, l.file);
    ASSERT_EQ(k.fields.size(), l.fields.size());
    for (size_t i = 0; i < l.fields.size(); ++i) {
      EXPECT_EQ(k.fields[i].offset, l.fields[i].first) << k.fields[i].name;
      EXPECT_EQ(k.fields[i].capacity, l.fields[i].second) << k.fields[i].name;
    }
    EXPECT_EQ(size_t(k.keyField), l.key);
    EXPECT_EQ(size_t(k.programField), l.program);
    EXPECT_EQ(size_t(k.passwordField), l.password);

    std::string used = Fixture(l, {{l.key, l.name}, {l.program, "ED.COM"}, {l.password, "pw"}});
    RecordView view(k, Bytes(used));
    EXPECT_EQ(KeyText(view), l.name);
    EXPECT_EQ(FieldText(view, k.passwordField), "pw");
    EXPECT_EQ(PickText(view).str(), l.pick);
    EXPECT_FALSE(IsFreeSlot(view));

    // Without its key or its program a record's place is free; without a
    // password it is in use.
    EXPECT_TRUE(IsFreeSlot(RecordView(k, Bytes(Fixture(l, {{l.key, ""}, {l.program, "ED.COM"}})))));
    EXPECT_TRUE(IsFreeSlot(RecordView(k, Bytes(Fixture(l, {{l.key, l.name}, {l.program, ""}})))));
    EXPECT_FALSE(IsFreeSlot(
        RecordView(k, Bytes(Fixture(l, {{l.key, l.name}, {l.program, "ED.COM"}, {l.password, ""}})))));

    // A length byte beyond the capacity counts as the capacity.
    std::string full = used;
    full[l.fields[l.key].first] = char(0xFF);
    const auto& [keyAt, keyCapacity] = l.fields[l.key];
    EXPECT_EQ(KeyText(RecordView(k, Bytes(full))), full.substr(keyAt + 1, size_t(keyCapacity)));

    // Blanking clears each length byte and leaves every other byte.
    std::string blanked = used;
    BlankRecord(RecordBuffer(k, reinterpret_cast<uint8_t*>(blanked.data())));
    std::string expected = used;
    for (const auto& [at, capacity] : l.fields) expected[at] = 0;
    EXPECT_EQ(blanked, expected);
    EXPECT_TRUE(KeyText(RecordView(k, Bytes(blanked))).empty());
    EXPECT_TRUE(IsFreeSlot(RecordView(k, Bytes(blanked))));
  }
}
