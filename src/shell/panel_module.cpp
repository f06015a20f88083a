#include "shell/panel_module.h"

#include <string>

#include "engine/paths.h"
#include "shell/area_config.h"
#include "shell/panel_app.h"
#include "skin/skin_image_registry.h"
#include "treeview/drop_shadow.h"
#include "wincore/module.h"

namespace {

constexpr const char* kNetworkLibrary = "Wirehub.dll";

// A name relative to the module's folder ("..\AppConfig.xml" is the file in
// the folder above the panel's); empty when the result does not fit a path.
std::string ModuleRelativePath(HINSTANCE module, const char* name) {
  char folder[VRN::PATH_BUFFER_SIZE] = "";
  VRN::GetModuleDir(module, folder, sizeof folder);
  if (folder[0] == '\0') return std::string();
  char path[VRN::PATH_BUFFER_SIZE] = "";
  return VRN::CombinePath(name, folder, path, sizeof path) != nullptr ? path : std::string();
}

// The lobby loads its network library before its panels; the panel only
// checks that it is there.
bool NetworkLibraryLoaded() { return ::GetModuleHandleA(kNetworkLibrary) != nullptr; }

}  // namespace

WNDPROC& PreviousPanelWindowProc() {
  static WNDPROC previous = nullptr;
  return previous;
}

int InitPanelModule() {
  HINSTANCE module = wincore::CodeModule();
  DropShadow::Initialize(module);
  AreaConfig::Instance().Load(ModuleRelativePath(module, "..\\AppConfig.xml").c_str());
  SkinImageRegistry& images = SkinImageRegistry::Instance();
  images.LoadAtlas(ModuleRelativePath(module, "..\\Skins\\theme\\GameList\\TreeView.xml").c_str());
  images.LoadAtlas(ModuleRelativePath(module, "..\\Skins\\theme\\GameRoom\\TipBackground.xml").c_str());
  if (!NetworkLibraryLoaded()) {
    ::MessageBoxA(::GetActiveWindow(), "加载网络通讯库失败!", "GameList", MB_OK);
    return 0;
  }
  VRN::EngineConfig config;
  config.Init();
  config.flags |= VRN::ENGINE_NO_LOG_FILE;
  config.name = "GameList";
  PanelApp::Instance().Startup(module, config, nullptr);
  return 1;
}

int ExitPanelModule() {
  PanelApp::Instance().Release(nullptr);
  SkinImageRegistry::Instance().ClearAll();
  return 1;
}
