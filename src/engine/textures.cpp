#include "engine/textures.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "engine/handle_pool.h"

namespace VRN {
namespace {

// Larger images are refused before any pixel memory is taken.
constexpr uint32_t MAX_SIDE = 16384;
constexpr uint64_t MAX_PIXELS = uint64_t{1} << 24;

bool SizeAllowed(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE &&
         width * height <= MAX_PIXELS;
}

uint32_t Premultiplied(unsigned r, unsigned g, unsigned b, unsigned a) {
  auto scale = [a](unsigned c) { return (c * a + 127) / 255; };
  return (a << 24) | (scale(r) << 16) | (scale(g) << 8) | scale(b);
}

std::unique_ptr<Texture> NewTexture(uint32_t width, uint32_t height) {
  auto texture = std::make_unique<Texture>();
  texture->width = static_cast<int>(width);
  texture->height = static_cast<int>(height);
  texture->pixels.resize(static_cast<size_t>(width) * height);
  return texture;
}

uint32_t Little16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t Little32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// ---- PNG

struct MemoryInput {
  const unsigned char* data;
  size_t size;
  size_t position;
};

void PNGCBAPI ReadPngBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (length > input->size - input->position) png_error(png, "truncated");
  std::memcpy(out, input->data + input->position, length);
  input->position += length;
}

// libpng reports a fatal error by calling this; it must not return, so it
// jumps back to the recovery point in PngDecoder::Decode. Nothing is
// printed: the engine lives in the host's process.
[[noreturn]] void PNGCBAPI OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void PNGCBAPI OnPngWarning(png_structp, png_const_charp) {}

// Owns libpng's read structures and the decoded R, G, B, A rows.
class PngDecoder {
 public:
  PngDecoder() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (png_ == nullptr) return;
    // Only the chunks that make the picture are read; the others are
    // skipped unread. libpng takes (and zeroes) a buffer of the length a
    // text or profile chunk claims before it finds the data missing: 500 MB
    // for a 74-byte file.
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    info_ = png_create_info_struct(png_);
  }
  ~PngDecoder() {
    if (png_ != nullptr) png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
  }
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;

  // Every colour type and depth is turned into 8-bit R, G, B, A. No object
  // with a destructor may live in this frame: libpng leaves through longjmp.
  bool Decode(MemoryInput& input) {
    if (png_ == nullptr || info_ == nullptr) return false;
    if (setjmp(png_jmpbuf(png_))) return false;
    png_set_read_fn(png_, &input, ReadPngBytes);
    png_read_info(png_, info_);
    width_ = png_get_image_width(png_, info_);
    height_ = png_get_image_height(png_, info_);
    if (!SizeAllowed(width_, height_)) return false;
    png_set_expand(png_);
    png_set_strip_16(png_);
    png_set_gray_to_rgb(png_);
    png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    if (png_get_rowbytes(png_, info_) != static_cast<size_t>(width_) * 4) return false;
    rgba_.resize(static_cast<size_t>(width_) * height_ * 4);
    rows_.resize(height_);
    for (uint32_t r = 0; r < height_; ++r) rows_[r] = &rgba_[static_cast<size_t>(r) * width_ * 4];
    png_read_image(png_, rows_.data());
    png_read_end(png_, nullptr);
    return true;
  }

  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  const png_byte* Rgba() const { return rgba_.data(); }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  std::vector<png_byte> rgba_;
  std::vector<png_bytep> rows_;
};

std::unique_ptr<Texture> DecodePng(const unsigned char* data, size_t size) {
  MemoryInput input{data, size, 0};
  PngDecoder decoder;
  if (!decoder.Decode(input)) return nullptr;
  auto texture = NewTexture(decoder.Width(), decoder.Height());
  const png_byte* p = decoder.Rgba();
  for (uint32_t& pixel : texture->pixels) {
    pixel = Premultiplied(p[0], p[1], p[2], p[3]);
    p += 4;
  }
  return texture;
}

// ---- JPEG

struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf recovery;
  // The data ended before the image did; libjpeg only warns and fills the
  // rest with grey.
  bool truncated;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->recovery, 1);
}

void OnJpegMessage(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  const int code = errors->base.msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) errors->truncated = true;
}

// Owns libjpeg's decompressor; decodes straight into 32-bit B, G, R, A
// pixels, which for an opaque image are already premultiplied.
class JpegDecoder {
 public:
  JpegDecoder() {
    info_.err = jpeg_std_error(&errors_.base);
    errors_.base.error_exit = OnJpegError;
    errors_.base.emit_message = OnJpegMessage;
    errors_.truncated = false;
  }
  ~JpegDecoder() {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // No object with a destructor may live in this frame: libjpeg leaves
  // through longjmp.
  std::unique_ptr<Texture> Decode(const unsigned char* data, size_t size) {
    if (setjmp(errors_.recovery)) return nullptr;
    jpeg_create_decompress(&info_);
    created_ = true;
    jpeg_mem_src(&info_, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info_, TRUE) != JPEG_HEADER_OK) return nullptr;
    info_.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info_);
    if (!SizeAllowed(info_.output_width, info_.output_height) || info_.output_components != 4) {
      return nullptr;
    }
    texture_ = NewTexture(info_.output_width, info_.output_height);
    while (info_.output_scanline < info_.output_height) {
      JSAMPROW row = reinterpret_cast<JSAMPROW>(&texture_->pixels[static_cast<size_t>(info_.output_scanline) *
                                                                  info_.output_width]);
      jpeg_read_scanlines(&info_, &row, 1);
    }
    jpeg_finish_decompress(&info_);
    if (errors_.truncated) return nullptr;
    return std::move(texture_);
  }

 private:
  jpeg_decompress_struct info_{};
  JpegErrors errors_{};
  bool created_ = false;
  std::unique_ptr<Texture> texture_;
};

std::unique_ptr<Texture> DecodeJpeg(const unsigned char* data, size_t size) {
  JpegDecoder decoder;
  return decoder.Decode(data, size);
}

// ---- BMP

constexpr size_t BMP_FILE_HEADER = 14;
constexpr size_t BMP_INFO_HEADER = 40;

// Uncompressed 24- and 32-bit bitmaps. A 32-bit bitmap whose alpha bytes
// are all zero (most writers leave them so) is taken as opaque.
std::unique_ptr<Texture> DecodeBmp(const unsigned char* data, size_t size) {
  if (size < BMP_FILE_HEADER + BMP_INFO_HEADER) return nullptr;
  const unsigned char* info = data + BMP_FILE_HEADER;
  const uint32_t offset = Little32(data + 10);
  const int32_t width = static_cast<int32_t>(Little32(info + 4));
  const int32_t signedHeight = static_cast<int32_t>(Little32(info + 8));
  const uint32_t bits = Little16(info + 14);
  const uint32_t compression = Little32(info + 16);
  if (Little32(info) < BMP_INFO_HEADER || compression != 0 || (bits != 24 && bits != 32)) return nullptr;
  const bool topDown = signedHeight < 0;
  const int64_t height = topDown ? -static_cast<int64_t>(signedHeight) : signedHeight;
  if (width <= 0 || !SizeAllowed(width, height)) return nullptr;
  const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  if (offset > size || stride * height > size - offset) return nullptr;

  const size_t bytesPerPixel = bits / 8;
  auto rowAt = [&](int64_t r) { return data + offset + stride * (topDown ? r : height - 1 - r); };
  bool useAlpha = false;
  for (int64_t r = 0; bits == 32 && !useAlpha && r < height; ++r) {
    for (int32_t c = 0; c < width && !useAlpha; ++c) useAlpha = rowAt(r)[c * 4 + 3] != 0;
  }

  auto texture = NewTexture(width, static_cast<uint32_t>(height));
  for (int64_t r = 0; r < height; ++r) {
    const unsigned char* row = rowAt(r);
    uint32_t* out = &texture->pixels[static_cast<size_t>(r) * width];
    for (int32_t c = 0; c < width; ++c) {
      const unsigned char* p = row + c * bytesPerPixel;
      out[c] = Premultiplied(p[2], p[1], p[0], useAlpha ? p[3] : 0xFF);
    }
  }
  return texture;
}

