// Restricted mode's answer to a function that would leave the menu (a shell,
// the file manager, an editor of records or of the layout): one box of our
// own, and a line in the session log that names the function.
#pragma once
#include <string_view>

inline constexpr std::string_view kRefusedTitle = " ATTENTION ";
inline constexpr std::string_view kRefusedText = " This function is not available in this menu ";

// Logs "refused: <function>", then shows the box until a key or a click.
void RefuseFunction(std::string_view function);
