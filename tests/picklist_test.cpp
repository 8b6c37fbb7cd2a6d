/*
 * Runs the menu and link pick lists against scripted input and checks what they return and what
 * they draw. A test writes records as raw bytes, LoadEntries turns them into the sorted global
 * PickEntries, and RunPickList or RunPickWindow then takes events from the fixture's console. That
 * console copies the screen at every read, so a test can look afterwards at what stood there
 * before the k-th event, counting from 0. Results are record numbers in the file, not positions in
 * the list, and the two differ as soon as the titles are out of order. PickEntries, PickKit,
 * LiveLayout and PickCommand are globals, so cases that share a test set them again where an
 * earlier case would show through.
 */
#include "screen/picklist.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "data/config.h"
#include "data/link_file.h"
#include "data/menu_file.h"
#include "data/pick_entries.h"
#include "platform/kits/pick_kit.h"
#include "platform/video/video.h"
#include "screen/window.h"
#include "state/globals.h"
#include "test_support.h"

namespace {

// The bytes of the structs are the file format, with no header or separator, so record n starts at
// (n - 1) * 174.
std::string MenuFile(const std::vector<std::string>& titles) {
  std::string bytes;
  for (const std::string& t : titles) {
    MenuItemRec r;
    r.Title = t;
    r.ProgramName = "P";
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return bytes;
}

std::string LinkFile(const std::vector<std::string>& names) {
  std::string bytes;
  for (const std::string& n : names) {
    LinkRec r;
    r.DocumentName = n;
    r.ProgramName = "ED.COM";
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return bytes;
}

// The zero padding keeps text order equal to number order up to 99. Beyond that it breaks: T100
// sorts between T10 and T11, and the 200-record test makes use of this.
std::vector<std::string> Numbered(const char* prefix, int count) {
  std::vector<std::string> v;
  for (int i = 1; i <= count; ++i) v.push_back(prefix + std::string(i < 10 ? "0" : "") + std::to_string(i));
  return v;
}

// Keeps the screen as it was at every read of an event.
struct RecordingConsole : ScriptedConsole {
  // The copy is taken before the event is handed out, so screens[0] is the first drawing and
  // screens[k] shows the effect of the first k events. Copies pile up over all lists run in a test
  // unless it clears them.
  std::vector<std::vector<uint16_t>> screens;
  InputEvent ReadEvent(int timeoutMs) override {
    screens.emplace_back(std::begin(Video.cells), std::end(Video.cells));
    return ScriptedConsole::ReadEvent(timeoutMs);
  }
};

// Six different values, so that an attribute read from the screen tells which part was drawn: 1 is
// a plain entry, 2 the frame and scroll note, 3 the title and search text, 4 the highlighted
// entry.
const uint8_t kColours[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};

int helpCalls = 0;
uint16_t helpItem = 0;
bool listShownInHelp = false;

// CharAt and CellAt count from 0 while Seen counts from 1. The scribble at (33, 3) is therefore
// column 34 of row 4, the first letter of the first entry behind its two spaces.
void RecordHelp(uint16_t item) {
  ++helpCalls;
  helpItem = item;
  listShownInHelp = CharAt(30, 2) == 0xDA;  // the menu list's top-left corner
  CellAt(33, 3) = 0x0758;                   // a helper that scribbles over the list
}

}  // namespace

class PickLists : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    SetPickFrameChars(KitFrameChars);
    RegisterPickKeys();
    // A list that wants more events than the test scripted is a failure in itself, reported with
    // the dump.
    keys.onEmpty = [](const std::string& dump) { ADD_FAILURE() << "no key left\n" << dump; };
    SetConsole(&keys);
    helpCalls = 0;
    helpItem = 0;
    listShownInHelp = false;
  }

  // Expects a successful load, so titles must hold at least one record; the tests of failing loads
  // call LoadEntries themselves.
  void LoadMenu(const std::vector<std::string>& titles) {
    WriteFile("KESTRAVO.DBF", MenuFile(titles));
    EXPECT_EQ(LoadEntries("KESTRAVO.DBF", kMenuItemKind), LoadOutcome::Loaded);
  }

