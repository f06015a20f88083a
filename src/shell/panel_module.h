// The module's life as the host drives it: initialisation after loading the
// library and shutdown before unloading it.
#pragma once

#include <windows.h>

// The steps of the exports PanelModelInit and PanelModelExit.
int InitPanelModule();
int ExitPanelModule();

// The window procedure that the panel's window had before the panel
// replaced it (one slot for the module: one panel window per process).
WNDPROC& PreviousPanelWindowProc();
