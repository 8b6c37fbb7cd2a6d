// The entry-form kit on the scripted console: keys to field contents and
// cursor, the checks on leaving a field, and the keys that end a form.
#include <string>
#include <vector>

#include "platform/keys/keys.h"
#include "platform/kits/entry_form.h"
#include "platform/video/video.h"
#include "test_support.h"

namespace {

// One-based, as the form calls and ScreenText take it. AttrAt is given zero-based cells, so a
// field's first cell is kCol - 1 there and row 5 is 4.
constexpr int kCol = 30;  // where the fields start
constexpr uint16_t kCtrlK = 0x250B, kCtrlD = 0x2004;

struct Seen {
  int col = 0, row = 0;
  CursorShape shape = CursorShape::Normal;
};

// RunForm works through the keys queued on the scripted console beforehand. The hook set in SetUp
// runs before each event is read, so every wait overwrites seen, and what is left after the run is
// the cursor at the key that ended the form.
class EntryFormKit : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    AddFormUserKey(Key::F2);
    AddFormUserKey(Key::AltS);
    // The cursor as the user sees it while the form waits for the last key.
    console.beforeEvent = [this] { seen = Seen{Video.curX + 1, Video.curY + 1, Video.shape}; };
  }
  // One string field on row 5 with its label from column 10.
  void OneField(const std::string& picture, Text<40>& target, bool masked = false) {
    // The form holds on to target and writes to it when it finishes, so the variable has to
    // outlive the RunForm call.
    AddTextField(form, 10, 5, "Field", kCol, picture, target, masked);
  }
  EntryForm form;
  Seen seen;
};

struct EditCase {
  const char* what;
  std::string picture;
  std::string initial;
  std::vector<uint16_t> keys;  // PgUp is added: the form returns and shows where it stands
  std::string text;            // what the field then holds
  int cursor;                  // cursor column relative to the field's first cell
  CursorShape shape = CursorShape::Normal;
  int beeps = 0;
};

std::vector<uint16_t> Typed(std::string_view s) {
  std::vector<uint16_t> keys;
  // The cast keeps code page letters in range: where char is signed, '\x82' would otherwise widen
  // to a negative number instead of 0x82.
  for (char c : s) keys.push_back(CharKey(uint8_t(c)));
  return keys;
}

