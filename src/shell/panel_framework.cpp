#include "shell/panel_framework.h"

#include "engine/framework_window.h"
#include "skin/skin_pack.h"

int PanelFramework::LoadFrameworkResources(VRN::FrameworkWindow*) { return LoadSkinResources() ? 1 : 0; }

int PanelFramework::ShowOnStart(VRN::FrameworkWindow* window) {
  ::InvalidateRect(window->Handle(), nullptr, TRUE);
  return 0;
}
