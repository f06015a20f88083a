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

// The labels' font: "宋体", 12 pixels high, of this weight (FW_BOLD or
// FW_NORMAL). The caller owns it.
HFONT CreateLabelFont(int weight);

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

// How a kind shows its label.
struct LabelStyle {
  int weight;        // 700 bold or 400 normal
  COLORREF colour;
  bool inset;        // inset rather than plain placement
  bool widened;      // the rectangle ends where the text ends
};

// The steps every kind renderer paints in the same order: row background,
// expand glyph, pending sub-tree glyph (games and web links), icon, what a
// kind draws before its label, label, the kind's decorations.
class KindRenderer : public ItemRenderer {
 public:
  int Paint(MemoryDC& dc, HTREEITEM item, GTTreeCtrl& tree, bool odd) final;

 protected:
  // glyphs: whether the kind has the expand and collapse glyphs; pending:
  // whether it shows the collapsed glyph until its sub-tree is loaded.
  KindRenderer(const LabelStyle& style, bool glyphs, bool pending);

  // Drawn after the icon, before the label; nothing by default.
  virtual void DrawBeforeLabel(MemoryDC&, const RowContext&) {}
  // Drawn after the label (label: where it was drawn). The paint result:
  // 1 by default.
  virtual int Decorate(MemoryDC&, const RowContext&, const RECT& /*label*/, GTTreeCtrl&) { return 1; }

  // Draws "(%d人)" with its left edge at left, centred in the row.
  void DrawOnlineCount(MemoryDC& dc, const RowContext& row, int left, COLORREF colour) const;
  // Draws text in the renderer's font with its left edge at left, centred
  // in the row; returns its rectangle.
  RECT DrawRowText(MemoryDC& dc, const RowContext& row, const char* text, int left, COLORREF colour) const;

 private:
  // Reads the row from the tree; false when the rectangles are unavailable.
  static bool ReadRow(HTREEITEM item, GTTreeCtrl& tree, RowContext& row);
  void DrawExpandGlyph(MemoryDC& dc, const RowContext& row, GTTreeCtrl& tree) const;
  void DrawPendingGlyph(MemoryDC& dc, const RowContext& row) const;
  static void DrawIcon(MemoryDC& dc, const RowContext& row);
  RECT DrawLabel(MemoryDC& dc, const RowContext& row) const;

  LabelStyle style_;
  bool pending_;
  RowBackgroundRenderer background_;
  const SkinImage* collapse_ = nullptr;
  const SkinImage* expand_ = nullptr;
  wincore::Font font_;
};

class RootRenderer : public KindRenderer {
 public:
  RootRenderer();
};

class BranchRenderer : public KindRenderer {
 public:
  BranchRenderer();

 protected:
  int Decorate(MemoryDC& dc, const RowContext& row, const RECT& label, GTTreeCtrl& tree) override;
};

class GameRenderer : public KindRenderer {
 public:
  GameRenderer();

 protected:
  int Decorate(MemoryDC& dc, const RowContext& row, const RECT& label, GTTreeCtrl& tree) override;
};

class WebLinkRenderer : public KindRenderer {
 public:
  WebLinkRenderer();
};

class ZoneRenderer : public KindRenderer {
 public:
  ZoneRenderer();

 protected:
  int Decorate(MemoryDC& dc, const RowContext& row, const RECT& label, GTTreeCtrl& tree) override;
};

class RoomRenderer : public KindRenderer {
 public:
  RoomRenderer();

 protected:
  void DrawBeforeLabel(MemoryDC& dc, const RowContext& row) override;
  int Decorate(MemoryDC& dc, const RowContext& row, const RECT& label, GTTreeCtrl& tree) override;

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