  // Characters and attribute of the screen at the k-th read of an event (1-based cells).
  std::string Seen(size_t k, int col, int row, int count) const {
    std::string s;
    // Cells lie row by row, 80 to a row: column 31 of row 3 is index 2 * 80 + 30 = 190. The low
    // byte is the character, the high byte the attribute. A k beyond the reads that took place
    // throws from at().
    for (int x = col; x < col + count; ++x)
      s += char(keys.screens.at(k)[size_t((row - 1) * 80 + x - 1)] & 0xFF);
    return s;
  }
  uint8_t SeenAttr(size_t k, int col, int row) const {
    return uint8_t(keys.screens.at(k)[size_t((row - 1) * 80 + col - 1)] >> 8);
  }

  // PickEntries is filled from index 1, so entry 0 is left out here and in Records.
  std::vector<std::string> Texts() const {
    std::vector<std::string> v;
    for (int i = 1; i <= PickCount; ++i) v.push_back(PickEntries[i].text.str());
    return v;
  }
  std::vector<int> Records() const {
    std::vector<int> v;
    for (int i = 1; i <= PickCount; ++i) v.push_back(PickEntries[i].record);
    return v;
  }

  RecordingConsole keys;
};

// Each text is the title behind two spaces. Order is by byte value, so "dos" comes after "DOSX",
// and an empty title is still listed, at the top. Equal titles do not keep their file order: the
// two WORD records come out as 3, then 1, and later tests count on that.
TEST_F(PickLists, EntriesAreSortedByTitleWithTheirRecordNumbers) {
  struct Case {
    std::vector<std::string> titles;
    std::vector<std::string> texts;
    std::vector<int> records;
  } cases[] = {
      {{"WORD", "ACCOUNTS", "WORD", "DOS"}, {"  ACCOUNTS", "  DOS", "  WORD", "  WORD"}, {2, 4, 3, 1}},
      {{"B", "", "A"}, {"  ", "  A", "  B"}, {2, 3, 1}},
      {{"DOSX", "dos", "DOS"}, {"  DOS", "  DOSX", "  dos"}, {3, 1, 2}},
  };
  for (const Case& c : cases) {
    LoadMenu(c.titles);
    EXPECT_FALSE(NoItems);
    EXPECT_EQ(Texts(), c.texts);
    EXPECT_EQ(Records(), c.records);
  }
}

// The title pattern repeats after 130 records (26 first letters, 5 second ones), so record 131 is
// "AA" just like record 1 and the sort has to cope with 70 repeats.
TEST_F(PickLists, ASortOfManyEntriesKeepsEveryRecord) {
  std::vector<std::string> titles;
  for (int i = 0; i < 200; ++i)
    titles.push_back(std::string(1, char('A' + (i * 7) % 26)) + char('A' + i % 5));
  LoadMenu(titles);
  std::vector<std::string> texts = Texts();
  EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
  std::vector<int> records = Records();
  // Sorted on their own, the record numbers must be exactly 1 to 200; a record lost or listed
  // twice in the sort would leave a gap.
  std::sort(records.begin(), records.end());
  for (int i = 0; i < 200; ++i) EXPECT_EQ(records[size_t(i)], i + 1);
  // Each text must also have moved together with its record number. Records count from 1 and
  // titles from 0, hence the 1u.
  for (int i = 1; i <= 200; ++i)
    EXPECT_EQ(PickEntries[i].text.str(), "  " + titles[PickEntries[i].record - 1u]);
}

