// The part of the panel frame that carries the game trees: it makes the
// main tree and a second (hidden) tree as children of the panel window,
// gives them their shared image list, places them at the page's place in
// the panel window, and fills them for the panel interface.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "treeview/gt_game_tree.h"

class GameListManager;

// View modes; nothing in the panel leaves the main tree's.
constexpr int VIEW_MAIN_TREE = 0x2034;
constexpr int VIEW_SECOND_TREE = 0x2035;

class GameTreePage {
 public:
  GameTreePage();
  ~GameTreePage();
  GameTreePage(const GameTreePage&) = delete;
  GameTreePage& operator=(const GameTreePage&) = delete;

  // Makes the image list (holding the panel icon) and both trees as
  // children of panelWindow; the trees report to panelWindow's parent (the
  // host's window) and use the module's data manager. The second tree is
  // hidden. False when the image list or a tree cannot be made.
  bool CreateTrees(HWND panelWindow);
  // Places the main tree in the page's rectangle (x, y, width, height) of
  // the panel window, leaving 17 pixels at the right for its scroll bar.
  void Layout(int x, int y, int width, int height);
  // Shows the tree of the view mode, or hides both.
  void Show(bool shown);

  // Inserts the main category tree unless mainTreeSwitch (the 32-bit value
  // at byte 292 of the host's user record) is negative; then shows both
  // trees from the top.
  void ShowList(int32_t mainTreeSwitch);
  // Replaces the recently-played branch of the main tree with the current
  // one, opened.
  void RebuildFavorites();
  // Removes every item of both trees.
  void Clear();

  GTGameTree& MainTree() { return mainTree_; }
  GTGameTree& SecondTree() { return secondTree_; }
  int ViewMode() const { return viewMode_; }
  HIMAGELIST Images() const { return images_; }

 private:
  HIMAGELIST images_ = nullptr;  // declared first: the trees use it until they go
  GTGameTree mainTree_;
  GTGameTree secondTree_;
  int viewMode_ = VIEW_MAIN_TREE;
  GTGameTree::ItemRef mainRoot_{mainTree_};       // the main category tree's top item
  GTGameTree::ItemRef favoritesRoot_{mainTree_};  // the recently-played tree's top item
  GameListManager* manager_;
};
