// The configuration editor: the six layout numbers of the pick lists in the
// KESTRAVO CUSTOMISATION form, stored in KESTRAVO.CFG.
#pragma once

void EditConfiguration();