TEST_F(PickLists, LinkNamesAreShownTrimmed) {
  std::string file = LinkFile({" NOTE.TXT ", "\tA.DOC", "LETTER.DOC"});
  // The third record starts at 2 * 233. LETTER.DOC fills characters 1 to 10 of the field, so the
  // XY put at 11 and 12 shows up only if the length 255 is cut to 12, giving LETTER.DOCXY.
  file[2 * 233] = char(0xFF);  // a length byte beyond the capacity of 12
  file.replace(2 * 233 + 11, 2, "XY");
  WriteFile("PALUDINE.DBF", file);
  LoadEntries("PALUDINE.DBF", kLinkKind);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"  A.DOC", "  LETTER.DOCXY", "  NOTE.TXT"}));
  EXPECT_EQ(Records(), (std::vector<int>{2, 3, 1}));
}

// Each way a load can list nothing is told apart; the list before stays as it was.
TEST_F(PickLists, NoItemsWhenTheFileHoldsNoWholeRecordOrCannotBeRead) {
  struct Case {
    const char* what;
    bool exists, directory;
    std::string bytes;
    int mode;
    bool locked;  // another launcher's writer holds it throughout
    LoadOutcome outcome;
  } cases[] = {
      {"missing", false, false, "", 0644, false, LoadOutcome::Missing},
      {"empty", true, false, "", 0644, false, LoadOutcome::Empty},
      {"short", true, false, std::string(173, 'x'), 0644, false, LoadOutcome::Empty},
      {"directory", true, true, "", 0644, false, LoadOutcome::NotAFile},
      {"unreadable", true, false, MenuFile({"X"}), 0, false, LoadOutcome::CannotOpen},
      {"locked", true, false, MenuFile({"X"}), 0644, true, LoadOutcome::Locked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Root reads a file whatever its mode says.
    if (c.mode == 0 && geteuid() == 0) continue;
    // A good load first, so that NoItems is false and two entries are listed before each failing
    // one; otherwise the checks below could pass on what the last case left.
    LoadMenu({"B", "A"});
    EXPECT_FALSE(NoItems);
    if (c.directory)
      MakeDir("OTHER.DBF");
    else if (c.exists)
      WriteFile("OTHER.DBF", c.bytes, c.mode);
    // flock belongs to the open file, not to the process, so this second open shuts out the one in
    // LoadEntries although both run in the same process. Closing the descriptor drops the lock.
    int held = c.locked ? open(Host("OTHER.DBF").c_str(), O_RDONLY) : -1;
    if (c.locked) {
      ASSERT_EQ(flock(held, LOCK_EX), 0);
    }
    EXPECT_EQ(LoadEntries("OTHER.DBF", kMenuItemKind), c.outcome);
    if (held >= 0) close(held);
    EXPECT_TRUE(NoItems);
    EXPECT_EQ(PickCount, 2);  // the earlier list is left alone
    EXPECT_EQ(PickEntries[1].text, "  A");
    // One of the two calls removes whatever the case made and the other fails harmlessly. The name
    // has to be free again for the next case.
    rmdir(Host("OTHER.DBF").c_str());
    unlink(Host("OTHER.DBF").c_str());
  }
}

TEST_F(PickLists, AtMostTheFirst200RecordsAreListed) {
  LoadMenu(Numbered("T", 250));
  EXPECT_EQ(PickCount, 200);
  // The cut is made by place in the file, before the sort. T201 would sort ahead of T21, so
  // cutting after the sort would let records above 200 in.
  for (int i = 1; i <= 200; ++i) EXPECT_LE(PickEntries[i].record, 200);

  // 65,535 records: the first 250 titled, the rest zero bytes but for the
  // last, whose title would sort first.
  WriteFile("BIG.DBF", MenuFile(Numbered("L", 250)));
  // Growing the file by truncate fills it with zero bytes, which read as empty titles. Those would
  // sort ahead of L01, so a load that looked past record 200 would show at once.
  ASSERT_EQ(truncate(Host("BIG.DBF").c_str(), off_t(65535) * 174), 0);
  {
    std::fstream f(Host("BIG.DBF"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(65534) * 174);
    std::string last = MenuFile({"AAA"});
    f.write(last.data(), std::streamsize(last.size()));
    ASSERT_TRUE(f.good());
  }
  LoadEntries("BIG.DBF", kMenuItemKind);
  EXPECT_EQ(PickCount, 200);
  EXPECT_EQ(PickEntries[1].text, "  L01");
  for (int i = 1; i <= 200; ++i) EXPECT_LE(PickEntries[i].record, 200);
}

TEST_F(PickLists, AListIsOnlyAsTallAsItsEntriesAndRestoresTheScreen) {
  LoadMenu({"E", "D", "C", "B", "A"});
  // The characters repeat every 50 cells while a row has 80, so neighbouring rows differ and a
  // restore that is off by a row or a column cannot pass.
  for (int i = 0; i < 2000; ++i) Video.cells[i] = uint16_t(0x1700 | (i % 50 + 33));
  std::vector<uint16_t> before(std::begin(Video.cells), std::end(Video.cells));
  keys.Keys({Key::Esc});
  EXPECT_EQ(RunPickList(kMenuItemKind, " RUN MENU ", kColours), 0);

  // Columns 31-54, rows 3-9: five item rows inside the frame.
  EXPECT_EQ(Seen(0, 31, 3, 1), "\xDA");
  EXPECT_EQ(Seen(0, 54, 3, 1), "\xBF");
  EXPECT_EQ(Seen(0, 31, 9, 1), "\xC0");
  EXPECT_EQ(Seen(0, 54, 9, 1), "\xD9");
  EXPECT_EQ(Seen(0, 31, 6, 1), "\xB3");
  EXPECT_EQ(Seen(0, 32, 9, 22), std::string(22, '\xC4'));
  EXPECT_EQ(SeenAttr(0, 31, 3), 0x02);
  EXPECT_EQ(keys.screens[0][9 * 80 + 30], before[9 * 80 + 30]);  // row 10 is not the list's
  // The title is centred in the 22 inner cells: (22 - 10) / 2 = 6 cells of border from column 32,
  // so it starts at column 38.
  EXPECT_EQ(Seen(0, 38, 3, 10), " RUN MENU ");
  EXPECT_EQ(SeenAttr(0, 38, 3), 0x03);
  EXPECT_EQ(Seen(0, 32, 4, 22), "  A" + std::string(19, ' '));
  // Column 53 is the last inside the frame: the highlight covers the whole width of the row, not
  // just the text.
  EXPECT_EQ(SeenAttr(0, 53, 4), 0x04);
  EXPECT_EQ(Seen(0, 32, 8, 22), "  E" + std::string(19, ' '));
  EXPECT_EQ(SeenAttr(0, 32, 8), 0x01);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), Video.cells));
  EXPECT_EQ(Video.shape, CursorShape::Normal);
}

