// The link editor over real files: the file made when missing, the program
// file derived on save, free slots, editing in place, passwords, the lists'
// hot keys and files that cannot be written.
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "data/link_file.h"
#include "data/pick_entries.h"
#include "data/record_file.h"
#include "editor_test_support.h"
#include "editors/link_editor.h"
#include "launch/run_linked_file.h"
#include "screen/list_status.h"
#include "screen/window.h"
#include "state/globals.h"

namespace {

// Builds one stored link of 233 bytes. The fill is copied over the whole record first and the
// strings are assigned on top, so the bytes behind each string's length keep the fill letter; with
// 'a', 'b' or 'c' a test can tell whose leftover bytes a slot holds. The program file is the bare
// program name, as for a link saved without a path.
std::string Rec(const char* doc, const char* program = "ED.EXE", const char* password = "", char fill = 0) {
  std::string bytes(233, fill);
  LinkRec r;
  std::memcpy(static_cast<void*>(&r), bytes.data(), sizeof r);
  r.DocumentName = doc;
  r.ProgramName = program;
  r.DocumentDir = "";
  r.ProgramPath = "";
  r.ProgramParameters = "";
  r.Password = password;
  r.ProgramFile = program;
  r.SpaceAfterParameter = "Y";
  return RecordBytes(r);
}

// In form order: document name and directory, program name and path,
// parameters, space after them, password.
std::vector<std::string> Fields(const char* doc, const char* dir, const char* program, const char* path,
                                const char* params = "", const char* space = "", const char* password = "") {
  return {doc, dir, program, path, params, space, password};
}

}  // namespace

class LinkEditor : public EditorTest {
 protected:
  // Reads record n, counted from 1, back from the file. A failed read marks the test failed
  // without stopping it, so the record starts zeroed to give the caller defined contents.
  LinkRec Stored(uint16_t n) {
    LinkRec r{};
    EXPECT_TRUE(ReadRecordOf("PALUDINE.DBF", n, r));
    return r;
  }
};

