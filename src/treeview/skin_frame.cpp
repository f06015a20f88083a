/*
 * Paints a resizable skin frame onto a MemoryDC from up to nine images held by SkinFrame. Paint
 * rejects empty rectangles, clips all drawing to the rectangle, and then dispatches on the layout
 * type to a three-piece bar or a nine-piece grid. Corners are drawn at their natural size. Edges
 * and the centre are stretched into the space their neighbours leave, measured from those
 * neighbours' widths and heights.
 */
#include "treeview/skin_frame.h"

#include "skin/skin_image_registry.h"

namespace {

constexpr BYTE kOpaque = 255;

// Both helpers dereference the image, so callers check it for null first.
int W(const SkinImage* image) { return image->Width(); }
int H(const SkinImage* image) { return image->Height(); }

// A stretched piece; a rectangle smaller than the corners leaves some
// pieces empty or inverted, and those draw nothing.
void Stretch(MemoryDC& dc, const SkinImage* image, const RECT& rect) {
  // For example, a 10-wide bar with 8-wide end pieces gives a centre from 8 to 2, which is
  // skipped.
  if (rect.right > rect.left && rect.bottom > rect.top) dc.DrawImageStretched(image, rect, kOpaque);
}

// Keeps the corners of a rectangle smaller than themselves inside it.
class ClipTo {
 public:
  // SaveDC runs before the clip is narrowed, so the destructor's RestoreDC brings back the DC's
  // earlier clip region.
  ClipTo(HDC dc, const RECT& rect) : dc_(dc), saved_(::SaveDC(dc)) {
    ::IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  }
  ~ClipTo() { ::RestoreDC(dc_, saved_); }
  ClipTo(const ClipTo&) = delete;
  ClipTo& operator=(const ClipTo&) = delete;

 private:
  HDC dc_;
  int saved_;
};

}  // namespace

void SkinFrame::SetImages(const SkinImage* const images[kSlotCount]) {
  for (int slot = 0; slot < kSlotCount; ++slot) images_[slot] = images[slot];
}

void SkinFrame::Paint(MemoryDC& dc, const RECT& rect) const {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  // The clip lives until Paint returns, so every piece of every layout stays inside rect.
  ClipTo clip(dc, rect);
  switch (type_) {
    case kHorizontalBar:
      PaintHorizontalBar(dc, rect);
      break;
    case kVerticalBar:
      PaintVerticalBar(dc, rect);
      break;
    case kNineWithCenter:
      PaintNine(dc, rect, true);
      break;
    case kNineWithoutCenter:
      PaintNine(dc, rect, false);
      break;
    default:
      break;  // kEmpty and unknown types draw nothing
  }
}

void SkinFrame::PaintHorizontalBar(MemoryDC& dc, const RECT& r) const {
  const SkinImage* left = images_[kLeft];
  const SkinImage* center = images_[kCenter];
  const SkinImage* right = images_[kRight];
  if (left != nullptr) Stretch(dc, left, {r.left, r.top, r.left + W(left), r.bottom});
  // The centre needs both end pieces because its extent comes from their widths.
  if (left != nullptr && center != nullptr && right != nullptr) {
    Stretch(dc, center, {r.left + W(left), r.top, r.right - W(right), r.bottom});
  }
  if (right != nullptr) Stretch(dc, right, {r.right - W(right), r.top, r.right, r.bottom});
}

void SkinFrame::PaintVerticalBar(MemoryDC& dc, const RECT& r) const {
  const SkinImage* top = images_[kTop];
  const SkinImage* center = images_[kCenter];
  const SkinImage* bottom = images_[kBottom];
  if (top != nullptr) Stretch(dc, top, {r.left, r.top, r.right, r.top + H(top)});
  if (top != nullptr && center != nullptr && bottom != nullptr) {
    Stretch(dc, center, {r.left, r.top + H(top), r.right, r.bottom - H(bottom)});
  }
  if (bottom != nullptr) Stretch(dc, bottom, {r.left, r.bottom - H(bottom), r.right, r.bottom});
}

// Corners at their own size, edges at their own thickness; the centre is
// bounded by the top-left and bottom-right corners.
void SkinFrame::PaintNine(MemoryDC& dc, const RECT& r, bool withCenter) const {
  const SkinImage* tl = images_[kTopLeft];
  const SkinImage* t = images_[kTop];
  const SkinImage* tr = images_[kTopRight];
  const SkinImage* l = images_[kLeft];
  const SkinImage* c = images_[kCenter];
  const SkinImage* rt = images_[kRight];
  const SkinImage* bl = images_[kBottomLeft];
  const SkinImage* b = images_[kBottom];
  const SkinImage* br = images_[kBottomRight];
  // Corners are drawn unscaled; the clip keeps oversize corners inside rect.
  if (tl != nullptr) dc.DrawImage(tl, r.left, r.top, kOpaque);
  if (t != nullptr && tl != nullptr && tr != nullptr) {
    Stretch(dc, t, {r.left + W(tl), r.top, r.right - W(tr), r.top + H(t)});
  }
  if (tr != nullptr) dc.DrawImage(tr, r.right - W(tr), r.top, kOpaque);
  if (l != nullptr && tl != nullptr && bl != nullptr) {
    Stretch(dc, l, {r.left, r.top + H(tl), r.left + W(l), r.bottom - H(bl)});
  }
  if (withCenter && c != nullptr && tl != nullptr && br != nullptr) {
    // The centre is bounded by the corners' sizes, not by the edges' thickness. For example, rect
    // 0..100 with 10x10 corners gives 10..90 both ways.
    Stretch(dc, c, {r.left + W(tl), r.top + H(tl), r.right - W(br), r.bottom - H(br)});
  }
  if (rt != nullptr && tr != nullptr && br != nullptr) {
    Stretch(dc, rt, {r.right - W(rt), r.top + H(tr), r.right, r.bottom - H(br)});
  }
  if (bl != nullptr) dc.DrawImage(bl, r.left, r.bottom - H(bl), kOpaque);
  if (b != nullptr && bl != nullptr && br != nullptr) {
    Stretch(dc, b, {r.left + W(bl), r.bottom - H(b), r.right - W(br), r.bottom});
  }
  // The bottom-right corner is drawn last, over any pieces it overlaps.
  if (br != nullptr) dc.DrawImage(br, r.right - W(br), r.bottom - H(br), kOpaque);
}
