// Every row of a game tree is painted by the renderer of its node's kind:
// row background, expand glyph, icon, label in the kind's font and colour,
// and the kind's decorations (online count, download hint, badge arrow).
// Skin images are looked up once, when a renderer is made.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "wincore/gdi.h"

class GTTreeCtrl;
class GameNode;
class MemoryDC;
class SkinImage;

class ItemRenderer {
 public:
  virtual ~ItemRenderer() = default;
  // Paints one row; odd: the row's position in the client area is odd.
  // Returns 1 when the row was painted in full.
  virtual int Paint(MemoryDC& dc, HTREEITEM item, GTTreeCtrl& tree, bool odd) = 0;
};

// Alternating row fill with the selection and hover images; the first step
// of every kind renderer, and the renderer of unknown kinds.
class RowBackgroundRenderer : public ItemRenderer {
 public:
  RowBackgroundRenderer();
  int Paint(MemoryDC& dc, HTREEITEM item, GTTreeCtrl& tree, bool odd) override;

 private:
  const SkinImage* select_;
  const SkinImage* hover_;
};

// What a kind renderer reads from the tree for one row.
struct RowContext {
  HTREEITEM item;
  GameNode* node;
  RECT row;    // full-row rectangle
  RECT label;  // label rectangle as the tree reports it
  int height;  // row height
  char text[260];
};

// Shared steps of the kind renderers.
class KindRenderer : public ItemRenderer {
 public:
  ~KindRenderer() override = default;

 protected:
  // weight: 700 bold or 400 normal; glyphs: whether the kind has the
  // expand and collapse glyphs.
  KindRenderer(int weight, bool glyphs);

  // Reads the row from the tree; false when the rectangles are unavailable.
  static bool ReadRow(HTREEITEM item, GTTreeCtrl& tree, RowContext& row);
  void PaintBackground(MemoryDC& dc, HTREEITEM item, GTTreeCtrl& tree, bool odd);
  void DrawExpandGlyph(MemoryDC& dc, const RowContext& row, GTTreeCtrl& tree) const;
  void DrawPendingGlyph(MemoryDC& dc, const RowContext& row) const;
  static void DrawIcon(MemoryDC& dc, const RowContext& row);
  // Draws the label; inset or plain placement, widened to the text or not.
  // Returns the rectangle the label was drawn in.
  RECT DrawLabel(MemoryDC& dc, const RowContext& row, COLORREF colour, bool inset, bool widened) const;
  // Draws "(%d人)" with its left edge at left, centred in the row.
  void DrawOnlineCount(MemoryDC& dc, const RowContext& row, int left, COLORREF colour) const;
  // Draws text in the renderer's font with its left edge at left, centred
  // in the row; returns its rectangle.
  RECT DrawRowText(MemoryDC& dc, const RowContext& row, const char* text, int left, COLORREF colour) const;

  RowBackgroundRenderer background_;
  const SkinImage* collapse_ = nullptr;
  const SkinImage* expand_ = nullptr;
  wincore::Font font_;
};

class RootRenderer : public KindRenderer {
 public:
  RootRenderer();
  int Paint(MemoryDC& dc, HTREEITEM item, GTTreeCtrl& tree, bool odd) override;
};

class BranchRenderer : public KindRenderer {
 public:
  BranchRenderer();
  int Paint(MemoryDC& dc, HTREEITEM item, GTTreeCtrl& tree, bool odd) override;
};

class GameRenderer : public KindRenderer {
 public:
  GameRenderer();
  int Paint(MemoryDC& dc, HTREEITEM item, GTTreeCtrl& tree, bool odd) override;
};

class WebLinkRenderer : public KindRenderer {
 public:
  WebLinkRenderer();
  int Paint(MemoryDC& dc, HTREEITEM item, GTTreeCtrl& tree, bool odd) override;
};

class ZoneRenderer : public KindRenderer {
 public:
  ZoneRenderer();
  int Paint(MemoryDC& dc, HTREEITEM item, GTTreeCtrl& tree, bool odd) override;
};

class RoomRenderer : public KindRenderer {
 public:
  RoomRenderer();
  int Paint(MemoryDC& dc, HTREEITEM item, GTTreeCtrl& tree, bool odd) override;

 private:
  const SkinImage* arrow_;
};

// One renderer per node kind 1 to 7 (kind 2 has none) and a default one.
class ItemRendererSet {
 public:
  ItemRendererSet();
  // The renderer of a kind from 1 to 7 (null for kind 2); the default
  // renderer for any other kind.
  ItemRenderer* Lookup(int kind) const;

 private:
  static constexpr int kKinds = 7;
  std::unique_ptr<ItemRenderer> slots_[kKinds + 1];  // kinds 1..7, then the default
};
