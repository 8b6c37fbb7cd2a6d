// Where each list's hot keys lead: every list with each of Alt-S, Alt-E and
// Alt-D, the flow that follows, and the loop flags once it is done.
#include <functional>
#include <string>
#include <vector>

#include "delete_support.h"
#include "editors/delete_link_item.h"
#include "editors/delete_menu_item.h"
#include "editors/link_editor.h"
#include "editors/menu_item_editor.h"
#include "launch/run_linked_file.h"
#include "launch/run_menu_item.h"
#include "platform/keys/keys.h"
#include "state/globals.h"

namespace {

using HotKeys = DeleteFlows;

// The link form's first line: empty when a link is made, the chosen link's
// name when it is edited.
const std::string kLinkCreated = "Document Name" + std::string(11 + 12, ' ');
const std::string kLinkEdited = "Document Name" + std::string(11, ' ') + "A.TXT";

struct Pass {
  const char* name;
  std::function<void()> run;
  bool links;
};

TEST_F(HotKeys, EveryListLeadsEachHotKeyToItsFlowAndItsListAfterwards) {
  const Pass passes[] = {
      {"RUN MENU", [] { RunMenuItem(); }, false},
      {"RUN LINK", [] { RunLinkedFile(); }, true},
      {"EDIT MENU", [] { EditMenuItem(MenuFileName.view(), 0); }, false},
      {"EDIT LINK", [] { EditLinkItem(LinkFileName.view(), 0); }, true},
      {"DELETE MENU", [] { DeleteMenuItem(MenuFileName.view(), 0); }, false},
      {"DELETE LINK", [] { DeleteLinkItem(LinkFileName.view(), 0); }, true},
  };
  // What follows each key: the create form left with Esc (which sets
  // ListDone), the edit form saved unchanged (which leaves both flags) and the
  // delete question answered N (the same). Both flags start set, so a flag
  // found clear was cleared by the list's table entry.
  struct Case {
    int pass;
    uint16_t key;
    const std::string& shown;
    bool listDone, deleteDone;
  } cases[] = {
      {0, Key::AltS, " Create MENU Item ", false, true},
      {0, Key::AltE, " Menu Editor ", true, true},
      {0, Key::AltD, " This Menu Item is to be DELETED ", true, true},
      {1, Key::AltS, kLinkCreated, false, true},
      {1, Key::AltE, kLinkEdited, false, true},
      {1, Key::AltD, " This Link Item is to be DELETED ", true, true},
      {2, Key::AltS, " Create MENU Item ", false, true},
      {2, Key::AltE, " Menu Editor ", true, true},
      {2, Key::AltD, " This Menu Item is to be DELETED ", true, true},
      {3, Key::AltS, kLinkCreated, false, true},
      {3, Key::AltE, kLinkEdited, true, true},
      {3, Key::AltD, " This Link Item is to be DELETED ", true, false},
      {4, Key::AltS, " Create MENU Item ", true, true},
      {4, Key::AltE, " Menu Editor ", true, true},
      {4, Key::AltD, " This Menu Item is to be DELETED ", true, true},
      {5, Key::AltS, kLinkCreated, false, true},
      {5, Key::AltE, kLinkEdited, false, true},
      {5, Key::AltD, " This Link Item is to be DELETED ", true, true},
  };
  const std::string items = Bytes(std::vector<MenuItemRec>{Item("A"), Item("B")});
  const std::string links = Bytes(std::vector<LinkRec>{Link("A.TXT"), Link("B.TXT")});
  for (const Case& c : cases) {
    const Pass& pass = passes[c.pass];
    std::string what = std::string(pass.name) + (c.key == Key::AltS   ? " Alt-S"
                                                 : c.key == Key::AltE ? " Alt-E"
                                                                      : " Alt-D");
    WriteFile("KESTRAVO.DBF", items);
    WriteFile("PALUDINE.DBF", links);
    shown_.clear();
    console.Keys({c.key});
    if (c.key == Key::AltS)
      console.Keys({Key::Esc});
    else if (c.key == Key::AltE)
      console.Keys({Key::F2});
    else
      console.Type("N");
    ListDone = true;
    DeleteDone = true;
    pass.run();
    EXPECT_TRUE(Shown(c.shown)) << what;
    EXPECT_EQ(ListDone, c.listDone) << what;
    EXPECT_EQ(DeleteDone, c.deleteDone) << what;
    EXPECT_EQ(ChosenRecord, 1) << what;
    EXPECT_TRUE(console.queue.empty()) << what;
    EXPECT_EQ(FrameDepth, 0) << what;
    EXPECT_EQ(Ran(), "") << what;
    EXPECT_EQ(ReadFile(pass.links ? "KESTRAVO.DBF" : "PALUDINE.DBF"), pass.links ? items : links) << what;
  }
}

}  // namespace
