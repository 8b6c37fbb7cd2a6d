// kestravo-records: the launcher's record files as text, for people who
// script their menus.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "companions/records/end_signals.h"
#include "companions/records/record_edit.h"
#include "companions/records/record_store.h"
#include "companions/records/record_text.h"
#include "data/pick_entries.h"
#include "state/globals.h"

#ifndef KESTRAVO_VERSION
// Has to be a string literal, since --version joins it to its neighbours at compile time.
#define KESTRAVO_VERSION "unknown"
#endif

namespace {

constexpr int kOk = 0, kBadData = 1, kUsage = 2;

const char kHelp[] =
    "Usage: kestravo-records [OPTIONS] COMMAND FILE [FIELD=VALUE...]\n"
    "\n"
    "The record files of kestravo as text (UTF-8, tab-separated).\n"
    "\n"
    "Commands:\n"
    "  list FILE          the records with their numbers, in file order; with\n"
    "                     --sorted the first 200 in the order the pick list shows\n"
    "  export FILE        a header line of field names, then one record a line;\n"
    "                     a password shows as * unless --with-passwords\n"
    "  import FILE < TEXT replaces every record of FILE by the records of TEXT\n"
    "                     (a header naming some or all fields, then one record a\n"
    "                     line); every line is checked first, and nothing is\n"
    "                     written when one is wrong\n"
    "  add FILE FIELD=VALUE...\n"
    "                     adds one record where the launcher would: in the first\n"
    "                     free place, else at the end; prints its number\n"
    "  edit FILE          the export text in $VISUAL, else $EDITOR, else vi, and\n"
    "                     imported when the editor ends; refused lines come back\n"
    "                     with their faults in # lines on top; a text left as it\n"
    "                     was writes nothing. A password shows as *N, which keeps\n"
    "                     the one of record N, unless --with-passwords\n"
    "\n"
    "Options:\n"
    "  --kind menu|link|layout  what FILE holds; by default told by its name:\n"
    "                     KESTRAVO.DBF menu items, PALUDINE.DBF links, *.CFG a layout\n"
    "  --sorted           list in pick-list order\n"
    "  --with-passwords   export and edit passwords as they are; import \"*\" as a\n"
    "                     password\n"
    "  -h, --help         show this text\n"
    "  --version          show the version\n"
    "\n"
    "Fields of a menu item: Title ProgramName ProgramFile ProgramExt ProgramPath\n"
    "  Parameters Password PauseOnReturn\n"
    "Fields of a link: DocumentName ProgramName DocumentDir ProgramPath\n"
    "  ProgramParameters Password ProgramFile SpaceAfterParameter\n"
    "Fields of a layout: MenuLeftMargin MenuTopMargin MenuColumns LinkLeftMargin\n"
    "  LinkTopMargin LinkColumns (numbers 0-255)\n"
    "Values are taken as wide as the launcher's entry forms take them.\n"
    "Without a ProgramFile it is built as the launcher's editors build it.\n"
    "A bare FILE name is found as the launcher finds its files (the current\n"
    "directory, ~/.config/kestravo, the launcher's directory, PATH); the command\n"
    "says on standard error which file it read or wrote. Files are written\n"
    "whole, through a new file renamed over the old, mode 0600; in the system\n"
    "menus' directory, " KESTRAVO_SYSTEM_DIR
    ", and below it, a new file is made 0644,\n"
    "for every account the menu serves, and one there keeps its mode.\n"
    "\n"
    "Exit status: 0 done, 1 bad data or a file that cannot be read or written,\n"
    "2 a wrong command line. See kestravo(1).\n";

struct Options {
  bool sorted = false;
  bool withPasswords = false;
  bool kindGiven = false;
  FileKind kind = FileKind::Menu;
  std::vector<std::string> words;  // command, file, assignments
};

int Usage(const std::string& message) {
  std::fprintf(stderr, "kestravo-records: %s (see kestravo-records --help)\n", message.c_str());
  return kUsage;
}

int Failure(const std::string& file, const std::string& why) {
  std::fprintf(stderr, "kestravo-records: %s: %s\n", file.c_str(), why.c_str());
  return kBadData;
}

bool Print(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// Output may sit in stdio's buffer until here, so a full disk may show only at this flush; without
// it the exit code would be 0 for lost text.
int Finish() { return std::fflush(stdout) == 0 ? kOk : Failure("standard output", std::strerror(errno)); }

// Where the command read or wrote: a bare name may have been found far from
// the current directory, as the launcher finds it.
void Said(const char* what, const std::string& file) {
  std::fprintf(stderr, "kestravo-records: %s %s\n", what, file.c_str());
}

// -1 to go on; otherwise the exit code.
int ParseOptions(int argc, char** argv, Options& o) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // After -- each argument is a word, which lets a file name start with a dash. The test for an
    // empty argument comes before a[0], and an empty one counts as a word.
    if (optionsEnd || a.empty() || a[0] != '-') {
      o.words.push_back(a);
    } else if (a == "--") {
      optionsEnd = true;
    } else if (a == "-h" || a == "--help") {
      std::fputs(kHelp, stdout);
      return Finish();
    } else if (a == "--version") {
      std::fputs("kestravo-records " KESTRAVO_VERSION "\n", stdout);
      return Finish();
    } else if (a == "--sorted") {
      o.sorted = true;
    } else if (a == "--with-passwords") {
      o.withPasswords = true;
    } else if (a == "--kind" || a.rfind("--kind=", 0) == 0) {
      // --kind=link is longer than 6 characters and gives what follows the equals sign; a bare
      // --kind takes the next argument and moves i past it. With nothing there the name is empty.
      std::string name = a.size() > 6 ? a.substr(7) : i + 1 < argc ? argv[++i] : "";
      if (!KindFromName(name, o.kind)) return Usage("--kind takes menu, link or layout");
      o.kindGiven = true;
    } else {
      return Usage("unknown option '" + a + "'");
    }
  }
  return -1;
}

