#include "engine/canvas.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/textures.h"
#include "skin/skin_surface.h"

namespace VRN {
namespace {

// v / 255 rounded to the nearest integer, exact for 0 <= v <= 255 * 255.
inline uint32_t Div255(uint32_t v) {
  v += 128;
  return (v + (v >> 8)) >> 8;
}

inline uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Every channel of a premultiplied pixel scaled by alpha.
inline uint32_t Scale(uint32_t pixel, uint32_t alpha) {
  if (alpha == 255) return pixel;
  return Pack(Div255(Channel(pixel, 24) * alpha), Div255(Channel(pixel, 16) * alpha),
              Div255(Channel(pixel, 8) * alpha), Div255(Channel(pixel, 0) * alpha));
}

inline uint32_t Premultiply(uint32_t colour) { return Scale(colour | 0xFF000000u, colour >> 24); }

inline uint32_t Over(uint32_t s, uint32_t d) {
  const uint32_t sa = s >> 24;
  if (sa == 255) return s;
  if (sa == 0 && s == 0) return d;
  const uint32_t keep = 255 - sa;
  return Pack(Channel(s, 24) + Div255(Channel(d, 24) * keep), Channel(s, 16) + Div255(Channel(d, 16) * keep),
              Channel(s, 8) + Div255(Channel(d, 8) * keep), Channel(s, 0) + Div255(Channel(d, 0) * keep));
}

inline uint32_t Add(uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    out |= std::min<uint32_t>(255, Channel(s, shift) + Channel(d, shift)) << shift;
  }
  return out;
}

inline uint32_t Multiply(uint32_t s, uint32_t d) {
  const uint32_t sa = s >> 24;
  const uint32_t da = d >> 24;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sc = Channel(s, shift);
    const uint32_t dc = Channel(d, shift);
    out |= Div255(sc * dc + sc * (255 - da) + dc * (255 - sa)) << shift;
  }
  return out;
}

inline uint32_t Blend(int mode, uint32_t s, uint32_t d) {
  switch (mode) {
    case BLEND_ADD:
      return Add(s, d);
    case BLEND_MULTIPLY:
      return Multiply(s, d);
    case BLEND_COPY:
      return s;
    default:
      return Over(s, d);
  }
}

bool Intersect(const RECT& a, const RECT& b, RECT* out) {
  return ::IntersectRect(out, &a, &b) != FALSE;
}

uint32_t* Row(const SkinSurface& surface, int y) {
  return reinterpret_cast<uint32_t*>(surface.Pixels() + static_cast<ptrdiff_t>(y) * surface.Stride());
}

}  // namespace

HFONT CreateDefaultFont() {
  LOGFONTA font = {};
  font.lfHeight = 12;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  lstrcpynA(font.lfFaceName, "宋体", sizeof font.lfFaceName);
  return ::CreateFontIndirectA(&font);
}

Canvas::Canvas() : mask_(std::make_unique<SkinSurface>(64, 16)), defaultFont_(CreateDefaultFont()) {}

Canvas::~Canvas() = default;

bool Canvas::Resize(int width, int height) {
  if (width < 1 || height < 1) return false;
  auto surface = std::make_unique<SkinSurface>(width, height);
  if (surface->Pixels() == nullptr || surface->Dc() == nullptr) return false;
  std::memset(surface->Pixels(), 0, static_cast<size_t>(surface->Stride()) * height);
  surface_ = std::move(surface);
  clip_ = {0, 0, width, height};
  return true;
}

int Canvas::Width() const { return surface_ != nullptr ? surface_->Width() : 0; }

int Canvas::Height() const { return surface_ != nullptr ? surface_->Height() : 0; }

const uint32_t* Canvas::Pixels() const { return surface_ != nullptr ? Row(*surface_, 0) : nullptr; }

uint32_t Canvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  return Row(*surface_, y)[x];
}

RECT Canvas::SetClip(const RECT& rect) {
  const RECT previous = clip_;
  const RECT all = {0, 0, Width(), Height()};
  if (!Intersect(rect, all, &clip_)) clip_ = {0, 0, 0, 0};
  return previous;
}

