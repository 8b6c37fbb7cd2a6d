// The one table of where each list's hot keys lead: from the list and the
// command it ended with (PickCommand "SETUP", "EDIT", "DELETE") to the flow
// that starts with the chosen record, and what the lists' loop flags do
// afterwards. No flow calls a sibling flow; the lists hand their hot keys here.
#pragma once
#include <cstdint>
#include <string_view>

#include "state/globals.h"

// What a hot key does to the loops of the lists once its flow is done.
enum class AfterHotKey : uint8_t {
  Unchanged,        // ListDone and DeleteDone as the flow left them
  ListAgain,        // ListDone cleared: the list comes back
  DeleteListAgain,  // DeleteDone cleared: the delete list comes back
};

struct HotKeyRoute {
  PickList list;
  std::string_view command;
  void (*flow)(uint16_t record);
  AfterHotKey after;
};

// The route for a list and a command; nullptr when the key leads nowhere
// else: then the list's own flow goes on with the record, as on Enter.
const HotKeyRoute* FindHotKeyRoute(PickList list, std::string_view command);
// FollowHotKey's table: starts the flow of the route for PickCommand.
bool FollowListHotKey(PickList list, uint16_t record);
