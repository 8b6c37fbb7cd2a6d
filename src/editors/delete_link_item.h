// Deleting a link: the DELETE LINK list (or a record handed on by another
// list), the password, the confirmation and the removal.
#pragma once
#include <cstdint>
#include <string_view>

// recordNo 0 shows the DELETE LINK list; otherwise it is the record to
// delete. The main menu repeats it until DeleteDone.
void DeleteLinkItem(std::string_view fileName, uint16_t recordNo);