void Canvas::Clear(uint32_t colour) {
  if (surface_ == nullptr || ::IsRectEmpty(&clip_)) return;
  ::GdiFlush();
  const uint32_t pixel = Premultiply(colour);
  uint32_t* first = Row(*surface_, clip_.top) + clip_.left;
  const size_t count = clip_.right - clip_.left;
  std::fill(first, first + count, pixel);
  // The other rows are copies of the first: the runtime's copy is the fastest fill there is.
  for (int y = clip_.top + 1; y < clip_.bottom; ++y) std::memcpy(Row(*surface_, y) + clip_.left, first, count * 4);
}

int Canvas::SetBlendMode(int mode) {
  const int previous = blendMode_;
  if (mode >= BLEND_NORMAL && mode <= BLEND_COPY) blendMode_ = mode;
  return previous;
}

void Canvas::DrawTexture(unsigned texture, const RECT* source, const RECT& dest, BYTE alpha) {
  const Texture* image = GetTexture(texture);
  if (image == nullptr || surface_ == nullptr) return;
  RECT from = {0, 0, image->width, image->height};
  if (source != nullptr && !Intersect(*source, from, &from)) return;
  RECT area;
  if (!Intersect(dest, clip_, &area)) return;
  const long long sourceWidth = from.right - from.left;
  const long long sourceHeight = from.bottom - from.top;
  const long long destWidth = dest.right - dest.left;
  const long long destHeight = dest.bottom - dest.top;
  if (sourceWidth <= 0 || sourceHeight <= 0) return;

  // Each destination pixel takes the source pixel under its centre.
  columns_.resize(area.right - area.left);
  for (int x = area.left; x < area.right; ++x) {
    columns_[x - area.left] = from.left + static_cast<int>((2 * (x - dest.left) + 1) * sourceWidth / (2 * destWidth));
  }
  ::GdiFlush();
  const int count = area.right - area.left;
  const bool plain = alpha == 255 && (blendMode_ == BLEND_NORMAL || blendMode_ == BLEND_COPY);
  // A stretched row that came out of opaque pixels only is the same as the
  // row above it when both take the same source row: it is copied.
  int copiedSourceY = -1;
  const uint32_t* copied = nullptr;
  for (int y = area.top; y < area.bottom; ++y) {
    const int sourceY = from.top + static_cast<int>((2 * (y - dest.top) + 1) * sourceHeight / (2 * destHeight));
    uint32_t* row = Row(*surface_, y) + area.left;
    if (sourceY == copiedSourceY) {
      std::memcpy(row, copied, static_cast<size_t>(count) * 4);
      continue;
    }
    const uint32_t* sourceRow = image->pixels.data() + static_cast<size_t>(sourceY) * image->width;
    if (plain) {
      bool opaque = true;
      for (int i = 0; i < count; ++i) {
        const uint32_t pixel = sourceRow[columns_[i]];
        if ((pixel >> 24) != 255 && blendMode_ == BLEND_NORMAL) {
          opaque = false;
          row[i] = Over(pixel, row[i]);
        } else {
          row[i] = pixel;
        }
      }
      copiedSourceY = opaque ? sourceY : -1;
      copied = row;
    } else {
      for (int i = 0; i < count; ++i) row[i] = Blend(blendMode_, Scale(sourceRow[columns_[i]], alpha), row[i]);
    }
  }
}

HFONT Canvas::SelectFont(HFONT font) {
  const HFONT previous = font_;
  font_ = font;
  return previous;
}

HFONT Canvas::DefaultFont() const { return defaultFont_.Get(); }

UINT Canvas::TextFormat(bool wordBreak) const {
  return DT_LEFT | DT_TOP | DT_NOPREFIX | (wordBreak ? DT_WORDBREAK : DT_SINGLELINE);
}

