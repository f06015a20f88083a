/*
 * Draws a skinned vertical scroll bar for another control, bound_, which holds the real scroll
 * state. Refresh reads that control's SCROLLINFO, and ThumbFor turns it into a thumb rectangle and
 * a pixels-per-unit ratio. Layout runs on WM_SIZE and sets the arrow and track rectangles that
 * Paint fills with skin images. The mouse handlers send WM_VSCROLL back to the bound control. The
 * drag, page and held-arrow flags last from button down to button up, and a timer repeats arrow
 * scrolling while an arrow is held.
 */
#include "treeview/gt_scroll_bar.h"

#include <windowsx.h>

#include "skin/skin_image_registry.h"
#include "treeview/memory_dc.h"
#include "wincore/gdi.h"

namespace {

constexpr BYTE kOpaque = 255;

// In the order of the image slots.
const char* const kImageNames[] = {
    "TreeView.ArrowUpNormal",   "TreeView.ArrowUpHover",   "TreeView.ArrowUpDown",
    "TreeView.ArrowDownNormal", "TreeView.ArrowDownHover", "TreeView.ArrowDownDown",
    "TreeView.ThumbNormalT",    "TreeView.ThumbHoverT",    "TreeView.ThumbDownT",
    "TreeView.ThumbNormalC",    "TreeView.ThumbHoverC",    "TreeView.ThumbDownC",
    "TreeView.ThumbNormalB",    "TreeView.ThumbHoverB",    "TreeView.ThumbDownB",
    "TreeView.SpanT",           "TreeView.SpanC",          "TreeView.SpanB",
};

// Adds a half and truncates.
int Round(double value) { return static_cast<int>(value + 0.5); }

// A missing skin image counts as zero height, so the arrow or piece it would size collapses.
int HeightOf(const SkinImage* image) { return image != nullptr ? image->Height() : 0; }

}  // namespace

// Maps the bound control's range onto the pixels between the two arrows. For example, 100 free
// pixels and a range of 0..199 give 0.5 pixels per unit, so nPos 40 and nPage 50 put the thumb 20
// to 45 pixels below the up arrow.
RECT GTScrollBar::ThumbFor(int width, int height, const SCROLLINFO* info, double* pixelsPerUnit) {
  RECT thumb = {};
  int available = height - 2 * kArrowHeight;
  // These clamps keep the ratio finite and positive, even for a bar shorter than its arrows or for
  // an empty range.
  if (available < 1) available = 1;
  int units = info != nullptr ? info->nMax - info->nMin + 1 : 1;
  if (units < 1) units = 1;
  *pixelsPerUnit = static_cast<double>(available) / units;
  // Without scroll info only the ratio is set, and the thumb stays empty.
  if (info == nullptr) return thumb;
  thumb.left = 0;
  thumb.right = width;
  thumb.top = Round(*pixelsPerUnit * info->nPos) + kArrowHeight;
  thumb.bottom = thumb.top + Round(*pixelsPerUnit * info->nPage);
  // A thumb that reaches the down arrow is stretched to it. So is a zero-height thumb sitting on
  // the up arrow.
  if (thumb.bottom >= height - kArrowHeight || thumb.bottom == kArrowHeight) thumb.bottom = height - kArrowHeight;
  if (thumb.top <= kArrowHeight) thumb.top = kArrowHeight;
  // Everything is visible: no thumb.
  if (static_cast<int>(info->nPage) >= info->nMax - info->nMin || info->nPage == 0) thumb = {};
  return thumb;
}

bool GTScrollBar::Create(DWORD style, const RECT& rect, HWND boundControl, HWND parent, int orientation,
                         UINT id) {
  bound_ = boundControl;
  orientation_ = orientation;
  if (orientation_ == kVertical) LookUpImages();
  wincore::WindowClass windowClass{"GTScrollBar", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW};
  windowClass.noCursor = true;
  return CreateOwn(windowClass, 0, "GTScrollBar", style, rect, parent,
                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))) != nullptr;
}

void GTScrollBar::LookUpImages() {
  const SkinImageRegistry& registry = SkinImageRegistry::Instance();
  for (int slot = 0; slot < kImageCount; ++slot) images_[slot] = registry.FindImage(kImageNames[slot]);
}

void GTScrollBar::Layout() {
  RECT client = {};
  ::GetClientRect(Handle(), &client);
  // The arrow rectangles follow their images' heights, while ThumbFor uses kArrowHeight.
  upArrow_ = {0, 0, client.right, HeightOf(images_[kUpNormal])};
  downArrow_ = {0, client.bottom - HeightOf(images_[kDownNormal]), client.right, client.bottom};
  track_ = {0, upArrow_.bottom, client.right, downArrow_.top};
}

void GTScrollBar::Refresh(bool repaint) {
  RECT client = {};
  ::GetClientRect(Handle(), &client);
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  // A horizontal bar, or a bound control without vertical scroll info, gets no thumb.
  bool readable = orientation_ == kVertical && ::GetScrollInfo(bound_, SB_VERT, &info);
  thumb_ = ThumbFor(client.right, client.bottom, readable ? &info : nullptr, &pixelsPerUnit_);
  if (repaint) ::InvalidateRect(Handle(), nullptr, FALSE);
}

