// The base of the game tree: a common-controls tree view whose whole client
// area the control paints itself, row by row, into one off-screen surface.
// It has no border and no native scroll bars (the game tree pairs it with
// a skinned scroll bar), tracks the row under the mouse and shows the hand
// cursor over item labels.
#pragma once

#include <windows.h>

#include <vector>

#include "treeview/memory_dc.h"
#include "wincore/tree_view.h"
#include "wincore/window.h"

class GTTreeCtrl : public wincore::Window {
 public:
  // An item handle that becomes null when its item (or an item above it)
  // is deleted, so that code holding a row across a call into the host or
  // the data manager never uses a freed handle.
  class ItemRef {
   public:
    ItemRef(GTTreeCtrl& tree, HTREEITEM item = nullptr);
    ~ItemRef();
    ItemRef(const ItemRef&) = delete;
    ItemRef& operator=(const ItemRef&) = delete;

    HTREEITEM Get() const { return item_; }
    void Reset(HTREEITEM item) { item_ = item; }

   private:
    friend class GTTreeCtrl;
    GTTreeCtrl& tree_;
    HTREEITEM item_;
  };

  GTTreeCtrl();
  ~GTTreeCtrl() override = default;

  // Creates the tree view window (the system class) and takes it over.
  bool Create(DWORD style, const RECT& rect, HWND parent, UINT id);

  // Paints the whole tree onto dc (clipped to dc's clip box): background,
  // then every visible row down to the bottom of the client area. Used by
  // WM_PAINT and by callers that must paint at once.
  void Paint(HDC dc);

  wincore::TreeView View() const { return wincore::TreeView(Handle()); }
  // The item under the mouse; not cleared when the mouse leaves, but
  // cleared when the item is deleted.
  HTREEITEM HoverItem() const { return hoverItem_.Get(); }
  const RECT& ClientRect() const { return clientRect_; }

 protected:
  // Painting hooks: the background (white) and one row (nothing).
  virtual void DrawBackground(MemoryDC& dc);
  virtual void DrawItem(MemoryDC& dc, HTREEITEM item);

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnPaint();
  void OnSize(WPARAM wParam, LPARAM lParam);
  void OnMouseMove(WPARAM wParam, LPARAM lParam);
  // Forgets every watched item that goes with deleted (TVI_ROOT or null:
  // every item).
  void OnDeletingItem(HTREEITEM deleted);

  std::vector<ItemRef*> watched_;  // declared before the refs it lists
  ItemRef hoverItem_{*this};
  POINT lastMouse_ = {};
  RECT clientRect_ = {};
  HCURSOR handCursor_;
  HCURSOR arrowCursor_;
};
