// The object through which the host drives one panel: a table of 21
// operations in a fixed slot order (the host calls them by slot number),
// with the panel's engine framework embedded. The destructor comes after
// the 21 slots, so every slot stays where the host expects it.
#pragma once

#include <windows.h>

#include "shell/panel_framework.h"

class GameListManager;
class GameNode;
struct UserInfoBlock;

// The longest name slot 6 accepts.
constexpr int PANEL_NAME_MAX = 255;

class PanelInterface {
 public:
  PanelInterface();
  PanelInterface(const PanelInterface&) = delete;
  PanelInterface& operator=(const PanelInterface&) = delete;

  // Slots in the host's order. Every slot catches what the panel's code
  // throws and answers its failure value instead.

  // 0: destroys the window, the framework and the object.
  virtual void Release();
  // 1: makes the panel window as a child of parent, with workDir as the
  // engine working directory (null: the module's folder), and runs it.
  // Null when a window exists already or none could be made.
  virtual HWND CreatePanelWindow(int ignored1, HWND parent, int ignored2, const char* workDir);
  // 2: the window of slot 1, or null.
  virtual HWND PanelWindow();
  // 3: 1 when there was a window to destroy, else 0.
  virtual int DestroyPanelWindow(int ignored);
  // 4: moves and sizes the window without redrawing; 0 without a window.
  virtual int Move(int x, int y, int width, int height);
  // 5: shows (non-zero) or hides the window; the platform's previous
  // visibility.
  virtual int Show(int show);
  // 6: 1 when name was taken; a null, empty or over-long name is refused
  // with 0 and the old name stays.
  virtual int SetName(const char* name);
  // 7: the name, empty until set.
  virtual const char* Name();
  // 8 to 10: fixed answers the host expects.
  virtual int Reserved8();
  virtual int Reserved9(int ignored1, int ignored2);
  virtual int Reserved10(int ignored);
  // 11: loads the list at path, then the user's recently played games, and
  // shows both; 0 when the list cannot be loaded or there is no frame.
  virtual int LoadForUser(const char* path);
  // 12: empties the trees and the data manager (which saves the recently
  // played games).
  virtual void Clear();
  // 13: the data manager's LoadGameList.
  virtual int LoadList(const char* path);
  // 14: redraws both game trees now.
  virtual void RepaintTrees();
  // 15: the header's online count.
  virtual void SetOnlineCount(int count);
  // 16: a game was started from a tree; the recently-played branch follows.
  virtual void GameStarted(int gameId, int treeId);
  // 17: the data manager's LoadTree.
  virtual int LoadTree(int areaId, int subTreeId);
  // 18: keeps a copy of the host's user record in the frame.
  virtual void SetUserInfo(const UserInfoBlock* info);
  // 19: the data manager's LoadNodeGameIcon.
  virtual int LoadNodeGameIcon(GameNode* node);
  // 20: the data manager, whose operations the host calls directly.
  virtual GameListManager* Manager();

  virtual ~PanelInterface();

  // The panel window is gone (slot 0 or 3, a close, its parent destroyed):
  // the window and frame it held are forgotten.
  void OnWindowGone();

 private:
  PanelFramework framework_;
  HWND window_ = nullptr;
  char name_[PANEL_NAME_MAX + 1] = {};
};
