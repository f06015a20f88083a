#include "shell/panel_framework.h"

#include <memory>
#include <new>

#include "engine/framework_window.h"
#include "shell/game_list_frame.h"
#include "skin/skin_pack.h"

int PanelFramework::LoadFrameworkResources(VRN::FrameworkWindow*) { return LoadSkinResources() ? 1 : 0; }

int PanelFramework::ShowOnStart(VRN::FrameworkWindow* window) {
  ::InvalidateRect(window->Handle(), nullptr, TRUE);
  return 0;
}

int PanelFramework::InitFrameworks(VRN::FrameworkWindow* window) {
  frame_ = nullptr;
  std::unique_ptr<GameListFrame> frame(new (std::nothrow) GameListFrame);
  // Width and height 0: the frame takes the client size with the first size
  // change.
  if (frame == nullptr || !frame->Create(PANEL_FRAME_NAME, 0, 0)) return 0;
  frame->SetShown(true);
  // Added, the frame belongs to the window's control tree.
  if (!window->AddChild(frame.get(), 0, 0)) return 0;
  frame_ = frame.release();
  return 1;
}
