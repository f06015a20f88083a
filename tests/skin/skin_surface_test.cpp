/*
 * Tests LoadPng, which reads a PNG file into a SkinSurface: a 32-bit top-down DIB section selected
 * into its own memory DC, with pixels stored as B, G, R, A and colour premultiplied by alpha. Each
 * test writes its input into a fresh TempDir from the PNG fixtures, and holds the result in a
 * unique_ptr so the surface is destroyed at the end of its scope. Besides the pixel layout, the
 * tests check that only 8-bit RGBA is accepted and that missing, damaged or lying files give null.
 * They also check that failures neither leak heap memory nor take memory sized by a chunk's
 * claimed length.
 */
#include "skin/skin_surface.h"

#include <malloc.h>

#include <gtest/gtest.h>

#include <memory>

#include "png_fixture.h"
#include "process_memory.h"
#include "temp_dir.h"

namespace {

// Bytes B, G, R, A of the surface pixel at (column, row).
std::vector<int> PixelBytes(const SkinSurface& surface, int column, int row) {
  // The offset is the row times the stride plus four bytes a pixel: pixel (1, 2) of a
  // two-pixel-wide surface with a stride of 8 starts at byte 20.
  const unsigned char* p = surface.Pixels() + row * surface.Stride() + column * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Bytes the C runtime heap has in use.
size_t HeapBytesInUse() {
  size_t used = 0;
  _HEAPINFO entry = {};
  // Walks every block of the C runtime heap and sums only the blocks in use, so the total changes
  // only when memory is taken or given back.
  while (_heapwalk(&entry) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) used += entry._size;
  }
  return used;
}

class LoadPngTest : public ::testing::Test {
 protected:
  // Each call writes the same file name, so it overwrites the previous input; the caller owns the
  // returned surface, which is null on failure.
  std::unique_ptr<SkinSurface> Load(const std::string& bytes) {
    return std::unique_ptr<SkinSurface>(LoadPng(temp_.Write("image.png", bytes).c_str()));
  }

