/*
 * Builds small images in each supported file format with fixture encoders and checks that
 * VRN::DecodeTexture gives the expected size and premultiplied 32-bit pixels, with a per-channel
 * tolerance for JPEG. Damaged, truncated, unknown and oversized-claim inputs must give null. The
 * same decoder sits behind VRN::CreateTexture, whose handles are checked through GetTexture and
 * ReleaseTexture. HandlePool's slot numbering and reuse are tested on their own. The helpers lay
 * out raw samples the way each PNG colour type and bit depth expects.
 */
#include "engine/textures.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/handle_pool.h"
#include "png_fixture.h"
#include "process_memory.h"
#include "resource_fixtures.h"

namespace {

// The picture's pixels with every alpha taken as 255.
std::vector<uint32_t> OpaquePixels(const RgbaPicture& picture) { return Premultiplied(Opaque(picture)); }

// Each level becomes one opaque grey pixel, so level 100 gives {100, 100, 100, 255}; levels must
// hold width * height entries, which is not checked.
RgbaPicture Grey(const std::vector<uint8_t>& levels, int width, int height) {
  RgbaPicture picture{width, height, {}};
  for (uint8_t level : levels) picture.rgba.insert(picture.rgba.end(), {level, level, level, 255});
  return picture;
}

// Width and height always come from the sample picture, so the samples must fill its rows in the
// layout of the given colour type and bit depth; palette and transparency stay empty unless
// passed.
std::string PngOf(int colorType, int bitDepth, std::vector<png_byte> samples,
                  std::vector<png_color> palette = {}, std::vector<png_byte> transparency = {}) {
  const RgbaPicture sample = SamplePicture();
  PngImage image;
  image.width = sample.width;
  image.height = sample.height;
  image.colorType = colorType;
  image.bitDepth = bitDepth;
  image.samples = std::move(samples);
  image.palette = std::move(palette);
  image.transparency = std::move(transparency);
  return EncodePng(image);
}

// R, G, B of the sample picture, each sample byte written twice as a
// 16-bit value (v * 257), with alpha.
std::vector<png_byte> Sixteen(const RgbaPicture& picture) {
  std::vector<png_byte> samples;
  for (uint8_t v : picture.rgba) samples.insert(samples.end(), {v, v});
  return samples;
}

// Copies the first three bytes of each 4-byte pixel and drops alpha, giving the 3-byte samples of
// an 8-bit RGB PNG.
std::vector<png_byte> Rgb(const RgbaPicture& picture) {
  std::vector<png_byte> samples;
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    samples.insert(samples.end(), picture.rgba.begin() + i, picture.rgba.begin() + i + 3);
  }
  return samples;
}

// Opaque, busy enough that most of a JPEG of it is scan data.
RgbaPicture Pattern(int width, int height) {
  RgbaPicture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The casts wrap modulo 256: x = 3, y = 2 gives 133, 6 and 103, and x = 1, y = 0 gives -1,
      // which becomes 255.
      picture.rgba.insert(picture.rgba.end(), {static_cast<uint8_t>(x * 37 + y * 11), static_cast<uint8_t>(x * y),
                                               static_cast<uint8_t>(y * 53 - x), 255});
    }
  }
  return picture;
}

// A picture whose alpha bytes are all zero, as many 32-bit BMP writers leave them.
RgbaPicture WithoutAlpha(RgbaPicture picture) {
  // Starting at index 3 and stepping by 4 touches only the alpha byte of each pixel.
  for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 0;
  return picture;
}

// One decoder input with its expected size and premultiplied pixels; `what` labels every failure
// message.
struct DecodeCase {
  const char* what;
  std::string bytes;
  int width;
  int height;
  std::vector<uint32_t> pixels;
  int tolerance;  // per channel, for lossy formats
};

