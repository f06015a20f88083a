#include "treeview/gt_game_tree.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "gamelist/game_list_manager.h"
#include "gamelist/game_node.h"
#include "gamelist/node_icons.h"
#include "resource_ids.h"
#include "skin/skin_image_registry.h"
#include "treeview/game_tree_notify.h"
#include "treeview/skin_frame.h"

namespace {

constexpr const char* kLoadingText = "正在加载游戏列表...";
constexpr const char* kWebComRoom = "WebComRoom";
constexpr const char* kGameHelpText = "查看游戏帮助";
// The loading text starts this far left of the temporary row's label.
constexpr int kLoadingTextShift = 20;
// The row menu's background, in the frame's slot order.
const char* const kMenuBackgroundImages[SkinFrame::kSlotCount] = {
    "TipBackground.TopLeft",    "TipBackground.Top",    "TipBackground.TopRight",
    "TipBackground.Left",       "TipBackground.Center", "TipBackground.Right",
    "TipBackground.BottomLeft", "TipBackground.Bottom", "TipBackground.BottomRight",
};

// The wait cursor for as long as the object lives.
class WaitCursor {
 public:
  WaitCursor() : previous_(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { ::SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

const GameRecord* GameOf(const GameNode* node) {
  if (node->kind != NODE_GAME || node->content == nullptr || node->content->recordKind != NODE_GAME) {
    return nullptr;
  }
  return static_cast<const GameRecord*>(node->content);
}

// The row menu's background from the nine "TipBackground" images.
std::unique_ptr<SkinFrame> MakeMenuBackground() {
  const SkinImage* images[SkinFrame::kSlotCount];
  for (int slot = 0; slot < SkinFrame::kSlotCount; ++slot) {
    images[slot] = SkinImageRegistry::Instance().FindImage(kMenuBackgroundImages[slot]);
  }
  auto frame = std::make_unique<SkinFrame>();
  frame->SetImages(images);
  frame->SetType(SkinFrame::kNineWithCenter);
  return frame;
}

}  // namespace

GTGameTree::GTGameTree() : font_(CreateLabelFont(FW_NORMAL)) {}

GTGameTree::~GTGameTree() {
  // Destroyed while the whole object still handles its messages.
  Destroy();
}

void GTGameTree::ScrollToTop() {
  ::SendMessageA(Handle(), WM_VSCROLL, SB_TOP, 0);
  ::InvalidateRect(Handle(), nullptr, TRUE);
  RefreshScrollBar();
}

void GTGameTree::RepositionScrollBar() {
  if (!scrollBar_.IsAlive()) return;
  RECT rect;
  ::GetWindowRect(Handle(), &rect);
  ::MapWindowPoints(nullptr, ::GetParent(Handle()), reinterpret_cast<POINT*>(&rect), 2);
  ::MoveWindow(scrollBar_, rect.right, rect.top, kScrollBarWidth, rect.bottom - rect.top, TRUE);
  scrollBar_.Refresh(true);
}

void GTGameTree::RefreshScrollBar() {
  if (scrollBar_.IsAlive()) scrollBar_.Refresh(true);
}

void GTGameTree::DeleteChildren(HTREEITEM item) {
  wincore::TreeView view = View();
  for (HTREEITEM child = view.GetChildItem(item); child != nullptr; child = view.GetChildItem(item)) {
    if (!view.DeleteItem(child)) break;
  }
}

void GTGameTree::DrawItem(MemoryDC& dc, HTREEITEM item) {
  wincore::TreeView view = View();
  GameNode* node = NodeOf(item);
  RECT row;
  if (node == nullptr || !view.GetItemRect(item, &row, false)) return;
  ItemRenderer* renderer = renderers_.Lookup(node->kind);
  if (renderer == nullptr) return;
  int height = view.GetItemHeight();
  renderer->Paint(dc, item, *this, height > 0 && (row.top / height) % 2 != 0);
}

LRESULT GTGameTree::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(wParam, lParam);
    case WM_LBUTTONDOWN:
      OnLButtonDown();
      return 0;
    case WM_LBUTTONUP:
      RefreshScrollBar();
      break;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk();
      break;
    case WM_RBUTTONDOWN:
      OnRButtonDown(wParam, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      return OnMouseWheel(wParam, lParam);
    case WM_SIZE:
      RepositionScrollBar();
      break;
    case WM_SHOWWINDOW:
      OnShowWindow(wParam != FALSE);
      break;
    case WM_SETCURSOR:
      return TRUE;  // the mouse-move handler sets the cursor
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == ID_GAME_HELP) return OnGameHelp();
      break;
    case WM_NOTIFY:
      OnNotify(reinterpret_cast<const NMHDR*>(lParam));
      break;
  }
  return GTTreeCtrl::HandleMessage(message, wParam, lParam);
}

LRESULT GTGameTree::OnCreate(WPARAM wParam, LPARAM lParam) {
  RECT empty = {};
  scrollBar_.Create(WS_CHILD | WS_VISIBLE | WS_GROUP, empty, Handle(), ::GetParent(Handle()),
                    GTScrollBar::kVertical, kScrollBarId);
  menuBackground_ = MakeMenuBackground();
  menu_.Create(Handle());
  menu_.SetBackground(menuBackground_.get());
  menu_.AddItem(ID_GAME_HELP, kGameHelpText, -1, false, 0);
  LRESULT result = GTTreeCtrl::HandleMessage(WM_CREATE, wParam, lParam);
  // Labels are measured in the font the renderers draw them in.
  if (result != -1) ::SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  return result;
}

// A single click selects the row and opens or closes it; the tree view's own
// click handling never runs.
void GTGameTree::OnLButtonDown() {
  ItemRef item(*this, HoverItem());
  if (item.Get() == nullptr) return;
  wincore::TreeView view = View();
  view.SelectItem(item.Get());
  GameNode* node = NodeOf(item.Get());
  if (node != nullptr && manager_ != nullptr && node->hasSubTree && !node->subTreeLoaded) {
    LoadSubTree(item.Get(), *node);
  }
  bool wasExpanded = (view.GetItemState(item.Get(), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  Notify(GTN_CLICK, node, wasExpanded ? 0 : 1);
  // The host may have rebuilt the tree meanwhile.
  if (item.Get() != nullptr && view.GetChildItem(item.Get()) != nullptr) {
    view.Expand(item.Get(), TVE_TOGGLE);
    ::InvalidateRect(Handle(), nullptr, TRUE);
  }
  ::SetFocus(Handle());
  RefreshScrollBar();
}

void GTGameTree::LoadSubTree(HTREEITEM item, GameNode& node) {
  WaitCursor wait;
  wincore::TreeView view = View();
  HTREEITEM loading = ShowLoadingRow(item);
  int areaId = node.areaId != -1 ? node.areaId : node.owner->areaId;
  manager_->LoadTree(areaId, node.id);
  view.DeleteItem(loading);
  if (GameTreeRecord* subTree = manager_->FindSubTree(node.id)) {
    subTree->AttachTo(&node);
    node.InsertChildren(Handle(), item, NODE_ROOM, 1);
    node.subTreeLoaded = 1;
  }
  view.Expand(item, TVE_COLLAPSE);
  // Without children (nothing was supplied) the tree view keeps the item
  // marked open; it is closed, and the click reports it so.
  if (view.GetChildItem(item) == nullptr) view.SetItemState(item, 0, TVIS_EXPANDED);
}

// The view is put back where it was, whatever the host did with the rows.
void GTGameTree::OnLButtonDblClk() {
  if (HoverItem() == nullptr) return;
  int position = ::GetScrollPos(Handle(), SB_VERT);
  Notify(GTN_DBLCLK, NodeOf(HoverItem()), 0);
  ::SendMessageA(Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
  RefreshScrollBar();
}

// The right button never changes the selection; games and zones get the
// row menu, a zone's naming its game.
void GTGameTree::OnRButtonDown(WPARAM wParam, LPARAM lParam) {
  ItemRef item(*this, HoverItem());
  if (item.Get() == nullptr) return;
  Notify(GTN_RCLICK, NodeOf(item.Get()), 0);
  RefreshScrollBar();
  GameNode* node = NodeOf(item.Get());
  if (node == nullptr || (node->kind != NODE_GAME && node->kind != NODE_ZONE)) return;
  // The tree view's own handling returns when the button comes up.
  GTTreeCtrl::HandleMessage(WM_RBUTTONDOWN, wParam, lParam);
  if (item.Get() == nullptr) return;
  POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ClientToScreen(Handle(), &point);
  menuNode_ = node->kind == NODE_GAME ? node : node->parent;
  menuItem_.Reset(item.Get());
  menu_.PopUp(point.x, point.y);
}

LRESULT GTGameTree::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
  GTTreeCtrl::HandleMessage(WM_MOUSEWHEEL, wParam, lParam);
  RefreshScrollBar();
  ::InvalidateRect(Handle(), nullptr, TRUE);
  return TRUE;
}

void GTGameTree::OnShowWindow(bool shown) {
  if (!scrollBar_.IsAlive()) return;
  ::ShowWindow(scrollBar_, shown ? SW_SHOW : SW_HIDE);
  if (shown) RepositionScrollBar();
}

void GTGameTree::OnDestroy() { menu_.Destroy(); }

// The row the menu was opened on may have gone since (the host rebuilt the
// list): then its node may be gone too, and nothing is reported.
LRESULT GTGameTree::OnGameHelp() {
  if (menuNode_ == nullptr || menuItem_.Get() == nullptr) return 0;
  return Notify(GTN_GAMEHELP, menuNode_, 0);
}

void GTGameTree::OnNotify(const NMHDR* header) {
  if (header == nullptr || header->hwndFrom != Handle()) return;
  if (header->code == TVN_ITEMEXPANDEDA || header->code == TVN_ITEMEXPANDEDW) {
    // The item part of the record is the same in both character sets.
    OnItemExpanded(reinterpret_cast<const NMTREEVIEWA*>(header)->itemNew.hItem);
  }
}

void GTGameTree::OnItemExpanded(HTREEITEM item) {
  GameNode* node = NodeOf(item);
  if (node == nullptr || (node->kind != NODE_BRANCH && node->kind != NODE_ROOT)) return;
  if (node->children.empty() || node->gameIconsLoaded) return;
  bool hasGames = std::any_of(node->children.begin(), node->children.end(),
                              [](const GameNode* child) { return child->kind == NODE_GAME; });
  if (hasGames) LoadGameBitmaps(item, *node);
}

void GTGameTree::LoadGameBitmaps(HTREEITEM item, GameNode& node) {
  node.gameIconsLoaded = 1;
  DeleteChildren(item);
  HTREEITEM loading = ShowLoadingRow(item);
  for (GameNode* child : node.children) {
    const GameRecord* game = GameOf(child);
    if (game == nullptr) continue;
    HBITMAP bitmap = std::strcmp(game->comroom.c_str(), kWebComRoom) != 0
                         ? LoadBitmapFile(GameBitmapPath(game->keyword.c_str()))
                         : LoadModuleBitmap(IDB_WEB);
    if (bitmap != nullptr) child->icon = bitmap;
  }
  View().DeleteItem(loading);
  node.InsertChildren(Handle(), item, NODE_GAME, 1);
}

HTREEITEM GTGameTree::ShowLoadingRow(HTREEITEM item) {
  wincore::TreeView view = View();
  TVINSERTSTRUCTA insert = {};
  insert.hParent = item;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<char*>(kLoadingText);
  HTREEITEM row = view.InsertItem(insert);
  view.Expand(item, TVE_EXPAND);
  {
    wincore::ClientDC dc(Handle());
    Paint(dc);
  }
  DrawLoadingText(row);
  return row;
}

void GTGameTree::DrawLoadingText(HTREEITEM row) {
  RECT rect;
  if (row == nullptr || !View().GetItemRect(row, &rect, true)) return;
  wincore::ClientDC dc(Handle());
  auto font = reinterpret_cast<HFONT>(::SendMessageA(Handle(), WM_GETFONT, 0, 0));
  wincore::SelectScope selectFont(dc, font);
  SIZE text = {};
  ::GetTextExtentPoint32A(dc, kLoadingText, static_cast<int>(std::strlen(kLoadingText)), &text);
  rect.left -= kLoadingTextShift;
  rect.top += (rect.bottom - rect.top - text.cy) / 2;
  ::DrawTextA(dc, kLoadingText, -1, &rect, DT_CENTER);
}

GameNode* GTGameTree::NodeOf(HTREEITEM item) const {
  return item != nullptr ? reinterpret_cast<GameNode*>(View().GetItemData(item)) : nullptr;
}

LRESULT GTGameTree::Notify(int32_t code, GameNode* node, int32_t flag) {
  return SendGameTreeNotify(notifyWindow_, Handle(), code, node, flag);
}
