#include "app/hot_keys.h"

#include <string_view>

#include "editors/delete_link_item.h"
#include "editors/delete_menu_item.h"
#include "editors/link_editor.h"
#include "editors/menu_item_editor.h"

namespace {

// What a hot key does to the loops of the lists once its flow is done.
enum class AfterHotKey : uint8_t {
  Unchanged,        // ListDone and DeleteDone as the flow left them
  ListAgain,        // ListDone cleared: the list comes back
  DeleteListAgain,  // DeleteDone cleared: the delete list comes back
};

struct HotKeyRoute {
  PickList list;
  std::string_view command;  // as the list left it in PickCommand
  void (*flow)(uint16_t record);
  AfterHotKey after;
};

void CreateMenuFromList(uint16_t) { CreateMenuItem(MenuFileName.view(), true); }
void EditMenuFromList(uint16_t record) { EditMenuItem(MenuFileName.view(), record); }
void DeleteMenuFromList(uint16_t record) { DeleteMenuItem(MenuFileName.view(), record); }
void CreateLinkForList(uint16_t) { CreateLinkFromList(LinkFileName.view()); }
void EditLinkFromList(uint16_t record) { EditLinkItem(LinkFileName.view(), record); }
void DeleteLinkFromList(uint16_t record) { DeleteLinkItem(LinkFileName.view(), record); }

using enum PickList;
using enum AfterHotKey;

// Alt-E in an edit list and Alt-D in a delete list are not here: they act on
// the record as Enter does.
constexpr HotKeyRoute kRoutes[] = {
    {RunMenu, "SETUP", CreateMenuFromList, ListAgain},
    {RunMenu, "EDIT", EditMenuFromList, Unchanged},
    {RunMenu, "DELETE", DeleteMenuFromList, Unchanged},
    {RunLink, "SETUP", CreateLinkForList, ListAgain},
    {RunLink, "EDIT", EditLinkFromList, ListAgain},
    {RunLink, "DELETE", DeleteLinkFromList, Unchanged},
    {EditMenu, "SETUP", CreateMenuFromList, ListAgain},
    {EditMenu, "DELETE", DeleteMenuFromList, Unchanged},
    // Alt-S here creates a new link, as it does in every other list.
    {EditLink, "SETUP", CreateLinkForList, ListAgain},
    {EditLink, "DELETE", DeleteLinkFromList, DeleteListAgain},
    {DeleteMenu, "SETUP", CreateMenuFromList, Unchanged},
    {DeleteMenu, "EDIT", EditMenuFromList, Unchanged},
    {DeleteLink, "SETUP", CreateLinkForList, ListAgain},
    {DeleteLink, "EDIT", EditLinkFromList, ListAgain},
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
  route->flow(record);
  if (route->after == ListAgain) ListDone = false;
  if (route->after == DeleteListAgain) DeleteDone = false;
  return true;
}