// Whether every channel of every pixel is within tolerance.
::testing::AssertionResult PixelsNear(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual,
                                      int tolerance) {
  // Checking the counts first keeps actual[i] in range in the loop below.
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure() << actual.size() << " pixels, expected " << expected.size();
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    // Shifts of 0, 8, 16 and 24 cover all four bytes of a packed pixel, whatever the channel
    // order; the first byte out of tolerance ends the check.
    for (int shift = 0; shift < 32; shift += 8) {
      const int e = (expected[i] >> shift) & 0xFF;
      const int a = (actual[i] >> shift) & 0xFF;
      if (std::abs(e - a) > tolerance) {
        return ::testing::AssertionFailure() << "pixel " << i << ": 0x" << std::hex << actual[i] << ", expected 0x"
                                             << expected[i];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(DecodeTexture, EveryKindDecodesIntoPremultipliedPixels) {
  const RgbaPicture sample = SamplePicture();
  const std::vector<uint8_t> levels = {0, 100, 200, 255, 50, 150};
  const RgbaPicture grey = Grey(levels, 3, 2);
  const std::vector<png_color> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                          {255, 255, 255}, {255, 128, 0}, {10, 20, 30}};
  // Only the JPEG cases allow any error, 12 per channel for colour and 4 for grey. The palette
  // case indexes entries 0 to 5 in pixel order and must match the RGBA case. The 32-bit BMP whose
  // alpha is all zero must come out opaque, so the decoder treats such an alpha channel as absent.
  const DecodeCase cases[] = {
      {"PNG RGBA", PngRgba(sample), 3, 2, Premultiplied(sample), 0},
      {"PNG RGB", PngOf(PNG_COLOR_TYPE_RGB, 8, Rgb(sample)), 3, 2, OpaquePixels(sample), 0},
      {"PNG 16-bit RGBA", PngOf(PNG_COLOR_TYPE_RGB_ALPHA, 16, Sixteen(sample)), 3, 2, Premultiplied(sample), 0},
      {"PNG palette with transparency", PngOf(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3, 4, 5}, palette, {255, 255, 255, 255, 128, 0}),
       3, 2, Premultiplied(sample), 0},
      {"PNG grey", PngOf(PNG_COLOR_TYPE_GRAY, 8, levels), 3, 2, Premultiplied(grey), 0},
      {"BMP 24 bits bottom-up", Bmp(sample, 24, false), 3, 2, OpaquePixels(sample), 0},
      {"BMP 24 bits top-down", Bmp(sample, 24, true), 3, 2, OpaquePixels(sample), 0},
      {"BMP 32 bits with alpha", Bmp(sample, 32, false), 3, 2, Premultiplied(sample), 0},
      {"BMP 32 bits, alpha all zero", Bmp(WithoutAlpha(sample), 32, true), 3, 2, OpaquePixels(sample), 0},
      {"TGA 24 bits bottom-up", Tga(sample, 24, false), 3, 2, OpaquePixels(sample), 0},
      {"TGA 32 bits bottom-up", Tga(sample, 32, false), 3, 2, Premultiplied(sample), 0},
      {"TGA 32 bits top-down", Tga(sample, 32, true), 3, 2, Premultiplied(sample), 0},
      {"JPEG colour", Jpeg(sample), 3, 2, OpaquePixels(sample), 12},
      {"JPEG grey", Jpeg(grey, true), 3, 2, Premultiplied(grey), 4},
  };
  // ASSERT_FALSE on empty bytes stops the loop if a fixture encoder gave nothing, which would
  // otherwise look like a decoder failure.
  for (const DecodeCase& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.what;
    std::unique_ptr<VRN::Texture> texture = VRN::DecodeTexture(c.bytes.data(), c.bytes.size());
    ASSERT_NE(nullptr, texture) << c.what;
    EXPECT_EQ(c.width, texture->width) << c.what;
    EXPECT_EQ(c.height, texture->height) << c.what;
    EXPECT_TRUE(PixelsNear(c.pixels, texture->pixels, c.tolerance)) << c.what;
  }
}

TEST(DecodeTexture, DamagedTruncatedAndUnknownImagesGiveNothing) {
  const RgbaPicture sample = SamplePicture();
  const std::string png = PngRgba(sample);
  const std::string jpeg = Jpeg(Pattern(64, 64));
  const std::string bmp = Bmp(sample, 24, false);
  const std::string tga = Tga(sample, 32, false);
  // In a BMP header, byte 30 starts the compression field, and in a TGA header, byte 16 is the
  // pixel depth. Each copy keeps valid data but declares a variant the decoder must refuse.
  std::string rle = bmp;
  rle[30] = 1;  // BI_RLE8
  std::string sixteenBits = tga;
  sixteenBits[16] = 16;
  std::string badCrc = png;
  // Flipping bits in a byte near the middle damages chunk data, so that chunk's stored CRC no
  // longer matches.
  badCrc[png.size() / 2] ^= 0x55;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"GIF", "GIF89a\3\0\2\0\0\0\0"},
      {"text", "<animation/>"},
      {"PNG signature only", png.substr(0, 8)},
      {"PNG truncated", png.substr(0, png.size() - 20)},
      {"PNG damaged", badCrc},
      {"JPEG header only", jpeg.substr(0, 2)},
      {"JPEG truncated in its tables", jpeg.substr(0, 200)},
      {"JPEG truncated in its scan", jpeg.substr(0, jpeg.size() - 400)},
      {"BMP truncated", bmp.substr(0, bmp.size() - 1)},
      {"BMP header only", bmp.substr(0, 20)},
      {"BMP compressed", rle},
      {"TGA truncated", tga.substr(0, tga.size() - 1)},
      {"TGA header only", tga.substr(0, 10)},
      {"TGA 16 bits", sixteenBits},
  };
  // These two checks keep the truncation cases meaningful. The 64x64 pattern JPEG is over 2000
  // bytes and decodes whole, so 200 bytes stops inside its tables and cutting 400 from its end
  // stops inside scan data.
  ASSERT_GT(jpeg.size(), 2000u);
  ASSERT_NE(nullptr, VRN::DecodeTexture(jpeg.data(), jpeg.size()));
  for (const auto& c : cases) {
    EXPECT_EQ(nullptr, VRN::DecodeTexture(c.bytes.data(), c.bytes.size())) << c.what;
  }
  // A null pointer with a non-zero size must also give null.
  EXPECT_EQ(nullptr, VRN::DecodeTexture(nullptr, 10));
}

