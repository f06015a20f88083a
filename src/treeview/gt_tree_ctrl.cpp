#include "treeview/gt_tree_ctrl.h"

#include <windowsx.h>

#include "wincore/gdi.h"
#include "wincore/module.h"

GTTreeCtrl::GTTreeCtrl()
    : handCursor_(::LoadCursor(nullptr, IDC_HAND)), arrowCursor_(::LoadCursor(nullptr, IDC_ARROW)) {}

bool GTTreeCtrl::Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
  HWND hwnd = ::CreateWindowExA(0, WC_TREEVIEWA, "", style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                wincore::CodeModule(), nullptr);
  if (hwnd == nullptr) return false;
  if (!Subclass(hwnd)) {
    ::DestroyWindow(hwnd);
    return false;
  }
  // The frame was measured before we took over: measure it again without
  // the border and scroll bars.
  ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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
    if (!view.GetItemRect(item, &row, false)) break;
    if (row.top >= clientRect_.bottom) break;  // this row and all after it are hidden
    DrawItem(surface, item);
  }
}

void GTTreeCtrl::DrawBackground(MemoryDC& dc) {
  wincore::Brush white(::CreateSolidBrush(RGB(255, 255, 255)));
  ::FillRect(dc, &clientRect_, white);
}

void GTTreeCtrl::DrawItem(MemoryDC&, HTREEITEM) {}

LRESULT GTTreeCtrl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 0;
    case WM_NCCALCSIZE:
      return 0;  // the client area is the whole window
    case WM_SIZE:
      OnSize(wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(wParam, lParam);
      return 0;
  }
  return DefaultProc(message, wParam, lParam);
}

void GTTreeCtrl::OnPaint() {
  wincore::PaintDC dc(Handle());
  Paint(dc);
}

void GTTreeCtrl::OnSize(WPARAM wParam, LPARAM lParam) {
  DefaultProc(WM_SIZE, wParam, lParam);
  ::GetClientRect(Handle(), &clientRect_);
}

void GTTreeCtrl::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  DefaultProc(WM_MOUSEMOVE, wParam, lParam);
  lastMouse_ = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  wincore::TreeView view = View();
  HTREEITEM hit = view.HitTest(lastMouse_);
  if (hit != hoverItem_) {
    hoverItem_ = hit;
    ::InvalidateRect(Handle(), nullptr, TRUE);
  }
  RECT label;
  bool overLabel = hoverItem_ != nullptr && view.GetItemRect(hoverItem_, &label, true) &&
                   ::PtInRect(&label, lastMouse_);
  ::SetCursor(overLabel ? handCursor_ : arrowCursor_);
}
