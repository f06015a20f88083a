// Letting the panel work between the host's steps.
#pragma once

#include <windows.h>

// Processes the thread's messages for `milliseconds`, so that what was
// posted meanwhile (menu commands, repaints, the panel's frames) has
// happened. A WM_QUIT is put back for the main loop and ends the wait.
void PumpMessages(DWORD milliseconds);