void GTScrollBar::Paint(HDC target) {
  MemoryDC dc(target, true);
  dc.DrawImageStretched(images_[kUpNormal], upArrow_, kOpaque);
  dc.DrawImageStretched(images_[kDownNormal], downArrow_, kOpaque);
  if (orientation_ != kVertical) return;
  PaintThreePieces(dc, track_, kTrackTop, kTrackCenter, kTrackBottom);
  if (!::IsRectEmpty(&thumb_)) PaintThreePieces(dc, thumb_, kThumbTopNormal, kThumbCenterNormal, kThumbBottomNormal);
}

// The top and bottom pieces keep their natural heights, and the centre image is stretched over
// whatever height is left between them.
void GTScrollBar::PaintThreePieces(MemoryDC& dc, const RECT& rect, ImageSlot top, ImageSlot center,
                                   ImageSlot bottom) {
  int topHeight = HeightOf(images_[top]);
  int bottomHeight = HeightOf(images_[bottom]);
  dc.DrawImageStretched(images_[top], {rect.left, rect.top, rect.right, rect.top + topHeight}, kOpaque);
  dc.DrawImageStretched(images_[bottom], {rect.left, rect.bottom - bottomHeight, rect.right, rect.bottom}, kOpaque);
  dc.DrawImageStretched(images_[center],
                        {rect.left, rect.top + topHeight, rect.right, rect.bottom - bottomHeight}, kOpaque);
}

// Every scroll goes through the bound control; the bar then rereads that control's state to redraw
// the thumb.
void GTScrollBar::Scroll(int code) {
  ::SendMessageA(bound_, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
  // Row colours follow the rows' positions: the whole tree changes.
  ::InvalidateRect(bound_, nullptr, TRUE);
  Refresh(true);
}

LRESULT GTScrollBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      OnSize();
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return DefaultProc(message, wParam, lParam);
    case WM_MOUSEMOVE:
      OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp();
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
  }
  return DefaultProc(message, wParam, lParam);
}

void GTScrollBar::OnSize() {
  Layout();
  Refresh(true);
}

void GTScrollBar::OnPaint() {
  wincore::PaintDC dc(Handle());
  Paint(dc);
}

void GTScrollBar::OnLButtonDown(POINT point) {
  ::SetCapture(Handle());
  if (orientation_ == kVertical) {
    if (::PtInRect(&upArrow_, point)) {
      ::SetTimer(Handle(), kRepeatTimer, kRepeatInterval, nullptr);
      upHeld_ = true;
      Scroll(SB_LINEUP);
    } else if (::PtInRect(&downArrow_, point)) {
      ::SetTimer(Handle(), kRepeatTimer, kRepeatInterval, nullptr);
      downHeld_ = true;
      Scroll(SB_LINEDOWN);
    } else if (::PtInRect(&thumb_, point)) {
      lastDrag_ = point;
      dragging_ = true;
    } else if (point.y < thumb_.top) {
      // Above the thumb pages up; below it (or with no thumb) pages down.
      // Paging does not repeat while the button is held.
      pageUp_ = true;
      Scroll(SB_PAGEUP);
    } else {
      pageDown_ = true;
      Scroll(SB_PAGEDOWN);
    }
  }
  Refresh(false);
}

void GTScrollBar::OnMouseMove(POINT point) {
  if (!dragging_ || orientation_ != kVertical) return;
  RECT client = {};
  ::GetClientRect(Handle(), &client);
  // The thumb moves by the pointer's change since the last move, limited at the arrows. For
  // example, a thumb 3 pixels below the up arrow moves only 3 pixels for a dy of -10.
  int dy = point.y - lastDrag_.y;
  lastDrag_ = point;
  // The thumb stays between the arrows.
  if (dy < 0 && dy < kArrowHeight - thumb_.top) dy = kArrowHeight - thumb_.top;
  if (dy > 0 && dy > client.bottom - thumb_.bottom - client.top - kArrowHeight) {
    dy = client.bottom - thumb_.bottom - client.top - kArrowHeight;
  }
  ::OffsetRect(&thumb_, 0, dy);
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE;
  ::GetScrollInfo(bound_, SB_VERT, &info);
  // This is the inverse of ThumbFor: the thumb's distance below the up arrow is divided by the
  // ratio the last Refresh stored, then clamped to the range. For example, 20 pixels at 0.5 gives
  // position 40.
  int position = Round((thumb_.top - kArrowHeight) / pixelsPerUnit_);
  if (position < info.nMin) position = info.nMin;
  if (position > info.nMax) position = info.nMax;
  ::SendMessageA(bound_, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
  ::InvalidateRect(bound_, nullptr, FALSE);
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void GTScrollBar::OnLButtonUp() {
  ::ReleaseCapture();
  dragging_ = false;
  pageUp_ = false;
  pageDown_ = false;
  // The repeat timer exists only while an arrow is held, so it is killed only then.
  if (upHeld_ || downHeld_) {
    ::KillTimer(Handle(), kRepeatTimer);
    upHeld_ = false;
    downHeld_ = false;
  }
  // Repainting here shows the thumb at the bound control's final position rather than where the
  // drag left it.
  Refresh(true);
}

void GTScrollBar::OnTimer(UINT_PTR id) {
  if (id != kRepeatTimer) return;
  // Each tick of the repeat timer scrolls one more line in the held arrow's direction.
  if (downHeld_) Scroll(SB_LINEDOWN);
  if (upHeld_) Scroll(SB_LINEUP);
}