// Joins named keys and typed text into one script. The left operand has to be spelled out as a
// vector, since a bare brace list can't be an operand.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST_F(EntryFormKit, KeysToContentsAndCursor) {
  const std::string bang8(8, '!');
  // Typing that fills a field leaves the cursor on the last cell: twelve characters into eight
  // cells store A to H, beep four times and end at 7, not 8. In "999" the a is refused, the blank
  // and the 2 go in, and the cursor ends at 2. The words of "ONE TWO  THREE" begin at 0, 4 and 9:
  // End, Ctrl-Left twice, Left and Ctrl-Left go 14, 9, 4, 3, 0.
  const EditCase cases[] = {
      {"'!' stores upper case, code page letters too", bang8, "", Typed("ab1\x82"), "AB1\x90", 4},
      {"'X' keeps what is typed", std::string(8, 'X'), "", Typed("-l x\x82"), "-l x\x82", 5},
      {"typing inserts at the cursor", bang8, "ABCD",
       std::vector<uint16_t>{Key::Home, Key::Right} + Typed("x"), "AXBCD", 2},
      {"Ins switches to overwrite, shown as a block", bang8, "ABCD",
       std::vector<uint16_t>{Key::Ins, Key::Home} + Typed("xy"), "XYCD", 2, CursorShape::Block},
      {"Ins twice inserts again", bang8, "AB",
       std::vector<uint16_t>{Key::Ins, Key::Ins, Key::Home} + Typed("x"), "XAB", 1},
      {"overwrite past the end appends", bang8, "AB", std::vector<uint16_t>{Key::Ins, Key::End} + Typed("c"),
       "ABC", 3, CursorShape::Block},
      {"a paste longer than the field is cut at its width, a beep for each character that does not fit",
       bang8, "", Typed("abcdefghijkl"), "ABCDEFGH", 7, CursorShape::Normal, 4},
      {"a full field takes nothing in the middle, with a beep", bang8, "ABCDEFGH",
       std::vector<uint16_t>{Key::Home, Key::Right} + Typed("x"), "ABCDEFGH", 1, CursorShape::Normal, 1},
      {"overwriting in a full field needs no room", bang8, "ABCDEFGH",
       std::vector<uint16_t>{Key::Ins, Key::Home} + Typed("x"), "XBCDEFGH", 1, CursorShape::Block, 0},
      {"Backspace and Del", bang8, "ABCD", {Key::End, Key::Backspace, Key::Home, Key::Del}, "BC", 0},
      {"Backspace at the start and Del at the end do nothing",
       bang8,
       "AB",
       {Key::Home, Key::Backspace, Key::End, Key::Del},
       "AB",
       2},
      {"Left and Right stop at the text's ends",
       bang8,
       "AB",
       {Key::Left, Key::Right, Key::Right, Key::Right},
       "AB",
       2},
      {"Ctrl-Right to the next word",
       std::string(20, '!'),
       "ONE TWO  THREE",
       {Key::CtrlRight, Key::CtrlRight},
       "ONE TWO  THREE",
       9},
      {"Ctrl-Left to the start of a word",
       std::string(20, '!'),
       "ONE TWO  THREE",
       {Key::End, Key::CtrlLeft, Key::CtrlLeft, Key::Left, Key::CtrlLeft},
       "ONE TWO  THREE",
       0},
      {"a control character typed as a glyph is stored",
       bang8,
       "",
       {0x0001, CharKey('b')},
       "\x01"
       "B",
       2},
      {"control keys type nothing", bang8, "", {CtrlKey('A'), CtrlKey('T'), Key::F5}, "", 0},
      {"a character the code page lacks is refused with a beep",
       bang8,
       "",
       {Key::Untypable, CharKey('a')},
       "A",
       1,
       CursorShape::Normal,
       1},
      {"'9' takes digits and blanks, nothing else", "999", "", Typed("1a 2"), "1 2", 2, CursorShape::Normal,
       1},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetVideo();
    console.beeps = 0;
    Text<40> target = c.initial;
    // Drops the previous row's field; otherwise the new one would be added behind it and fields[0]
    // would be the wrong field to check.
    form = EntryForm{};
    OneField(c.picture, target);
    for (uint16_t k : c.keys) console.Keys({k});
    // PgUp returns without storing, which leaves the edited text in fields[0] and the target as it
    // was.
    console.Keys({Key::PgUp});
    EXPECT_EQ(RunForm(form), FormResult::PageUp);
    EXPECT_EQ(form.fields[0].text, c.text);
    EXPECT_EQ(seen.col - kCol, c.cursor);
    EXPECT_EQ(seen.row, 5);
    EXPECT_EQ(seen.shape, c.shape);
    EXPECT_EQ(console.beeps, c.beeps);
    EXPECT_EQ(target, c.initial);  // nothing goes back before the form is finished
  }
}

TEST_F(EntryFormKit, FieldsAreDrawnInTheirColoursAndControlCharactersAsLetters) {
  // The literal is split because a hex escape takes in every hex digit that follows: "\x02B" would
  // be the single character 0x2B.
  Text<40> a = "A\x02"
               "B",
           b = "CD", secret = "Pw d";
  AddTextField(form, 10, 5, "First", kCol, "!!!!!!", a);
  AddTextField(form, 10, 6, "Second", kCol, "!!!!", b);
  AddTextField(form, 10, 7, "Secret", kCol, "XXXXXX", secret, true);
  console.Keys({Key::PgDn});
  ASSERT_EQ(RunForm(form), FormResult::PageDown);
  EXPECT_EQ(ScreenText(10, 5, 5), "First");
  EXPECT_EQ(AttrAt(9, 4), 0x0E);
  EXPECT_EQ(ScreenText(kCol, 5, 6), "ABB   ");
  EXPECT_EQ(AttrAt(kCol - 1, 4), 0x20);  // the field being edited
  EXPECT_EQ(AttrAt(kCol, 4), 0x0B);      // Ctrl-B shows as B in the control colour
  EXPECT_EQ(AttrAt(kCol + 4, 4), 0x20);  // the field's last cell
  EXPECT_EQ(ScreenText(kCol, 6, 4), "CD  ");
  EXPECT_EQ(AttrAt(kCol - 1, 5), 0x70);
  // A password shows one star per character, never the characters.
  EXPECT_EQ(ScreenText(kCol, 7, 6), "****  ");
}

