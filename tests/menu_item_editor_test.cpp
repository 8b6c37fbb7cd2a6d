// The menu item editor over real files: creating into empty files and free
// slots, the required fields, the " Success! " question, editing in place,
// passwords, the list's hot keys and files that cannot be written.
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/startup.h"
#include "data/menu_file.h"
#include "data/pick_entries.h"
#include "data/record_file.h"
#include "editor_test_support.h"
#include "editors/menu_item_editor.h"
#include "launch/run_menu_item.h"
#include "platform/keys/keys.h"
#include "platform/video/video.h"
#include "screen/list_status.h"
#include "state/globals.h"

namespace {

// Builds one stored menu item of 174 bytes. The filler is copied in first and the strings are
// assigned over it, so it remains behind each string's length. The program file is joined from
// name and extension, ED and COM giving ED.COM, as the editor does on a save.
std::string Rec(const char* title, const char* name = "ED", const char* ext = "COM",
                const char* password = "", char fill = 0) {
  std::string bytes(174, fill);  // what stands past each string's length
  MenuItemRec r;
  std::memcpy(static_cast<void*>(&r), bytes.data(), sizeof r);
  r.Title = title;
  r.ProgramName = name;
  r.ProgramExt = ext;
  r.ProgramFile = std::string(name) + "." + ext;
  r.ProgramPath = "";
  r.Parameters = "";
  r.Password = password;
  r.PauseOnReturn = "N";
  return RecordBytes(r);
}

// The seven fields in form order, each followed by Tab (the last by nothing).
std::vector<std::string> Fields(const char* title, const char* name, const char* ext, const char* path = "",
                                const char* params = "", const char* password = "", const char* pause = "") {
  return {title, name, ext, path, params, password, pause};
}

}  // namespace

// Gives these tests a suite name of their own; nothing is added to the shared fixture.
class MenuItemEditor : public EditorTest {};

// An empty title or an empty program name makes a slot free, and the first free one is used.
// Without one the item follows the last whole record: two records and 90 stray bytes are 438
// bytes, so the new item is number 3, starts at offset 348 and covers the stray tail.
TEST_F(MenuItemEditor, CreatesIntoAnEmptyFileAFreeSlotOrTheEnd) {
  std::string a = Rec("A", "A", "EXE", "", 'a');
  std::string noTitle = Rec("", "X", "EXE", "", 'b');
  std::string noProgram = Rec("X", "", "EXE", "", 'c');
  struct Case {
    const char* what;
    bool exists;
    std::string before;
    int recordNo;
  } cases[] = {
      {"no file", false, "", 1},
      {"an empty file", true, "", 1},
      {"a title missing in the middle", true, a + noTitle + a, 2},
      {"a program name missing", true, a + a + noProgram, 3},
      {"no free slot, a partial record at the end", true, a + a + std::string(90, 'z'), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.exists)
      WriteFile("KESTRAVO.DBF", c.before);
    else
      std::remove(Host("KESTRAVO.DBF").c_str());
    ListDone = false;
    FillForm(Fields("editor", "ed", "com", "c:\\apps", "-l Notes.txt", "  Open Sesame ", "y"));
    console.Keys({Key::F2});
    // The second argument true is the call made from a list: no question about another item
    // follows the save, so no answer is queued, and the flag stays false.
    CreateMenuItem("KESTRAVO.DBF", true);
    EXPECT_FALSE(ListDone);
    EXPECT_EQ(FrameDepth, 0);

    MenuItemRec expected{};  // built on zero bytes
    expected.Title = "EDITOR";
    expected.ProgramName = "ED";
    expected.ProgramFile = "ED.COM";
    expected.ProgramExt = "COM";
    expected.ProgramPath = "C:\\APPS";
    expected.Parameters = "-l Notes.txt";  // as typed
    // Trimmed at both ends. Unlike in the link editor's record, nothing of the longer typed text
    // may remain behind the length.
    expected.Password = "Open Sesame";
    expected.PauseOnReturn = "Y";
    // Compared byte for byte over the whole file, so the filler 'b' or 'c' of a reused slot has to
    // be gone and the other records have to be untouched.
    EXPECT_EQ(ReadFile("KESTRAVO.DBF"), WithRecord(c.before, c.recordNo, RecordBytes(expected), 174));
  }
}