// A slot is free when its document name or its program name is empty, and the first free one is
// taken; otherwise the link goes after the last whole record. One record and 100 stray bytes make
// 333 bytes, so the new link is record 2: it starts at offset 233 and covers the partial tail.
TEST_F(LinkEditor, ANewLinkGoesIntoTheFirstFreeSlotOrAtTheEnd) {
  std::string a = Rec("A.TXT", "ED.EXE", "", 'a');
  struct Case {
    const char* what;
    std::string before;
    int recordNo;
  } cases[] = {
      {"an empty file", "", 1},
      {"no document name", a + Rec("", "ED.EXE", "", 'b') + a, 2},
      {"no program name", a + a + Rec("B.TXT", "", "", 'c'), 3},
      {"a partial record at the end", a + std::string(100, 'z'), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("PALUDINE.DBF", c.before);
    // Input is queued before the editor is called, because the call itself reads the keys until
    // the form is left. F2 is the save.
    FillForm(Fields("jan.txt", "c:\\letters", "wp.exe", "c:\\wp51", "/D Mode", "y", " Pw"));
    console.Keys({Key::F2});
    CreateLinkFromList(LinkFileName.view());
    LinkRec expected{};
    expected.DocumentName = "JAN.TXT";
    expected.ProgramName = "WP.EXE";
    expected.DocumentDir = "C:\\LETTERS";
    expected.ProgramPath = "C:\\WP51";
    expected.ProgramParameters = "/D Mode";
    // The order of the two password assignments matters. The first leaves length 3 and the bytes
    // blank, P, w; the second writes length 2 and P, w over them, so a third byte w stays behind
    // the length. Without the first line a zero would be expected there.
    expected.Password = " Pw";
    expected.Password = "Pw";  // trimmed on save: the w is left behind the length
    expected.ProgramFile = "C:\\WP51\\WP.EXE";
    expected.SpaceAfterParameter = "Y";
    // The whole file is compared, so the neighbouring records are checked too, and the filler
    // letter of a reused slot must not survive the save.
    EXPECT_EQ(ReadFile("PALUDINE.DBF"), WithRecord(c.before, c.recordNo, RecordBytes(expected), 233));
  }
}

TEST_F(LinkEditor, TheProgramFileIsTheOneFoundOrBuiltFromThePath) {
  MakeDir("BIN");
  MakeScript("BIN/viewer", "true\n");
  setenv("PATH", Host("BIN").c_str(), 1);
  struct Case {
    const char* program;
    const char* path;
    const char* file;
  } cases[] = {
      {"WP.EXE", "C:\\", "C:\\WP.EXE"},
      {"WP.EXE", "\\", "\\WP.EXE"},
      {"WP.EXE", "C:\\APPS", "C:\\APPS\\WP.EXE"},
      {"WP.EXE", "", "WP.EXE"},
      {"VIEWER.EXE", "C:\\APPS", "C:\\BIN\\VIEWER.EXE"},  // found along the path: it wins
  };
  uint16_t n = 0;
  for (const Case& c : cases) {
    FillForm(Fields("A.TXT", "", c.program, c.path));
    console.Keys({Key::F2});
    CreateLinkFromList(LinkFileName.view());
    // The links made so far leave no slot free, so the first pass stores record 1, the second
    // record 2 and so on; the increment before the read keeps n in step.
    EXPECT_EQ(Stored(++n).ProgramFile, c.file) << c.program << " " << c.path;
  }
}

TEST_F(LinkEditor, FromTheMainMenuTheFileIsMadeAndTheQuestionAsked) {
  // Setup [New LINK]: an empty form in the LINK UTILITY window; Esc leaves
  // the file made for it, empty.
  console.Keys({Key::Right, CharKey('s')});
  // A snapshot is taken before each key is handed over: 0 before Right, 1 before s, 2 before Esc.
  // Number 2 is therefore the one with the form open.
  console.beforeEvent = [this] { Snapshot(); };
  console.Keys({Key::Esc});
  MainMenuScreen();
  EXPECT_TRUE(ListDone);
  EXPECT_EQ(FrameDepth, 0);
  ASSERT_GE(snapshots.size(), 3u);
  Show(2);
  EXPECT_EQ(ScreenText(8, 6, 1), "\xC9");
  EXPECT_EQ(ScreenText(75, 20, 1), "\xBC");
  EXPECT_NE(ScreenText(8, 6, 68).find(" LINK UTILITY "), std::string::npos);
  EXPECT_EQ(ScreenText(9, 8, int(kHint.size())), kHint);
  EXPECT_EQ(ScreenText(10, 11, 22), "Document Name         ");
  EXPECT_EQ(ScreenText(10, 17, 22), "Password              ");
  // ScreenText counts columns and rows from 1, AttrAt from 0, so (33, 10) is the first cell of the
  // field at column 34, row 11. 0x20 marks the field the cursor is in, 0x70 the next one.
  EXPECT_EQ(AttrAt(33, 10), 0x20);
  EXPECT_EQ(AttrAt(33 + 39, 11), 0x70);  // Document Directory: 40 cells
  EXPECT_TRUE(Exists("PALUDINE.DBF"));
  EXPECT_EQ(ReadFile("PALUDINE.DBF"), "");

  // A name missing: the message, and the form back on the program name;
  // then the link and Y, a link and N.
  console.beforeEvent = [this] { Record(); };
  // One call of MainMenuScreen uses up all the input queued here. F2 with the program name empty
  // raises the box, Enter closes it, and ed.exe goes into the field the cursor was put on. The y
  // keeps the create loop going for b.txt and the n ends it, which leaves two records, 466 bytes.
  console.Keys({Key::Right, CharKey('s')});
  FillForm(Fields("a.txt", "", "", ""));
  console.Keys({Key::F2, Key::Enter});
  console.Type("ed.exe");
  console.Keys({Key::CtrlEnter, CharKey('y')});
  FillForm(Fields("b.txt", "", "ed.exe", ""));
  console.Keys({Key::AltS, CharKey('n')});
  MainMenuScreen();
  EXPECT_TRUE(Shown(" The NAME fields HAVE to be filled!"));
  EXPECT_TRUE(Shown(" Will you now Create Another Link Item? "));
  EXPECT_TRUE(ListDone);
  EXPECT_EQ(FrameDepth, 0);
  EXPECT_EQ(ReadFile("PALUDINE.DBF").size(), 2u * 233);
  EXPECT_EQ(Stored(1).DocumentName, "A.TXT");
  EXPECT_EQ(Stored(1).ProgramName, "ED.EXE");
  EXPECT_EQ(Stored(2).DocumentName, "B.TXT");
}

// First column and first row of the fields, counted from 1 as in ScreenText, then the seven widths
// in form order. The fields stand on consecutive rows, so cursor row 13 in the cases below is 11 +
// 2, the program name.
const FormPlace kForm = {34, 11, {12, 40, 12, 40, 25, 1, 15}};

TEST_F(LinkEditor, AfterTheNameFieldsBoxTheFormKeepsWhatWasTyped) {
  std::string stored = Rec("OLD.TXT", "ED.EXE") + Rec("ZED.TXT", "ED.EXE");
  // The number after the edit flag is how many characters of the first field are erased, 7 for the
  // stored OLD.TXT. Then come what is typed, what the form shows after the box, the cursor's row,
  // what is typed next and what is saved. A field left untouched in an edit keeps its stored text,
  // here ED.EXE.
  const BoxCase cases[] = {
      {"create, no program name",
       false,
       0,
       Fields("jan.txt", "c:\\letters", "", "c:\\wp51", "/D Mode", "y", "pw"),
       {"JAN.TXT", "C:\\LETTERS", "", "C:\\WP51", "/D Mode", "Y", "**"},
       13,
       {"wp.exe"},
       {"JAN.TXT", "C:\\LETTERS", "WP.EXE", "C:\\WP51", "/D Mode", "Y", "pw"}},
      {"create, neither name",
       false,
       0,
       Fields("", "c:\\letters", "", "c:\\wp51"),
       {"", "C:\\LETTERS", "", "C:\\WP51", "", "", ""},
       11,
       {"jan.txt", "", "wp.exe"},
       {"JAN.TXT", "C:\\LETTERS", "WP.EXE", "C:\\WP51", "", "", ""}},
      {"edit, the document name erased",
       true,
       7,
       Fields("", "c:\\doc", "", "c:\\bin", "-x"),
       {"", "C:\\DOC", "ED.EXE", "C:\\BIN", "-x", "Y", ""},
       11,
       {"new.txt"},
       {"NEW.TXT", "C:\\DOC", "ED.EXE", "C:\\BIN", "-x", "Y", ""}},
  };
  for (bool thenEsc : {false, true}) {
    for (const BoxCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (thenEsc ? ", then Esc" : ", then filled"));
      WriteFile("PALUDINE.DBF", c.edit ? stored : "");
      shown_.clear();
      size_t rest = QueueThroughBox(c, thenEsc);
      // Starting from true makes Esc in an edit visible, since that has to turn the flag false. A
      // saved edit leaves the flag as it found it, which is why true is expected there as well.
      ListDone = true;
      FormSeen back = SeenWhenLeft(kForm, rest, [&] {
        if (c.edit) {
          EditLinkItem(LinkFileName.view(), 0);
        } else {
          OpenLinkUtilityWindow();  // as the main menu does around it
          CreateLinkItem(LinkFileName.view(), false);
          CloseFrame();
        }
      });

      EXPECT_TRUE(Shown(" The NAME fields HAVE to be filled!"));
      EXPECT_EQ(back, Seen(kForm, c.shown, c.cursorRow));
      EXPECT_EQ(FrameDepth, 0);
      if (thenEsc) {
        EXPECT_EQ(ListDone, !c.edit);  // the edit list comes back, the create loop ends
        EXPECT_EQ(ReadFile("PALUDINE.DBF"), c.edit ? stored : "");
        EXPECT_FALSE(Shown(" Success! "));
        continue;
      }
      EXPECT_TRUE(ListDone);
      EXPECT_EQ(Shown(" Success! "), !c.edit);
      ASSERT_EQ(ReadFile("PALUDINE.DBF").size(), c.edit ? 2u * 233 : 233u);
      LinkRec r = Stored(1);
      EXPECT_EQ((std::vector<std::string>{
                    std::string(r.DocumentName.view()), std::string(r.DocumentDir.view()),
                    std::string(r.ProgramName.view()), std::string(r.ProgramPath.view()),
                    std::string(r.ProgramParameters.view()), std::string(r.SpaceAfterParameter.view()),
                    std::string(r.Password.view())}),
                c.saved);
      // The indices follow the form order, 3 for the program path and 2 for the program name:
      // C:\WP51 and WP.EXE give C:\WP51\WP.EXE.
      EXPECT_EQ(r.ProgramFile.view(), c.saved[3] + "\\" + c.saved[2]);
      if (c.edit) {
        EXPECT_EQ(ReadFile("PALUDINE.DBF").substr(233), stored.substr(233));
      }
    }
  }
}

