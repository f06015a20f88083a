/*
 * Acts on the panel's window with synthetic mouse messages. Run either picks the calling thread's
 * open popup menu, or finds the first visible tree-view under the panel window. For a wheel action
 * it sends the wheel message straight away; for row actions it finds the row by its exact text
 * among the rows on screen. Messages go through SendMessageA, so each one is handled before the
 * next is sent; the only exception is the posted right-button release. Every failure leaves a
 * message in `error` and returns false.
 */
#include "row_actions.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

LPARAM PointParam(POINT point) { return MAKELPARAM(point.x, point.y); }

bool HasClass(HWND window, const char* name) {
  // Class names longer than the 64-byte buffer are truncated, so they never match.
  char className[64] = "";
  GetClassNameA(window, className, sizeof className);
  return lstrcmpiA(className, name) == 0;
}

// A window search: the first visible window of a class.
struct Search {
  const char* className;
  HWND found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (!IsWindowVisible(window) || !HasClass(window, search->className)) return TRUE;
  search->found = window;
  // Returning FALSE ends the enumeration, so the first match in enumeration order wins.
  return FALSE;
}

// The visible popup menu of this thread, if one is open.
HWND OpenMenu() {
  Search search = {"GTSkinMenu", nullptr};
  // Only top-level windows of the calling thread are searched, so the menu must belong to this
  // thread.
  EnumThreadWindows(GetCurrentThreadId(), FindVisible, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void Click(HWND tree, POINT at) {
  SendMessageA(tree, WM_MOUSEMOVE, 0, PointParam(at));
  SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(at));
  SendMessageA(tree, WM_LBUTTONUP, 0, PointParam(at));
}

void DoubleClick(HWND tree, POINT at) {
  Click(tree, at);
  // This follows the order a real double click arrives in: down, up, double-click, up.
  SendMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(at));
  SendMessageA(tree, WM_LBUTTONUP, 0, PointParam(at));
}

// The tree view's own right-button handling waits for the button to come
// up, so the release is queued before the press is sent.
void RightClick(HWND tree, POINT at) {
  SendMessageA(tree, WM_MOUSEMOVE, 0, PointParam(at));
  PostMessageA(tree, WM_RBUTTONUP, 0, PointParam(at));
  SendMessageA(tree, WM_RBUTTONDOWN, MK_RBUTTON, PointParam(at));
}

void Wheel(HWND tree, int notches) {
  RECT rect;
  GetWindowRect(tree, &rect);
  // WM_MOUSEWHEEL carries screen coordinates, so the window rectangle is used rather than the
  // client rectangle.
  POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  // A positive delta scrolls up, so the sign is flipped: notches 2 sends -240 and scrolls down.
  SendMessageA(tree, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(-notches * WHEEL_DELTA)),
               PointParam(centre));
}

}  // namespace

bool RowActor::Run(const HostAction& action, std::string* error) const {
  // A menu action needs no tree, so it is checked first.
  if (action.kind == ActionKind::Menu) {
    HWND menu = OpenMenu();
    if (menu == nullptr) {
      *error = "menu: no popup menu is open";
      return false;
    }
    ChooseMenuItem(menu);
    return true;
  }
  HWND tree = VisibleTree();
  if (tree == nullptr) {
    *error = action.text + ": the panel shows no game tree";
    return false;
  }
  if (action.kind == ActionKind::Wheel) {
    Wheel(tree, action.notches);
    return true;
  }
  POINT at;
  if (!FindRow(tree, action.label, &at)) {
    *error = action.text + ": no row shows this label";
    return false;
  }
  switch (action.kind) {
    case ActionKind::Click: Click(tree, at); break;
    case ActionKind::DoubleClick: DoubleClick(tree, at); break;
    // Every kind other than Menu, Wheel, Click and DoubleClick ends here as a right click.
    default: RightClick(tree, at); break;
  }
  return true;
}

HWND RowActor::VisibleTree() const {
  Search search = {WC_TREEVIEWA, nullptr};
  EnumChildWindows(panelWindow_, FindVisible, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool RowActor::FindRow(HWND tree, const std::string& label, POINT* point) const {
  RECT client;
  GetClientRect(tree, &client);
  // Walks the expanded rows downward, starting from the topmost row in the scrolled view.
  auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
  for (; item != nullptr;
       item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE,
                                                       reinterpret_cast<LPARAM>(item)))) {
    RECT row;
    std::memcpy(&row, &item, sizeof item);  // the item goes in, the rectangle comes out
    // With wParam TRUE the rectangle covers the item's text only, not the full row.
    if (!SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row))) continue;
    // Rows come in display order, so once one starts below the client area, none after it can be
    // shown.
    if (row.top >= client.bottom) break;  // below the shown part
    std::vector<char> text(512);
    TVITEMA query = {};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = text.data();
    query.cchTextMax = static_cast<int>(text.size());
    // The comparison is exact and case-sensitive; item text is read into at most 511 characters.
    if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&query)) || label != text.data()) continue;
    // A row lying wholly above the client area is skipped.
    if (row.bottom <= client.top) continue;
    // The middle of the label, kept inside the tree.
    point->x = (row.left + std::min(row.right, client.right)) / 2;
    // Example: a row at left 30, right 300, top 40, bottom 62 in a tree 260 wide gives x =
    // (30+260)/2 = 145 and y = (40+62)/2 = 51.
    point->y = (std::max(row.top, client.top) + std::min(row.bottom, client.bottom)) / 2;
    return true;
  }
  return false;
}

void RowActor::ChooseMenuItem(HWND menu) const {
  // The first item spans the menu's width from 2 to 24 pixels down.
  RECT client;
  GetClientRect(menu, &client);
  // 13 is the middle of the first item's 2 to 24 band; x is the horizontal centre.
  const POINT at = {client.right / 2, 13};
  SendMessageA(menu, WM_MOUSEMOVE, 0, PointParam(at));
  SendMessageA(menu, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(at));
  SendMessageA(menu, WM_LBUTTONUP, 0, PointParam(at));
}