TEST_F(MenuItemEditor, EveryFieldStandsInItsPlace) {
  // Esc is the one key queued, so snapshot 0, taken before it, shows the form as it opens.
  console.Keys({Key::Esc});
  console.beforeEvent = [this] { Snapshot(); };
  CreateMenuItem("KESTRAVO.DBF", false);
  ASSERT_FALSE(snapshots.empty());
  Show(0);
  EXPECT_EQ(ScreenText(12, 8, 1), "\xC9");  // the double frame from column 12, row 8
  EXPECT_EQ(ScreenText(71, 20, 1), "\xBC");
  EXPECT_NE(ScreenText(12, 8, 60).find(" Create MENU Item "), std::string::npos);
  EXPECT_EQ(ScreenText(13, 10, int(kHint.size())), kHint);
  EXPECT_EQ(AttrAt(15, 9), 0x0E);
  const char* labels[] = {"Menu Item Title    ", "Program Name       ", "Program Extension  ",
                          "Program Path       ", "Parameters         ", "Password           ",
                          "Pause on Return?   "};
  const int widths[] = {19, 8, 3, 35, 35, 35, 1};
  // ScreenText counts from 1 and AttrAt from 0: field i starts at column 33, row 12 + i, which is
  // (32, 11 + i) for AttrAt. The title is 19 wide, so its last coloured cell is 32 + 18 = 50 and
  // cell 51 must differ. 0x20 is the field with the cursor, 0x70 the rest.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(ScreenText(15, 12 + i, 19), labels[i]);
    EXPECT_EQ(AttrAt(14, 11 + i), 0x0E);
    EXPECT_EQ(AttrAt(32, 11 + i), i == 0 ? 0x20 : 0x70) << i;
    EXPECT_EQ(AttrAt(32 + widths[i] - 1, 11 + i), i == 0 ? 0x20 : 0x70) << i;
    EXPECT_NE(AttrAt(32 + widths[i], 11 + i), i == 0 ? 0x20 : 0x70) << i;
  }
  EXPECT_TRUE(ListDone);
  // Leaving a new item's form by Esc creates no file, whereas the link editor leaves an empty one
  // behind.
  EXPECT_FALSE(Exists("KESTRAVO.DBF"));
}

// The fields run from column 33 and row 12 downwards, one row each, with these widths. The cursor
// rows in the cases follow from that: 12 is the title, 13 the program name, 14 the extension.
const FormPlace kForm = {33, 12, {19, 8, 3, 35, 35, 35, 1}};