TEST_F(LinkEditor, EditingKeepsTheRecordsNumberAndPlace) {
  std::string b = Rec("B.TXT", "ED.EXE", "", 'b'), a = Rec("A.TXT", "ED.EXE", "", 'a');
  WriteFile("PALUDINE.DBF", b + a);
  // Sorted A, B; Right moves to B (record 1) in the four-column list.
  console.Keys({Key::Right, Key::Enter, Key::Ins});
  // Ins has switched the field from inserting to overtyping, so Z replaces the B and the name's
  // length stays 5. The four Tabs then lead past directory, program name and path to the
  // parameters.
  console.Type("Z");
  console.Keys({Key::Tab, Key::Tab, Key::Tab, Key::Tab});
  console.Type("-x");
  console.Keys({Key::F2});
  ListDone = false;
  EditLinkItem(LinkFileName.view(), 0);
  EXPECT_FALSE(ListDone);
  EXPECT_EQ(FrameDepth, 0);
  std::string changed = b;
  // Byte 0 is the document name's length and byte 1 its first letter. The parameters' length byte
  // is at offset 108, so the three replaced bytes are the length 2, '-' and 'x'. What stands
  // behind them has to stay 'b': an edit works on the record as read, not on a zeroed one.
  changed[1] = 'Z';
  changed.replace(108, 3, "\x02-x");
  EXPECT_EQ(ReadFile("PALUDINE.DBF"), changed + a);
}

