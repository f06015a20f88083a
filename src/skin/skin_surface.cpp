#include "skin/skin_surface.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include <png.h>

#include "wincore/gdi.h"

namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// libpng reports a fatal error by calling this; it must not return, so it
// jumps back to the recovery point set in PngReader::ReadAll. Nothing is
// printed: the panel lives in the host's process.
[[noreturn]] void PNGCBAPI OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void PNGCBAPI OnPngWarning(png_structp, png_const_charp) {}

// Owns libpng's read and info structures (and with them the decoded rows).
class PngReader {
 public:
  PngReader() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (png_ == nullptr) return;
    // Only the chunks that make the picture are read (see textures.cpp).
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    info_ = png_create_info_struct(png_);
  }
  ~PngReader() {
    if (png_ != nullptr) png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // Decodes the whole image with alpha moved in front of the colour
  // channels and no other transform. False when libpng fails; what it
  // allocated so far is released by the destructor.
  bool ReadAll(FILE* file) {
    if (png_ == nullptr || info_ == nullptr) return false;
    // No object with a destructor may live in this frame: libpng leaves
    // through longjmp.
    if (setjmp(png_jmpbuf(png_))) return false;
    png_init_io(png_, file);
    png_read_png(png_, info_, PNG_TRANSFORM_SWAP_ALPHA, nullptr);
    return true;
  }

  int Width() const { return static_cast<int>(png_get_image_width(png_, info_)); }
  int Height() const { return static_cast<int>(png_get_image_height(png_, info_)); }
  // Exactly 8-bit RGBA: a 16-bit grey image with alpha has the same pixel
  // depth of 32 bits but another layout.
  bool IsRgba8() const {
    return png_get_bit_depth(png_, info_) == 8 && png_get_color_type(png_, info_) == PNG_COLOR_TYPE_RGB_ALPHA;
  }
  png_bytepp Rows() const { return png_get_rows(png_, info_); }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Premultiplies one A, R, G, B source pixel into 0xAARRGGBB. Dividing by
// 256 rather than 255 is the skin's established look: 255 becomes 254.
uint32_t Premultiply(const png_byte* argb) {
  uint32_t a = argb[0];
  uint32_t r = (argb[1] * a) >> 8;
  uint32_t g = (argb[2] * a) >> 8;
  uint32_t b = (argb[3] * a) >> 8;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

SkinSurface::SkinSurface(int width, int height) {
  bitmapInfo_ = wincore::TopDownBitmapInfo(width, height);

  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bitmapInfo_, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return;
  pixels_ = static_cast<unsigned char*>(bits);
  bitmap_ = bitmap;
  width_ = width;
  height_ = height;
  stride_ = ((width * 32 + 31) & ~31) / 8;
  dc_ = CreateCompatibleDC(nullptr);
  if (dc_ != nullptr) previousBitmap_ = SelectObject(dc_, bitmap_);
}

SkinSurface::~SkinSurface() {
  if (dc_ != nullptr) {
    if (previousBitmap_ != nullptr) SelectObject(dc_, previousBitmap_);
    DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

SkinSurface* LoadPng(const char* path) {
  if (path == nullptr) return nullptr;
  PngReader reader;
  {
    FilePtr file(std::fopen(path, "rb"));
    if (file == nullptr || !reader.ReadAll(file.get())) return nullptr;
  }
  if (!reader.IsRgba8()) return nullptr;

  auto surface = std::make_unique<SkinSurface>(reader.Width(), reader.Height());
  if (surface->Pixels() == nullptr) return nullptr;
  png_bytepp rows = reader.Rows();
  for (int r = 0; r < surface->Height(); ++r) {
    const png_byte* source = rows[r];
    auto* target = reinterpret_cast<uint32_t*>(surface->Pixels() + static_cast<size_t>(r) * surface->Stride());
    for (int c = 0; c < surface->Width(); ++c) target[c] = Premultiply(source + c * 4);
  }
  return surface.release();
}
