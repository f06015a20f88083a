// The panel as a lobby host sees it: GameList.dll loaded from a lobby
// folder with LoadLibrary, its three exports found by name, the panel
// interface and the data manager driven through their virtual tables by
// slot number. Nothing of the panel is linked into the test program; the
// record layouts come from the panel's headers, as the host's do.
#pragma once

#include <windows.h>

#include <string>

#include "shell/user_info_block.h"

class GameListManager;
class GameNode;
class GameTreeRecord;

#ifdef _M_IX86
#define HOST_CALL __thiscall
#else
#define HOST_CALL
#endif

// Calls operation `slot` of the object's virtual table.
template <typename Result, typename... Args>
Result CallSlot(void* object, int slot, Args... args) {
  using Function = Result(HOST_CALL*)(void*, Args...);
  return reinterpret_cast<Function>((*static_cast<void* const* const*>(object))[slot])(object, args...);
}

// One panel interface, each slot by its number.
class HostPanel {
 public:
  explicit HostPanel(void* object) : object_(object) {}

  void* Object() const { return object_; }

  void Release() { CallSlot<void>(object_, 0); }
  HWND CreatePanelWindow(HWND parent, const char* workDir) {
    return CallSlot<HWND>(object_, 1, 0, parent, 0, workDir);
  }
  HWND Window() { return CallSlot<HWND>(object_, 2); }
  int DestroyPanelWindow() { return CallSlot<int>(object_, 3, 0); }
  int Move(int x, int y, int width, int height) { return CallSlot<int>(object_, 4, x, y, width, height); }
  int Show(int show) { return CallSlot<int>(object_, 5, show); }
  int SetName(const char* name) { return CallSlot<int>(object_, 6, name); }
  const char* Name() { return CallSlot<const char*>(object_, 7); }
  int Slot8() { return CallSlot<int>(object_, 8); }
  int Slot9(int a, int b) { return CallSlot<int>(object_, 9, a, b); }
  int Slot10(int a) { return CallSlot<int>(object_, 10, a); }
  int LoadForUser(const char* path) { return CallSlot<int>(object_, 11, path); }
  void Clear() { CallSlot<void>(object_, 12); }
  int LoadList(const char* path) { return CallSlot<int>(object_, 13, path); }
  void Repaint() { CallSlot<void>(object_, 14); }
  void SetOnlineCount(int count) { CallSlot<void>(object_, 15, count); }
  void GameStarted(int gameId, int treeId) { CallSlot<void>(object_, 16, gameId, treeId); }
  int LoadTree(int areaId, int subTreeId) { return CallSlot<int>(object_, 17, areaId, subTreeId); }
  void SetUserInfo(const UserInfoBlock* info) { CallSlot<void>(object_, 18, info); }
  int LoadNodeGameIcon(GameNode* node) { return CallSlot<int>(object_, 19, node); }
  GameListManager* Manager() { return CallSlot<GameListManager*>(object_, 20); }

 private:
  void* object_;
};

// GameList.dll loaded from a path, unloaded when the object goes.
class PanelLibrary {
 public:
  explicit PanelLibrary(const std::string& path);
  ~PanelLibrary();
  PanelLibrary(const PanelLibrary&) = delete;
  PanelLibrary& operator=(const PanelLibrary&) = delete;

  HMODULE Module() const { return module_; }
  int ModelInit();
  // A new interface; its object is null when the panel made none.
  HostPanel InterfaceCreate();
  int ModelExit();

 private:
  HMODULE module_;
};

// Operations of the data manager's table that the tests use.
GameTreeRecord* FindTreeByArea(GameListManager* manager, int areaId);
GameTreeRecord* FindTreeByKey(GameListManager* manager, const char* key);
void SetManagerUserId(GameListManager* manager, int userId);
