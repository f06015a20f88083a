#include "treeview/gt_game_tree.h"

#include "gamelist/game_node.h"

void GTGameTree::DrawItem(MemoryDC& dc, HTREEITEM item) {
  wincore::TreeView view = View();
  auto* node = reinterpret_cast<GameNode*>(view.GetItemData(item));
  RECT row;
  if (node == nullptr || !view.GetItemRect(item, &row, false)) return;
  ItemRenderer* renderer = renderers_.Lookup(node->kind);
  if (renderer == nullptr) return;
  int height = view.GetItemHeight();
  renderer->Paint(dc, item, *this, height > 0 && (row.top / height) % 2 != 0);
}
