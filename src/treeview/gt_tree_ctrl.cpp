/*
 * Takes over a system tree view and does all of its painting. Paint draws the background and then
 * each visible row into one memory surface through the DrawBackground and DrawItem hooks, stopping
 * at the first row below the client area. clientRect_ is read at Create and again after every
 * WM_SIZE. Mouse moves keep hoverItem_ and the cursor current. Every ItemRef, hoverItem_ included,
 * registers in watched_, so item deletions and window destruction null the handles it holds.
 */
#include "treeview/gt_tree_ctrl.h"

#include <windowsx.h>

#include <algorithm>

#include "wincore/gdi.h"

GTTreeCtrl::GTTreeCtrl()
    : handCursor_(::LoadCursor(nullptr, IDC_HAND)), arrowCursor_(::LoadCursor(nullptr, IDC_ARROW)) {}

bool GTTreeCtrl::Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
  // Attached from the first message on, so the frame is measured without
  // border and scroll bars and subclasses see WM_CREATE.
  HWND hwnd = CreateSubclassed(WC_TREEVIEWA, 0, "", style, rect, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
  if (hwnd == nullptr) return false;
  ::GetClientRect(hwnd, &clientRect_);
  return true;
}

void GTTreeCtrl::Paint(HDC dc) {
  MemoryDC surface(dc, true);
  DrawBackground(surface);
  wincore::TreeView view = View();
  for (HTREEITEM item = view.GetFirstVisibleItem(); item != nullptr;
       item = view.GetNextVisibleItem(item)) {
    RECT row;
    // A row the view cannot measure ends the loop, as does one starting below the client area.
    if (!view.GetItemRect(item, &row, false)) break;
    if (row.top >= clientRect_.bottom) break;  // this row and all after it are hidden
    DrawItem(surface, item);
  }
}

void GTTreeCtrl::DrawBackground(MemoryDC& dc) {
  wincore::Brush white(::CreateSolidBrush(RGB(255, 255, 255)));
  ::FillRect(dc, &clientRect_, white);
}

// Draws nothing here; rows appear only through an override.
void GTTreeCtrl::DrawItem(MemoryDC&, HTREEITEM) {}

LRESULT GTTreeCtrl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 0;
    case WM_NCCALCSIZE:
      // Skips DefaultProc, so the window rect is the client area and no border or scroll bar space
      // is kept.
      return 0;  // the client area is the whole window
    case WM_SIZE:
      OnSize(wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(wParam, lParam);
      return 0;
    case TVM_DELETEITEM:
      // Runs before DefaultProc deletes the item, while GetParentItem can still walk up from the
      // watched handles.
      OnDeletingItem(reinterpret_cast<HTREEITEM>(lParam));
      break;
    case WM_DESTROY:
      OnDeletingItem(TVI_ROOT);  // the tree view deletes every item as it goes
      break;
  }
  return DefaultProc(message, wParam, lParam);
}

void GTTreeCtrl::OnDeletingItem(HTREEITEM deleted) {
  wincore::TreeView view = View();
  for (ItemRef* ref : watched_) {
    if (ref->item_ == nullptr) continue;
    bool gone = deleted == TVI_ROOT || deleted == nullptr;
    // Example: a ref to C under B under A is nulled when B is deleted (C, then B matches). A
    // sibling's deletion walks up to null and keeps it.
    for (HTREEITEM h = ref->item_; !gone && h != nullptr; h = view.GetParentItem(h)) gone = h == deleted;
    if (gone) ref->item_ = nullptr;
  }
}

void GTTreeCtrl::OnPaint() {
  wincore::PaintDC dc(Handle());
  Paint(dc);
}

void GTTreeCtrl::OnSize(WPARAM wParam, LPARAM lParam) {
  // The tree view handles the resize first; then the new size is cached for painting.
  DefaultProc(WM_SIZE, wParam, lParam);
  ::GetClientRect(Handle(), &clientRect_);
}

void GTTreeCtrl::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  DefaultProc(WM_MOUSEMOVE, wParam, lParam);
  lastMouse_ = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  wincore::TreeView view = View();
  HTREEITEM hit = view.HitTest(lastMouse_);
  // Any change repaints, including to null over empty space; the hover item is not cleared when
  // the mouse leaves.
  if (hit != hoverItem_.Get()) {
    hoverItem_.Reset(hit);
    ::InvalidateRect(Handle(), nullptr, TRUE);
  }
  RECT label;
  // GetItemRect with true measures only the label text, so the hand shows over text and not over
  // the rest of the row.
  bool overLabel = hoverItem_.Get() != nullptr && view.GetItemRect(hoverItem_.Get(), &label, true) &&
                   ::PtInRect(&label, lastMouse_);
  ::SetCursor(overLabel ? handCursor_ : arrowCursor_);
}

GTTreeCtrl::ItemRef::ItemRef(GTTreeCtrl& tree, HTREEITEM item) : tree_(tree), item_(item) {
  // watched_ is declared before hoverItem_, so it exists for the whole life of the member ref.
  tree_.watched_.push_back(this);
}

GTTreeCtrl::ItemRef::~ItemRef() {
  auto& watched = tree_.watched_;
  // The constructor added this ref, so find always locates it.
  watched.erase(std::find(watched.begin(), watched.end(), this));
}
