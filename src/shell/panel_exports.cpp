// The three functions a lobby calls by name (GameList.def keeps the names
// plain). Nothing of the panel's own runs in the library's entry point.
#include <new>

#include "shell/host_boundary.h"
#include "shell/panel_interface.h"
#include "shell/panel_module.h"

extern "C" {

// 1 when the module is ready; 0 when the lobby's network library is missing.
int PanelModelInit() { return HostCall(0, InitPanelModule); }

// A new panel interface, or null when there is no memory for one.
PanelInterface* PanelInterfaceCreate() {
  return HostCall<PanelInterface*>(nullptr, [] { return new (std::nothrow) PanelInterface; });
}

// Always 1.
int PanelModelExit() { return HostCall(1, ExitPanelModule); }

}  // extern "C"