TEST_F(MenuItemEditor, AfterTheRequiredFieldsBoxTheFormKeepsWhatWasTyped) {
  std::string stored = Rec("OLD", "OLD", "EXE") + Rec("ZED", "ZED", "EXE");
  // The number after the edit flag is how many characters of the title are erased, 3 for the
  // stored OLD. Typing inserts by default, so n in front of OLD gives NOLD. Fields typed as empty
  // keep their stored text, here the extension EXE and the pause answer N. A password shows as **
  // after the box but is saved as pw.
  const BoxCase cases[] = {
      {"create, only a title",
       false,
       0,
       Fields("editor", "", "", "c:\\apps", "-l Notes.txt", "pw", "y"),
       {"EDITOR", "", "", "C:\\APPS", "-l Notes.txt", "**", "Y"},
       13,
       {"ed", "com"},
       {"EDITOR", "ED", "COM", "C:\\APPS", "-l Notes.txt", "pw", "Y"}},
      {"create, no title",
       false,
       0,
       Fields("", "ed", "com", "", "x"),
       {"", "ED", "COM", "", "x", "", ""},
       12,
       {"t"},
       {"T", "ED", "COM", "", "x", "", ""}},
      {"create, no extension",
       false,
       0,
       Fields("t", "ed", "", "\\bin"),
       {"T", "ED", "", "\\BIN", "", "", ""},
       14,
       {"com"},
       {"T", "ED", "COM", "\\BIN", "", "", ""}},
      {"edit, the title erased",
       true,
       3,
       Fields("", "n", "", "c:\\new", "-v"),
       {"", "NOLD", "EXE", "C:\\NEW", "-v", "", "N"},
       12,
       {"renamed"},
       {"RENAMED", "NOLD", "EXE", "C:\\NEW", "-v", "", "N"}},
  };
  // Both ways out of the form after the box are run for each case: Esc has to drop what was typed,
  // and filling the gap has to save it together with the rest.
  for (bool thenEsc : {false, true}) {
    for (const BoxCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (thenEsc ? ", then Esc" : ", then filled"));
      if (c.edit)
        WriteFile("KESTRAVO.DBF", stored);
      else
        std::remove(Host("KESTRAVO.DBF").c_str());
      shown_.clear();
      size_t rest = QueueThroughBox(c, thenEsc);
      // True at the start, so that Esc in an edit has to turn it false for the list to come back.
      ListDone = true;
      // The value from QueueThroughBox picks the moment in the queued input at which the form is
      // read back: after the box has closed, before the missing fields or the Esc are typed.
      FormSeen back = SeenWhenLeft(kForm, rest, [&] {
        if (c.edit)
          EditMenuItem("KESTRAVO.DBF", 0);
        else
          CreateMenuItem("KESTRAVO.DBF", false);
      });

      EXPECT_TRUE(Shown(" The First Three fields HAVE to be filled!"));
      EXPECT_EQ(back, Seen(kForm, c.shown, c.cursorRow));
      EXPECT_EQ(FrameDepth, 0);
      if (thenEsc) {
        EXPECT_EQ(ListDone, !c.edit);  // the edit list comes back, the create loop ends
        if (c.edit) {
          EXPECT_EQ(ReadFile("KESTRAVO.DBF"), stored);
        } else {
          EXPECT_FALSE(Exists("KESTRAVO.DBF"));
        }
        EXPECT_FALSE(Shown(" Success! "));
        continue;
      }
      EXPECT_TRUE(ListDone);
      EXPECT_EQ(Shown(" Success! "), !c.edit);
      ASSERT_EQ(ReadFile("KESTRAVO.DBF").size(), c.edit ? 2u * 174 : 174u);
      MenuItemRec r;
      ASSERT_TRUE(ReadRecordOf("KESTRAVO.DBF", 1, r));
      EXPECT_EQ((std::vector<std::string>{std::string(r.Title.view()), std::string(r.ProgramName.view()),
                                          std::string(r.ProgramExt.view()), std::string(r.ProgramPath.view()),
                                          std::string(r.Parameters.view()), std::string(r.Password.view()),
                                          std::string(r.PauseOnReturn.view())}),
                c.saved);
      // The path is no part of the program file, unlike in a link: ED and COM give ED.COM even
      // with C:\APPS typed.
      EXPECT_EQ(r.ProgramFile.view(), c.saved[1] + "." + c.saved[2]);
      if (c.edit) {
        // Offset 174 is where the second record starts; editing the first must not touch it.
        EXPECT_EQ(ReadFile("KESTRAVO.DBF").substr(174), stored.substr(174));
      }
    }
  }
}