TEST_F(EntryFormKit, APasswordNeverShowsWhatIsTypedAndIsStoredAsTyped) {
  Text<40> secret;
  OneField(std::string(15, 'X'), secret, true);
  std::string shown;
  // Replaces the fixture's hook and gathers the field's fifteen cells at every wait, so a
  // character shown only between two keys is caught as well.
  console.beforeEvent = [&] { shown += ScreenText(kCol, 5, 15); };
  console.Type("Se cr\x82t");
  console.Keys({Key::F2});
  ASSERT_EQ(RunForm(form), FormResult::User);
  EXPECT_EQ(secret, "Se cr\x82t");
  EXPECT_EQ(shown.find_first_not_of("* "), std::string::npos) << shown;
}

TEST_F(EntryFormKit, NavigationBetweenFieldsGoesRoundAtTheEnds) {
  Text<40> t[3];
  for (int i = 0; i < 3; ++i) AddTextField(form, 10, 5 + i, "F", kCol, "!!!!", t[i]);
  struct Case {
    std::vector<uint16_t> keys;
    int row;
  } cases[] = {
      {{Key::Tab}, 6},
      {{Key::Enter, Key::Down}, 7},
      {{Key::Tab, Key::Tab, Key::Tab}, 5},  // past the last: the first
      {{Key::ShiftTab}, 7},                 // before the first: the last
      {{Key::Up, Key::Up}, 6},
  };
  for (const Case& c : cases) {
    // The rows share one form, which keeps its place after PgUp, so each row is put back on the
    // first field. Up twice then goes from row 5 round to 7 and on to 6.
    form.current = 0;
    form.pos = 0;
    for (uint16_t k : c.keys) console.Keys({k});
    console.Keys({Key::PgUp});
    RunForm(form);
    EXPECT_EQ(seen.row, c.row) << c.keys.size();
  }
}

TEST_F(EntryFormKit, AChangedFieldIsTrimmedWhenLeftAnUnchangedOneIsNot) {
  Text<40> changed, untouched = " X ";
  form.trimBlanks = true;
  AddTextField(form, 10, 5, "A", kCol, std::string(10, 'X'), changed);
  AddTextField(form, 10, 6, "B", kCol, std::string(10, 'X'), untouched);
  console.Type("  ab c  ");
  // The first Tab leaves A after a change and trims its outer blanks, not the one inside "ab c".
  // The second leaves B unedited and goes round to A, so both have been left before Done stores
  // them.
  console.Keys({Key::Tab, Key::Tab, Key::CtrlEnter});
  ASSERT_EQ(RunForm(form), FormResult::Done);
  EXPECT_EQ(changed, "ab c");
  EXPECT_EQ(untouched, " X ");
}

TEST_F(EntryFormKit, AByteFieldOutOfItsRangeBeepsAndKeepsTheCursor) {
  uint8_t margin = 31, columns = 1;
  AddByteField(form, 10, 5, "Margin", kCol, margin, 2, 35);
  AddByteField(form, 10, 6, "Columns", kCol, columns, 1, 3);
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int row;
    int beeps;
  } cases[] = {
      {"40 is above the range",
       std::vector<uint16_t>{Key::Del, Key::Del} + Typed("40") + std::vector<uint16_t>{Key::Tab}, 5, 1},
      {"a blank field is no number", {Key::Home, Key::Del, Key::Del, Key::Enter}, 5, 1},
      {"9 is in the range", Typed("9") + std::vector<uint16_t>{Key::Down}, 6, 0},
      {"0 columns", std::vector<uint16_t>{Key::Del} + Typed("0") + std::vector<uint16_t>{Key::ShiftTab}, 6,
       1},
      {"a click elsewhere is refused too", {MouseLeft}, 6, 1},
  };
  FormKit.mouse = true;
  // The rows build on one another, as the form isn't reset. Margin starts as "31": two Dels empty
  // it and 40 is refused, being over 35; emptied again it is refused as blank; then 9 is accepted
  // and Down reaches Columns. There 0 replaces the 1 and is below the minimum, so Shift-Tab and
  // the click both leave the cursor on row 6.
  for (const Case& c : cases) {
    console.beeps = 0;
    for (uint16_t k : c.keys) {
      // A click needs a position, so it is queued by Click and not Keys; this one lands on the
      // Margin field.
      if (k == MouseLeft)
        console.Click(MouseLeft, kCol, 5);
      else
        console.Keys({k});
    }
    console.Keys({Key::PgUp});
    RunForm(form);
    EXPECT_EQ(seen.row, c.row) << c.what;
    EXPECT_EQ(console.beeps, c.beeps) << c.what;
  }
  // Done checks every field, so the 0 has to go before anything is stored.
  console.Keys({Key::CtrlEnter, Key::Backspace});
  console.Type("3");
  console.Keys({Key::CtrlEnter});
  ASSERT_EQ(RunForm(form), FormResult::Done);
  EXPECT_EQ(margin, 9);
  EXPECT_EQ(columns, 3);
}