// The records in the order of the launcher's pick list: its first 200, sorted
// by the list's own text and code, as the launcher's own code lists them.
std::vector<size_t> PickOrder(const FileLayout& layout, const std::string& bytes) {
  ListEntries(*layout.records, reinterpret_cast<const uint8_t*>(bytes.data()),
              bytes.size() / layout.recordSize);
  std::vector<size_t> order;
  for (int i = 1; i <= PickCount; ++i) order.push_back(PickEntries[i].record);
  return order;
}

int List(const FileLayout& layout, const std::string& file, bool sorted) {
  std::string bytes, why;
  if (!ReadHostFile(file, MostFileBytes(layout), bytes, why)) return Failure(file, why);
  Said("read", file);
  std::vector<RecordBytes> records = WholeRecords(layout, bytes);
  std::string out;
  if (!layout.records) {
    for (const RecordBytes& r : records)
      for (const FieldLayout& f : layout.fields) out += std::string(f.name) + "\t" + FieldValue(f, r) + "\n";
  } else {
    std::vector<size_t> order;
    if (sorted)
      order = PickOrder(layout, bytes);
    else
      for (size_t n = 1; n <= records.size(); ++n) order.push_back(n);
    for (size_t n : order)
      out += std::to_string(n) + "\t" + FieldToUtf8(ListText(layout, records[n - 1])) + "\n";
  }
  if (!Print(out)) return Failure("standard output", std::strerror(errno));
  return Finish();
}

int Export(const FileLayout& layout, const std::string& file, bool withPasswords) {
  std::string bytes, why;
  if (!ReadHostFile(file, MostFileBytes(layout), bytes, why)) return Failure(file, why);
  Said("read", file);
  std::string out = ExportHeader(layout);
  for (const RecordBytes& r : WholeRecords(layout, bytes)) out += ExportLine(layout, r, withPasswords);
  if (!Print(out)) return Failure("standard output", std::strerror(errno));
  return Finish();
}

bool ReadStdin(std::string& text, std::string& why) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (EndSignal()) {
      why = "told to end while reading it";
      return false;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    if (text.size() + size_t(n) > kMostTextBytes) {
      why = "more than the " + std::to_string(kMostTextBytes >> 20) + " MiB of text an import takes";
      return false;
    }
    text.append(buf, size_t(n));
  }
}

void NoteUnlisted(const std::string& file, size_t count) {
  if (count > size_t(kMaxPickEntries))
    std::fprintf(stderr,
                 "kestravo-records: %s: note: the launcher lists only the first %d of its %zu records\n",
                 file.c_str(), kMaxPickEntries, count);
}

