// A handle-only wrapper over the common-controls tree view messages: each
// call sends one message and returns the answer.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace wincore {

// Holds only the window handle, so copies are cheap and every method acts on whatever control
// hwnd_ names; nothing here creates, owns or destroys the control.
class TreeView {
 public:
  explicit TreeView(HWND hwnd = nullptr) : hwnd_(hwnd) {}
  HWND Handle() const { return hwnd_; }

  // The control reads the item text during this send, so the struct and its text only have to live
  // for the call.
  HTREEITEM InsertItem(const TVINSERTSTRUCTA& insert) const {
    return reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  }
  // An item with text and data after `after` (TVI_LAST, TVI_FIRST or a sibling).
  HTREEITEM InsertItem(const char* text, LPARAM data, HTREEITEM parent, HTREEITEM after) const {
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    // TVITEMA's pszText is non-const; the insert message only reads it.
    insert.item.pszText = const_cast<char*>(text);
    insert.item.lParam = data;
    return InsertItem(insert);
  }
  bool DeleteItem(HTREEITEM item) const { return Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)) != 0; }
  // Deleting TVI_ROOT removes every item in the control at once.
  bool DeleteAllItems() const { return DeleteItem(TVI_ROOT); }
  bool Expand(HTREEITEM item, UINT code) const {
    return Send(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)) != 0;
  }
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const {
    return reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
  // The selected item is the caret item; this is null when nothing is selected.
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  bool SelectItem(HTREEITEM item) const {
    return Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) != 0;
  }
  bool GetItem(TVITEMA& item) const { return Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != 0; }
  // The item's label (at most 255 bytes); empty for no item.
  std::string GetItemText(HTREEITEM handle) const {
    // 256 bytes hold 255 characters plus the terminator, and cchTextMax tells the control that
    // bound, so longer labels come back cut.
    char text[256] = "";
    TVITEMA item = {};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = handle;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    // On a failed send (a null or stale handle) "" is returned instead of whatever the buffer
    // holds.
    return GetItem(item) ? text : "";
  }
  LPARAM GetItemData(HTREEITEM handle) const {
    TVITEMA item = {};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = handle;
    // 0 both when the lookup fails and when the item's data really is 0.
    return GetItem(item) ? item.lParam : 0;
  }
  UINT GetItemState(HTREEITEM handle, UINT mask) const {
    // Unlike the other item calls here, TVM_GETITEMSTATE takes the item in wParam and the wanted
    // state bits in lParam.
    return static_cast<UINT>(Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(handle), mask));
  }
  bool SetItemState(HTREEITEM handle, UINT state, UINT mask) const {
    TVITEMA item = {};
    item.mask = TVIF_STATE | TVIF_HANDLE;
    item.hItem = handle;
    item.state = state;
    item.stateMask = mask;
    return Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != 0;
  }
  bool GetItemRect(HTREEITEM item, RECT* rect, bool labelOnly) const {
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    // TRUE asks for the label's rectangle only, FALSE for the item's whole row.
    return Send(TVM_GETITEMRECT, labelOnly ? TRUE : FALSE, reinterpret_cast<LPARAM>(rect)) != 0;
  }
  HTREEITEM HitTest(POINT point, UINT* flags = nullptr) const {
    TVHITTESTINFO info = {};
    info.pt = point;
    auto item = reinterpret_cast<HTREEITEM>(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    // The flags say where the point fell even when no item is returned.
    if (flags != nullptr) *flags = info.flags;
    return item;
  }
  UINT GetCount() const { return static_cast<UINT>(Send(TVM_GETCOUNT, 0, 0)); }
  UINT GetVisibleCount() const { return static_cast<UINT>(Send(TVM_GETVISIBLECOUNT, 0, 0)); }
  int GetItemHeight() const { return static_cast<int>(Send(TVM_GETITEMHEIGHT, 0, 0)); }
  // The message's answer is the height before the change.
  int SetItemHeight(int height) const { return static_cast<int>(Send(TVM_SETITEMHEIGHT, height, 0)); }

 private:
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    // The ANSI send matches the A-suffixed structures and messages used throughout.
    return ::SendMessageA(hwnd_, message, wParam, lParam);
  }
  HWND hwnd_;
};

}  // namespace wincore