// The highlight stops at both ends rather than going round: Up on the first entry still gives
// record 2, Down on the last still gives 1. Ctrl-Q waits for a second key, R for the first entry
// and C for the last in either case, and swallows a key it does not know, so the Down after it
// moves nothing.
TEST_F(PickLists, KeysEndTheListWithARecordAndACommand) {
  LoadMenu({"WORD", "ACCOUNTS", "WORD", "DOS"});  // listed as records 2, 4, 3, 1
  const uint16_t Q = CtrlKey('Q');
  struct Case {
    std::vector<uint16_t> keys;
    int result;
    const char* command;
  } cases[] = {
      {{Key::Esc}, 0, ""},
      {{Key::Enter}, 2, ""},
      {{Key::Down, Key::Down, Key::AltE}, 3, "EDIT"},
      {{Key::AltD}, 2, "DELETE"},
      {{Key::End, Key::AltS}, 1, "SETUP"},
      {{Key::Up, Key::Enter}, 2, ""},
      {{Key::End, Key::Down, Key::Enter}, 1, ""},
      {{CtrlKey('X'), CtrlKey('Z'), CtrlKey('E'), Key::Enter}, 4, ""},
      {{Key::End, CtrlKey('W'), Key::Enter}, 3, ""},
      {{Key::End, Q, CtrlKey('R'), Key::Enter}, 2, ""},
      {{Q, CharKey('c'), Key::Enter}, 1, ""},
      {{Key::Home, Q, Key::Down, Key::Enter}, 2, ""},  // Ctrl-Q and an unknown key: nothing
      {{Key::PgDn, Key::Enter}, 1, ""},
      {{CtrlKey('C'), CtrlKey('R'), Key::Enter}, 2, ""},
      {{Key::End, Key::PgUp, Key::Enter}, 2, ""},
  };
  for (const Case& c : cases) {
    for (uint16_t k : c.keys) keys.Keys({k});
    // Junk beforehand proves that each run sets the command itself, also when Esc or Enter leaves
    // it empty.
    PickCommand = "JUNK";
    EXPECT_EQ(RunPickList(kMenuItemKind, " RUN MENU ", PickColors), c.result) << c.keys.size();
    EXPECT_EQ(PickCommand, c.command) << c.keys.size();
    EXPECT_TRUE(keys.queue.empty());
    // A key left over has already failed the check above; dropping it keeps it from steering the
    // next case.
    keys.queue.clear();
  }
}