TEST_F(EntryFormKit, DoneChecksEveryFieldTheUserCommandOnlyTheOneItLeaves) {
  uint8_t good = 5, stored = 0;  // a stored value outside the range, never visited
  AddByteField(form, 10, 5, "Good", kCol, good, 1, 9);
  AddByteField(form, 10, 6, "Stored", kCol, stored, 1, 3);
  // Good holds 5 and passes. Stored holds 0, below its minimum of 1, so Done beeps, moves there
  // and the form waits on until PgUp.
  console.Keys({Key::CtrlEnter, Key::PgUp});
  EXPECT_EQ(RunForm(form), FormResult::PageUp);
  EXPECT_EQ(seen.row, 6);  // Done moved the cursor to the field that fails
  EXPECT_EQ(console.beeps, 1);
  // Back on the valid field, F2 checks just that one and returns, though the other field would
  // still fail.
  form.current = 0;
  console.Keys({Key::F2});
  EXPECT_EQ(RunForm(form), FormResult::User);
  EXPECT_EQ(stored, 0);
}

TEST_F(EntryFormKit, TheResultKeys) {
  // Each row types "!" behind "OLD", so the target shows whether the closing key stores. Ctrl-K
  // waits for a second key: Ctrl-D or q finishes the form, while x is used up without being typed,
  // as the target becomes "OLD!" and not "OLD!x".
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    FormResult result;
    bool written;
  } cases[] = {
      {"Esc abandons", {Key::Esc}, FormResult::Quit, false},
      {"Ctrl-Enter", {Key::CtrlEnter}, FormResult::Done, true},
      {"Ctrl-K Ctrl-D", {kCtrlK, kCtrlD}, FormResult::Done, true},
      {"Ctrl-K Q", {kCtrlK, CharKey('q')}, FormResult::Done, true},
      {"Ctrl-K then another key is no command", {kCtrlK, CharKey('x'), Key::F2}, FormResult::User, true},
      {"F2", {Key::F2}, FormResult::User, true},
      {"Alt-S", {Key::AltS}, FormResult::User, true},
      {"PgUp", {Key::PgUp}, FormResult::PageUp, false},
      {"PgDn", {Key::PgDn}, FormResult::PageDown, false},
  };
  for (const Case& c : cases) {
    Text<40> target = "OLD";
    form = EntryForm{};
    OneField("XXXXX", target);
    console.Keys({Key::End});
    console.Type("!");
    for (uint16_t k : c.keys) console.Keys({k});
    EXPECT_EQ(RunForm(form), c.result) << c.what;
    EXPECT_EQ(target, c.written ? "OLD!" : "OLD") << c.what;
  }
}

TEST_F(EntryFormKit, RunAgainAfterPgUpTheFormIsAsItWasLeft) {
  Text<40> a, b;
  AddTextField(form, 10, 5, "A", kCol, "XXXXX", a);
  AddTextField(form, 10, 6, "B", kCol, "XXXXX", b);
  console.Type("one");
  console.Keys({Key::Tab, Key::Ins});
  console.Type("tw");
  console.Keys({Key::PgUp});
  ASSERT_EQ(RunForm(form), FormResult::PageUp);
  // No positioning key comes first, so the o lands behind "tw" only if field and cursor survived
  // the PgUp.
  console.Type("o");
  console.Keys({Key::PgDn});
  ASSERT_EQ(RunForm(form), FormResult::PageDown);
  EXPECT_EQ(seen.col - kCol, 3);
  EXPECT_EQ(seen.shape, CursorShape::Block);
  console.Keys({Key::CtrlEnter});
  ASSERT_EQ(RunForm(form), FormResult::Done);
  EXPECT_EQ(a, "one");
  EXPECT_EQ(b, "two");
}

