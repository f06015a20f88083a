// The panel's game tree: the owner-drawn tree control whose rows are
// painted by the renderer of each row's node kind.
#pragma once

#include "treeview/gt_tree_ctrl.h"
#include "treeview/item_renderers.h"

class GTGameTree : public GTTreeCtrl {
 protected:
  // Paints the row with the renderer of its node's kind; the odd flag is
  // the row's position in the client area (row top / item height). A row
  // without node, or of a kind without renderer, keeps the background.
  void DrawItem(MemoryDC& dc, HTREEITEM item) override;

 private:
  ItemRendererSet renderers_;
};
