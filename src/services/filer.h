// Filer [File Manager]: the companion file manager, started with the pass phrase.
#pragma once

void RunFiler();
