#include "engine/canvas.h"

#include <algorithm>
#include <cstring>

#include <intrin.h>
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

// Copies count pixels with the processor's string move: for rows of a few
// hundred pixels it beats the runtime's memcpy by a third.
inline void CopyPixels(uint32_t* to, const uint32_t* from, size_t count) {
  __movsd(reinterpret_cast<unsigned long*>(to), reinterpret_cast<const unsigned long*>(from), count);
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

bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The source row under the centre of each destination row, one row after
// the other: floor((2 * i + 1) * sourceSize / (2 * destSize)) kept as a
// quotient and remainder, so only the first row divides (a 64-bit division
// is a library call per row on 32-bit x86).
class SourceRows {
 public:
  SourceRows(const RECT& from, const RECT& dest, int firstY)
      : step_(2LL * (from.bottom - from.top)), divisor_(2LL * (dest.bottom - dest.top)) {
    const long long numerator = (2LL * (firstY - dest.top) + 1) * (from.bottom - from.top);
    row_ = from.top + numerator / divisor_;
    remainder_ = numerator % divisor_;
    wholeStep_ = step_ / divisor_;
    step_ %= divisor_;
  }
  int Current() const { return static_cast<int>(row_); }
  void Next() {
    row_ += wholeStep_;
    remainder_ += step_;
    if (remainder_ >= divisor_) {
      remainder_ -= divisor_;
      ++row_;
    }
  }

 private:
  long long step_;
  long long divisor_;
  long long row_ = 0;
  long long remainder_ = 0;
  long long wholeStep_ = 0;
};

// At most this many pixels of stretched rows are kept per stretch: a
// stretch of a larger texture is done each time it is drawn.
constexpr long long MAX_STRETCHED_PIXELS = 256 * 1024;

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
  pendingClear_ = {};
  return true;
}

int Canvas::Width() const { return surface_ != nullptr ? surface_->Width() : 0; }

int Canvas::Height() const { return surface_ != nullptr ? surface_->Height() : 0; }

const uint32_t* Canvas::Pixels() {
  if (surface_ == nullptr) return nullptr;
  ResolveClear(nullptr);
  return Row(*surface_, 0);
}

uint32_t Canvas::Pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  ResolveClear(nullptr);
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
  ResolveClear(&clip_);
  pendingClear_ = clip_;
  pendingPixel_ = Premultiply(colour);
}

void Canvas::ResolveClear(const RECT* covered) {
  if (::IsRectEmpty(&pendingClear_)) return;
  if (covered == nullptr || !Contains(*covered, pendingClear_)) FillRect(pendingClear_, pendingPixel_);
  pendingClear_ = {};
}