TEST_F(PickLists, EnterOnALinkListAfterAnEditLeavesNoCommand) {
  WriteFile("PALUDINE.DBF", LinkFile({"C.TXT", "A.TXT", "B.TXT"}));
  LoadEntries("PALUDINE.DBF", kLinkKind);
  keys.Keys({Key::Down, Key::Down, Key::AltE});
  EXPECT_EQ(RunPickList(kLinkKind, " EDIT LINK ", PickColors), 1);
  EXPECT_EQ(PickCommand, "EDIT");
  // Sorted, the records are 2, 3, 1. Down reaches record 3 only because the second list starts at
  // its first entry again, not where the edit ended.
  keys.Keys({Key::Down, Key::Enter});
  EXPECT_EQ(RunPickList(kLinkKind, " RUN LINK ", PickColors), 3);
  EXPECT_EQ(PickCommand, "");
}

// Ten entries in four columns make three rows, so Right adds 3 to the position. From 9 that would
// be 12, which does not exist, and the highlight lands on 10 instead; from 10 a further Right
// stays put. Left in the first column does nothing, and Up from 4, the top of the second column,
// goes to 3 at the foot of the first.
TEST_F(PickLists, ColumnsAreFilledDownwardsAndCrossedSideways) {
  WriteFile("PALUDINE.DBF", LinkFile(Numbered("L", 10)));  // four columns: 1-3, 4-6, 7-9, 10
  LoadEntries("PALUDINE.DBF", kLinkKind);
  struct Case {
    std::vector<uint16_t> keys;
    int result;
  } cases[] = {
      {{Key::Right, Key::Enter}, 4},
      {{Key::Down, Key::Down, Key::Right, Key::Right, Key::Right, Key::Enter}, 10},
      {{CtrlKey('D'), CtrlKey('D'), CtrlKey('D'), CtrlKey('D'), CtrlKey('S'), Key::Enter}, 7},
      {{Key::Left, Key::Enter}, 1},
      {{Key::Right, Key::Up, Key::Enter}, 3},
  };
  for (const Case& c : cases) {
    for (uint16_t k : c.keys) keys.Keys({k});
    EXPECT_EQ(RunPickList(kLinkKind, " RUN LINK ", PickColors), c.result) << c.keys.size();
  }
  // Columns 5-77 in four columns of 73 / 4 = 18 cells from column 6.
  EXPECT_EQ(Seen(0, 6, 4, 5), "  L01");
  EXPECT_EQ(Seen(0, 6 + 18, 4, 5), "  L04");
  EXPECT_EQ(Seen(0, 6 + 54, 4, 5), "  L10");
  EXPECT_EQ(Seen(0, 6 + 54, 5, 5), "     ");
  EXPECT_EQ(Seen(0, 77, 4, 1), "\xB3");
}

