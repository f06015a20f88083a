/*
 * Paints a control's skin as a set of pieces cut from the frames of its animation. Corner and cap
 * frames keep their own size, and edge and centre frames stretch over the space between them.
 * DrawSelf picks the layout from the frame count, and SetVertical chooses the direction for the 2-
 * and 3-frame layouts.
 */
#include "engine/style_control.h"

namespace VRN {
namespace {

// Turns origin and size into a rectangle: Piece(10, 20, 5, 8) is {10, 20, 15, 28}.
RECT Piece(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

}  // namespace

int StyleControl::Create(const char* name, const char* style, int width, int height) {
  if (!Control::Create(name, width, height)) return 0;
  // The last argument is true only when both width and height are 0.
  return SetSkin(style, 0, 0, width == 0 && height == 0);
}

bool StyleControl::SetVertical(bool vertical) {
  const bool previous = vertical_;
  vertical_ = vertical;
  // The 2- and 3-piece layouts depend on the flag, so the control is repainted.
  RequestRepaint();
  return previous;
}

void StyleControl::DrawSelf(Canvas& canvas) {
  const AnimationPlayer* player = Skin();
  const int count = player != nullptr ? player->FrameCount() : 0;
  // Any other count, including 0 when there is no skin, falls back to the plain skin drawing.
  if (count != 2 && count != 3 && count != 4 && count != 8 && count != 9) {
    DrawSkin(canvas);
    return;
  }
  const RECT r = Rect();
  const int L = r.left, T = r.top, R = r.right, B = r.bottom, W = Width(), H = Height();
  // Each piece reads the size of its own frame, so the frames in one skin may differ in size.
  auto w = [player](int n) { return player->Frame(n).width; };
  auto h = [player](int n) { return player->Frame(n).height; };
  RECT pieces[9];
  switch (count) {
    case 2:
      pieces[0] = Piece(L, T, w(0), h(0));
      // Only two ends are placed, with nothing stretched between them; the second goes at the
      // bottom when vertical and at the right otherwise.
      pieces[1] = vertical_ ? Piece(L, B - h(1), w(1), h(1)) : Piece(R - w(1), T, w(1), h(1));
      break;
    case 3:
      pieces[0] = Piece(L, T, w(0), h(0));
      if (vertical_) {
        // Vertical example: with H = 100, h(0) = 10 and h(2) = 15, the middle starts at T + 10, is
        // 75 high, and the last piece starts at B - 15.
        pieces[1] = Piece(L, T + h(0), w(1), H - h(0) - h(2));
        pieces[2] = Piece(L, B - h(2), w(2), h(2));
      } else {
        pieces[1] = Piece(L + w(0), T, W - w(0) - w(2), h(1));
        pieces[2] = Piece(R - w(2), T, w(2), h(2));
      }
      break;
    case 4:
      pieces[0] = Piece(L, T, w(0), h(0));
      // Four corners only; the edges and centre are left unpainted.
      pieces[1] = Piece(R - w(1), T, w(1), h(1));
      pieces[2] = Piece(L, B - h(2), w(2), h(2));
      pieces[3] = Piece(R - w(3), B - h(3), w(3), h(3));
      break;
    case 8:
      // Frames run top-left, top, top-right, left, right, bottom-left, bottom, bottom-right, and
      // there is no centre piece.
      pieces[0] = Piece(L, T, w(0), h(0));
      pieces[1] = Piece(L + w(0), T, W - w(0) - w(2), h(1));
      pieces[2] = Piece(R - w(2), T, w(2), h(2));
      pieces[3] = Piece(L, T + h(0), w(3), H - h(0) - h(5));
      pieces[4] = Piece(R - w(4), T + h(2), w(4), H - h(2) - h(7));
      pieces[5] = Piece(L, B - h(5), w(5), h(5));
      pieces[6] = Piece(L + w(5), B - h(6), W - w(5) - w(7), h(6));
      pieces[7] = Piece(R - w(7), B - h(7), w(7), h(7));
      break;
    case 9:
      pieces[0] = Piece(L, T, w(0), h(0));
      pieces[1] = Piece(L + w(0), T, W - w(0) - w(2), h(1));
      pieces[2] = Piece(R - w(2), T, w(2), h(2));
      pieces[3] = Piece(L, T + h(0), w(3), H - h(0) - h(6));
      // The centre is inset by the left and right edge widths: with W = 100, w(3) = 8 and w(5) =
      // 12 it starts at L + 8 and is 80 wide.
      pieces[4] = Piece(L + w(3), T + h(1), W - w(3) - w(5), H - h(1) - h(7));
      pieces[5] = Piece(R - w(5), T + h(2), w(5), H - h(2) - h(8));
      pieces[6] = Piece(L, B - h(6), w(6), h(6));
      pieces[7] = Piece(L + w(6), B - h(7), W - w(6) - w(8), h(7));
      pieces[8] = Piece(R - w(8), B - h(8), w(8), h(8));
      break;
  }
  for (int n = 0; n < count; ++n) {
    // Checked before every piece, so drawing ends once the canvas clip is empty.
    if (::IsRectEmpty(&canvas.Clip())) return;
    DrawFrame(canvas, player->Frame(n), pieces[n]);
  }
}

}  // namespace VRN
