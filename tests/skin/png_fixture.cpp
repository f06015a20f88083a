/*
 * Encodes PngImage values into PNG file bytes in memory with libpng, and builds corrupted variants
 * for tests. EncodePng makes row pointers into a copy of the samples, then Write points libpng's
 * output at a string through AppendBytes. A libpng error jumps back to the setjmp in Write, which
 * returns false, and EncodePng then returns an empty string. WithLyingTextChunk splices a bare
 * chunk header in right after IHDR.
 */
#include "png_fixture.h"

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  // libpng hands back the io pointer given to png_set_write_fn, which is the output string.
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Nothing is buffered outside the string, so flushing has nothing to do.
void Flush(png_structp) {}

int RowBytes(const PngImage& image) {
  // Colour types not listed, such as grey and palette, count as one channel.
  int channels = image.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                 : image.colorType == PNG_COLOR_TYPE_RGB     ? 3
                 : image.colorType == PNG_COLOR_TYPE_GA      ? 2
                                                             : 1;
  // Bits are rounded up to whole bytes. For example, width 3 at bit depth 2 with one channel is 6
  // bits, which gives (6+7)/8 = 1 byte, and 40 pixels of 8-bit RGBA give 160 bytes.
  return (image.width * channels * image.bitDepth + 7) / 8;
}

// Runs libpng's writer; false when libpng reported an error.
bool Write(png_structp png, png_infop info, const PngImage& image, std::vector<png_bytep>& rows,
           std::string* out) {
  // libpng's error handler jumps back here with a nonzero value, so this frame must still be live
  // while libpng works.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendBytes, Flush);
  png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // PLTE and tRNS chunks are written only when the image supplies entries for them.
  if (!image.palette.empty()) {
    png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
  }
  if (!image.transparency.empty()) {
    png_set_tRNS(png, info, image.transparency.data(), static_cast<int>(image.transparency.size()), nullptr);
  }
  // The row pointers point into EncodePng's sample copy, which must outlive png_write_png.
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

PngImage RgbaImage(int width, int height, const std::vector<png_byte>& rgba) {
  PngImage image;
  image.width = width;
  image.height = height;
  image.samples = rgba;
  return image;
}

std::string EncodePng(const PngImage& image) {
  // The samples are copied so that libpng gets non-const row pointers; row r starts at r times
  // RowBytes.
  std::vector<png_byte> samples = image.samples;
  std::vector<png_bytep> rows;
  for (int r = 0; r < image.height; ++r) rows.push_back(samples.data() + r * RowBytes(image));

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string bytes;
  // On failure, any bytes already appended are discarded.
  if (!Write(png, info, image, rows, &bytes)) bytes.clear();
  png_destroy_write_struct(&png, &info);
  return bytes;
}

std::string WithLyingTextChunk(const std::string& png, unsigned long length) {
  // The 8 bytes are the signature; the 25 are IHDR's 4-byte length, 4-byte type, 13 bytes of data
  // and 4-byte CRC.
  constexpr size_t AFTER_HEADER = 8 + 25;  // signature, then the IHDR chunk
  std::string chunk;
  // The length is written big-endian, so 0x01020304 becomes the bytes 01 02 03 04.
  for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>((length >> shift) & 0xFF);
  chunk += "tEXt";
  // Neither data nor a CRC follows the chunk type; the rest of the original file comes directly
  // after it.
  return png.substr(0, AFTER_HEADER) + chunk + png.substr(AFTER_HEADER);
}