void Canvas::FillRect(const RECT& rect, uint32_t pixel) {
  ::GdiFlush();
  uint32_t* first = Row(*surface_, rect.top) + rect.left;
  const size_t count = rect.right - rect.left;
  std::fill(first, first + count, pixel);
  // The other rows are copies of the first: the runtime's copy is the fastest fill there is.
  for (int y = rect.top + 1; y < rect.bottom; ++y) std::memcpy(Row(*surface_, y) + rect.left, first, count * 4);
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
  const long long destWidth = dest.right - dest.left;
  if (from.right <= from.left || from.bottom <= from.top) return;
  const bool replaces = blendMode_ == BLEND_COPY || (blendMode_ == BLEND_NORMAL && alpha == 255 && image->opaque);
  ResolveClear(replaces ? &area : nullptr);
  if (replaces && alpha == 255) {
    CopyRows(*image, from, dest, area);
    return;
  }

  const int count = area.right - area.left;
  MapColumns(from, destWidth, area.left - dest.left, count);
  ::GdiFlush();
  // Copy mode at full alpha went to CopyRows: this is painting over.
  const bool plain = alpha == 255 && blendMode_ == BLEND_NORMAL;
  // A stretched row that came out of opaque pixels only is the same as the
  // row above it when both take the same source row: it is copied.
  int copiedSourceY = -1;
  const uint32_t* copied = nullptr;
  SourceRows sourceRows(from, dest, area.top);
  for (int y = area.top; y < area.bottom; ++y, sourceRows.Next()) {
    const int sourceY = sourceRows.Current();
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
        if ((pixel >> 24) != 255) {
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

// Every pixel drawn is a source pixel as it stands (an opaque texture
// painted over, or any texture copied): each row is copied, straight from
// the texture when it is not stretched across, from its stretched copy
// otherwise.
void Canvas::CopyRows(const Texture& image, const RECT& from, const RECT& dest, const RECT& area) {
  const int count = area.right - area.left;
  const int offset = area.left - dest.left;
  const long long destWidth = dest.right - dest.left;
  const bool across = from.right - from.left != destWidth;
  const uint32_t* rows = across ? Stretched(image, from, destWidth, offset, count) : nullptr;
  if (across && rows == nullptr) MapColumns(from, destWidth, offset, count);
  ::GdiFlush();
  SourceRows sourceRows(from, dest, area.top);
  for (int y = area.top; y < area.bottom; ++y, sourceRows.Next()) {
    const int sourceY = sourceRows.Current();
    uint32_t* row = Row(*surface_, y) + area.left;
    if (!across) {
      CopyPixels(row, image.pixels.data() + static_cast<size_t>(sourceY) * image.width + from.left + offset, count);
    } else if (rows != nullptr) {
      CopyPixels(row, rows + static_cast<size_t>(sourceY - from.top) * count, count);
    } else {
      const uint32_t* sourceRow = image.pixels.data() + static_cast<size_t>(sourceY) * image.width;
      for (int i = 0; i < count; ++i) row[i] = sourceRow[columns_[i]];
    }
  }
}

// Each of count destination columns, from offset columns right of the
// destination's left, takes the source column under its centre.
void Canvas::MapColumns(const RECT& from, long long destWidth, int offset, int count) {
  const long long sourceWidth = from.right - from.left;
  columns_.resize(count);
  for (int i = 0; i < count; ++i) {
    columns_[i] = from.left + static_cast<int>((2 * static_cast<long long>(offset + i) + 1) * sourceWidth /
                                               (2 * destWidth));
  }
}

// The source rows stretched across, from the ones kept when this stretch
// was drawn before; null when they are too many to keep.
const uint32_t* Canvas::Stretched(const Texture& image, const RECT& from, long long destWidth, int offset,
                                  int count) {
  for (StretchedRows& entry : stretched_) {
    if (entry.serial == image.serial && ::EqualRect(&entry.source, &from) && entry.destWidth == destWidth &&
        entry.offset == offset && entry.count == count) {
      entry.lastUse = ++stretchUses_;
      return entry.pixels.data();
    }
  }
  const long long height = from.bottom - from.top;
  if (height * count > MAX_STRETCHED_PIXELS) return nullptr;
  MapColumns(from, destWidth, offset, count);
  StretchedRows* entry = &stretched_[0];
  for (StretchedRows& candidate : stretched_) {
    if (candidate.lastUse < entry->lastUse) entry = &candidate;
  }
  entry->serial = 0;
  try {
    entry->pixels.resize(static_cast<size_t>(height * count));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  uint32_t* out = entry->pixels.data();
  for (int sourceY = from.top; sourceY < from.bottom; ++sourceY) {
    const uint32_t* sourceRow = image.pixels.data() + static_cast<size_t>(sourceY) * image.width;
    for (int i = 0; i < count; ++i) *out++ = sourceRow[columns_[i]];
  }
  entry->serial = image.serial;
  entry->source = from;
  entry->destWidth = destWidth;
  entry->offset = offset;
  entry->count = count;
  entry->lastUse = ++stretchUses_;
  return entry->pixels.data();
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
  wincore::SelectScope font(mask_->Dc(), CurrentFont());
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

HFONT Canvas::CurrentFont() const { return font_ != nullptr ? font_ : defaultFont_.Get(); }

bool Canvas::MaskMatches(const char* text, int length, const LOGFONTA& font, int layoutWidth,
                         bool wordBreak) const {
  return maskValid_ && maskKey_.text.compare(0, std::string::npos, text, length) == 0 &&
         std::memcmp(&maskKey_.font, &font, sizeof font) == 0 &&
         maskKey_.layoutWidth == (wordBreak ? layoutWidth : 0) && maskKey_.wordBreak == wordBreak;
}

// The mask's covered pixels and how much each is covered: drawing the
// text again visits only these.
void Canvas::KeepCoverage(int width, int height) {
  coverage_.clear();
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = Row(*mask_, y);
    for (int x = 0; x < width; ++x) {
      const uint32_t cover = row[x];
      const uint32_t amount = std::max(Channel(cover, 16), std::max(Channel(cover, 8), Channel(cover, 0)));
      if (amount != 0) coverage_.push_back({x, y, amount});
    }
  }
}

void Canvas::DrawText(const char* text, int length, int x, int y, int layoutWidth, bool wordBreak,
                      uint32_t colour, uint32_t secondColour) {
  if (text == nullptr || surface_ == nullptr) return;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  ResolveClear(nullptr);
  LOGFONTA logFont = {};
  ::GetObjectA(CurrentFont(), sizeof logFont, &logFont);
  // The same text in the same font as last time: its mask is still there.
  if (!MaskMatches(text, length, logFont, layoutWidth, wordBreak)) {
    maskValid_ = false;
    const SIZE size = MeasureText(text, length, layoutWidth, wordBreak);
    const int width = wordBreak ? std::max<int>(layoutWidth, size.cx) : size.cx;
    if (width <= 0 || size.cy <= 0 || !PrepareMask(width, size.cy)) return;
    // White on black: each mask pixel holds how much of it the glyphs cover.
    HDC dc = mask_->Dc();
    wincore::SelectScope font(dc, CurrentFont());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    RECT rect = {0, 0, width, size.cy};
    ::DrawTextA(dc, text, length, &rect, TextFormat(wordBreak));
    ::GdiFlush();
    KeepCoverage(width, size.cy);
    maskKey_.text.assign(text, length);
    maskKey_.font = logFont;
    maskKey_.layoutWidth = wordBreak ? layoutWidth : 0;
    maskKey_.wordBreak = wordBreak;
    maskSize_ = {width, size.cy};
    maskValid_ = true;
  }
  if ((secondColour >> 24) != 0) CompositeMask(x + 1, y + 1, secondColour);
  CompositeMask(x, y, colour);
}

void Canvas::CompositeMask(int x, int y, uint32_t colour) {
  const RECT placed = {x, y, x + maskSize_.cx, y + maskSize_.cy};
  RECT area;
  if (!Intersect(placed, clip_, &area)) return;
  // The ink at each coverage, made once per colour.
  if (colour != inkColour_ || !inkReady_) {
    const uint32_t ink = Premultiply(colour);
    for (uint32_t amount = 0; amount < 256; ++amount) inkByCoverage_[amount] = Scale(ink, amount);
    inkColour_ = colour;
    inkReady_ = true;
  }
  for (const Coverage& covered : coverage_) {
    const int column = x + covered.x;
    const int row = y + covered.y;
    if (column < area.left || column >= area.right || row < area.top || row >= area.bottom) continue;
    uint32_t& target = Row(*surface_, row)[column];
    target = Over(inkByCoverage_[covered.amount], target);
  }
}

void Canvas::Present(HDC target, const RECT& rect) {
  if (surface_ == nullptr) return;
  ResolveClear(nullptr);
  ::BitBlt(target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, surface_->Dc(), rect.left,
           rect.top, SRCCOPY);
}

}  // namespace VRN