TEST_F(MenuItemEditor, TheSuccessQuestionDecidesWhetherAnotherFormFollows) {
  struct Case {
    uint16_t answer;
    bool done;
  } cases[] = {{CharKey('y'), false},
               {CharKey('Y'), false},
               {CharKey('n'), true},
               {Key::Enter, true},
               {Key::Esc, true}};
  for (const Case& c : cases) {
    // Starts as the opposite of what the answer should lead to, so an answer that left the flag
    // alone would fail.
    ListDone = !c.done;
    FillForm(Fields("t", "ed", "com"));
    console.Keys({Key::CtrlEnter, c.answer});
    CreateMenuItem("KESTRAVO.DBF", false);
    EXPECT_TRUE(Shown(" Will you now Create Another Menu Item? "));
    EXPECT_EQ(ListDone, c.done) << c.answer;
  }
  // The question comes after the save, so all five passes leave a record, whatever the answer: 5 *
  // 174 = 870 bytes.
  EXPECT_EQ(ReadFile("KESTRAVO.DBF").size(), 5u * 174);
}

TEST_F(MenuItemEditor, EverySaveKeySavesAndPgUpKeepsTheValues) {
  // Each row is pressed in order on a filled form and has to end in one save. The last row first
  // moves about with PgUp and PgDn, and the typed values must still be there when F2 comes.
  const std::vector<uint16_t> saves[] = {
      {Key::F2}, {Key::AltS}, {Key::CtrlEnter}, {0x250B, 0x2004}, {Key::PgUp, Key::PgDn, Key::F2}};
  int n = 0;
  for (const auto& keys : saves) {
    FillForm(Fields("t", "ed", "com"));
    for (uint16_t k : keys) console.Keys({k});
    CreateMenuItem("KESTRAVO.DBF", true);
    ++n;
    // The file grows by one record per row, so keys that saved twice or not at all show up here,
    // with the number of the row.
    ASSERT_EQ(ReadFile("KESTRAVO.DBF").size(), size_t(n) * 174) << n;
    MenuItemRec r;
    ASSERT_TRUE(ReadRecordOf("KESTRAVO.DBF", uint16_t(n), r));
    EXPECT_EQ(r.Title, "T");
    EXPECT_EQ(r.ProgramFile, "ED.COM");
  }
}

TEST_F(MenuItemEditor, EditingKeepsTheRecordsNumberAndPlace) {
  // Three different fillers make any mixing of the records visible in the byte comparison.
  std::string b = Rec("B", "B", "EXE", "", 'b'), a = Rec("A", "A", "EXE", "", 'a'),
              c = Rec("C", "C", "EXE", "", 'c');
  WriteFile("KESTRAVO.DBF", b + a + c);
  // Sorted A, B, C: Down is B, record 1. Its title becomes Z, its path is filled.
  console.Keys({Key::Down, Key::Enter, Key::Ins});
  // Ins has switched the field to overtyping, so Z replaces the B. The three Tabs that follow lead
  // past name and extension to the path.
  console.Type("Z");
  console.Keys({Key::Tab, Key::Tab, Key::Tab});
  console.Type("c:\\bin");
  console.Keys({Key::F2});
  ListDone = false;
  EditMenuItem("KESTRAVO.DBF", 0);
  EXPECT_FALSE(ListDone);
  EXPECT_EQ(FrameDepth, 0);
  std::string changed = b;
  // Byte 0 is the title's length, byte 1 its letter. The path's length byte is at offset 49, so
  // the 7 replaced bytes are the length 6 and C:\BIN. The length is a string of its own because C
  // is a hexadecimal digit, and written together the escape would swallow it.
  changed[1] = 'Z';
  changed.replace(49, 7, std::string("\x06") + "C:\\BIN");
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), changed + a + c);
}