int Import(const FileLayout& layout, const std::string& file, bool withPasswords) {
  std::string text, why;
  if (!ReadStdin(text, why)) return Failure("standard input", why + ": nothing written");
  ImportOutcome in = ParseImport(layout, text, withPasswords);
  if (!in.errors.empty()) {
    for (const std::string& e : in.errors) std::fprintf(stderr, "kestravo-records: %s\n", e.c_str());
    return Failure(file, "nothing written");
  }
  std::string bytes;
  FileChange change;
  if (!BeginChange(file, MostFileBytes(layout), change, bytes, why))
    return Failure(file, why + ": nothing written");
  std::string content;
  for (const RecordBytes& r : in.records) content += r;
  if (!CommitChange(change, content, why)) return Failure(file, why + ": nothing written");
  Said("wrote", file);
  NoteUnlisted(file, in.records.size());
  return kOk;
}

// A refused text as it goes back to the editor, its faults in a comment
// block on top. They are found again under a block of the size it will
// have, so that each line number is the one the editor shows.
std::string Refused(const FileLayout& layout, std::string_view body, size_t count, bool withPasswords,
                    const std::vector<RecordBytes>* numbered, const std::vector<RecordBytes>& stored,
                    std::vector<std::string>& faults) {
  std::vector<std::string> notes = {"kestravo-records: nothing is written yet; these lines were refused:"};
  const char* tail[] = {"Mend them and save to import the text, or leave it as it is to write",
                        "nothing. Lines that start with # above the header are left out."};
  std::string block;
  for (size_t i = 0; i < notes.size() + count + std::size(tail); ++i) block += "#\n";
  faults = ParseImport(layout, block + std::string(body), withPasswords, numbered, &stored).errors;
  for (const std::string& f : faults) notes.push_back("  " + f);
  notes.insert(notes.end(), std::begin(tail), std::end(tail));
  return Commented(notes, body);
}

// Ends an edit whose text could not be written: the text stays where the
// editor saved it, and the user is told where.
int KeepText(const std::string& file, EditorFile& temp, const std::string& why) {
  std::string kept = temp.Keep();
  std::fprintf(stderr, "kestravo-records: %s: %s: nothing written; your text is kept in %s\n", file.c_str(),
               why.c_str(), kept.c_str());
  return kBadData;
}

// The export text in the user's editor, imported when it ends; a text with
// faults comes back with them on top until it imports or is left as it was.
// Passwords show as *N, which brings back record N's own, so that none stands
// in clear in a file an editor may copy; --with-passwords shows them. Once
// the editor has ended, the text is the user's work: a failure from then on
// keeps it.
int Edit(const FileLayout& layout, const std::string& file, bool withPasswords) {
  std::string start, why;
  errno = 0;  // a file that is there but cannot be used must not read as missing
  if (!ReadHostFile(file, MostFileBytes(layout), start, why)) {
    if (errno != ENOENT) return Failure(file, why);
    start.clear();  // a new file, made when the text is saved
  }
  // A file that cannot be written is told before any typing is spent on it.
  if (!CheckChange(file, MostFileBytes(layout), why)) return Failure(file, why + ": not opened for editing");
  std::vector<RecordBytes> before = WholeRecords(layout, start);
  std::string text = ExportHeader(layout);
  for (size_t n = 1; n <= before.size(); ++n)
    text += ExportLine(layout, before[n - 1], withPasswords, withPasswords ? 0 : n);
  const std::vector<RecordBytes>* numbered = withPasswords ? nullptr : &before;

  std::vector<std::string> editor = EditorCommand();
  std::string base = start;         // the file as the text was last checked against it
  std::vector<std::string> faults;  // what the text in the editor was refused for
  EditorFile temp;
  for (;;) {
    LeaveInterruptsToEditor();
    bool ok = !EndSignal() && temp.Make(text, why) && RunEditor(editor, temp.path, why);
    TakeInterruptsBack();
    if (EndSignal()) {  // the editor was told too: what it left is not the user's choice
      temp.Remove();
      std::fprintf(stderr, "kestravo-records: %s: told to end: nothing written\n", file.c_str());
      return kBadData;
    }
    if (!ok) {
      temp.Remove();
      return Failure(file, why + ": nothing written");
    }
    std::string edited;
    if (!ReadHostFile(temp.path, kMostTextBytes, edited, why)) return KeepText(file, temp, why);
    if (edited == text) {
      temp.Remove();
      if (faults.empty()) {
        std::fprintf(stderr, "kestravo-records: %s: unchanged, nothing written\n", file.c_str());
        return kOk;
      }
      for (const std::string& f : faults)
        std::fprintf(stderr, "kestravo-records: %s: %s\n", file.c_str(), f.c_str());
      return Failure(file, "nothing written");
    }
    std::string_view body = WithoutComments(edited);
    ImportOutcome in = ParseImport(layout, body, withPasswords, numbered, &before);
    if (!in.errors.empty()) {
      text = Refused(layout, body, in.errors.size(), withPasswords, numbered, before, faults);
      continue;
    }
    std::string bytes;
    FileChange change;
    if (!BeginChange(file, MostFileBytes(layout), change, bytes, why)) return KeepText(file, temp, why);
    if (bytes != base) {
      AbandonChange(change);
      base = bytes;
      faults = {"changed by another program while you edited it"};
      text = Commented({"kestravo-records: the file was changed by another program while you edited",
                        "it; nothing is written yet. Delete these # lines and save to write this",
                        "text over those changes, or leave it as it is to write nothing."},
                       body);
      continue;
    }
    std::string content;
    for (const RecordBytes& r : in.records) content += r;
    if (!CommitChange(change, content, why)) return KeepText(file, temp, why);
    temp.Remove();
    Said("read and wrote", file);
    NoteUnlisted(file, in.records.size());
    return kOk;
  }
}

