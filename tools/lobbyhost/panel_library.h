// Loading the panel the way a lobby does: the network library first, then
// Panels\GameList.dll from the lobby folder, then its exports; and the
// panel interface it hands out, driven by slot number.
#pragma once

#include <windows.h>

#include <string>

#include "panel_contract.h"

class PanelInterfaceRef;

class PanelLibrary {
 public:
  PanelLibrary() = default;
  ~PanelLibrary();
  PanelLibrary(const PanelLibrary&) = delete;
  PanelLibrary& operator=(const PanelLibrary&) = delete;

  // Loads LOBBY\Wirehub.dll (its absence is the panel's to report) and
  // LOBBY\Panels\GameList.dll with its three exports. False, with the
  // reason in `error` (UTF-8), when the panel cannot be loaded.
  bool Load(const std::string& lobby, std::string* error);
  bool NetworkLibraryLoaded() const { return wirehub_ != nullptr; }

  // PanelModelInit; PanelModelExit runs when the library goes.
  bool Init();
  // PanelInterfaceCreate: null when the panel could not make one.
  void* CreateInterface();

 private:
  template <typename Function>
  Function Export(const char* name) const {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(panel_, name)));
  }

  HMODULE wirehub_ = nullptr;
  HMODULE panel_ = nullptr;
  panel::InitFunction init_ = nullptr;
  panel::CreateFunction create_ = nullptr;
  panel::ExitFunction exit_ = nullptr;
  bool initCalled_ = false;
};

// One panel interface; released (slot 0) when the object goes.
class PanelInterfaceRef {
 public:
  explicit PanelInterfaceRef(void* object) : object_(object) {}
  ~PanelInterfaceRef();
  PanelInterfaceRef(const PanelInterfaceRef&) = delete;
  PanelInterfaceRef& operator=(const PanelInterfaceRef&) = delete;

  HWND CreateWindowIn(HWND parent, const char* workDir);
  bool DestroyWindow();
  void Move(int x, int y, int width, int height);
  void Show(bool visible);
  bool LoadForUser(const char* listPath);
  void Clear();
  void SetOnlineCount(int count);
  void GameStarted(int gameId, int treeId);
  void SetUserInfo(const panel::UserInfoBlock& block);

  // The data manager's operations.
  void SetUserId(int userId);
  std::string WebUrl(int type);  // GBK, empty when the list has none

 private:
  void* Manager();

  void* object_;
};
