// The part of the panel frame that carries the game trees: an engine
// control without a window of its own. When it joins the control tree it
// makes the main tree and a second (hidden) tree as children of the panel
// window, with their shared image list; it keeps the main tree at its own
// place in the panel window, and fills the trees for the panel interface.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>

#include "engine/control.h"
#include "treeview/gt_game_tree.h"

class GameListManager;

// View modes; nothing in the panel leaves the main tree's.
constexpr int VIEW_MAIN_TREE = 0x2034;
constexpr int VIEW_SECOND_TREE = 0x2035;

class GameTreePage : public VRN::Control {
 public:
  GameTreePage();
  ~GameTreePage() override;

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
  HIMAGELIST Images() const { return images_.get(); }

 protected:
  // Makes the image list (holding the panel icon) and both trees as
  // children of the panel window; the trees report to the panel window's
  // parent (the host's window) and use the module's data manager. The
  // second tree is hidden. False when the image list or a tree cannot be
  // made.
  bool OnCreate(int width, int height) override;
  // Places the main tree in the page's rectangle of the panel window,
  // leaving 17 pixels at the right for its scroll bar.
  void OnSizeChanged(int width, int height) override;
  // Shows the tree of the view mode, or hides both.
  void OnShow(bool shown) override;

 private:
  struct ImageListDestroyer {
    void operator()(HIMAGELIST list) const { ImageList_Destroy(list); }
  };

  // Declared first: the trees use it until they go.
  std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDestroyer> images_;
  GTGameTree mainTree_;
  GTGameTree secondTree_;
  int viewMode_ = VIEW_MAIN_TREE;
  GTGameTree::ItemRef mainRoot_{mainTree_};       // the main category tree's top item
  GTGameTree::ItemRef favoritesRoot_{mainTree_};  // the recently-played tree's top item
  GameListManager* manager_;
};
