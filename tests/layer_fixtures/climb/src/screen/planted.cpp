#include "../data/menu_file.h"