// Another program may have stored more than the form takes: a field the
// user does not change keeps every character of it.
TEST_F(MenuItemEditor, AFortyCharacterStoredParametersSurvivesAnEditOfTheTitle) {
  std::string wide = Rec("OLD", "ED", "COM");
  MenuItemRec r;
  std::memcpy(static_cast<void*>(&r), wide.data(), sizeof r);
  // Both texts have 40 characters, 3 + 37 in the path, while their form fields are 35 wide. A save
  // that took all fields from what the form can hold would cut five characters off each.
  r.ProgramPath = "C:\\" + std::string(37, 'D');
  r.Parameters = std::string(40, 'p');
  wide = RecordBytes(r);
  WriteFile("KESTRAVO.DBF", wide);
  console.Keys({Key::Enter, Key::Ins});
  console.Type("N");
  console.Keys({Key::F2});
  EditMenuItem("KESTRAVO.DBF", 0);
  std::string changed = wide;
  // Overtyping turns OLD into NLD, so the length and all other bytes stay as they were.
  changed[1] = 'N';
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), changed);
}

TEST_F(MenuItemEditor, PasswordsGuardTheForm) {
  std::string item = Rec("LOCKED", "ED", "COM", "Secret");
  struct Case {
    const char* what;
    const char* typed;  // nullptr: Esc at the prompt
    bool formShown;
    const char* message;
  } cases[] = {
      {"blanks around it are accepted", "  Secret ", true, nullptr},
      {"letter case counts", "secret", false, " You have supplied an Invalid Password!!"},
      {"Esc at the prompt says nothing", nullptr, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("KESTRAVO.DBF", item);
    shown_.clear();
    ListDone = true;
    // Enter or Esc ends the prompt itself. A further Esc is queued below just for the cases in
    // which something opens after it, since an unused key would be left over.
    if (c.typed) {
      console.Type(c.typed);
      console.Keys({Key::Enter});
    } else {
      console.Keys({Key::Esc});
    }
    if (c.formShown || c.message) console.Keys({Key::Esc});  // the form, or the box
    LoadEntries("KESTRAVO.DBF", kMenuItemKind);              // as the list that hands the record on
    EditMenuItem("KESTRAVO.DBF", 1);
    EXPECT_EQ(Shown(" Menu Editor "), c.formShown);
    EXPECT_EQ(Shown(" You have supplied an Invalid Password!!"), c.message != nullptr);
    EXPECT_EQ(ListDone, !c.formShown);  // only the form's Esc clears it
    EXPECT_EQ(ReadFile("KESTRAVO.DBF"), item);
  }
}

TEST_F(MenuItemEditor, TheListsWaysOut) {
  // No file: the list says so and the loop ends.
  ListDone = false;
  console.Keys({Key::Enter});
  EditMenuItem("KESTRAVO.DBF", 0);
  EXPECT_TRUE(Shown(" No MENU Item! Use the \"SETUP\" Option "));
  EXPECT_TRUE(ListDone);

  WriteFile("KESTRAVO.DBF", Rec("A") + Rec("B"));
  // A record that is not there.
  ListDone = false;
  // The file has two records, so number 3 cannot be read; Enter closes the box. A number other
  // than 0 goes to the record without showing the list.
  console.Keys({Key::Enter});
  EditMenuItem("KESTRAVO.DBF", 3);
  EXPECT_TRUE(Shown(" Error Encountered Reading from Disk! "));
  EXPECT_TRUE(ListDone);
  // Esc in the list, which stands above the key line.
  ListDone = false;
  // Earlier screens are dropped, so the list's title and key line have to come from this call.
  shown_.clear();
  console.Keys({Key::Esc});
  EditMenuItem("KESTRAVO.DBF", 0);
  EXPECT_TRUE(ListDone);
  EXPECT_TRUE(Shown(" EDIT MENU "));
  EXPECT_TRUE(Shown(kListKeyLine));
  // Alt-S creates an item without the question, and the list comes back.
  ListDone = true;
  console.Keys({Key::AltS});
  FillForm(Fields("new", "n", "exe"));
  // F2 is the last key: a question after the save would find no answer in the queue.
  console.Keys({Key::F2});
  EditMenuItem("KESTRAVO.DBF", 0);
  EXPECT_FALSE(ListDone);
  EXPECT_FALSE(Shown(" Success! "));
  EXPECT_EQ(ReadFile("KESTRAVO.DBF").size(), 3u * 174);
  // Esc in the form brings the list back.
  ListDone = true;
  console.Keys({Key::Enter, Key::Esc});
  EditMenuItem("KESTRAVO.DBF", 0);
  EXPECT_FALSE(ListDone);
  EXPECT_EQ(FrameDepth, 0);
}

TEST_F(MenuItemEditor, TheRunListsHotKeysReachTheEditor) {
  WriteFile("KESTRAVO.DBF", Rec("A"));
  // Alt-E edits the highlighted item; Esc in the form, and the list comes back.
  console.Keys({Key::AltE, Key::Esc});
  ListDone = false;
  RunMenuItem();
  EXPECT_TRUE(Shown(" Menu Editor "));
  EXPECT_FALSE(ListDone);
  // Alt-S creates one.
  console.Keys({Key::AltS});
  FillForm(Fields("second", "two", "exe"));
  console.Keys({Key::F2});
  RunMenuItem();
  EXPECT_FALSE(ListDone);
  EXPECT_EQ(FrameDepth, 0);
  MenuItemRec r;
  // The one stored item leaves no free slot, so the new one is record 2. ASSERT ends the test if
  // it cannot be read, as the title below would mean nothing.
  ASSERT_TRUE(ReadRecordOf("KESTRAVO.DBF", 2, r));
  EXPECT_EQ(r.Title, "SECOND");
}

TEST_F(MenuItemEditor, FilesThatCannotBeWritten) {
  std::string a = Rec("A", "A", "EXE", "", 'a'), b = Rec("B", "B", "EXE", "", 'b');
  // The directory is not there: the file can be neither opened nor created.
  ListDone = false;
  FillForm(Fields("t", "ed", "com"));
  // Enter closes the error box. After a failed save the create loop ends without asking about
  // another item.
  console.Keys({Key::F2, Key::Enter});
  CreateMenuItem("C:\\GONE\\KESTRAVO.DBF", false);
  EXPECT_TRUE(Shown(" Error Encountered Writing to Disk!"));
  EXPECT_TRUE(ListDone);
  EXPECT_EQ(FrameDepth, 0);

  // A full disk: the new record cannot be appended; the others stay.
  WriteFile("KESTRAVO.DBF", a + b);
  ListDone = false;
  FillForm(Fields("t", "ed", "com"));
  console.Keys({Key::F2, Key::Enter});
  {
    // The two stored records fill the 348 bytes allowed, while a third would need 522. The limit
    // ends with the block, before the files further down are written.
    FileSizeLimit full(2 * 174);
    CreateMenuItem("KESTRAVO.DBF", false);
  }
  EXPECT_TRUE(Shown(" ERROR "));
  EXPECT_TRUE(Shown(" Error Encountered Writing to Disk! The item was not saved. "));
  EXPECT_TRUE(ListDone);
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), a + b);

  // The directory goes while the form is open: the change is reported lost.
  MakeDir("MENUS");
  WriteFile("MENUS/KESTRAVO.DBF", a + b);
  console.Keys({Key::Ins});
  console.Type("Z");
  console.Keys({Key::F2, Key::Enter});
  // Runs before each key. The record is read before the form takes its first key, so the directory
  // disappears between the read and the save. The Exists test stops a second removal, and Record
  // keeps Shown supplied.
  console.beforeEvent = [this] {
    if (Exists("MENUS/KESTRAVO.DBF")) RemoveTree("MENUS");
    Record();
  };
  ListDone = false;
  LoadEntries("C:\\MENUS\\KESTRAVO.DBF", kMenuItemKind);
  EditMenuItem("C:\\MENUS\\KESTRAVO.DBF", 2);
  EXPECT_TRUE(Shown(" Error Encountered Writing to Disk! The change was not saved. "));
  // A failed edit goes back to the list, whereas the failed creations above ended their loop.
  EXPECT_FALSE(ListDone);
  EXPECT_EQ(FrameDepth, 0);
}

