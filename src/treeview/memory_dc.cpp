/*
 * Double-buffers painting. The constructor builds a 32-bit top-down DIB section covering the
 * target's clip box and shifts its window origin so callers keep the target's coordinates. The
 * destructor blits the surface back in one copy and frees it. Drawing goes to dc_, which is the
 * target itself when off-screen drawing was not asked for or could not be set up. Skin images are
 * alpha-blended through one shared BLENDFUNCTION. Keyed bitmaps are copied pixel by pixel into the
 * DIB when possible, with TransparentBlt as the fallback.
 */
#include "treeview/memory_dc.h"

#include <cstring>

#include "skin/skin_image_registry.h"
#include "wincore/gdi.h"

MemoryDC::MemoryDC(HDC target, bool offScreen) : target_(target), offScreen_(offScreen), dc_(target) {
  // GetClipBox gives the box in the target's logical coordinates, which fixes both the surface's
  // size and its origin.
  clipResult_ = ::GetClipBox(target, &clip_);
  if (!offScreen_) return;
  // A DIB section rather than a device bitmap: the same pixels, but the
  // keyed icon copy can write them directly (TransparentBlt is slow).
  BITMAPINFO info = wincore::TopDownBitmapInfo(clip_.right - clip_.left, clip_.bottom - clip_.top);
  HDC dc = ::CreateCompatibleDC(target);
  void* pixels = nullptr;
  // A zero or negative width or height leaves the bitmap null, so drawing goes straight to the
  // target.
  HBITMAP bitmap = dc != nullptr && info.bmiHeader.biWidth > 0 && info.bmiHeader.biHeight < 0
                       ? ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0)
                       : nullptr;
  if (bitmap == nullptr) {
    // Without memory for the surface, draw straight on the target.
    if (dc != nullptr) ::DeleteDC(dc);
    offScreen_ = false;
    return;
  }
  // dc_ switches to the memory DC only after every resource exists, so a failure leaves everything
  // aimed at the target.
  dc_ = dc;
  bitmap_ = bitmap;
  pixels_ = static_cast<unsigned*>(pixels);
  previousBitmap_ = ::SelectObject(dc_, bitmap_);
  ::SetWindowOrgEx(dc_, clip_.left, clip_.top, nullptr);
}

MemoryDC::~MemoryDC() {
  // In direct mode there is nothing to copy back or free.
  if (!offScreen_) return;
  ::BitBlt(target_, clip_.left, clip_.top, clip_.right - clip_.left, clip_.bottom - clip_.top, dc_,
           clip_.left, clip_.top, SRCCOPY);
  ::SelectObject(dc_, previousBitmap_);
  ::DeleteObject(bitmap_);
  ::DeleteDC(dc_);
}

void MemoryDC::Blend(const SkinImage* image, int x, int y, int width, int height, BYTE alpha) {
  if (image == nullptr || image->Surface() == nullptr || image->Surface()->Dc() == nullptr) return;
  // Only the constant alpha changes between calls; AC_SRC_ALPHA keeps each image's own per-pixel
  // alpha in effect.
  blend_.SourceConstantAlpha = alpha;
  ::AlphaBlend(dc_, x, y, width, height, image->Surface()->Dc(), image->X(), image->Y(),
               image->Width(), image->Height(), blend_);
}

void MemoryDC::DrawImage(const SkinImage* image, int x, int y, BYTE alpha) {
  if (image == nullptr) return;
  Blend(image, x, y, image->Width(), image->Height(), alpha);
}

void MemoryDC::DrawImageStretched(const SkinImage* image, const RECT& rect, BYTE alpha) {
  Blend(image, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, alpha);
}

bool MemoryDC::CopyKeyed(HBITMAP bitmap, const BITMAP& info, int x, int y, COLORREF key) {
  constexpr int kMaxSide = 64;  // node icons are 16x16
  // The copy needs the DIB pixels and a source that fits the 64x64 stack buffer; otherwise the
  // caller falls back to TransparentBlt.
  if (pixels_ == nullptr || info.bmWidth > kMaxSide || info.bmHeight > kMaxSide) return false;
  BITMAPINFO format = wincore::TopDownBitmapInfo(info.bmWidth, info.bmHeight);
  unsigned source[kMaxSide * kMaxSide];
  if (::GetDIBits(dc_, bitmap, 0, info.bmHeight, source, &format, DIB_RGB_COLORS) != info.bmHeight) return false;
  ::GdiFlush();  // drawing still queued must land before the pixels are written
  // A COLORREF is laid out as 0x00BBGGRR and DIB pixels as 0x00RRGGBB, so RGB(255, 0, 0) becomes
  // 0xFF0000.
  const unsigned keyPixel = (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
  const int width = clip_.right - clip_.left;
  const int height = clip_.bottom - clip_.top;
  for (int row = 0; row < info.bmHeight; ++row) {
    // Rows and columns that fall outside the surface are skipped one by one, so an icon partly
    // outside the clip box is cut off.
    int targetY = y - clip_.top + row;
    if (targetY < 0 || targetY >= height) continue;
    for (int column = 0; column < info.bmWidth; ++column) {
      int targetX = x - clip_.left + column;
      // Masking the top byte makes the key test ignore alpha; written pixels get a zero top byte.
      unsigned pixel = source[row * info.bmWidth + column] & 0xFFFFFF;
      if (targetX < 0 || targetX >= width || pixel == keyPixel) continue;
      pixels_[targetY * width + targetX] = pixel;
    }
  }
  return true;
}

void MemoryDC::DrawBitmapKeyed(HBITMAP bitmap, int x, int y, COLORREF key) {
  BITMAP info = {};
  if (bitmap == nullptr || ::GetObjectA(bitmap, sizeof info, &info) == 0) return;
  // When the direct copy declines, the bitmap is blitted through a temporary DC instead.
  if (CopyKeyed(bitmap, info, x, y, key)) return;
  HDC source = ::CreateCompatibleDC(dc_);
  if (source == nullptr) return;
  HGDIOBJ previous = ::SelectObject(source, bitmap);
  ::TransparentBlt(dc_, x, y, info.bmWidth, info.bmHeight, source, 0, 0, info.bmWidth,
                   info.bmHeight, key);
  ::SelectObject(source, previous);
  ::DeleteDC(source);
}

void MemoryDC::VerticalGradient(const RECT& rect, COLORREF top, COLORREF bottom) {
  // GDI gradients use 16 bits per channel, so each 8-bit channel is shifted up by 8: 0xFF becomes
  // 0xFF00.
  TRIVERTEX vertices[2] = {
      {rect.left, rect.top, static_cast<COLOR16>(GetRValue(top) << 8),
       static_cast<COLOR16>(GetGValue(top) << 8), static_cast<COLOR16>(GetBValue(top) << 8), 0},
      {rect.right, rect.bottom, static_cast<COLOR16>(GetRValue(bottom) << 8),
       static_cast<COLOR16>(GetGValue(bottom) << 8), static_cast<COLOR16>(GetBValue(bottom) << 8), 0},
  };
  GRADIENT_RECT gradient = {0, 1};
  ::GradientFill(dc_, vertices, 2, &gradient, 1, GRADIENT_FILL_RECT_V);
}

SIZE MemoryDC::TextExtent(const char* text, int length) const {
  SIZE size = {};
  if (text == nullptr) return size;
  // A negative length measures up to the terminating null.
  if (length < 0) length = static_cast<int>(std::strlen(text));
  ::GetTextExtentPoint32A(dc_, text, length, &size);
  return size;
}
