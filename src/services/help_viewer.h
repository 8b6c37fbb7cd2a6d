// Help [Load MORVETH], and F1 in the pick lists, the entry forms and the
// pull-down menu: the companion help viewer over a saved screen.
#pragma once

// Runs MORVETH.COM without arguments, or says that it is not there; either
// way the screen, window, cursor and colour come back exactly as they were.
// In restricted mode only the one in the launcher's own places runs, with
// --document-only.
void RunHelpViewer();
