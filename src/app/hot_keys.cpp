#include "app/hot_keys.h"

#include <string>
#include <string_view>

#include "editors/delete_link_item.h"
#include "editors/delete_menu_item.h"
#include "editors/link_editor.h"
#include "editors/menu_item_editor.h"
#include "screen/refused_box.h"

namespace {

// What a hot key does to the loops of the lists once its flow is done.
enum class AfterHotKey : uint8_t {
  Unchanged,        // ListDone and DeleteDone as the flow left them
  ListAgain,        // ListDone cleared: the list comes back
  DeleteListAgain,  // DeleteDone cleared: the delete list comes back
};

// A flow a hot key starts, and its name as the main menu has it.
struct HotKeyFlow {
  void (*start)(uint16_t record);
  std::string_view function;
};

struct HotKeyRoute {
  PickList list;
  std::string_view command;  // as the list left it in PickCommand
  const HotKeyFlow* flow;
  AfterHotKey after;
};

void CreateMenuFromList(uint16_t) { CreateMenuItem(MenuFileName.view(), true); }
void EditMenuFromList(uint16_t record) { EditMenuItem(MenuFileName.view(), record); }
void DeleteMenuFromList(uint16_t record) { DeleteMenuItem(MenuFileName.view(), record); }
void CreateLinkForList(uint16_t) { CreateLinkFromList(LinkFileName.view()); }
void EditLinkFromList(uint16_t record) { EditLinkItem(LinkFileName.view(), record); }
void DeleteLinkFromList(uint16_t record) { DeleteLinkItem(LinkFileName.view(), record); }

constexpr HotKeyFlow kCreateMenu{CreateMenuFromList, "Setup [New Menu]"};
constexpr HotKeyFlow kEditMenu{EditMenuFromList, "Edit [Menu Item]"};
constexpr HotKeyFlow kDeleteMenu{DeleteMenuFromList, "Delete [Menu Item]"};
constexpr HotKeyFlow kCreateLink{CreateLinkForList, "Setup [New LINK]"};
constexpr HotKeyFlow kEditLink{EditLinkFromList, "Edit [Linked Item]"};
constexpr HotKeyFlow kDeleteLink{DeleteLinkFromList, "Delete [Linked Item]"};

using enum PickList;
using enum AfterHotKey;

// Alt-E in an edit list and Alt-D in a delete list are not here: they act on
// the record as Enter does.
constexpr HotKeyRoute kRoutes[] = {
    {RunMenu, "SETUP", &kCreateMenu, ListAgain},
    {RunMenu, "EDIT", &kEditMenu, Unchanged},
    {RunMenu, "DELETE", &kDeleteMenu, Unchanged},
    {RunLink, "SETUP", &kCreateLink, ListAgain},
    {RunLink, "EDIT", &kEditLink, ListAgain},
    {RunLink, "DELETE", &kDeleteLink, Unchanged},
    {EditMenu, "SETUP", &kCreateMenu, ListAgain},
    {EditMenu, "DELETE", &kDeleteMenu, Unchanged},
    // Alt-S here creates a new link, as it does in every other list.
    {EditLink, "SETUP", &kCreateLink, ListAgain},
    {EditLink, "DELETE", &kDeleteLink, DeleteListAgain},
    {DeleteMenu, "SETUP", &kCreateMenu, Unchanged},
    {DeleteMenu, "EDIT", &kEditMenu, Unchanged},
    {DeleteLink, "SETUP", &kCreateLink, ListAgain},
    {DeleteLink, "EDIT", &kEditLink, ListAgain},
};

const HotKeyRoute* FindHotKeyRoute(PickList list, std::string_view command) {
  for (const HotKeyRoute& r : kRoutes)
    if (r.list == list && r.command == command) return &r;
  return nullptr;
}

}  // namespace

bool FollowListHotKey(PickList list, uint16_t record) {
  const HotKeyRoute* route = FindHotKeyRoute(list, PickCommand.view());
  if (!route) return false;
  if (RestrictedMode) {
    // Every flow here changes records: refused, and the list comes back
    // whichever loop flag it runs on.
    RefuseFunction(std::string(route->flow->function) + " (Alt-" + PickCommand.str().substr(0, 1) + ")");
    ListDone = DeleteDone = false;
    return true;
  }
  route->flow->start(record);
  if (route->after == ListAgain) ListDone = false;
  if (route->after == DeleteListAgain) DeleteDone = false;
  return true;
}
