/*
 * Loads the panel library with LoadLibraryA, looks up each export by name on every call, and sends
 * the data manager's operations to their table slots through CallSlot.
 */
#include "panel_host.h"

#include <gtest/gtest.h>

namespace {

template <typename Function>
Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

PanelLibrary::PanelLibrary(const std::string& path) : module_(::LoadLibraryA(path.c_str())) {
  // A failed load counts as a non-fatal failure because a constructor cannot return early; callers
  // check Module() afterwards.
  EXPECT_NE(nullptr, module_) << path << " does not load: error " << ::GetLastError();
}

PanelLibrary::~PanelLibrary() {
  if (module_ != nullptr) ::FreeLibrary(module_);
}

int PanelLibrary::ModelInit() { return Export<int (*)()>(module_, "PanelModelInit")(); }

// The returned wrapper holds whatever pointer the export gave, null included.
HostPanel PanelLibrary::InterfaceCreate() { return HostPanel(Export<void* (*)()>(module_, "PanelInterfaceCreate")()); }

int PanelLibrary::ModelExit() { return Export<int (*)()>(module_, "PanelModelExit")(); }

GameTreeRecord* FindTreeByArea(GameListManager* manager, int areaId) {
  return CallSlot<GameTreeRecord*>(manager, 4, areaId);
}

GameTreeRecord* FindTreeByKey(GameListManager* manager, const char* key) {
  return CallSlot<GameTreeRecord*>(manager, 5, key);
}

void SetManagerUserId(GameListManager* manager, int userId) { CallSlot<void>(manager, 2, userId); }
