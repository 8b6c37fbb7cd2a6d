// Window [DOS Command]: one command line at a time, run by the shell as typed.
#pragma once

void DosCommandWindow();
