// The panel's engine framework: the engine calls its hooks when the panel
// window starts (load the skin, build the panel frame) and when it is asked
// to close.
#pragma once

#include "engine/framework.h"

class PanelFramework : public VRN::Framework {
 public:
  PanelFramework() = default;

  // Loads the skin resources (once per process).
  int LoadFrameworkResources(VRN::FrameworkWindow* window) override;
  // Repaints the whole window and keeps it hidden: the host shows it.
  int ShowOnStart(VRN::FrameworkWindow* window) override;
  // The base destroys a window that still exists.
  ~PanelFramework() override = default;
};
