#include "launch/run_linked_file.h"

#include "data/file_search.h"
#include "platform/dos/dos.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/list_status.h"
#include "screen/picklist.h"
#include "screen/status.h"
#include "screen/window.h"
#include "state/globals.h"
#include "steps/chosen_record.h"
#include "steps/run_command.h"

namespace {

const RecordList kRunLinkList = {
    PickList::RunLink, " RUN LINK ", " ATTENTION ", " No LINKED File! Use the \"SETUP\" Option ", true,
    &ListDone};

// The password is held in 35 characters when a link is run.
constexpr int kRunPasswordKeep = 35;

// A drive root gives its drive alone and a lone "\" nothing, so that the
// backslash in front of the name is not doubled.
std::string DocumentDirForLine(const std::string& dir) {
  if (dir.size() == 3 && dir[2] == '\\') return dir.substr(0, 2);
  if (dir == "\\") return std::string();
  return dir;
}

// Names hold 12 characters: a longer host name stands behind the 12 that fit.
constexpr NameField kLinkNameField{decltype(LinkRec::DocumentName)::capacity, false};

// The parameters, then the document with its directory in front (the
// current one when none is stored; in DOS form, a relative one made
// absolute so that it still names the document once it is current). What
// runs gets the document whole; what is shown keeps the directory's
// capacity of 40 and the arguments' of 80.
void AddDocument(const LinkRec& link, CommandLine& line) {
  std::string dir = link.DocumentDir.empty() ? CurrentDirText() : DosPathForm(link.DocumentDir.view());
  if (dir[0] != '\\' && (dir.size() < 2 || dir[1] != ':')) dir = AbsoluteDosName(dir, CurrentDirText());
  std::string document = DocumentDirForLine(dir) + "\\" + link.DocumentName.str();
  std::string longer = LongHostName(document, kLinkNameField);
  std::string documentName = longer.substr(document.size() - link.DocumentName.size());
  document = longer;
  std::string shownDocument = DocumentDirForLine(Text<40>(dir).str()) + "\\" + documentName;
  std::string parameters = link.ProgramParameters.str();
  bool space = link.SpaceAfterParameter == "Y";
  Text<80> argumentText = parameters + (space ? " " : "") + shownDocument;
  // Only the parameters are split; the document is one word, glued to the
  // last parameter when no blank stands between them (/RC:\LETTERS\JAN.TXT),
  // and a host path wherever it stands.
  bool open = false;
  line.words = SplitWords(parameters, &open);
  if (!space && open) {
    CommandWord& last = line.words.back();
    last.document = last.text.size();
    last.text += document;
  } else {
    line.words.push_back(CommandWord{document, false, 0});
  }
  std::string tail = Text<80>(" " + argumentText.str()).str();
  line.shown = Text<89>(line.program + tail).str();
}

// The chosen link, its password accepted: the program found, the document's
// directory made current and the screen cleared for it.
CommandLine LinkCommand(const LinkRec& link) {
  Text<40> makeCurrent = link.DocumentDir;
  std::string programFound;
  AmbiguousName ambiguous;
  if (!FindOnPath(link.ProgramFile.view(), programFound, kLinkNameField, &ambiguous)) {
    PaintBackdrop();
    ProgramNotFoundBox(link.ProgramFile.view(), ambiguous);
    return {};
  }
  WriteLine("");
  WriteLine("");
  FastWriteAt(3, 3, link.DocumentName.view(), TitleAttr);

  // Whole, not cut to a capacity: a cut name would be another file.
  std::string returnDir = CurrentDirText();
  CommandLine line;
  // Found relative to the directory we are about to leave.
  line.program = AbsoluteDosName(programFound, returnDir);
  // The document's directory in the line is the one current before the change.
  AddDocument(link, line);
  if (!makeCurrent.empty() && ChangeDosDir(makeCurrent.view()) != 0) {
    ClearWindow();
    PaintBackdrop();
    MessageBox(" ERROR ", " Invalid Path! \"" + makeCurrent.str() + "\"");
    ChangeBackTo(returnDir);
    ClearWindow();
    return {};
  }

  ClearScreenForRun(link.DocumentName.view());
  return line;
}

}  // namespace

void RunLinkedFile() {
  uint16_t depth = FrameDepth;
  CommandLine line = ChooseLinkedFile();
  if (!line.program.empty()) {
    RunCommand(RunRequest{line, true, false, " I will try to RUN without swapping ",
                          "  I am unable to execute the link ", true});
  }
  DiscardFrames(depth);
}

CommandLine ChooseLinkedFile() {
  PickCommand = "";
  SetWindow(1, 1, kScreenCols, kScreenRows);
  GotoXY(1, kScreenRows);
  ClearToEndOfLine();
  Text<80> fileName = OpenListScreen(LinkFileName.view());
  int chosen = ChooseRecord(kRunLinkList, fileName.view(), 0);
  if (chosen == 0) return {};

  CloseFrame();
  SetWindow(1, 1, kScreenCols, kScreenRows);
  LinkRec link;
  switch (TakeChosenRecord(fileName.view(), chosen, link, {kRunPasswordKeep, false, PaintBackdrop})) {
    case Chosen::Ready: return LinkCommand(link);
    case Chosen::Unread:
      PaintBackdrop();
      MessageBox(" ERROR ", " Error Encountered Reading from Disk! ");
      return {};
    case Chosen::Refused: MessageBox(" ERROR ", " You have supplied an Invalid Password! "); return {};
    case Chosen::Changed:
    case Chosen::Abandoned: return {};
  }
  return {};
}
