#include "editors/menu_item_editor.h"
#include "steps/run_command.h"
