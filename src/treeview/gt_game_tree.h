// The panel's main control: a skinned, owner-drawn tree of game categories,
// games, zones, rooms and web links. Rows are painted by the renderer of
// their node's kind; clicks, double clicks, right clicks and the row menu's
// help command go to the host window as WM_GAMETREE_NOTIFY. The tree does
// not own the game list: its items point to the data manager's nodes, and
// it asks the manager for sub-trees when a row needs them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "treeview/gt_scroll_bar.h"
#include "treeview/gt_skin_menu.h"
#include "treeview/gt_tree_ctrl.h"
#include "treeview/item_renderers.h"
#include "wincore/gdi.h"

class GameListManager;
class GameNode;
class SkinFrame;

// The command of the row menu's one item, "查看游戏帮助".
constexpr UINT ID_GAME_HELP = 0x2261;

class GTGameTree : public GTTreeCtrl {
 public:
  GTGameTree();
  ~GTGameTree() override;

  // The scroll bar's width, taken from the tree's parent's room at its right.
  static constexpr int kScrollBarWidth = 17;
  // The scroll bar's control id.
  static constexpr UINT kScrollBarId = 0xFFFF;

  // The window that receives WM_GAMETREE_NOTIFY; none at first.
  void SetNotifyWindow(HWND window) { notifyWindow_ = window; }
  // The manager that supplies sub-trees; none at first.
  void SetDataManager(GameListManager* manager) { manager_ = manager; }

  // Shows the first row and repaints the tree and its scroll bar.
  void ScrollToTop();
  // Places the scroll bar against the tree's right edge, as high as the tree.
  void RepositionScrollBar();
  // Deletes every child item of item.
  void DeleteChildren(HTREEITEM item);

  const GTScrollBar& ScrollBar() const { return scrollBar_; }
  const GTSkinMenu& Menu() const { return menu_; }
  // The frame the row menu's background is painted with.
  const SkinFrame* MenuBackground() const { return menuBackground_.get(); }

 protected:
  // Paints the row with the renderer of its node's kind; the odd flag is
  // the row's position in the client area (row top / item height). A row
  // without node, or of a kind without renderer, keeps the background.
  void DrawItem(MemoryDC& dc, HTREEITEM item) override;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
  void OnLButtonDown();
  void OnLButtonDblClk();
  void OnRButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
  void OnShowWindow(bool shown);
  void OnDestroy();
  LRESULT OnGameHelp();
  // The tree's own notifications, sent back to it by its parent.
  void OnNotify(const NMHDR* header);
  // On a branch's first expansion: the game bitmaps of its games.
  void OnItemExpanded(HTREEITEM item);

  // Loads the node's sub-tree from the manager and inserts it under item.
  void LoadSubTree(HTREEITEM item, GameNode& node);
  // Loads the bitmaps of node's games into them and inserts node's
  // children again under item.
  void LoadGameBitmaps(HTREEITEM item, GameNode& node);
  // Inserts the temporary loading row under item, opens item, paints the
  // tree at once and draws the loading text over the row; returns the row.
  HTREEITEM ShowLoadingRow(HTREEITEM item);
  void DrawLoadingText(HTREEITEM row);
  void RefreshScrollBar();

  GameNode* NodeOf(HTREEITEM item) const;
  LRESULT Notify(int32_t code, GameNode* node, int32_t flag);

  GTScrollBar scrollBar_;  // a sibling: a child of the tree's parent
  GTSkinMenu menu_;        // the row menu, owned by the tree's window
  HWND notifyWindow_ = nullptr;
  std::unique_ptr<SkinFrame> menuBackground_;
  ItemRendererSet renderers_;
  GameListManager* manager_ = nullptr;
  GameNode* menuNode_ = nullptr;  // the node the row menu was opened for
  ItemRef menuItem_{*this};       // the row the menu was opened on
  wincore::Font font_;            // the renderers' normal font, for measuring labels
};