// Fifty entries in two columns make 25 rows, and rows 4 to 22 of the screen show 19 of them. The
// arrows in the bottom border say whether rows are hidden above, below or both.
TEST_F(PickLists, TheScrollNoteShowsWhereMoreRowsLie) {
  LiveLayout.LinkColumns = 2;  // columns 5-45, 19 item rows for 25 rows of entries
  WriteFile("PALUDINE.DBF", LinkFile(Numbered("L", 50)));
  LoadEntries("PALUDINE.DBF", kLinkKind);
  std::vector<uint16_t> k = {Key::End, Key::Home};
  // The highlight starts on row 1, so the nineteenth Down puts it on row 20, one past the window.
  // The list scrolls by one row, and read 21 shows both arrows.
  for (int i = 0; i < 19; ++i) k.push_back(Key::Down);
  k.push_back(Key::PgDn);
  k.push_back(Key::Esc);
  for (uint16_t key : k) keys.Keys({key});
  EXPECT_EQ(RunPickList(kLinkKind, " RUN LINK ", kColours), 0);
  EXPECT_EQ(Seen(0, 32, 23, 13), "  \x19 for more ");
  EXPECT_EQ(SeenAttr(0, 33, 23), 0x02);
  EXPECT_EQ(Seen(0, 6, 22, 5), "  L19");
  EXPECT_EQ(Seen(0, 6 + 20, 4, 5), "  L26");
  EXPECT_EQ(Seen(1, 32, 23, 13), " \x18  for more ");
  EXPECT_EQ(Seen(1, 6 + 20, 22, 5), "  L50");
  EXPECT_EQ(Seen(2, 32, 23, 13), "  \x19 for more ");
  EXPECT_EQ(Seen(21, 32, 23, 13), " \x18\x19 for more ");
  EXPECT_EQ(Seen(22, 32, 23, 13), " \x18  for more ");

  // An interior of 14 columns shows only the arrows.
  auto text = [](uint16_t item) { return "  ITEM" + std::to_string(item); };
  PickKit.columns = 1;
  // The list above took 23 events, so the first drawing of this window is screen 23. It has four
  // item rows, 4 to 7, and PgDn moves by that many, from item 1 to item 5.
  keys.Keys({Key::PgDn, Key::Enter});
  PickOutcome out;
  ASSERT_TRUE(RunPickWindow(text, 10, 10, 3, 25, 8, kColours, "", 1, out));
  EXPECT_EQ(out.command, PickCmd::Choose);
  EXPECT_EQ(out.item, 5);
  EXPECT_EQ(Seen(23, 10, 8, 16), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4  \x19 \xD9");
  EXPECT_EQ(Seen(24, 21, 8, 4), " \x18\x19 ");
}

TEST_F(PickLists, IncrementalSearch) {
  // Each character is first added to the text so far. If no entry begins with the longer text, the
  // character starts a new text, searched from the entry after the highlight and round past the
  // end; if that fails too, the highlight stays. Upper and lower case count as the same: "dos"
  // stops at DOCS after two letters, and the s moves it on to DOS, record 1.
  struct Case {
    std::vector<std::string> titles;
    const char* typed;
    int result;
  } cases[] = {
      {{"DOS", "DOCS"}, "DO", 2},
      {{"DOS", "DOCS"}, "DOX", 2},  // DOX, then X, finds nothing: the highlight stays
      {{"DOS", "DOCS"}, "dos", 1},
      {{"ACCOUNTS", "DOS", "WORD"}, "WA", 1},  // WA fails; A again from after WORD
      {{"ACCOUNTS", "DOS", "WORD"}, "D ", 2},
      {{"ALPHA", "beta"}, "B", 2},
      {{"ALPHA", "ALPINE", "BETA"}, "ALPI", 2},
      {{"BA", "BC"}, "BB", 2},   // the second B again, from the entry after BA
      {{"BA", "BC"}, "BBB", 1},  // ... and once more, round past the last
  };
  for (const Case& c : cases) {
    LoadMenu(c.titles);
    keys.Type(c.typed);
    keys.Keys({Key::Enter});
    EXPECT_EQ(RunPickList(kMenuItemKind, " RUN MENU ", PickColors), c.result) << c.typed;
  }
}

TEST_F(PickLists, TheSearchTextStandsOnTheFrameUntilAnotherKey) {
  LoadMenu({"DOS", "DOCS"});
  keys.Type("do");
  keys.Keys({Key::Down, Key::Esc});
  RunPickList(kMenuItemKind, " RUN MENU ", kColours);
  // Two entries put the bottom border on row 6. Typed in lower case, the text stands there in
  // capitals from the first inner column, with the border going on right behind it.
  EXPECT_EQ(Seen(2, 32, 6, 3), "DO\xC4");
  EXPECT_EQ(SeenAttr(2, 32, 6), 0x03);
  EXPECT_EQ(Seen(3, 32, 6, 2), "\xC4\xC4");
  EXPECT_EQ(SeenAttr(3, 32, 6), 0x02);
}

// A left click on another entry only moves the highlight; on the highlighted one it chooses, so a
// single click on row 4 is enough for record 2. The right button ends the list with 0, and both
// together call the help and keep it open. Row 8 is the bottom border and column 60 lies right of
// the frame, so those clicks do nothing, as do all clicks while PickKit.mouse is off.
TEST_F(PickLists, MouseClicks) {
  LoadMenu({"WORD", "ACCOUNTS", "WORD", "DOS"});  // rows 4-7 from column 32: records 2, 4, 3, 1
  struct Case {
    bool mouse;
    std::vector<InputEvent> events;
    int result;
    int helps;
  } cases[] = {
      {true, {MouseEvent(MouseLeft, 40, 5), MouseEvent(MouseLeft, 40, 5)}, 4, 0},
      {true, {MouseEvent(MouseLeft, 32, 4)}, 2, 0},
      {true, {MouseEvent(MouseRight, 40, 6)}, 0, 0},
      {true, {MouseEvent(MouseLeft, 40, 8), MouseEvent(MouseLeft, 60, 5), KeyEvent(Key::Enter)}, 2, 0},
      {true,
       {MouseEvent(MouseLeft | MouseRight, 40, 6), MouseEvent(MouseLeft, 40, 7), KeyEvent(Key::Enter)},
       1,
       1},
      {false, {MouseEvent(MouseLeft, 40, 5), MouseEvent(MouseRight, 40, 5), KeyEvent(Key::Enter)}, 2, 0},
  };
  PickKit.help = RecordHelp;
  for (const Case& c : cases) {
    helpCalls = 0;
    PickKit.mouse = c.mouse;
    for (const InputEvent& e : c.events) keys.queue.push_back(e);
    EXPECT_EQ(RunPickList(kMenuItemKind, " RUN MENU ", PickColors), c.result) << c.events.size();
    EXPECT_EQ(helpCalls, c.helps);
    EXPECT_TRUE(keys.queue.empty());
    keys.queue.clear();
  }
}

TEST_F(PickLists, HelpKeepsTheListOpen) {
  LoadMenu({"WORD", "ACCOUNTS", "WORD", "DOS"});
  PickKit.help = RecordHelp;
  keys.Keys({Key::Down, Key::F1, Key::Enter});
  EXPECT_EQ(RunPickList(kMenuItemKind, " RUN MENU ", PickColors), 4);
  EXPECT_EQ(helpCalls, 1);
  // The help gets the position in the list, 2 for DOS, and not its record number, which is 4.
  EXPECT_EQ(helpItem, 2);
  EXPECT_TRUE(listShownInHelp);
  EXPECT_EQ(Seen(2, 34, 4, 1), "A");  // drawn again after the helper's scribble
}

// A list that cannot be drawn gives -1, apart from the 0 of Esc, and leaves PickCommand alone.
// RunPickWindow refuses a frame with no column between its sides, a right edge beyond column 80
// and a missing text function.
TEST_F(PickLists, ListsThatCannotBeShown) {
  LoadMenu({"A"});
  PickCount = 0;
  PickCommand = "KEEP";
  EXPECT_EQ(RunPickList(kMenuItemKind, " RUN MENU ", PickColors), -1);
  EXPECT_EQ(PickCommand, "KEEP");
  auto text = [](uint16_t) { return std::string("X"); };
  PickOutcome out;
  EXPECT_FALSE(RunPickWindow(text, 3, 10, 3, 11, 20, kColours, "", 1, out));  // no interior column
  EXPECT_FALSE(RunPickWindow(text, 3, 10, 3, 81, 20, kColours, "", 1, out));
  EXPECT_FALSE(RunPickWindow(nullptr, 3, 10, 3, 40, 20, kColours, "", 1, out));
  // None of the four calls got as far as asking for an event.
  EXPECT_TRUE(keys.screens.empty());
}

TEST_F(PickLists, AStoredColumnCountOfZeroStillShowsOneColumn) {
  LoadMenu({"B", "A"});
  LiveLayout.MenuColumns = 0;
  keys.Keys({Key::Down, Key::Enter});
  EXPECT_EQ(RunPickList(kMenuItemKind, " RUN MENU ", PickColors), 1);
  WriteFile("PALUDINE.DBF", LinkFile({"B.TXT", "A.TXT"}));
  LoadEntries("PALUDINE.DBF", kLinkKind);
  LiveLayout.LinkColumns = 0;
  // Far beyond the 80 columns of the screen, yet the list must still open and answer keys.
  LiveLayout.LinkLeftMargin = 200;
  keys.Keys({Key::Down, Key::Enter});
  EXPECT_EQ(RunPickList(kLinkKind, " RUN LINK ", PickColors), 1);
}

// The right border may go no further than column 79, and inside it every column needs the width of
// the widest entry. Two link columns of "  SHORT.TXT", 11 characters, take 22 cells, so the left
// border comes to 79 - 1 - 22 = 56.
TEST_F(PickLists, AListPlacedTooFarRightMovesLeftUntilItsWidestEntryFits) {
  struct Case {
    bool links;
    int storedLeft;
    int columns;
    int left;
  } cases[] = {
      {false, 77, 1, 79 - 1 - 10},
      {false, 200, 3, 79 - 1 - 3 * 10},
      {true, 78, 2, 79 - 1 - 2 * 11},
  };
  for (const Case& c : cases) {
    // Running a list writes the moved margin back into LiveLayout, as the last check shows, so
    // each case starts again from the defaults.
    LiveLayout = kDefaultLayout;
    if (c.links) {
      WriteFile("PALUDINE.DBF", LinkFile({"SHORT.TXT", "A.TXT"}));
      LoadEntries("PALUDINE.DBF", kLinkKind);
      LiveLayout.LinkLeftMargin = uint8_t(c.storedLeft);
      LiveLayout.LinkColumns = uint8_t(c.columns);
    } else {
      LoadMenu({"WIDEST T", "A"});  // "  WIDEST T", ten characters, is the widest entry
      LiveLayout.MenuLeftMargin = uint8_t(c.storedLeft);
      LiveLayout.MenuColumns = uint8_t(c.columns);
    }
    // Without this, screen 0 would still be the one drawn for the first case.
    keys.screens.clear();
    keys.Keys({Key::Esc});
    PickKitSettings before = PickKit;
    EXPECT_EQ(c.links ? RunPickList(kLinkKind, " L ", kColours) : RunPickList(kMenuItemKind, " M ", kColours),
              0);
    // The list's own settings do not outlive it.
    EXPECT_EQ(PickKit.columns, before.columns);
    EXPECT_EQ(PickKit.searchMode, before.searchMode);
    EXPECT_EQ(Seen(0, c.left, 3, 1), "\xDA") << c.storedLeft;
    EXPECT_EQ(Seen(0, 79, 3, 1), "\xBF") << c.storedLeft;
    EXPECT_EQ(c.links ? LiveLayout.LinkLeftMargin : LiveLayout.MenuLeftMargin, c.left);
  }
}
