#include "platform/dos/files.h"
#include "screen/boxes.h"