TEST_F(LinkEditor, PasswordsGuardTheForm) {
  // The password fills all 15 characters of its field. The first case types 18 with the blanks, so
  // the prompt has to take more than 15 and trim before it compares.
  std::string link = Rec("SECRET.DOC", "ED.EXE", "Pass15charsLong");
  struct Case {
    const char* what;
    const char* typed;  // nullptr: Esc at the prompt
    bool formShown;
  } cases[] = {
      {"blanks around it are accepted", " Pass15charsLong  ", true},
      {"letter case counts", "pass15charslong", false},
      {"Esc at the prompt says nothing", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("PALUDINE.DBF", link);
    shown_.clear();
    ListDone = true;
    if (c.typed) {
      console.Type(c.typed);
      console.Keys({Key::Enter, Key::Esc});  // then Esc in the form, or the box
    } else {
      console.Keys({Key::Esc});
    }
    LoadEntries("PALUDINE.DBF", kLinkKind);  // as the list that hands the record on
    // A record number other than 0 goes straight to that record, while 0 shows the list first. The
    // flag starts true, and of the three cases only the one that opens the form clears it, by the
    // Esc there.
    EditLinkItem(LinkFileName.view(), 1);
    EXPECT_EQ(Shown(" LINK UTILITY "), c.formShown);
    EXPECT_EQ(Shown(" You have supplied an Invalid Password!!"), c.typed && !c.formShown);
    EXPECT_EQ(ListDone, !c.formShown);
    EXPECT_EQ(ReadFile("PALUDINE.DBF"), link);
  }
}

TEST_F(LinkEditor, TheEditListsWaysOut) {
  // No links: the file is made, the list says there are none, the loop ends.
  ListDone = false;
  console.Keys({Key::Enter});
  EditLinkItem(LinkFileName.view(), 0);
  EXPECT_TRUE(Shown(" No LINK Item! Use the \"SETUP\" Option "));
  EXPECT_TRUE(ListDone);
  EXPECT_TRUE(Exists("PALUDINE.DBF"));

  WriteFile("PALUDINE.DBF", Rec("A.TXT"));
  ListDone = false;
  // The file holds one record, so number 2 below cannot be read; this Enter closes the error box.
  console.Keys({Key::Enter});
  EditLinkItem(LinkFileName.view(), 2);
  EXPECT_TRUE(Shown(" Error Encountered Reading from Disk! "));
  EXPECT_TRUE(ListDone);

  // Earlier screens are forgotten, so the title and the key line checked below have to come from
  // this list.
  shown_.clear();
  ListDone = false;
  console.Keys({Key::Esc});
  EditLinkItem(LinkFileName.view(), 0);
  EXPECT_TRUE(ListDone);
  EXPECT_TRUE(Shown(" EDIT LINK "));
  EXPECT_TRUE(Shown(kListKeyLine));

  // Alt-S in the EDIT LINK list creates a new link, and the list comes back.
  ListDone = true;
  console.Keys({Key::AltS});
  FillForm(Fields("new.txt", "", "ed.exe", ""));
  // F2 is the last key: a link created from the list is saved without the question about another
  // one, so no answer is queued. The flag going from true to false is what brings the list back.
  console.Keys({Key::F2});
  EditLinkItem(LinkFileName.view(), 0);
  EXPECT_FALSE(ListDone);
  EXPECT_FALSE(Shown(" Success! "));
  EXPECT_EQ(FrameDepth, 0);
  EXPECT_EQ(Stored(2).DocumentName, "NEW.TXT");
  // Esc in the form brings the list back.
  ListDone = true;
  console.Keys({Key::Enter, Key::Esc});
  EditLinkItem(LinkFileName.view(), 0);
  EXPECT_FALSE(ListDone);
}

TEST_F(LinkEditor, TheRunListsHotKeysReachTheEditor) {
  WriteFile("PALUDINE.DBF", Rec("A.TXT"));
  shown_.clear();
  // Alt-E takes the highlighted link to the form and Esc leaves it. The flag has to go from true
  // to false for the run list to show again.
  console.Keys({Key::AltE, Key::Esc});
  ListDone = true;
  RunLinkedFile();
  EXPECT_TRUE(Shown(" LINK UTILITY "));
  EXPECT_FALSE(ListDone);
  console.Keys({Key::AltS});
  FillForm(Fields("second.txt", "", "ed.exe", ""));
  console.Keys({Key::F2});
  RunLinkedFile();
  EXPECT_FALSE(ListDone);
  EXPECT_EQ(FrameDepth, 0);
  EXPECT_EQ(Stored(2).DocumentName, "SECOND.TXT");
  // Abandoned, the window goes too.
  console.Keys({Key::AltS, Key::Esc});
  RunLinkedFile();
  EXPECT_FALSE(ListDone);
  EXPECT_EQ(FrameDepth, 0);
}

TEST_F(LinkEditor, FilesThatCannotBeWritten) {
  // The file cannot be made where its name points.
  LinkFileName = "C:\\GONE\\PALUDINE.DBF";
  ListDone = false;
  // Enter closes the message. The form is never reached, so no field input is queued.
  console.Keys({Key::Enter});
  CreateLinkItem(LinkFileName.view(), false);
  EXPECT_TRUE(Shown(" I am unable to create C:\\GONE\\PALUDINE.DBF!"));
  EXPECT_TRUE(ListDone);

  // A full disk: nothing is appended, the other links stay.
  LinkFileName = "PALUDINE.DBF";
  std::string a = Rec("A.TXT", "ED.EXE", "", 'a');
  WriteFile("PALUDINE.DBF", a);
  ListDone = false;
  FillForm(Fields("b.txt", "", "ed.exe", ""));
  console.Keys({Key::F2, Key::Enter});
  {
    // The limit has room for the one stored record, 233 bytes, while the append would need 466.
    // The block ends the limit before the files further down are written.
    FileSizeLimit full(233);
    CreateLinkFromList(LinkFileName.view());
  }
  EXPECT_TRUE(Shown(" Error Encountered Writing to Disk! The link was not saved. "));
  EXPECT_FALSE(ListDone);
  EXPECT_EQ(ReadFile("PALUDINE.DBF"), a);

  // The directory goes while the form is open.
  MakeDir("LINKS");
  WriteFile("LINKS/PALUDINE.DBF", a);
  LinkFileName = "C:\\LINKS\\PALUDINE.DBF";
  console.Keys({Key::Ins});
  console.Type("Z");
  console.Keys({Key::F2, Key::Enter});
  // Runs before each key. The link has no password, so the first key, Ins, already goes to the
  // open form: the record has been read by then, and the directory is missing at the save. The
  // Exists test stops a second removal, and Record still has to be called because Shown relies on
  // it.
  console.beforeEvent = [this] {
    if (Exists("LINKS/PALUDINE.DBF") && Shown(" LINK UTILITY ")) RemoveTree("LINKS");
    Record();
  };
  LoadEntries("C:\\LINKS\\PALUDINE.DBF", kLinkKind);
  EditLinkItem(LinkFileName.view(), 1);
  EXPECT_TRUE(Shown(" Error Encountered reading C:\\LINKS\\PALUDINE.DBF "));
  EXPECT_FALSE(ListDone);
  EXPECT_EQ(FrameDepth, 0);
}

TEST_F(LinkEditor, AltDInTheEditListDeletesAndTheListComesBack) {
  WriteFile("PALUDINE.DBF", Rec("A.TXT") + Rec("B.TXT"));
  ListDone = false;
  // Set to the opposite of the expected outcome, so the deletion itself has to clear it. Down then
  // moves to B.TXT, and Y confirms.
  DeleteDone = true;
  console.Keys({Key::Down, Key::AltD});
  console.Type("Y");
  EditLinkItem(LinkFileName.view(), 0);
  EXPECT_TRUE(Shown(" This Link Item is to be DELETED "));
  EXPECT_EQ(ReadFile("PALUDINE.DBF"), Rec("A.TXT"));
  EXPECT_FALSE(ListDone);
  EXPECT_FALSE(DeleteDone);
}