// Found by the fuzzer: a 74-byte PNG whose text chunk claimed 557 MB made
// libpng take and zero that much before finding the data missing.
TEST(DecodeTexture, ChunkClaimingHundredsOfMegabytesTakesNoMemory) {
  constexpr unsigned long CLAIMED = 500000000;
  const std::string png = WithLyingTextChunk(PngRgba(SamplePicture()), CLAIMED);
  const size_t peakBefore = PeakWorkingSetBytes();
  EXPECT_EQ(nullptr, VRN::DecodeTexture(png.data(), png.size()));
  // The peak may grow by less than a tenth of the claimed size, which is 50,000,000 bytes.
  EXPECT_LT(PeakWorkingSetBytes() - peakBefore, CLAIMED / 10);
}

// Handle 0 means failure. Two loads of the same bytes get distinct handles, releasing one leaves
// the other readable, and releasing 0 must do nothing.
TEST(TexturePool, TexturesLiveInThePoolUntilReleased) {
  const std::string png = PngRgba(SamplePicture());
  const unsigned first = VRN::CreateTexture(png.data(), png.size());
  const unsigned second = VRN::CreateTexture(png.data(), png.size());
  ASSERT_NE(0u, first);
  ASSERT_NE(0u, second);
  EXPECT_NE(first, second);
  ASSERT_NE(nullptr, VRN::GetTexture(first));
  EXPECT_EQ(3, VRN::GetTexture(first)->width);

  VRN::ReleaseTexture(first);
  EXPECT_EQ(nullptr, VRN::GetTexture(first));
  EXPECT_NE(nullptr, VRN::GetTexture(second));
  VRN::ReleaseTexture(second);
  VRN::ReleaseTexture(0);

  // Bytes that do not decode give handle 0, and 0 never maps to a texture.
  EXPECT_EQ(0u, VRN::CreateTexture("not an image", 12));
  EXPECT_EQ(nullptr, VRN::GetTexture(0));
}

// Create(4) gives slots 0 to 3, but slot 0 is reserved, so only 3 values fit. Add returns 0 both
// when the pool is full and for a null pointer, and neither takes a slot.
TEST(HandlePool, HandsOutSlotsFromOneAndReusesFreedOnes) {
  VRN::HandlePool<int> pool;
  EXPECT_EQ(0u, pool.Add(std::make_unique<int>(1))) << "no slots before Create";
  ASSERT_TRUE(pool.Create(4));
  EXPECT_EQ(1u, pool.Add(std::make_unique<int>(10)));
  EXPECT_EQ(2u, pool.Add(std::make_unique<int>(20)));
  EXPECT_EQ(3u, pool.Add(std::make_unique<int>(30)));
  EXPECT_EQ(0u, pool.Add(std::make_unique<int>(40))) << "slot 0 is never used";
  EXPECT_EQ(0u, pool.Add(nullptr));
  EXPECT_EQ(3u, pool.Count());

  // Remove hands ownership back and empties the slot, so a second Remove of slot 2 gives null and
  // the next Add reuses 2.
  std::unique_ptr<int> taken = pool.Remove(2);
  ASSERT_NE(nullptr, taken);
  EXPECT_EQ(20, *taken);
  EXPECT_EQ(nullptr, pool.Get(2));
  EXPECT_EQ(nullptr, pool.Remove(2));
  EXPECT_EQ(2u, pool.Add(std::make_unique<int>(50)));
  EXPECT_EQ(50, *pool.Get(2));
  EXPECT_EQ(nullptr, pool.Get(0));
  // Slot 4 lies past the four created slots and reads as null, as does reserved slot 0.
  EXPECT_EQ(nullptr, pool.Get(4));

  // Release drops every stored value and all slots, so Get(1) is null even though it was filled.
  pool.Release();
  EXPECT_EQ(0u, pool.Count());
  EXPECT_EQ(nullptr, pool.Get(1));
}

}  // namespace
