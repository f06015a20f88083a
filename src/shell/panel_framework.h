// The panel's engine framework: the engine calls its hooks when the panel
// window starts (load the skin, build the panel frame) and when it is asked
// to close.
#pragma once

#include "engine/framework.h"

class GameListFrame;

class PanelFramework : public VRN::Framework {
 public:
  PanelFramework() = default;

  // Loads the skin resources (once per process).
  int LoadFrameworkResources(VRN::FrameworkWindow* window) override;
  // Builds the panel frame into the window.
  int InitFrameworks(VRN::FrameworkWindow* window) override;
  // Repaints the whole window and keeps it hidden: the host shows it.
  int ShowOnStart(VRN::FrameworkWindow* window) override;
  // The base destroys a window that still exists.
  ~PanelFramework() override = default;

  // The panel frame of the window, owned by the window's control tree;
  // null before InitFrameworks and once the window is gone.
  GameListFrame* Frame() const { return frame_; }
  // The window and its frame are gone.
  void ForgetFrame() { frame_ = nullptr; }

 private:
  GameListFrame* frame_ = nullptr;
};