  TempDir temp_;
};

struct PixelCase {
  const char* name;
  png_byte rgba[4];
  int bgra[4];
};

// Each case is one pixel in, as R, G, B, A, and the expected surface bytes, as B, G, R, A. The
// expectations match each channel times alpha divided by 256: 200 * 128 / 256 gives 100 (0x64),
// and 255 * 255 / 256 gives 254 (0xFE), so opaque white does not stay 0xFF, and alpha 1 zeroes
// every colour.
const PixelCase kPixelCases[] = {
    {"opaque white", {255, 255, 255, 255}, {0xFE, 0xFE, 0xFE, 0xFF}},
    {"half transparent", {200, 100, 50, 128}, {0x19, 0x32, 0x64, 0x80}},
    {"fully transparent", {255, 255, 255, 0}, {0, 0, 0, 0}},
    {"opaque black", {0, 0, 0, 255}, {0, 0, 0, 0xFF}},
    {"alpha one", {255, 128, 1, 1}, {0, 0, 0, 1}},
};

TEST_F(LoadPngTest, PremultipliesEachPixel) {
  for (const PixelCase& c : kPixelCases) {
    std::vector<png_byte> rgba(c.rgba, c.rgba + 4);
    // Each case is encoded and loaded on its own as a 1x1 image, so a failure message names its
    // case.
    auto surface = Load(EncodePng(RgbaImage(1, 1, rgba)));
    ASSERT_NE(nullptr, surface) << c.name;
    EXPECT_EQ(std::vector<int>(c.bgra, c.bgra + 4), PixelBytes(*surface, 0, 0)) << c.name;
  }
}

TEST_F(LoadPngTest, TopRowFirst) {
  // Three rows of two pixels: red, green, blue from the top.
  std::vector<png_byte> rgba = {255, 0, 0, 255, 255, 0, 0, 255,  //
                                0, 255, 0, 255, 0, 255, 0, 255,  //
                                0, 0, 255, 255, 0, 0, 255, 255};
  auto surface = Load(EncodePng(RgbaImage(2, 3, rgba)));
  ASSERT_NE(nullptr, surface);
  // The red of the top row lands in the third byte because the surface stores B, G, R, A, and rows
  // keep file order with the top row at row 0.
  EXPECT_EQ((std::vector<int>{0, 0, 0xFE, 0xFF}), PixelBytes(*surface, 1, 0));
  EXPECT_EQ((std::vector<int>{0, 0xFE, 0, 0xFF}), PixelBytes(*surface, 0, 1));
  EXPECT_EQ((std::vector<int>{0xFE, 0, 0, 0xFF}), PixelBytes(*surface, 1, 2));
  // GDI sees the same top row.
  EXPECT_EQ(RGB(0xFE, 0, 0), GetPixel(surface->Dc(), 0, 0));
  // GetPixel returns a COLORREF with red in its low byte, so the blue pixel of the bottom row
  // reads as RGB(0, 0, 0xFE).
  EXPECT_EQ(RGB(0, 0, 0xFE), GetPixel(surface->Dc(), 0, 2));
}

TEST_F(LoadPngTest, SurfaceIsATopDownDibSelectedIntoItsDc) {
  auto surface = Load(EncodePng(RgbaImage(3, 2, std::vector<png_byte>(3 * 2 * 4, 255))));
  ASSERT_NE(nullptr, surface);
  EXPECT_EQ(3, surface->Width());
  EXPECT_EQ(2, surface->Height());
  // Three pixels of four bytes make a stride of 12; 32-bit rows need no padding.
  EXPECT_EQ(12, surface->Stride());
  const BITMAPINFOHEADER& header = surface->BitmapInfo().bmiHeader;
  EXPECT_EQ(40u, header.biSize);
  EXPECT_EQ(3, header.biWidth);
  // A negative height marks the DIB as top-down, which is why row 0 of Pixels() is the top row of
  // the image.
  EXPECT_EQ(-2, header.biHeight);
  EXPECT_EQ(1, header.biPlanes);
  EXPECT_EQ(32, header.biBitCount);
  EXPECT_EQ(static_cast<DWORD>(BI_RGB), header.biCompression);
  EXPECT_EQ(0u, header.biSizeImage);

  DIBSECTION dib = {};
  // GetObjectA fills a whole DIBSECTION only for a DIB section, so the returned size proves the
  // bitmap is one, and bmBits shows that its pixels are the memory Pixels() returns.
  ASSERT_EQ(static_cast<int>(sizeof dib), GetObjectA(surface->Bitmap(), sizeof dib, &dib));
  EXPECT_EQ(surface->Pixels(), dib.dsBm.bmBits);
  EXPECT_EQ(32, dib.dsBm.bmBitsPixel);
  EXPECT_EQ(surface->Bitmap(), GetCurrentObject(surface->Dc(), OBJ_BITMAP));
}

TEST_F(LoadPngTest, DestroyingReleasesBitmapAndDc) {
  auto surface = Load(EncodePng(RgbaImage(1, 1, {1, 2, 3, 4})));
  ASSERT_NE(nullptr, surface);
  HBITMAP bitmap = surface->Bitmap();
  HDC dc = surface->Dc();
  ASSERT_EQ(static_cast<DWORD>(OBJ_BITMAP), GetObjectType(bitmap));
  ASSERT_EQ(static_cast<DWORD>(OBJ_MEMDC), GetObjectType(dc));
  surface.reset();
  // GetObjectType returns 0 for a handle that is no longer valid, so both zeros show that
  // destruction deleted the bitmap and the DC.
  EXPECT_EQ(0u, GetObjectType(bitmap));
  EXPECT_EQ(0u, GetObjectType(dc));
}

PngImage Image(int colorType, int bitDepth, int channels) {
  PngImage image;
  image.width = 2;
  image.height = 2;
  image.colorType = colorType;
  image.bitDepth = bitDepth;
  // The sample count is width times height times channels times bit depth over 8, every byte 0x80:
  // 16-bit RGBA gets 2 * 2 * 4 * 16 / 8 = 32 bytes.
  image.samples.assign(2 * 2 * channels * bitDepth / 8, 0x80);
  return image;
}

PngImage PaletteImage(bool transparency) {
  PngImage image = Image(PNG_COLOR_TYPE_PALETTE, 8, 1);
  image.palette = {{255, 0, 0}, {0, 0, 255}};
  // Indexes into the two-entry palette: top-left and bottom-right are red and the others blue.
  // With transparency, index 0 gets alpha 0 and index 1 gets alpha 255.
  image.samples = {0, 1, 1, 0};
  if (transparency) image.transparency = {0, 255};
  return image;
}

struct RefusedCase {
  const char* name;
  PngImage image;
};

TEST_F(LoadPngTest, RefusesAllButEightBitRgba) {
  const RefusedCase cases[] = {
      {"RGB", Image(PNG_COLOR_TYPE_RGB, 8, 3)},
      {"palette with transparency", PaletteImage(true)},
      {"palette", PaletteImage(false)},
      {"grey", Image(PNG_COLOR_TYPE_GRAY, 8, 1)},
      {"grey with alpha", Image(PNG_COLOR_TYPE_GA, 8, 2)},
      {"16-bit RGBA", Image(PNG_COLOR_TYPE_RGB_ALPHA, 16, 4)},
      {"16-bit RGB", Image(PNG_COLOR_TYPE_RGB, 16, 3)},
      {"16-bit grey", Image(PNG_COLOR_TYPE_GRAY, 16, 1)},
      // 32 bits a pixel like 8-bit RGBA, but two 16-bit channels.
      {"16-bit grey with alpha", Image(PNG_COLOR_TYPE_GA, 16, 2)},
  };
  for (const RefusedCase& c : cases) {
    std::string bytes = EncodePng(c.image);
    // A non-empty encoding shows the fixture was built, so a null load means the loader refused
    // the format.
    ASSERT_FALSE(bytes.empty()) << c.name;
    EXPECT_EQ(nullptr, Load(bytes)) << c.name;
  }
}

TEST_F(LoadPngTest, MissingFileGivesNull) {
  EXPECT_EQ(nullptr, LoadPng(temp_.File("absent.png").c_str()));
  // A folder's path and a null path must fail like a missing file.
  EXPECT_EQ(nullptr, LoadPng(temp_.Path().c_str()));
  EXPECT_EQ(nullptr, LoadPng(nullptr));
}

// A valid 16x16 RGBA file and damaged copies of it.
std::string Gradient() {
  std::vector<png_byte> rgba;
  // Each of the 256 pixels gets bytes from its index, with alpha i * 3 wrapping past 255. This
  // gives varied premultiplied values and enough data for the damaged copies to cut into.
  for (int i = 0; i < 16 * 16; ++i) rgba.insert(rgba.end(), {png_byte(i), png_byte(255 - i), 7, png_byte(i * 3)});
  return EncodePng(RgbaImage(16, 16, rgba));
}

std::vector<std::pair<std::string, std::string>> DamagedCopies(const std::string& good) {
  std::vector<std::pair<std::string, std::string>> copies;
  // The cuts fall at fixed points of the file: 8 ends right after the PNG signature, and 33 right
  // after the header chunk (8 + 4 length + 4 type + 13 data + 4 CRC). Size - 1 drops the last
  // byte, and size - 13 drops the 12-byte end chunk plus one byte before it.
  for (size_t length : {size_t{0}, size_t{4}, size_t{8}, size_t{20}, size_t{33}, size_t{50}, good.size() / 2,
                        good.size() - 13, good.size() - 1}) {
    copies.emplace_back("truncated to " + std::to_string(length), good.substr(0, length));
  }
  std::string badSignature = good;
  badSignature[1] = 'Q';
  copies.emplace_back("bad signature", badSignature);
  std::string badData = good;
  badData[good.find("IDAT") + 10] ^= 0x5A;  // the chunk's CRC no longer matches
  copies.emplace_back("corrupt image data", badData);
  std::string badHeader = good;
  badHeader[16] = 0x7F;  // width beyond every limit, CRC broken too
  copies.emplace_back("corrupt header", badHeader);
  return copies;
}

TEST_F(LoadPngTest, DamagedFilesGiveNull) {
  std::string good = Gradient();
  // The undamaged file must load, so each null below comes from its damage alone.
  ASSERT_NE(nullptr, Load(good));
  for (const auto& [name, bytes] : DamagedCopies(good)) EXPECT_EQ(nullptr, Load(bytes)) << name;
}

// Found by the fuzzer: a PNG whose text chunk claimed hundreds of megabytes
// made libpng take and zero that much before finding the data missing.
TEST_F(LoadPngTest, ChunkClaimingHundredsOfMegabytesTakesNoMemory) {
  constexpr unsigned long CLAIMED = 500000000;
  const std::string png = WithLyingTextChunk(Gradient(), CLAIMED);
  const size_t peakBefore = PeakWorkingSetBytes();
  EXPECT_EQ(nullptr, Load(png));
  // The peak working set may grow by less than a tenth of the claim, 50 MB; a buffer of the
  // claimed size, taken and zeroed, would go past that.
  EXPECT_LT(PeakWorkingSetBytes() - peakBefore, CLAIMED / 10);
}

TEST_F(LoadPngTest, DamagedFilesLeakNothing) {
  std::string good = Gradient();
  std::vector<std::string> paths;
  for (const auto& [name, bytes] : DamagedCopies(good)) paths.push_back(temp_.Write(name + ".png", bytes));
  for (const std::string& path : paths) LoadPng(path.c_str());  // warm up the runtime's own tables

  size_t before = HeapBytesInUse();
  // A zero total would mean the heap walk saw nothing, and the comparison below would prove
  // nothing.
  ASSERT_GT(before, 0u);
  // Each failure repeats three times, so even a few bytes leaked per failure add up and show in
  // the final total.
  for (int round = 0; round < 3; ++round) {
    for (const std::string& path : paths) EXPECT_EQ(nullptr, LoadPng(path.c_str())) << path;
  }
  EXPECT_EQ(before, HeapBytesInUse());
}

}  // namespace