TEST_F(EntryFormKit, HelpComesBackToTheFormExactlyAsItWas) {
  // Static, so that a lambda without captures can reach it. It is initialised once per process,
  // hence the separate zeroing for a repeated run of the test.
  static int calls = 0;
  calls = 0;
  FormKit.help = [] {
    ++calls;
    SetWindow(1, 1, 80, 25);
    SetTextBackground(1);
    ClearWindow();
    SetCursorShape(CursorShape::Hidden);
  };
  Text<40> a = "AB";
  SetWindow(5, 3, 60, 20);
  SetTextColor(14);
  OneField("XXXXX", a);
  std::string before, after;
  int waits = 0;
  // End, F1 and Esc make three waits. The second comes before F1 is read and the third after help
  // has returned, so the two dumps frame the help call.
  console.beforeEvent = [&] {
    ++waits;
    if (waits == 2) before = ScreenDump();  // F1 comes next
    if (waits == 3) after = ScreenDump();
  };
  console.Keys({Key::End, Key::F1, Key::Esc});
  ASSERT_EQ(RunForm(form), FormResult::Quit);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(after, before);
  // Makes sure the dump covers the window and the attribute, 0E being colour 14; without them
  // equal dumps would prove little.
  EXPECT_NE(before.find("window 5,3-60,20  attr 0E"), std::string::npos) << before;
}

TEST_F(EntryFormKit, AClickOnAFieldMovesThere) {
  FormKit.mouse = true;
  Text<40> a = "FIRST", b = "SECOND";
  AddTextField(form, 10, 5, "A", kCol, "XXXXXXXX", a);
  AddTextField(form, 10, 6, "B", kCol, "XXXXXXXX", b);
  // Offset 3 in "SECOND" puts the cursor on the O, so the dash goes in between SEC and OND.
  console.Click(MouseLeft, kCol + 3, 6);
  console.Type("-");
  console.Click(MouseLeft, kCol + 7, 5);  // past the text: its end
  console.Type("!");
  console.Click(MouseLeft, 12, 6);     // on a label: nothing
  console.Click(MouseRight, kCol, 6);  // other buttons: nothing
  console.Keys({Key::CtrlEnter});
  ASSERT_EQ(RunForm(form), FormResult::Done);
  EXPECT_EQ(a, "FIRST!");
  EXPECT_EQ(b, "SEC-OND");
}

TEST_F(EntryFormKit, WhatIsNotChangedKeepsItsStoredBytes) {
  // A stored title longer than its field, with a length byte past the capacity.
  Text<21> title;
  title = std::string(21, 'T');
  title.len = 0xFF;
  Text<40> path = "C:\\UTIL";
  AddTextField(form, 10, 5, "Title", kCol, std::string(19, '!'), title);
  AddTextField(form, 10, 6, "Path", kCol, std::string(35, '!'), path);
  // Tab passes over the title without editing it, which must not count as a change although the
  // text exceeds the field.
  console.Keys({Key::Tab, Key::End});
  console.Type("\\x");
  console.Keys({Key::F2});
  ASSERT_EQ(RunForm(form), FormResult::User);
  EXPECT_EQ(title.len, 0xFF);
  EXPECT_EQ(path, "C:\\UTIL\\X");
  // Once edited, the long one is cut to its field.
  form = EntryForm{};
  AddTextField(form, 10, 5, "Title", kCol, std::string(19, '!'), title);
  // The 21 characters are cut to the field's 19 and Backspace takes one more away, leaving 18.
  console.Keys({Key::End, Key::Backspace, Key::F2});
  ASSERT_EQ(RunForm(form), FormResult::User);
  EXPECT_EQ(title.str(), std::string(18, 'T'));
}
