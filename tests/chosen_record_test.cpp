// The step every list flow takes with the record chosen, for menu items and
// links alike: read it, check that it is still the one listed, ask its
// password.
#include <string>
#include <vector>

#include "data/pick_entries.h"
#include "delete_support.h"
#include "platform/keys/keys.h"
#include "state/globals.h"
#include "steps/chosen_record.h"

namespace {

// The step takes its prompt drawer as a callback, so the count lives at namespace scope, where a
// plain function can reach it; Check zeroes it before each call.
int promptsDrawn = 0;
void CountPrompt() { ++promptsDrawn; }

// The unnamed first argument is a tag: its type alone picks the overload, so Check can be written
// once for both record types. FileOf and Load are chosen the same way.
MenuItemRec Make(const MenuItemRec&, const std::string& name, const std::string& password) {
  return Item(name, password);
}
LinkRec Make(const LinkRec&, const std::string& name, const std::string& password) {
  return Link(name, password);
}
std::string Name(const MenuItemRec& r) { return r.Title.str(); }
std::string Name(const LinkRec& r) { return r.DocumentName.str(); }
const char* FileOf(const MenuItemRec&) { return "KESTRAVO.DBF"; }
const char* FileOf(const LinkRec&) { return "PALUDINE.DBF"; }
void Load(const MenuItemRec&) { LoadEntries("KESTRAVO.DBF", kMenuItemKind); }
void Load(const LinkRec&) { LoadEntries("PALUDINE.DBF", kLinkKind); }

struct Case {
  const char* what;
  int chosen;
  std::string password;  // of record 2
  std::string typed;     // then Enter; "\x1b" is Esc
  bool changedSinceListed;
  // The number of typed characters left in EnteredPassword. With 15, ABCDEFGHIJKLMNOXYZ is cut to
  // ABCDEFGHIJKLMNO and matches; with 40 all 18 remain and the password is refused.
  int keep;
  Chosen outcome;
  bool prompted;
  const char* shown;  // a box the step shows itself, or ""
};

class ChosenRecordStep : public DeleteFlows {
 protected:
  template <class Rec>
  void Check(const std::vector<Case>& cases);
};

template <class Rec>
void ChosenRecordStep::Check(const std::vector<Case>& cases) {
  const Rec kind{};
  for (const Case& c : cases) {
    std::string what = FileOf(kind) + std::string(": ") + c.what;
    std::vector<Rec> records = {Make(kind, "ONE", ""), Make(kind, "TWO", c.password)};
    WriteFile(FileOf(kind), Bytes(records));
    // The list is read while the file still holds both records. Rewriting the file has to come
    // after this, or the list would agree with it and no change could be found.
    Load(kind);
    // Another launcher removes the first record after the list was read:
    // number 2 now names nothing, and number 1 the other record.
    if (c.changedSinceListed) WriteFile(FileOf(kind), Bytes(std::vector<Rec>{records[1]}));
    console.queue.clear();
    // Keys are queued ahead for exactly the prompt and the box the case expects. If one of them
    // stays away, its keys are left behind and the last check of the loop finds them.
    bool escaped = c.typed == "\x1b";
    if (escaped)
      console.Keys({Key::Esc});
    else if (c.prompted)
      console.Type(c.typed + "\r");
    if (c.shown[0]) console.Keys({Key::Enter});
    shown_.clear();
    promptsDrawn = 0;
    EnteredPassword = "";
    Rec rec{};
    Chosen got = TakeChosenRecord(FileOf(kind), c.chosen, rec, {c.keep, true, CountPrompt});
    EXPECT_EQ(int(got), int(c.outcome)) << what;
    EXPECT_EQ(promptsDrawn, c.prompted ? 1 : 0) << what;
    // A refused password stays in EnteredPassword just as typed, PW included, and blanks are kept
    // although the comparison passes over them: "  Pw " is accepted for Pw. After Esc, or when no
    // prompt came, it is empty.
    EXPECT_EQ(EnteredPassword.str(), c.prompted && !escaped ? c.typed.substr(0, size_t(c.keep)) : "") << what;
    if (c.outcome == Chosen::Ready) {
      // The record is compared just on Ready; the cases with other outcomes make no demand on what
      // it holds.
      EXPECT_EQ(Name(rec), c.chosen == 1 ? "ONE" : "TWO") << what;
    }
    if (c.shown[0]) {
      EXPECT_TRUE(Shown(c.shown)) << what;
    }
    EXPECT_TRUE(console.queue.empty()) << what;
  }
}

TEST_F(ChosenRecordStep, ReadCheckedAndAskedTheSameForMenuItemsAndLinks) {
  const char* kChanged = " The list has changed - please choose again ";
  const std::vector<Case> cases = {
      {"a record without a password", 1, "", "", false, 40, Chosen::Ready, false, ""},
      {"the list could not be shown", -1, "", "", false, 40, Chosen::Unread, false, ""},
      {"a number past the end of the file", 3, "", "", false, 40, Chosen::Unread, false, ""},
      {"the record is gone since the list", 2, "", "", true, 40, Chosen::Unread, false, ""},
      {"another record under the number", 1, "", "", true, 40, Chosen::Changed, false, kChanged},
      {"the password, blanks around it", 2, "Pw", "  Pw ", false, 40, Chosen::Ready, true, ""},
      {"the password in another case", 2, "Pw", "PW", false, 40, Chosen::Refused, true, ""},
      {"the prompt left with Esc", 2, "Pw", "\x1b", false, 40, Chosen::Abandoned, true, ""},
      {"nothing typed", 2, "Pw", "", false, 40, Chosen::Abandoned, true, ""},
      {"compared on the kept characters", 2, "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNOXYZ", false, 15,
       Chosen::Ready, true, ""},
      {"the whole text typed counts", 2, "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNOXYZ", false, 40, Chosen::Refused,
       true, ""},
  };
  Check<MenuItemRec>(cases);
  Check<LinkRec>(cases);
}

}  // namespace
