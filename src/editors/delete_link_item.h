// Deleting a link: the DELETE LINK list (or a record handed on by another
// list), the password, the confirmation and the removal, always on the link
// file named by LinkFileName.
#pragma once
#include <cstdint>

// recordNo 0 shows the DELETE LINK list; otherwise it is the record to
// delete. The main menu repeats it until DeleteDone.
void DeleteLinkItem(uint8_t recordNo);