int Add(const FileLayout& layout, const std::string& file, const std::vector<std::string>& assignments) {
  if (!layout.records) return Usage("a layout file holds one record: change it with import");
  if (assignments.empty()) return Usage("add needs FIELD=VALUE arguments");
  RecordBytes record;
  std::string usage;
  std::vector<std::string> errors;
  if (!ParseAssignments(layout, assignments, record, usage, errors)) {
    if (!usage.empty()) return Usage(usage);
    for (const std::string& e : errors) std::fprintf(stderr, "kestravo-records: %s\n", e.c_str());
    return Failure(file, "nothing written");
  }
  std::string bytes, why;
  FileChange change;
  if (!BeginChange(file, MostFileBytes(layout), change, bytes, why))
    return Failure(file, why + ": nothing written");
  std::vector<RecordBytes> records = WholeRecords(layout, bytes);
  size_t slot = records.size() + 1;
  for (size_t n = 1; n <= records.size() && slot > records.size(); ++n)
    if (IsFreeSlot(layout, records[n - 1])) slot = n;
  if (slot > kMaxRecords) {
    AbandonChange(change);
    return Failure(file, "holds " + std::to_string(kMaxRecords) +
                             " records, the most a record number can reach: nothing written");
  }
  // As the launcher adds: the free place is overwritten and every other byte
  // stays; at the end the record goes over what fills no whole record.
  size_t at = (slot - 1) * layout.recordSize;
  std::string content = bytes.substr(0, at) + record;
  if (slot <= records.size()) content += bytes.substr(at + layout.recordSize);
  if (!CommitChange(change, content, why)) return Failure(file, why + ": nothing written");
  Said("wrote", file);
  NoteUnlisted(file, slot);
  std::printf("%zu\n", slot);
  return Finish();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int done = ParseOptions(argc, argv, o);
  if (done >= 0) return done;
  if (o.words.size() < 2) return Usage("give a command (list, export, import, add, edit) and a FILE");
  const std::string& command = o.words[0];
  const std::string& given = o.words[1];
  std::vector<std::string> rest(o.words.begin() + 2, o.words.end());
  if (command != "list" && command != "export" && command != "import" && command != "add" &&
      command != "edit")
    return Usage("unknown command '" + command + "'");
  if (command != "add" && !rest.empty()) return Usage("'" + rest[0] + "' after the FILE of " + command);
  if (o.sorted && command != "list") return Usage("--sorted is for list");
  if (o.withPasswords && command != "export" && command != "import" && command != "edit")
    return Usage("--with-passwords is for export, import and edit");
  if (!o.kindGiven && !KindFromFileName(given, o.kind))
    return Usage("cannot tell what " + given + " holds from its name: give --kind menu, link or layout");
  const FileLayout& layout = LayoutOf(o.kind);
  if (o.sorted && !layout.records) return Usage("a layout file has no pick list to sort by");

  CatchEndSignals();
  std::string file = LocateHostFile(given);
  int code = command == "list"     ? List(layout, file, o.sorted)
             : command == "export" ? Export(layout, file, o.withPasswords)
             : command == "import" ? Import(layout, file, o.withPasswords)
             : command == "edit"   ? Edit(layout, file, o.withPasswords)
                                   : Add(layout, file, rest);
  // Told to end: as the signal would have ended us, once nothing is left half done.
  if (EndSignal()) EndBySignal(EndSignal());
  return code;
}