// ---- TGA

constexpr size_t TGA_HEADER = 18;

// Uncompressed true colour without image id or colour map (the signature
// guarantees both), 24 or 32 bits. The descriptor's low four bits say how
// many of the 32 are alpha; bit 4 stores rows right to left, bit 5 top
// row first.
std::unique_ptr<Texture> DecodeTga(const unsigned char* data, size_t size) {
  if (size < TGA_HEADER) return nullptr;
  const uint32_t width = Little16(data + 12);
  const uint32_t height = Little16(data + 14);
  const uint32_t bits = data[16];
  const unsigned descriptor = data[17];
  if ((bits != 24 && bits != 32) || !SizeAllowed(width, height)) return nullptr;
  const size_t bytesPerPixel = bits / 8;
  const size_t stride = width * bytesPerPixel;
  if (stride * height > size - TGA_HEADER) return nullptr;
  const bool hasAlpha = bits == 32 && (descriptor & 0x0F) == 8;
  const bool rightToLeft = (descriptor & 0x10) != 0;
  const bool topDown = (descriptor & 0x20) != 0;

  auto texture = NewTexture(width, height);
  for (uint32_t r = 0; r < height; ++r) {
    const unsigned char* row = data + TGA_HEADER + stride * (topDown ? r : height - 1 - r);
    uint32_t* out = &texture->pixels[static_cast<size_t>(r) * width];
    for (uint32_t c = 0; c < width; ++c) {
      const unsigned char* p = row + (rightToLeft ? width - 1 - c : c) * bytesPerPixel;
      out[c] = Premultiplied(p[2], p[1], p[0], hasAlpha ? p[3] : 0xFF);
    }
  }
  return texture;
}

// ---- Kinds

bool StartsWith(const unsigned char* data, size_t size, const unsigned char* signature, size_t length) {
  return size >= length && std::memcmp(data, signature, length) == 0;
}

HandlePool<Texture>& TexturePool() {
  static HandlePool<Texture> pool;
  if (!pool.Created()) pool.Create(TEXTURE_POOL_SLOTS);
  return pool;
}

}  // namespace

std::unique_ptr<Texture> DecodeTexture(const void* data, unsigned long size) {
  static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static const unsigned char kJpeg[] = {0xFF, 0xD8};
  static const unsigned char kBmp[] = {'B', 'M'};
  static const unsigned char kTga[] = {0x00, 0x00, 0x02, 0x00};
  if (data == nullptr) return nullptr;
  const auto* bytes = static_cast<const unsigned char*>(data);
  try {
    if (StartsWith(bytes, size, kPng, sizeof kPng)) return DecodePng(bytes, size);
    if (StartsWith(bytes, size, kJpeg, sizeof kJpeg)) return DecodeJpeg(bytes, size);
    if (StartsWith(bytes, size, kBmp, sizeof kBmp)) return DecodeBmp(bytes, size);
    if (StartsWith(bytes, size, kTga, sizeof kTga)) return DecodeTga(bytes, size);
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

unsigned CreateTexture(const void* data, unsigned long size) {
  static std::atomic<uint64_t> serials{0};
  std::unique_ptr<Texture> texture = DecodeTexture(data, size);
  if (texture != nullptr) {
    texture->opaque = std::all_of(texture->pixels.begin(), texture->pixels.end(),
                                  [](uint32_t pixel) { return (pixel >> 24) == 0xFF; });
    texture->serial = ++serials;
  }
  return TexturePool().Add(std::move(texture));
}

bool StartTexturePool() { return TexturePool().Created(); }

const Texture* GetTexture(unsigned handle) { return TexturePool().Get(handle); }

void ReleaseTexture(unsigned handle) { TexturePool().Remove(handle); }

}  // namespace VRN
