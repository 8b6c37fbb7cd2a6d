// The record files as text: every code comes back, every refusal names its
// line and column, and an import builds records the launcher reads as before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "companions/records/record_text.h"
#include "data/config.h"
#include "data/link_file.h"
#include "data/menu_file.h"

namespace {

// Copies the object's raw memory, bytes beyond a field's length included, so two results are equal
// only when the whole records match byte for byte. As undoes it.
template <typename Rec>
std::string Bytes(const Rec& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// memcpy reads sizeof(Rec) bytes without looking at the string's size, so the string must hold at
// least one whole record. Copying into a local also avoids reading a record through a char pointer
// that may not be aligned for it.
template <typename Rec>
Rec As(const std::string& bytes) {
  Rec r;
  std::memcpy(&r, bytes.data(), sizeof r);
  return r;
}

// A record of one byte throughout: junk past every length, as an edited record has.
template <typename Rec>
Rec Filled(char junk) {
  // The fill covers the entire record, so no field has a meaningful value yet. Tests assign each
  // exported field before they call ExportLine.
  return As<Rec>(std::string(sizeof(Rec), junk));
}

// 0xAA is not zero, so a byte that should have been cleared and was not shows up in a comparison
// with a zeroed record.
MenuItemRec JunkMenu() { return Filled<MenuItemRec>('\xAA'); }

// One record of the kind with a value in the named column, the fields a
// record in use needs filled in front of it.
std::string Named(FileKind kind, const std::string& column, const std::string& value) {
  // The named column goes last, which makes it column 4 of a menu text and column 3 of a link
  // text; error positions checked below depend on that. It must not be one of the columns already
  // in front, since a column given twice is refused.
  return kind == FileKind::Menu ? "Title\tProgramName\tProgramExt\t" + column + "\nT\tP\tX\t" + value + "\n"
                                : "DocumentName\tProgramName\t" + column + "\nD.TXT\tP.EXE\t" + value + "\n";
}

// Each line gets its newline, the last one too, so the result can serve directly as an import
// text.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

}  // namespace

// Covers the two properties the text format rests on: conversion is reversible for each of the 256
// byte values, and no converted byte contains a tab or line end that would split a field or a
// line.
TEST(RecordText, EveryCodeComesBackAsItselfAndNoneLooksLikeASeparator) {
  std::vector<std::string> seen;
  // The counter is an int because a char could not reach 256 to end the loop. The range takes in
  // 0, 9, 10 and 13, whose plain forms include the very separators the text uses.
  for (int c = 0; c < 256; ++c) {
    std::string code(1, char(c));
    std::string utf8 = FieldToUtf8(code);
    EXPECT_EQ(utf8.find_first_of("\t\n\r"), std::string::npos) << c;
    std::string back, why;
    ASSERT_TRUE(FieldFromUtf8(utf8, back, why)) << c << ": " << why;
    EXPECT_EQ(back, code) << c;
    // Compares with the codes converted so far, so by the last pass each pair of codes has been
    // checked for a shared spelling.
    for (const std::string& other : seen) EXPECT_NE(utf8, other) << c;
    seen.push_back(utf8);
  }
}

// Sends two junk-filled records through export and import, then compares them with records built
// from zeros. The text carries only field values, so the junk must be gone afterwards while the
// values stay.
TEST(RecordText, ExportThenImportGivesTheSameRecordsWithZerosPastEachField) {
  MenuItemRec a = JunkMenu();
  a.Title = "ACCOUNTS \x81\xC9";  // a blank inside, ü and a box corner
  a.ProgramName = "LEDGER";
  a.ProgramFile = "LEDGER.EXE";
  a.ProgramExt = "EXE";
  // 35 characters is the last width accepted for this column; 36 would need a stored value to
  // match.
  a.ProgramPath = std::string(35, 'P');  // as wide as the form takes
  // An empty field on top of junk: the export has to go by the field's length, or 0xAA bytes would
  // turn up in the text.
  a.Parameters = "";
  a.Password = "s3cret";
  a.PauseOnReturn = "Y";
  // The copy brings the junk along, so the second record tests the same thing with an empty
  // password.
  MenuItemRec b = a;
  b.Title = "EDITOR";
  b.Password = "";
  std::vector<MenuItemRec> file = {a, b};

  const FileLayout& layout = LayoutOf(FileKind::Menu);
  std::string text = ExportHeader(layout);
  // Passwords are written out in full here. Shown as a star, the password would be refused by the
  // import below.
  for (const MenuItemRec& r : file) text += ExportLine(layout, Bytes(r), true);
  // The last argument may stay false although the text holds a real password: it matters for a
  // value that is just a star, not for other passwords.
  ImportOutcome in = ParseImport(layout, text, false);
  // The message after << is evaluated only when the assertion fails, so front() is not called on
  // an empty list. Tests below use the same pattern.
  ASSERT_TRUE(in.errors.empty()) << in.errors.front();
  ASSERT_EQ(in.records.size(), file.size());
  for (size_t i = 0; i < file.size(); ++i) {
    // What the editor would write for the same fields: a record of zero bytes.
    MenuItemRec expect{};
    const MenuItemRec& r = file[i];
    // view() gives just the characters in use, so what lies past them in the source record does
    // not reach the expected one.
    expect.Title = r.Title.view();
    expect.ProgramName = r.ProgramName.view();
    expect.ProgramFile = r.ProgramFile.view();
    expect.ProgramExt = r.ProgramExt.view();
    expect.ProgramPath = r.ProgramPath.view();
    expect.Parameters = r.Parameters.view();
    expect.Password = r.Password.view();
    expect.PauseOnReturn = r.PauseOnReturn.view();
    // Comparing raw bytes rather than fields is what catches junk left after a value; a comparison
    // by field would pass over it.
    EXPECT_EQ(in.records[i], Bytes(expect)) << "record " << i + 1;
  }
}

// The same round trip for the other two kinds: a link record checked field by field, and a layout
// record checked both as text and as bytes.
TEST(RecordText, LinkAndLayoutComeBackTheSame) {
  LinkRec l = Filled<LinkRec>('\x55');
  // Leading blanks in a document name must survive. Only passwords are trimmed on import.
  l.DocumentName = "  NOTES.TXT";
  l.ProgramName = "VI.EXE";
  l.DocumentDir = "C:\\HOME";
  l.ProgramPath = "";
  l.ProgramParameters = "+set nu";
  l.Password = "pw";
  l.ProgramFile = "C:\\USR\\BIN\\VI.EXE";
  l.SpaceAfterParameter = "Y";
  const FileLayout& links = LayoutOf(FileKind::Link);
  ImportOutcome in = ParseImport(links, ExportHeader(links) + ExportLine(links, Bytes(l), true), false);
  ASSERT_EQ(in.records.size(), 1u);
  LinkRec back = As<LinkRec>(in.records[0]);
  EXPECT_EQ(back.DocumentName.str(), "  NOTES.TXT");
  EXPECT_EQ(back.ProgramParameters.str(), "+set nu");
  EXPECT_EQ(back.ProgramFile.str(), "C:\\USR\\BIN\\VI.EXE");
  EXPECT_EQ(back.Password.str(), "pw");
  EXPECT_EQ(back.ProgramPath.str(), "");
  // An empty string alone would not show whether the 0x55 filler was cleared, so the first byte is
  // checked as well.
  EXPECT_EQ(back.ProgramPath.ch[0], 0);

  const FileLayout& layout = LayoutOf(FileKind::Layout);
  // Six one-byte numbers in column order. The export writes each in decimal, so the byte 20
  // becomes the two characters "20" under MenuTopMargin.
  std::string stored = {2, 20, 3, 35, 3, 5};
  std::string text = ExportHeader(layout) + ExportLine(layout, stored, false);
  EXPECT_EQ(text,
            "MenuLeftMargin\tMenuTopMargin\tMenuColumns\tLinkLeftMargin\tLinkTopMargin\tLinkColumns\n"
            "2\t20\t3\t35\t3\t5\n");
  in = ParseImport(layout, text, false);
  ASSERT_EQ(in.records.size(), 1u);
  EXPECT_EQ(in.records[0], stored);
}

// Uses one record with three outcomes: a star for a hidden password, the password itself when
// asked for, and an empty column when there is none.
TEST(RecordText, PasswordsShowAsAStarUnlessAsked) {
  MenuItemRec r = JunkMenu();
  r.Title = "T";
  r.ProgramName = "P";
  r.ProgramFile = "P.X";
  r.ProgramExt = "X";
  r.ProgramPath = "";
  r.Parameters = "";
  r.PauseOnReturn = "";
  const FileLayout& layout = LayoutOf(FileKind::Menu);
  r.Password = "open sesame";
  // The password is the seventh of eight columns; the two empty ones before it are ProgramPath and
  // Parameters, and the empty one after it is PauseOnReturn.
  EXPECT_EQ(ExportLine(layout, Bytes(r), false), "T\tP\tP.X\tX\t\t\t*\t\n");
  EXPECT_EQ(ExportLine(layout, Bytes(r), true), "T\tP\tP.X\tX\t\t\topen sesame\t\n");
  // With no password the column stays empty instead of showing a star, so a reader can still tell
  // which records have one.
  r.Password = "";
  EXPECT_EQ(ExportLine(layout, Bytes(r), false), "T\tP\tP.X\tX\t\t\t\t\n");
}

// Each case pairs a faulty text with the message it must produce. Where the form is narrower than
// the file, the message gives both widths: a Title of 22 characters is over the form's 19 and the
// file's 21.
TEST(RecordText, BadTextIsRefusedWithItsLineAndColumnAndNothingIsKept) {
  struct Case {
    FileKind kind;
    std::string text;
    std::string error;  // the start of the first error
  } cases[] = {
      {FileKind::Menu, "", "line 1: no header line"},
      {FileKind::Menu, "Title\tNope\n", "line 1, column 2: unknown column \"Nope\""},
      {FileKind::Menu, "Title\ttitle\n", "line 1, column 2: column \"title\" given twice"},
      {FileKind::Menu, "Title\r\nA\r\n", "line 1, column 1: a carriage return"},
      {FileKind::Menu, "Title\n" + std::string(22, 'T') + "\n",
       "line 2, column 1 (Title): 22 characters, at most 19 fit (what the form takes; the file has room "
       "for 21"},
      {FileKind::Menu, "Title\tProgramExt\nOK\tEXE\nBAD\tEXEC\n",
       "line 3, column 2 (ProgramExt): 4 characters, at most 3 fit"},
      {FileKind::Menu, "Title\tProgramName\nA\tB\tC\n",
       "line 2, column 3: 3 fields where the header names 2 (a tab inside a field?)"},
      {FileKind::Menu, "Title\tProgramName\nA\n",
       "line 2, column 2: 1 field where the header names 2 (a newline inside a field?)"},
      {FileKind::Menu, "Title\tProgramName\nA\tB\r\n", "line 2, column 2 (ProgramName): a carriage return"},
      {FileKind::Menu, "Title\n\xE2\x82\xAC\n",
       "line 2, column 1 (Title): U+20AC \"\xE2\x82\xAC\" is not in code page 437"},
      {FileKind::Menu, "Title\n\x01\n", "line 2, column 1 (Title): U+0001 is not in code page 437"},
      {FileKind::Menu, "Title\nA\xC3\n", "line 2, column 1 (Title): not UTF-8"},
      {FileKind::Link, "DocumentName\tPassword\nA\t*\n",
       "line 2, column 2 (Password): \"*\" is what an export shows"},
      {FileKind::Link, "Password\n" + std::string(16, 'p') + "\n",
       "line 2, column 1 (Password): 16 characters, at most 15"},
      {FileKind::Layout, "MenuColumns\n256\n",
       "line 2, column 1 (MenuColumns): \"256\" is not a number from 0 to 255"},
      {FileKind::Layout, "MenuColumns\n-1\n", "line 2, column 1 (MenuColumns): \"-1\" is not a number"},
      {FileKind::Layout, "MenuColumns\n\n", "line 2, column 1 (MenuColumns): \"\" is not a number"},
      {FileKind::Layout, "MenuColumns\n1\n2\n", "line 3: a layout file holds one record"},
      // What the entry forms refuse: a record in use without a name or a
      // program, and a value wider than the form takes.
      {FileKind::Menu, "Title\tProgramName\tProgramExt\n\tOLD\tEXE\n",
       "line 2, column 1 (Title): empty, and a menu record in use needs it"},
      {FileKind::Menu, "Title\tProgramName\tProgramExt\nA\tB\t\n", "line 2, column 3 (ProgramExt): empty"},
      {FileKind::Link, "DocumentName\tProgramName\nA.TXT\t\n", "line 2, column 2 (ProgramName): empty"},
      {FileKind::Menu, "Title\tProgramName\nA\tB\n",
       "line 1: no ProgramExt column, and a menu record in use needs one"},
      {FileKind::Link, "ProgramName\nVI.EXE\n", "line 1: no DocumentName column"},
      {FileKind::Menu, "Title\tProgramName\tProgramExt\tParameters\nA\tB\tC\t" + std::string(36, 'x') + "\n",
       "line 2, column 4 (Parameters): 36 characters, at most 35 fit (what the form takes; the file has "
       "room for 40"},
      {FileKind::Menu, "Title\tProgramName\tProgramExt\tProgramPath\nA\tB\tC\t" + std::string(40, 'x') + "\n",
       "line 2, column 4 (ProgramPath): 40 characters, at most 35 fit"},
      {FileKind::Menu, "Title\tProgramName\tProgramExt\tPassword\nA\tB\tC\t " + std::string(36, 'x') + "\n",
       "line 2, column 4 (Password): 36 characters, at most 35 fit"},
      {FileKind::Link, "DocumentName\tProgramName\tProgramParameters\nA\tB\t" + std::string(26, 'x') + "\n",
       "line 2, column 3 (ProgramParameters): 26 characters, at most 25 fit"},
  };
  for (const Case& c : cases) {
    ImportOutcome in = ParseImport(LayoutOf(c.kind), c.text, false);
    bool found = false;
    // Any reported error may match, wherever it stands in the list, so a text may raise others
    // besides the one it is here for. Only the start is compared, which lets a case leave out the
    // end of a long message.
    for (const std::string& e : in.errors) found = found || e.starts_with(c.error);
    EXPECT_TRUE(found) << c.text << "\n" << Joined(in.errors);
    EXPECT_TRUE(in.records.empty()) << c.text;
  }
}

// A record number reaches 65535: the record after that is refused, and the
// text with it.
TEST(RecordText, NoMoreRecordsThanARecordNumberReaches) {
  const FileLayout& menu = LayoutOf(FileKind::Menu);
  std::string text = "Title\tProgramName\tProgramExt\n";
  for (int i = 0; i < 65535; ++i) text += "A\tB\tC\n";
  ImportOutcome in = ParseImport(menu, text, false);
  EXPECT_TRUE(in.errors.empty()) << in.errors.front();
  EXPECT_EQ(in.records.size(), 65535u);
  in = ParseImport(menu, text + "A\tB\tC\n", false);
  // One record too many gives one error, and the 65535 valid records before it are dropped with
  // it.
  ASSERT_EQ(in.errors.size(), 1u);
  EXPECT_EQ(in.errors[0],
            "line 65537: record 65536, and a file holds at most 65535 (a record number reaches no further)");
  EXPECT_TRUE(in.records.empty());
}

// An edit's text comes from the file, where other programs may have stored
// more than the form takes: a value the field holds there stays as it is, and
// only that one.
TEST(RecordText, AValueWiderThanTheFormIsTakenOnlyWhereTheFileHeldIt) {
  const FileLayout& menu = LayoutOf(FileKind::Menu);
  MenuItemRec stored{};
  // The imported record is titled NEW, not WIDE, so a wide value is accepted because its own field
  // matches, even though the rest of the record has changed.
  stored.Title = "WIDE";
  stored.ProgramName = "P";
  stored.ProgramExt = "X";
  // 40 characters fill the field's room in the file but are over the 35 the form takes, so only a
  // match with the stored value lets them through.
  stored.Parameters = std::string(40, 'w');
  std::vector<RecordBytes> started = {Bytes(stored)};
  struct Case {
    std::string parameters;
    const std::vector<RecordBytes>* stored;
    bool taken;
  } cases[] = {
      {std::string(40, 'w'), &started, true},   // as stored
      {std::string(40, 'w'), nullptr, false},   // a plain import has no stored values
      {std::string(39, 'w'), &started, false},  // changed
      {std::string(40, 'v'), &started, false}, {std::string(35, 'v'), nullptr, true},
  };
  for (const Case& c : cases) {
    // The fourth argument, the records that a star and number refer to, stays null, so the result
    // depends on the stored values in the fifth alone. 39 characters are refused although that is
    // shorter than what is stored: the value must be equal, not merely no longer.
    ImportOutcome in =
        ParseImport(menu, "Title\tProgramName\tProgramExt\tParameters\nNEW\tP\tX\t" + c.parameters + "\n",
                    false, nullptr, c.stored);
    EXPECT_EQ(in.errors.empty(), c.taken) << c.parameters << (c.stored ? " in an edit" : "");
    if (c.taken) {
      ASSERT_EQ(in.records.size(), 1u);
      EXPECT_EQ(As<MenuItemRec>(in.records[0]).Parameters.str(), c.parameters);
    }
  }
}

TEST(RecordText, AByteOrderMarkBeforeTheTextIsLeftOut) {
  const std::string bom = "\xEF\xBB\xBF";
  // In the second text the mark stands before a comment. It has to be removed before the # is
  // looked for, or the note would be taken for the header.
  for (std::string text : {bom + "Title\tProgramName\tProgramExt\nA\tB\tC\n",
                           bom + "# a note\nTitle\tProgramName\tProgramExt\nA\tB\tC\n"}) {
    ImportOutcome in = ParseImport(LayoutOf(FileKind::Menu), text, false);
    ASSERT_TRUE(in.errors.empty()) << in.errors.front();
    ASSERT_EQ(in.records.size(), 1u);
    EXPECT_EQ(As<MenuItemRec>(in.records[0]).Title.str(), "A");
    // WithoutComments drops the mark along with the notes, so both texts come out the same.
    EXPECT_EQ(WithoutComments(text), "Title\tProgramName\tProgramExt\nA\tB\tC\n");
  }
}

TEST(RecordText, EveryBadLineIsReportedNotOnlyTheFirst) {
  ImportOutcome in = ParseImport(
      LayoutOf(FileKind::Menu),
      Joined({"Title\tProgramName\tProgramExt", "A\tP\tLONG", "B\tP\tEXE", "C\u20AC\tP\tCOM"}), false);
  ASSERT_EQ(in.errors.size(), 2u);
  EXPECT_EQ(in.errors[0].substr(0, 7), "line 2,");
  EXPECT_EQ(in.errors[1].substr(0, 7), "line 4,");
}

// The title is 38 bytes of UTF-8 but 19 bytes once converted, exactly the form's limit. Measuring
// before conversion would refuse it.
TEST(RecordText, LengthCountsCodePageCharactersNotUtf8Bytes) {
  std::string title;
  for (int i = 0; i < 19; ++i) title += "\u00FC";  // ü: two bytes of UTF-8, one character
  ImportOutcome in =
      ParseImport(LayoutOf(FileKind::Menu), "Title\tProgramName\tProgramExt\n" + title + "\tP\tX\n", false);
  ASSERT_TRUE(in.errors.empty()) << in.errors.front();
  EXPECT_EQ(As<MenuItemRec>(in.records[0]).Title.str(), std::string(19, '\x81'));
}

TEST(RecordText, WhatTheTextLeavesOutIsEmptyOrTheLayoutDefault) {
  // Only the last of the six columns is given; the others must come from kDefaultLayout, not from
  // zeros.
  ImportOutcome in = ParseImport(LayoutOf(FileKind::Layout), "LinkColumns\n5\n", false);
  ASSERT_EQ(in.records.size(), 1u);
  LayoutConfig got;
  std::memcpy(&got, in.records[0].data(), sizeof got);
  EXPECT_EQ(got.LinkColumns, 5);
  EXPECT_EQ(got.MenuLeftMargin, kDefaultLayout.MenuLeftMargin);
  EXPECT_EQ(got.LinkTopMargin, kDefaultLayout.LinkTopMargin);

  in = ParseImport(LayoutOf(FileKind::Menu), "Title\n", false);  // a header only: no records
  // ProgramName and ProgramExt are missing from this header, yet it passes: the columns a record
  // needs are demanded only once there is a record.
  EXPECT_TRUE(in.errors.empty());
  EXPECT_TRUE(in.records.empty());
  in = ParseImport(LayoutOf(FileKind::Menu), "Title\tProgramName\tProgramExt\tPassword\nT\tP\tX\t*\n",
                   true);  // "*" itself, when asked
  ASSERT_EQ(in.records.size(), 1u);
  EXPECT_EQ(As<MenuItemRec>(in.records[0]).Password.str(), "*");
}

// As the editors and add store them: without the blanks around, so the
// password typed at the prompt (trimmed too) matches.
TEST(RecordText, ImportedPasswordsLoseTheBlanksAroundThem) {
  struct Case {
    FileKind kind;
    std::string value;
    bool withPasswords;
    std::string stored;  // empty: refused
  } cases[] = {
      {FileKind::Menu, "  open sesame  ", false, "open sesame"},
      {FileKind::Link, " " + std::string(15, 'p') + " ", false, std::string(15, 'p')},  // fits once trimmed
      {FileKind::Link, " * ", false, ""},
      {FileKind::Link, " * ", true, "*"},
  };
  for (const Case& c : cases) {
    // The brackets make the blanks around the value visible in a failure message.
    SCOPED_TRACE("[" + c.value + "]");
    // Trimming comes before the other checks. The link password arrives as 17 characters and fits
    // as 15, and a star with blanks around it is still refused as a lone star.
    ImportOutcome in = ParseImport(LayoutOf(c.kind), Named(c.kind, "Password", c.value), c.withPasswords);
    // An empty expected value stands for a refusal, so this table cannot describe an empty
    // password that is accepted.
    if (c.stored.empty()) {
      EXPECT_FALSE(in.errors.empty());
      continue;
    }
    ASSERT_EQ(in.records.size(), 1u);
    std::string got = c.kind == FileKind::Menu ? As<MenuItemRec>(in.records[0]).Password.str()
                                               : As<LinkRec>(in.records[0]).Password.str();
    EXPECT_EQ(got, c.stored);
  }
}

// Export with a record number writes a star and that number in place of the password. Import,
// given the same records, turns it back into the stored password, so an edited text can keep a
// password without showing it.
TEST(RecordText, AnEditReadsStarAndNumberAsThatRecordsOwnPassword) {
  const FileLayout& links = LayoutOf(FileKind::Link);
  LinkRec a{}, b{};
  a.DocumentName = "A.TXT";
  a.Password = std::string(15, '\xDB');  // the whole field, code page bytes
  b.DocumentName = "B.TXT";
  // Numbers in the text count from 1, so "*1" means started[0]. The second record has no password,
  // which makes "*2" a refusal like "*3", which is past the end.
  std::vector<RecordBytes> started = {Bytes(a), Bytes(b)};
  EXPECT_EQ(ExportLine(links, started[0], false, 1), "A.TXT\t\t\t\t\t*1\t\t\n");
  EXPECT_EQ(ExportLine(links, started[1], false, 2), "B.TXT\t\t\t\t\t\t\t\n");

  struct Case {
    const char* given;
    const std::vector<RecordBytes>* numbered;
    std::string stored;  // empty: refused
    const char* why;
  } cases[] = {
      {"*1", &started, std::string(15, '\xDB'), ""},
      {"*01", &started, std::string(15, '\xDB'), ""},
      {"*2", &started, "", "\"*2\" keeps the password of record 2, and it has none"},
      {"*3", &started, "", "\"*3\" keeps the password of record 3, and it has none"},
      {"*0", &started, "", "\"*0\" keeps the password of record 0"},
      {"*", &started, "", "\"*\" keeps no password"},
      {"*1x", &started, "*1x", ""},
      {"new", &started, "new", ""},
      {"*1", nullptr, "*1", ""},  // a plain import stores what it is given
  };
  for (const Case& c : cases) {
    // The imported record is D.TXT, while record 1 is A.TXT: the number alone picks the password.
    // "*01" reads as 1, whereas "*1x" is not a star and a number and is stored as an ordinary
    // password.
    ImportOutcome in = ParseImport(links, Named(FileKind::Link, "Password", c.given), false, c.numbered);
    if (c.stored.empty()) {
      ASSERT_EQ(in.errors.size(), 1u) << c.given;
      EXPECT_NE(in.errors[0].find(c.why), std::string::npos) << in.errors[0];
      // These 28 characters are the position in front of the message; Password is column 3 because
      // Named puts it after the two needed columns.
      EXPECT_EQ(in.errors[0].substr(0, 28), "line 2, column 3 (Password):") << in.errors[0];
    } else {
      ASSERT_EQ(in.records.size(), 1u) << c.given << ": " << (in.errors.empty() ? "" : in.errors[0]);
      EXPECT_EQ(As<LinkRec>(in.records[0]).Password.str(), c.stored) << c.given;
    }
  }
}

// Removing comments must not shift the line numbers in errors, since a user looks them up in the
// text as it stands, notes included.
TEST(RecordText, CommentLinesAboveTheHeaderAreLeftOutAndCounted) {
  const FileLayout& menu = LayoutOf(FileKind::Menu);
  std::string text = Commented({"one", "two"}, "Title\tProgramName\tProgramExt\nA\tP\tEXE\n#B\tP\tLONG\n");
  EXPECT_EQ(text.substr(0, 12), "# one\n# two\n");
  EXPECT_EQ(WithoutComments(text), "Title\tProgramName\tProgramExt\nA\tP\tEXE\n#B\tP\tLONG\n");
  ImportOutcome in = ParseImport(menu, text, false);
  ASSERT_EQ(in.errors.size(), 1u);  // below the header a # is a title like any other
  EXPECT_EQ(in.errors[0].substr(0, 34), "line 5, column 3 (ProgramExt): 4 c");
  in = ParseImport(menu, "#\n#\nNope\n", false);
  ASSERT_FALSE(in.errors.empty());
  EXPECT_EQ(in.errors[0].substr(0, 17), "line 3, column 1:");
  in = ParseImport(menu, "# only a note\n", false);
  ASSERT_FALSE(in.errors.empty());
  EXPECT_EQ(in.errors[0], "line 2: no header line naming the columns");
  in = ParseImport(LayoutOf(FileKind::Layout), "#\nMenuColumns\n1\n2\n", false);
  ASSERT_FALSE(in.errors.empty());
  EXPECT_EQ(in.errors[0].substr(0, 39), "line 4: a layout file holds one record,");
}

// The header puts ProgramExt first, so this also shows that fields are matched by column name and
// not by position.
TEST(RecordText, WithoutAProgramFileColumnTheLauncherOneIsBuilt) {
  ImportOutcome in =
      ParseImport(LayoutOf(FileKind::Menu), Joined({"ProgramExt\tTitle\tProgramName", "COM\tED\tED"}), false);
  ASSERT_EQ(in.records.size(), 1u);
  EXPECT_EQ(As<MenuItemRec>(in.records[0]).ProgramFile.str(), "ED.COM");

  struct Case {
    const char* path;
    const char* file;
  } cases[] = {
      {"", "VI.EXE"},
      {"C:\\", "C:\\VI.EXE"},
      {"\\", "\\VI.EXE"},
      {"C:\\USR\\BIN", "C:\\USR\\BIN\\VI.EXE"},
  };
  // A link's path and program are joined with one backslash, added only when the path does not
  // already end in one: "C:\\" gives "C:\\VI.EXE", while an empty path gives the bare name.
  for (const Case& c : cases) {
    in = ParseImport(
        LayoutOf(FileKind::Link),
        Joined({"DocumentName\tProgramName\tProgramPath", std::string("A.TXT\tVI.EXE\t") + c.path}), false);
    ASSERT_EQ(in.records.size(), 1u) << c.path;
    EXPECT_EQ(As<LinkRec>(in.records[0]).ProgramFile.str(), c.file) << c.path;
  }
  // A ProgramFile column, even an empty one, is taken as it is.
  in = ParseImport(LayoutOf(FileKind::Menu),
                   Joined({"Title\tProgramName\tProgramExt\tProgramFile", "ED\tED\tCOM\t"}), false);
  // Whether the column is present decides, not whether it has a value: an empty ProgramFile stays
  // empty and ED.COM is not built.
  EXPECT_EQ(As<MenuItemRec>(in.records[0]).ProgramFile.str(), "");
}

TEST(RecordText, AssignmentsMakeARecordAsTheEditorSavesOne) {
  const FileLayout& menu = LayoutOf(FileKind::Menu);
  RecordBytes r;
  std::string usage;
  std::vector<std::string> errors;
  // Follows the import's rules without a header: field names match in any case, the password is
  // trimmed, and ProgramFile is built from the name and extension.
  ASSERT_TRUE(ParseAssignments(menu, {"title=EDITOR", "ProgramName=VIM", "ProgramExt=EXE", "Password=  pw  "},
                               r, usage, errors));
  MenuItemRec m = As<MenuItemRec>(r);
  EXPECT_EQ(m.Title.str(), "EDITOR");
  EXPECT_EQ(m.ProgramFile.str(), "VIM.EXE");
  EXPECT_EQ(m.Password.str(), "pw");
  // Two characters are in use, and the other 38 bytes of the field must be zero.
  EXPECT_EQ(std::string(m.Password.ch + 2, 38), std::string(38, '\0'));

  struct Case {
    FileKind kind;
    std::vector<std::string> args;
    bool usageFault;
    std::string message;
  } cases[] = {
      {FileKind::Menu, {"Title"}, true, "\"Title\" is not FIELD=VALUE"},
      {FileKind::Menu, {"Colour=red"}, true, "a menu record has no field \"Colour\""},
      {FileKind::Menu, {"Title=A", "TITLE=B"}, true, "field Title given twice"},
      {FileKind::Menu, {"Title=A", "ProgramName=B"}, false, "a menu record in use needs ProgramExt"},
      {FileKind::Link, {"ProgramName=VI.EXE"}, false, "a link record in use needs DocumentName"},
      {FileKind::Menu,
       {"Title=A", "ProgramName=TOOLONGXX", "ProgramExt=E"},
       false,
       "ProgramName: 9 characters, at most 8 fit"},
      {FileKind::Menu,
       {"Title=A", "ProgramName=B", "ProgramExt=E", "Parameters=" + std::string(40, 'x')},
       false,
       "Parameters: 40 characters, at most 35 fit (what the form takes; the file has room for 40, which "
       "other programs may have filled)"},
      {FileKind::Menu,
       {"Title=" + std::string(20, 'T'), "ProgramName=B", "ProgramExt=E"},
       false,
       "Title: 20 characters, at most 19 fit (what the form takes; the file has room for 21, which other "
       "programs may have filled)"},
  };
  for (const Case& c : cases) {
    // Both outputs are shared by all the cases, so they are emptied first; otherwise a message
    // from the case before could be taken for this one's.
    usage.clear();
    errors.clear();
    EXPECT_FALSE(ParseAssignments(LayoutOf(c.kind), c.args, r, usage, errors)) << c.message;
    // Arguments that are malformed, name an unknown field or repeat one report through usage; bad
    // values and missing needed fields report through errors. An empty errors list compares as an
    // empty string, so the check fails instead of reading past the end. The whole message must
    // match, and it has no line or column in front.
    EXPECT_EQ(c.usageFault ? usage : errors.empty() ? std::string() : errors[0], c.message);
  }
}

// Directories and letter case do not matter. Menu and link files go by their full name, so
// WORK.DBF is unknown, while a layout goes by its extension and needs a name before it, so ".CFG"
// is unknown too.
TEST(RecordText, KindByFileName) {
  struct Case {
    const char* path;
    bool known;
    FileKind kind;
  } cases[] = {
      {"KESTRAVO.DBF", true, FileKind::Menu},   {"/home/a/kestravo.dbf", true, FileKind::Menu},
      {"x/Paludine.DBF", true, FileKind::Link}, {"work.cfg", true, FileKind::Layout},
      {"WORK.DBF", false, FileKind::Menu},      {"menus.cfg/KESTRAVO", false, FileKind::Menu},
      {".CFG", false, FileKind::Menu},
  };
  for (const Case& c : cases) {
    FileKind k = FileKind::Menu;
    EXPECT_EQ(KindFromFileName(c.path, k), c.known) << c.path;
    // For an unknown name the kind in the table is only a filler, so the output is not compared.
    if (c.known) {
      EXPECT_EQ(k, c.kind) << c.path;
    }
  }
}
