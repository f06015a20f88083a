// The skinned scroll bar beside a game tree (which has no native scroll
// bars): it reads the tree's vertical scroll information, draws arrows,
// track and thumb from skin images, and scrolls the tree only by sending
// it WM_VSCROLL.
#pragma once

#include <windows.h>

#include "wincore/window.h"

class MemoryDC;
class SkinImage;

class GTScrollBar : public wincore::Window {
 public:
  enum Orientation { kVertical = 0, kHorizontal = 1 };
  // The arrows are taken as this high whatever their images are.
  static constexpr int kArrowHeight = 17;
  static constexpr UINT_PTR kRepeatTimer = 0x1000;
  static constexpr UINT kRepeatInterval = 50;  // ms

  // The thumb for a client area of width x height and the bound control's
  // scroll information (null: unreadable); empty when there is nothing to
  // scroll. pixelsPerUnit receives the track pixels per scroll unit.
  static RECT ThumbFor(int width, int height, const SCROLLINFO* info, double* pixelsPerUnit);

  GTScrollBar() = default;
  ~GTScrollBar() override = default;

  // Creates the bar as a child of parent, bound to boundControl (the tree
  // it reads and scrolls). The skin images are looked up now (vertical
  // bars only).
  bool Create(DWORD style, const RECT& rect, HWND boundControl, HWND parent, int orientation, UINT id);

  // Recomputes the thumb from the bound control's scroll position;
  // invalidates the bar (without erasing) when repaint is set.
  void Refresh(bool repaint);

  // Paints arrows, track and thumb onto dc (clipped to its clip box).
  void Paint(HDC dc);

  HWND BoundControl() const { return bound_; }
  int Orientation() const { return orientation_; }
  const RECT& UpArrowRect() const { return upArrow_; }
  const RECT& DownArrowRect() const { return downArrow_; }
  const RECT& TrackRect() const { return track_; }
  const RECT& ThumbRect() const { return thumb_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Image slots: each piece as normal, hover, down; only normal is drawn.
  enum ImageSlot {
    kUpNormal, kUpHover, kUpDown,
    kDownNormal, kDownHover, kDownDown,
    kThumbTopNormal, kThumbTopHover, kThumbTopDown,
    kThumbCenterNormal, kThumbCenterHover, kThumbCenterDown,
    kThumbBottomNormal, kThumbBottomHover, kThumbBottomDown,
    kTrackTop, kTrackCenter, kTrackBottom,
    kImageCount
  };

  void LookUpImages();
  void Layout();
  // Top piece at its height, bottom piece at its height, centre between.
  void PaintThreePieces(MemoryDC& dc, const RECT& rect, ImageSlot top, ImageSlot center, ImageSlot bottom);
  // One WM_VSCROLL of the given code to the bound control, then repaints.
  void Scroll(int code);

  void OnSize();
  void OnPaint();
  void OnLButtonDown(POINT point);
  void OnMouseMove(POINT point);
  void OnLButtonUp();
  void OnTimer(UINT_PTR id);

  HWND bound_ = nullptr;
  int orientation_ = kVertical;
  const SkinImage* images_[kImageCount] = {};
  RECT upArrow_ = {};
  RECT downArrow_ = {};
  RECT thumb_ = {};
  RECT track_ = {};
  double pixelsPerUnit_ = 0;
  POINT lastDrag_ = {};
  bool upHeld_ = false;
  bool downHeld_ = false;
  bool pageDown_ = false;
  bool pageUp_ = false;
  bool dragging_ = false;
};
