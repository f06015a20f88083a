// The base of the game tree: a common-controls tree view whose whole client
// area the control paints itself, row by row, into one off-screen surface.
// It has no border and no native scroll bars (the game tree pairs it with
// a skinned scroll bar), tracks the row under the mouse and shows the hand
// cursor over item labels.
#pragma once

#include <windows.h>

#include "treeview/memory_dc.h"
#include "wincore/tree_view.h"
#include "wincore/window.h"

class GTTreeCtrl : public wincore::Window {
 public:
  GTTreeCtrl();
  ~GTTreeCtrl() override = default;

  // Creates the tree view window (the system class) and takes it over.
  bool Create(DWORD style, const RECT& rect, HWND parent, UINT id);

  // Paints the whole tree onto dc (clipped to dc's clip box): background,
  // then every visible row down to the bottom of the client area. Used by
  // WM_PAINT and by callers that must paint at once.
  void Paint(HDC dc);

  wincore::TreeView View() const { return wincore::TreeView(Handle()); }
  // The item under the mouse; not cleared when the mouse leaves.
  HTREEITEM HoverItem() const { return hoverItem_; }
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

  HTREEITEM hoverItem_ = nullptr;
  POINT lastMouse_ = {};
  RECT clientRect_ = {};
  HCURSOR handCursor_;
  HCURSOR arrowCursor_;
};
