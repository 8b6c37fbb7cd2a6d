#include "launch/run_menu_item.h"

#include "data/file_search.h"
#include "platform/dos/dos.h"
#include "platform/kits/pick_kit.h"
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

const RecordList kRunMenuList = {
    PickList::RunMenu, " RUN MENU ", " ATTENTION ", " No Menu Item! Use the \"SETUP\" Option ", true,
    &ListDone};

// The prompt stands on the backdrop of the whole frame, not of the list.
void BackdropForPrompt() {
  SetWindow(1, 1, kScreenCols, kScreenRows - 1);
  PaintBackdrop();
}

// The program file, found: a separator goes between path and name unless the
// path is a drive root or a lone separator.
Text<100> FullProgramName(const MenuItemRec& item) {
  return Trim(DosPathJoin(item.ProgramPath.view(), item.ProgramFile.view()));
}

// The chosen item, its password accepted: the program found, its directory
// made current and the screen cleared for it.
CommandLine MenuItemCommand(const MenuItemRec& item) {
  bool hasParameters = !item.Parameters.empty();
  Text<100> parameters = Trim(item.Parameters.view());
  std::string path = item.ProgramPath.str();
  Text<100> fullName = FullProgramName(item);

  std::string programFound;
  // A long host name stands behind the 8 characters that fit (JOURNALC.EXE: journalctl).
  NameField field{item.ProgramName.capacity, true};
  AmbiguousName ambiguous;
  bool found = FindOnPath(fullName.view(), programFound, field, &ambiguous);
  // The path is also the only way to choose where a program runs: one that
  // is not there (git from PATH, run in a repository) is looked for as if no
  // path were given, and still runs there.
  if (!found && !path.empty())
    found = FindOnPath(Trim(item.ProgramFile.view()), programFound, field, &ambiguous);
  if (!found) {
    ProgramNotFoundBox(fullName.view(), ambiguous);
    return {};
  }
  PickKit.mouse = false;
  WriteLine("");
  WriteLine("");

  // Whole, not cut to a capacity: a cut name would be another file.
  std::string returnDir = CurrentDirText();
  // Found relative to the directory we are about to leave.
  CommandLine line;
  line.program = AbsoluteDosName(programFound, returnDir);
  if (!path.empty() && ChangeDosDir(path) != 0) {
    MessageBox(" ERROR ", " Invalid Path! \"" + path + "\"");
    ChangeBackTo(returnDir);
    ClearWindow();
    return {};
  }

  SetWindow(1, 1, kScreenCols, kScreenRows);
  SetTextBackground(0);
  ClearScreenForRun(item.Title.view());

  line.words = SplitWords(parameters.view());
  std::string shown = line.program;
  if (hasParameters) shown += " " + parameters.str();
  line.shown = Text<89>(shown).str();
  return line;
}

}  // namespace

void RunMenuItem() {
  uint16_t depth = FrameDepth;
  MenuItemRec item;
  CommandLine line = ChooseMenuItem(item);
  if (!line.program.empty()) {
    std::string failure = "  I am unable to load " + item.ProgramFile.str() + "  ";
    RunCommand(RunRequest{line, item.ProgramExt == "BAT", item.PauseOnReturn == "Y",
                          " I will try to RUN without swapping. ", failure, false});
  }
  DiscardFrames(depth);
}

CommandLine ChooseMenuItem(MenuItemRec& item) {
  Text<100> fileName = OpenListScreen(MenuFileName.view());
  PickCommand = "";
  int chosen = ChooseRecord(kRunMenuList, fileName.view(), 0);
  if (chosen == 0) return {};

  switch (
      TakeChosenRecord(fileName.view(), chosen, item, {EnteredPassword.capacity, true, BackdropForPrompt})) {
    case Chosen::Ready: return MenuItemCommand(item);
    case Chosen::Unread:
      PaintBackdrop();
      MessageBox(" ERROR ", " Error Encountered Reading from Disk! ");
      CloseFrame();
      return {};
    case Chosen::Changed: CloseFrame(); return {};
    case Chosen::Refused:
      PaintBackdrop();
      MessageBox(" ERROR ", " You have supplied an Invalid Password! ");
      return {};
    case Chosen::Abandoned: return {};
  }
  return {};
}
