// A rectangle of any size painted from up to nine skin images: fixed-size
// corners, stretched edges and a stretched centre, or a three-piece bar.
// The popup menu's background is one.
#pragma once

#include <windows.h>

#include "treeview/memory_dc.h"

class SkinImage;

class SkinFrame {
 public:
  // Image slots, in the order SetImages takes them.
  enum Slot {
    kTopLeft,
    kTop,
    kTopRight,
    kLeft,
    kCenter,
    kRight,
    kBottomLeft,
    kBottom,
    kBottomRight,
    kSlotCount
  };
  // Layout types; any other value draws nothing.
  enum Layout {
    kHorizontalBar = 0,    // left, centre, right
    kVerticalBar = 1,      // top, centre, bottom
    kEmpty = 2,            // nothing
    kNineWithCenter = 3,   // every slot (the default)
    kNineWithoutCenter = 4 // every slot but the centre
  };

  SkinFrame() = default;

  // Copies the nine references (null: no image in that slot); not owned.
  void SetImages(const SkinImage* const images[kSlotCount]);
  void SetType(int type) { type_ = type; }
  int Type() const { return type_; }
  const SkinImage* Image(Slot slot) const { return images_[slot]; }

  // Draws the pieces of the layout over rect, each with alpha 255. A piece
  // is skipped when its image, or an image whose size it uses, is missing.
  void Paint(MemoryDC& dc, const RECT& rect) const;

 private:
  void PaintHorizontalBar(MemoryDC& dc, const RECT& rect) const;
  void PaintVerticalBar(MemoryDC& dc, const RECT& rect) const;
  void PaintNine(MemoryDC& dc, const RECT& rect, bool withCenter) const;

  const SkinImage* images_[kSlotCount] = {};
  int type_ = kNineWithCenter;
};