TEST_F(MenuItemEditor, TheMainMenusSetupAndEditPicks) {
  // Setup [New Menu]: S in the first pull-down; one item, then N.
  console.Keys({CharKey('s')});
  FillForm(Fields("t", "ed", "com"));
  console.Keys({Key::F2, CharKey('n')});
  MainMenuScreen();
  EXPECT_TRUE(ListDone);
  EXPECT_EQ(ReadFile("KESTRAVO.DBF").size(), 174u);
  // Edit [Menu Item]: E, then Esc in the form and Esc in the list.
  console.Keys({CharKey('e'), Key::Enter, Key::Esc, Key::Esc});
  // The first Esc, in the form, clears ListDone and the list shows again; the second, in the list,
  // sets it and ends the edit loop. Neither counts as quitting the launcher.
  MainMenuScreen();
  EXPECT_TRUE(Shown(" Menu Editor "));
  EXPECT_TRUE(ListDone);
  EXPECT_FALSE(QuitRequested);
  EXPECT_EQ(FrameDepth, 0);
}

TEST_F(MenuItemEditor, ARecordChangedByAnotherLauncherIsNotOverwritten) {
  std::string a = Rec("A", "A", "EXE"), b = Rec("B", "B", "EXE");
  // Title and program name are the same as in b and the extension differs, so comparing titles
  // alone would miss the change.
  std::string theirs = Rec("B", "B", "COM");
  struct Case {
    const char* what;
    bool changeBeforeRead;
  } cases[] = {
      {"changed after the list was shown", true},
      {"changed while the form was open", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("KESTRAVO.DBF", a + b);
    LoadEntries("KESTRAVO.DBF", kMenuItemKind);  // as the list that hands record 2 on
    shown_.clear();
    if (c.changeBeforeRead) {
      WriteFile("KESTRAVO.DBF", a + Rec("C", "C", "EXE"));  // record 2 is another item now
      console.Keys({Key::Enter});                           // the box
    } else {
      console.Keys({Key::Ins});
      console.Type("Z");
      console.Keys({Key::F2, Key::Enter});
      // Swaps the file once, between the editor's read and its save. It waits until Record has
      // taken in a screen with the form, and after the write the file no longer equals a + b, so
      // the condition fails from then on.
      console.beforeEvent = [&] {
        if (Shown(" Menu Editor ") && ReadFile("KESTRAVO.DBF") == a + b)
          WriteFile("KESTRAVO.DBF", a + theirs);
        Record();
      };
    }
    ListDone = false;
    EditMenuItem("KESTRAVO.DBF", 2);
    // The handler above holds references to this test's own variables, so it is replaced before
    // they go.
    console.beforeEvent = [this] { Record(); };
    EXPECT_TRUE(Shown(" The list has changed - please choose again "));
    EXPECT_EQ(ReadFile("KESTRAVO.DBF"), a + (c.changeBeforeRead ? Rec("C", "C", "EXE") : theirs));
    EXPECT_FALSE(ListDone);  // the list comes back
  }
}

TEST_F(MenuItemEditor, AltDInTheEditListDeletesAndTheListComesBack) {
  WriteFile("KESTRAVO.DBF", Rec("A") + Rec("B"));
  ListDone = false;
  // Down moves to B, and the Y typed next confirms. A's record alone remains, so the file has
  // shrunk by 174 bytes instead of keeping an emptied slot.
  console.Keys({Key::Down, Key::AltD});
  console.Type("Y");
  EditMenuItem("KESTRAVO.DBF", 0);
  EXPECT_TRUE(Shown(" This Menu Item is to be DELETED "));
  EXPECT_EQ(ReadFile("KESTRAVO.DBF"), Rec("A"));
  EXPECT_FALSE(ListDone);
}