SIZE Canvas::MeasureText(const char* text, int length, int layoutWidth, bool wordBreak) {
  if (text == nullptr) return {0, 0};
  if (length < 0) length = static_cast<int>(std::strlen(text));
  if (length == 0 || mask_->Dc() == nullptr) return {0, 0};
  wincore::SelectScope font(mask_->Dc(), font_ != nullptr ? font_ : defaultFont_.Get());
  RECT rect = {0, 0, wordBreak ? std::max(layoutWidth, 0) : 0, 0};
  ::DrawTextA(mask_->Dc(), text, length, &rect, TextFormat(wordBreak) | DT_CALCRECT);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

bool Canvas::PrepareMask(int width, int height) {
  if (width > mask_->Width() || height > mask_->Height()) {
    auto mask = std::make_unique<SkinSurface>(std::max(width, mask_->Width()), std::max(height, mask_->Height()));
    if (mask->Pixels() == nullptr || mask->Dc() == nullptr) return false;
    mask_ = std::move(mask);
  }
  ::GdiFlush();
  for (int y = 0; y < height; ++y) std::memset(Row(*mask_, y), 0, static_cast<size_t>(width) * 4);
  return true;
}

Canvas::MaskKey Canvas::KeyOf(const char* text, int length, int layoutWidth, bool wordBreak) const {
  MaskKey key;
  key.text.assign(text, length);
  ::GetObjectA(font_ != nullptr ? font_ : defaultFont_.Get(), sizeof key.font, &key.font);
  key.layoutWidth = wordBreak ? layoutWidth : 0;
  key.wordBreak = wordBreak;
  return key;
}

bool Canvas::MaskKey::operator==(const MaskKey& other) const {
  return text == other.text && std::memcmp(&font, &other.font, sizeof font) == 0 &&
         layoutWidth == other.layoutWidth && wordBreak == other.wordBreak;
}

void Canvas::DrawText(const char* text, int length, int x, int y, int layoutWidth, bool wordBreak,
                      uint32_t colour, uint32_t secondColour) {
  if (text == nullptr || surface_ == nullptr) return;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  MaskKey key = KeyOf(text, length, layoutWidth, wordBreak);
  // The same text in the same font as last time: its mask is still there.
  if (!(maskValid_ && key == maskKey_)) {
    maskValid_ = false;
    const SIZE size = MeasureText(text, length, layoutWidth, wordBreak);
    const int width = wordBreak ? std::max<int>(layoutWidth, size.cx) : size.cx;
    if (width <= 0 || size.cy <= 0 || !PrepareMask(width, size.cy)) return;
    // White on black: each mask pixel holds how much of it the glyphs cover.
    HDC dc = mask_->Dc();
    wincore::SelectScope font(dc, font_ != nullptr ? font_ : defaultFont_.Get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    RECT rect = {0, 0, width, size.cy};
    ::DrawTextA(dc, text, length, &rect, TextFormat(wordBreak));
    ::GdiFlush();
    maskKey_ = std::move(key);
    maskSize_ = {width, size.cy};
    maskValid_ = true;
  }
  if ((secondColour >> 24) != 0) CompositeMask(maskSize_.cx, maskSize_.cy, x + 1, y + 1, secondColour);
  CompositeMask(maskSize_.cx, maskSize_.cy, x, y, colour);
}

void Canvas::CompositeMask(int width, int height, int x, int y, uint32_t colour) {
  const RECT placed = {x, y, x + width, y + height};
  RECT area;
  if (!Intersect(placed, clip_, &area)) return;
  const uint32_t ink = Premultiply(colour);
  for (int row = area.top; row < area.bottom; ++row) {
    const uint32_t* coverage = Row(*mask_, row - y);
    uint32_t* target = Row(*surface_, row);
    for (int column = area.left; column < area.right; ++column) {
      const uint32_t cover = coverage[column - x];
      const uint32_t amount =
          std::max(Channel(cover, 16), std::max(Channel(cover, 8), Channel(cover, 0)));
      if (amount != 0) target[column] = Over(Scale(ink, amount), target[column]);
    }
  }
}

void Canvas::Present(HDC target, const RECT& rect) const {
  if (surface_ == nullptr) return;
  ::BitBlt(target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, surface_->Dc(), rect.left,
           rect.top, SRCCOPY);
}

}  // namespace VRN
