#include "treeview/memory_dc.h"

#include <cstring>

#include "skin/skin_image_registry.h"

MemoryDC::MemoryDC(HDC target, bool offScreen) : target_(target), offScreen_(offScreen), dc_(target) {
  clipResult_ = ::GetClipBox(target, &clip_);
  if (!offScreen_) return;
  HDC dc = ::CreateCompatibleDC(target);
  HBITMAP bitmap = dc != nullptr ? ::CreateCompatibleBitmap(target, clip_.right - clip_.left,
                                                            clip_.bottom - clip_.top)
                                 : nullptr;
  if (bitmap == nullptr) {
    // Without memory for the surface, draw straight on the target.
    if (dc != nullptr) ::DeleteDC(dc);
    offScreen_ = false;
    return;
  }
  dc_ = dc;
  bitmap_ = bitmap;
  previousBitmap_ = ::SelectObject(dc_, bitmap_);
  ::SetWindowOrgEx(dc_, clip_.left, clip_.top, nullptr);
}

MemoryDC::~MemoryDC() {
  if (!offScreen_) return;
  ::BitBlt(target_, clip_.left, clip_.top, clip_.right - clip_.left, clip_.bottom - clip_.top, dc_,
           clip_.left, clip_.top, SRCCOPY);
  ::SelectObject(dc_, previousBitmap_);
  ::DeleteObject(bitmap_);
  ::DeleteDC(dc_);
}

void MemoryDC::Blend(const SkinImage* image, int x, int y, int width, int height, BYTE alpha) {
  if (image == nullptr || image->Surface() == nullptr || image->Surface()->Dc() == nullptr) return;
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

void MemoryDC::DrawBitmapKeyed(HBITMAP bitmap, int x, int y, COLORREF key) {
  BITMAP info = {};
  if (bitmap == nullptr || ::GetObjectA(bitmap, sizeof info, &info) == 0) return;
  HDC source = ::CreateCompatibleDC(dc_);
  if (source == nullptr) return;
  HGDIOBJ previous = ::SelectObject(source, bitmap);
  ::TransparentBlt(dc_, x, y, info.bmWidth, info.bmHeight, source, 0, 0, info.bmWidth,
                   info.bmHeight, key);
  ::SelectObject(source, previous);
  ::DeleteDC(source);
}

void MemoryDC::VerticalGradient(const RECT& rect, COLORREF top, COLORREF bottom) {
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
  if (length < 0) length = static_cast<int>(std::strlen(text));
  ::GetTextExtentPoint32A(dc_, text, length, &size);
  return size;
}
