// The panel's engine application: started when the host initialises the
// module and released when it shuts the module down.
#pragma once

#include "engine/engine_app.h"

class PanelApp : public VRN::EngineApp {
 public:
  // The module's one application object, made when the module is loaded.
  static PanelApp& Instance();

  ~PanelApp() override = default;
  // The panel has no global resources of its own to make at start-up.
  int InitGlobalResources() override;
};
