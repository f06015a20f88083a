/*
 * Tests VRN::Canvas, a premultiplied 32-bit ARGB surface with a clip rectangle, a blend mode, a
 * selected font and a Present onto a device context. Each test starts from a 40 by 30 canvas,
 * draws solid or quartered textures made from RGBA pictures, or text, and reads pixels back.
 * Blends are checked against Reference, which applies each mode's formula to every channel in
 * doubles and rounds once per step, or against values worked out by hand. Textures made through
 * the fixture are released in TearDown.
 */
#include "engine/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/textures.h"
#include "frame_fixtures.h"
#include "skin/skin_surface.h"

namespace {

using VRN::Canvas;

// Shift 0 is blue, 8 green, 16 red and 24 alpha: in 0x80643219 the red byte at shift 16 is 0x64.
uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// The blend of one channel, worked out in real numbers and rounded once per
// step as an 8-bit surface must.
uint32_t Reference(int mode, uint32_t s, uint32_t d, uint32_t alpha) {
  // lround rounds halves away from zero, so 127.5 becomes 128.
  auto round = [](double v) { return static_cast<uint32_t>(std::lround(v)); };
  // The constant alpha scales each source channel first: 0xFF at alpha 128 gives round(255 * 128 /
  // 255) = 128.
  auto scaled = [&](uint32_t c) { return round(c * alpha / 255.0); };
  uint32_t out = 0;
  const uint32_t sa = scaled(s >> 24);
  // The destination is not scaled; its alpha only feeds the multiply formula.
  const uint32_t da = d >> 24;
  // The loop also reaches shift 24, so alpha is blended by the same formula as the colours.
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sc = scaled(Channel(s, shift));
    const uint32_t dc = Channel(d, shift);
    uint32_t value = 0;
    switch (mode) {
      // Premultiplied source-over: the destination keeps the share the source alpha leaves, dc *
      // (255 - sa) / 255.
      case VRN::BLEND_NORMAL: value = sc + round(dc * (255 - sa) / 255.0); break;
      // Add saturates each channel at 255.
      case VRN::BLEND_ADD: value = std::min<uint32_t>(255, sc + dc); break;
      // Multiply is sc*dc plus each side weighted by what the other's alpha leaves uncovered, all
      // divided by 255 and rounded once.
      case VRN::BLEND_MULTIPLY: value = round((sc * dc + sc * (255.0 - da) + dc * (255.0 - sa)) / 255.0); break;
      // Copy replaces the destination with the scaled source, alpha included.
      case VRN::BLEND_COPY: value = sc; break;
    }
    out |= value << shift;
  }
  return out;
}

class CanvasTest : public ::testing::Test {
 protected:
  // ASSERT in SetUp stops the test when the canvas cannot be made.
  void SetUp() override { ASSERT_TRUE(canvas.Resize(40, 30)); }
  void TearDown() override {
    for (unsigned texture : textures) VRN::ReleaseTexture(texture);
  }
  // Keeps the handle so TearDown releases it.
  unsigned Texture(const RgbaPicture& picture) {
    const unsigned texture = MakeTexture(picture);
    textures.push_back(texture);
    return texture;
  }
  // The rectangle of pixels that differ from background.
  RECT Changed(uint32_t background) {
    // Starts inside out (left at the width, right at 0) so the first differing pixel sets all four
    // sides; if no pixel differs the box stays empty.
    RECT box = {canvas.Width(), canvas.Height(), 0, 0};
    for (int y = 0; y < canvas.Height(); ++y) {
      for (int x = 0; x < canvas.Width(); ++x) {
        if (canvas.Pixel(x, y) == background) continue;
        box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
               std::max<LONG>(box.bottom, y + 1)};
      }
    }
    return box;
  }

  Canvas canvas;
  std::vector<unsigned> textures;
};

// Clear stores colours premultiplied: 0x80FF0000 becomes 0x80800000, because 255 * 128 / 255 =
// 128. The clip is half-open, so (9, 9) is cleared and (10, 10) is not. A zero width is refused
// and the old size stays.
TEST_F(CanvasTest, ResizeClearsAndClearPremultipliesInsideTheClip) {
  EXPECT_EQ(canvas.Width(), 40);
  EXPECT_EQ(canvas.Height(), 30);
  EXPECT_EQ(canvas.Pixel(0, 0), 0u);
  canvas.Clear(0xFF102030);
  EXPECT_EQ(canvas.Pixel(39, 29), 0xFF102030u);
  // SetClip returns the clip it replaces, here the whole surface left by Resize.
  const RECT previous = canvas.SetClip({5, 5, 10, 10});
  EXPECT_TRUE(EqualRect(&previous, std::vector<RECT>{{0, 0, 40, 30}}.data()));
  canvas.Clear(0x80FF0000);  // half-transparent red
  EXPECT_EQ(canvas.Pixel(5, 5), 0x80800000u);
  EXPECT_EQ(canvas.Pixel(9, 9), 0x80800000u);
  EXPECT_EQ(canvas.Pixel(10, 10), 0xFF102030u);
  EXPECT_EQ(canvas.Pixel(4, 5), 0xFF102030u);
  EXPECT_FALSE(canvas.Resize(0, 10));
  EXPECT_EQ(canvas.Width(), 40);
}

TEST_F(CanvasTest, BlendModesFollowTheirFormulas) {
  // Premultiplied sources over two backgrounds, with and without a constant alpha.
  const uint32_t sources[] = {0xFFC86432, 0x80643219, 0x00000000, 0x40404040};
  const uint32_t backgrounds[] = {0xFF204060, 0x80402010, 0x00000000};
  const RgbaPicture pictures[] = {SolidPicture(1, 1, 0xFFC86432), SolidPicture(1, 1, 0x80C86432),
                                  SolidPicture(1, 1, 0x00000000), SolidPicture(1, 1, 0x40FFFFFF)};
  for (int i = 0; i < 4; ++i) {
    const unsigned texture = Texture(pictures[i]);
    ASSERT_NE(texture, 0u);
    ASSERT_EQ(VRN::GetTexture(texture)->pixels[0], sources[i]) << i;
    for (uint32_t background : backgrounds) {
      // Walks the modes by number from BLEND_NORMAL to BLEND_COPY.
      for (int mode = VRN::BLEND_NORMAL; mode <= VRN::BLEND_COPY; ++mode) {
        for (BYTE alpha : {BYTE(255), BYTE(128)}) {
          canvas.Clear(background);
          const int previous = canvas.SetBlendMode(mode);
          // The 1x1 texture fills only pixel (2, 2); pixel (3, 2) checks that nothing spilled.
          canvas.DrawTexture(texture, nullptr, {2, 2, 3, 3}, alpha);
          canvas.SetBlendMode(previous);
          // (0, 0) is never drawn on, so d is the stored background, which differs from the
          // cleared colour when that was translucent: 0x80402010 is stored as 0x80201008.
          uint32_t d = canvas.Pixel(0, 0);
          EXPECT_EQ(canvas.Pixel(2, 2), Reference(mode, sources[i], d, alpha))
              << std::hex << "source " << sources[i] << " background " << background << " mode " << mode
              << " alpha " << int(alpha);
          EXPECT_EQ(canvas.Pixel(3, 2), d);
        }
      }
    }
  }
  // Two values worked out by hand: half-transparent over opaque, and add saturating.
  canvas.Clear(0xFF204060);
  // The other channels follow the same formula: green 0x32 + 32 = 0x52, blue 0x19 + 48 = 0x49,
  // alpha 0x80 + 127 = 0xFF.
  canvas.DrawTexture(textures[1], nullptr, {0, 0, 1, 1});
  EXPECT_EQ(canvas.Pixel(0, 0), 0xFF745249u);  // red 0x64 + round(0x20 * 127 / 255) = 0x74
  canvas.SetBlendMode(VRN::BLEND_ADD);
  canvas.DrawTexture(textures[0], nullptr, {1, 0, 2, 1});
  // Over the untouched background at (1, 0): 0xC8 + 0x20 = 0xE8, 0x64 + 0x40 = 0xA4, 0x32 + 0x60 =
  // 0x92, and the alphas 0xFF + 0xFF saturate at 0xFF.
  EXPECT_EQ(canvas.Pixel(1, 0), 0xFFE8A492u);
}

TEST_F(CanvasTest, SetBlendModeIgnoresModesOutsideTheFour) {
  EXPECT_EQ(canvas.BlendMode(), VRN::BLEND_NORMAL);
  // 0 and 5 are refused and leave the mode as it was; SetBlendMode returns the mode before the
  // call either way.
  EXPECT_EQ(canvas.SetBlendMode(0), VRN::BLEND_NORMAL);
  EXPECT_EQ(canvas.SetBlendMode(5), VRN::BLEND_NORMAL);
  EXPECT_EQ(canvas.SetBlendMode(VRN::BLEND_COPY), VRN::BLEND_NORMAL);
  EXPECT_EQ(canvas.BlendMode(), VRN::BLEND_COPY);
}

TEST_F(CanvasTest, StretchTakesTheNearestSourcePixelAndSourceRectanglesAreCut) {
  RgbaPicture picture;
  picture.width = 2;
  picture.height = 2;
  // Four RGBA pixels row by row: red, green, blue, white.
  picture.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const unsigned texture = Texture(picture);
  canvas.Clear(0xFF000000);
  // The 2x2 texture stretched to 4x4 gives each source pixel a 2x2 block, hence the (y - 1) / 2
  // and (x - 1) / 2 lookup.
  canvas.DrawTexture(texture, nullptr, {1, 1, 5, 5});
  const uint32_t quadrants[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
      const uint32_t expected = inside ? quadrants[(y - 1) / 2][(x - 1) / 2] : 0xFF000000;
      EXPECT_EQ(canvas.Pixel(x, y), expected) << x << "," << y;
    }
  }
  // The right column only, stretched 3 wide; a source running past the texture is cut.
  const RECT right = {1, 0, 9, 2};
  // The source {1, 0, 9, 2} runs past the 2-wide texture and is cut to its right column, so
  // destination columns 10 to 12 all show that column and 13 stays black.
  canvas.DrawTexture(texture, &right, {10, 0, 13, 2});
  EXPECT_EQ(canvas.Pixel(10, 0), 0xFF00FF00u);
  EXPECT_EQ(canvas.Pixel(12, 0), 0xFF00FF00u);
  EXPECT_EQ(canvas.Pixel(12, 1), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.Pixel(13, 0), 0xFF000000u);
  // Outside the texture altogether, or an empty destination: nothing.
  const RECT outside = {5, 5, 8, 8};
  // A source outside the texture, a zero-width destination and texture 0 all draw nothing.
  canvas.DrawTexture(texture, &outside, {20, 0, 25, 5});
  canvas.DrawTexture(texture, nullptr, {20, 0, 20, 5});
  canvas.DrawTexture(0, nullptr, {20, 0, 25, 5});
  EXPECT_EQ(canvas.Pixel(20, 0), 0xFF000000u);
}

// A cleared area is only filled when something needs it: whatever comes
// next, the pixels are those of a clear done at once.
TEST_F(CanvasTest, ClearIsExactWhateverIsDrawnNext) {
  const unsigned opaque = Texture(SolidPicture(1, 1, 0xFFC86432));
  const unsigned translucent = Texture(SolidPicture(1, 1, 0x80C86432));
  const uint32_t cleared = 0xFF102030;
  // What the translucent texture must give over the cleared colour at full alpha.
  const uint32_t over = Reference(VRN::BLEND_NORMAL, 0x80643219, cleared, 255);
  struct Case {
    const char* name;
    std::function<void()> draw;
    uint32_t left;   // expected at (5, 5)
    uint32_t right;  // expected at (30, 5)
  };
  const Case cases[] = {
      {"opaque over all", [&] { canvas.DrawTexture(opaque, nullptr, {0, 0, 40, 30}); }, 0xFFC86432, 0xFFC86432},
      {"opaque over the left half", [&] { canvas.DrawTexture(opaque, nullptr, {0, 0, 20, 30}); }, 0xFFC86432,
       cleared},
      {"translucent over all", [&] { canvas.DrawTexture(translucent, nullptr, {0, 0, 40, 30}); }, over, over},
      {"copied at half alpha over the left half",
       [&] {
         canvas.SetBlendMode(VRN::BLEND_COPY);
         canvas.DrawTexture(opaque, nullptr, {0, 0, 20, 30}, 128);
         canvas.SetBlendMode(VRN::BLEND_NORMAL);
       },
       Reference(VRN::BLEND_COPY, 0xFFC86432, cleared, 128), cleared},
      {"a smaller clear inside",
       [&] {
         // A smaller clear after a larger one must win only inside its clip.
         canvas.SetClip({0, 0, 20, 30});
         canvas.Clear(0xFF0000FF);
         canvas.SetClip({0, 0, 40, 30});
       },
       0xFF0000FF, cleared},
      {"nothing", [] {}, cleared, cleared},
  };
  for (const Case& c : cases) {
    canvas.Clear(0xFFFFFFFF);
    (void)canvas.Pixel(0, 0);  // the white is really there
    canvas.Clear(cleared);
    c.draw();
    EXPECT_EQ(canvas.Pixel(5, 5), c.left) << c.name;
    EXPECT_EQ(canvas.Pixel(30, 5), c.right) << c.name;
  }
}

// Stretched rows are kept between draws; each draw still shows the texture
// it names, at its size and clip, also when a new texture takes a released
// one's handle.
TEST_F(CanvasTest, RepeatedStretchesShowTheirOwnTexture) {
  auto quadrants = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    RgbaPicture picture;
    picture.width = 2;
    picture.height = 2;
    for (uint32_t colour : {a, b, c, d}) {
      picture.rgba.insert(picture.rgba.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 255});
    }
    return picture;
  };
  auto expectQuadrants = [&](const RECT& dest, const uint32_t (&colours)[4], const char* what) {
    const int width = dest.right - dest.left;
    const int height = dest.bottom - dest.top;
    for (int y = dest.top; y < dest.bottom; ++y) {
      for (int x = dest.left; x < dest.right; ++x) {
        // Nearest pixel by centres: column = floor((offset + 0.5) * 2 / width). For width 7,
        // offsets 0 to 2 give 1, 3 and 5 over 14, so column 0, and offset 3 gives 14 / 14, so
        // column 1.
        const int column = (2 * (x - dest.left) + 1) * 2 / (2 * width);
        const int row = (2 * (y - dest.top) + 1) * 2 / (2 * height);
        ASSERT_EQ(canvas.Pixel(x, y), colours[row * 2 + column]) << what << " " << x << "," << y;
      }
    }
  };
  const uint32_t first[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  const unsigned texture = MakeTexture(quadrants(0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF));
  ASSERT_NE(texture, 0u);
  // Each size is drawn twice in a row so the second draw can reuse the kept rows; the change of
  // size must not reuse rows of the first size.
  for (const RECT& dest : {RECT{0, 0, 7, 9}, RECT{0, 0, 7, 9}, RECT{3, 2, 8, 5}, RECT{3, 2, 8, 5}}) {
    canvas.Clear(0xFF000000);
    canvas.DrawTexture(texture, nullptr, dest);
    expectQuadrants(dest, first, "first texture");
  }
  // Clipped on the left: the columns drawn start further in.
  canvas.Clear(0xFF000000);
  canvas.SetClip({2, 0, 40, 30});
  // With the clip starting at 2, x 2 is offset 2, which gives (5 * 2) / 14 = 0, red; x 4 is offset
  // 4, which gives 18 / 14 = 1, green.
  canvas.DrawTexture(texture, nullptr, {0, 0, 7, 9});
  canvas.SetClip({0, 0, 40, 30});
  EXPECT_EQ(canvas.Pixel(1, 0), 0xFF000000u);
  EXPECT_EQ(canvas.Pixel(2, 0), 0xFFFF0000u);
  EXPECT_EQ(canvas.Pixel(4, 0), 0xFF00FF00u);
  // The next texture may take this handle; the draw below must show its own colours, not rows kept
  // from the released one.
  VRN::ReleaseTexture(texture);
  const uint32_t second[4] = {0xFF101010, 0xFF202020, 0xFF303030, 0xFF404040};
  const unsigned next = Texture(quadrants(0x101010, 0x202020, 0x303030, 0x404040));
  ASSERT_NE(next, 0u);
  canvas.Clear(0xFF000000);
  canvas.DrawTexture(next, nullptr, {3, 2, 8, 5});
  expectQuadrants({3, 2, 8, 5}, second, "second texture");
}

TEST_F(CanvasTest, DrawingStaysInsideTheClip) {
  const unsigned texture = Texture(SolidPicture(1, 1, 0xFFFFFFFF));
  canvas.Clear(0xFF000000);
  canvas.SetClip({10, 10, 12, 12});
  // A draw over the whole canvas under a 2x2 clip changes exactly columns 10 and 11 of rows 10 and
  // 11.
  canvas.DrawTexture(texture, nullptr, {0, 0, 40, 30});
  canvas.SetClip({0, 0, 40, 30});
  const RECT changed = Changed(0xFF000000);
  EXPECT_EQ(changed.left, 10);
  EXPECT_EQ(changed.top, 10);
  EXPECT_EQ(changed.right, 12);
  EXPECT_EQ(changed.bottom, 12);
  // A clip wholly outside the surface allows nothing.
  canvas.SetClip({100, 100, 200, 200});
  // Clip() then reports an empty rectangle.
  EXPECT_TRUE(IsRectEmpty(&canvas.Clip()));
}

TEST_F(CanvasTest, TextKeepsItsColourAndAlphaOverAKnownBackground) {
  ASSERT_TRUE(canvas.Resize(120, 30));
  const char* text = "同时在线人数";
  const SIZE size = canvas.MeasureText(text, -1, 0, false);
  ASSERT_GT(size.cx, 40);
  ASSERT_GT(size.cy, 8);

  // Half-transparent red over opaque white: every pixel stays opaque, red
  // stays full, green and blue fall together, never below the full blend.
  canvas.Clear(0xFFFFFFFF);
  // With full glyph coverage, red is 128 + 127 = 255 and green and blue are 0 + round(255 * 127 /
  // 255) = 127, so the pixel is 0xFFFF7F7F; partial coverage gives values between that and white.
  canvas.DrawText(text, -1, 3, 4, 0, false, 0x80FF0000);
  int covered = 0;
  int full = 0;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const uint32_t p = canvas.Pixel(x, y);
      ASSERT_EQ(p >> 24, 255u);
      ASSERT_EQ(Channel(p, 16), 255u);
      ASSERT_EQ(Channel(p, 8), Channel(p, 0));
      ASSERT_GE(Channel(p, 8), 127u);
      if (p != 0xFFFFFFFF) ++covered;
      // Counts pixels with full coverage, so the test also sees the colour reach its full blend.
      if (p == 0xFFFF7F7F) ++full;
    }
  }
  EXPECT_GT(covered, 30);
  EXPECT_GT(full, 0);
  const RECT box = Changed(0xFFFFFFFF);
  EXPECT_GE(box.left, 3);
  EXPECT_GE(box.top, 4);
  EXPECT_LE(box.right, 3 + size.cx);
  EXPECT_LE(box.bottom, 4 + size.cy);

  // Over a transparent surface the pixels are the premultiplied colour:
  // alpha at most the colour's, red equal to alpha, no green or blue.
  canvas.Clear(0);
  // Over a transparent surface, each pixel is the premultiplied colour times the coverage, so full
  // coverage gives 0x80800000 and no alpha above 128.
  canvas.DrawText(text, -1, 3, 4, 0, false, 0x80FF0000);
  uint32_t most = 0;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const uint32_t p = canvas.Pixel(x, y);
      ASSERT_EQ(Channel(p, 16), p >> 24);
      ASSERT_EQ(p & 0xFFFF, 0u);
      most = std::max(most, p >> 24);
    }
  }
  EXPECT_EQ(most, 128u);
}

TEST_F(CanvasTest, SecondColourIsAShadowOnePixelRightAndBelow) {
  ASSERT_TRUE(canvas.Resize(120, 30));
  canvas.Clear(0xFFFFFFFF);
  canvas.DrawText("人数", -1, 5, 5, 0, false, 0xFF000000);
  // A black rendering kept to compare the shadow with, shifted one pixel right and down.
  std::vector<uint32_t> plain(canvas.Pixels(), canvas.Pixels() + 120 * 30);
  canvas.Clear(0xFFFFFFFF);
  // A transparent main colour leaves only the shadow drawn in the second colour.
  canvas.DrawText("人数", -1, 5, 5, 0, false, 0x00000000, 0xFF000000);
  int compared = 0;
  // Stops one short of the right and bottom edges, where the shifted pixel would fall outside the
  // canvas.
  for (int y = 0; y + 1 < 30; ++y) {
    for (int x = 0; x + 1 < 120; ++x) {
      ASSERT_EQ(canvas.Pixel(x + 1, y + 1), plain[y * 120 + x]) << x << "," << y;
      // Counts shadow pixels so that two blank drawings cannot pass.
      compared += plain[y * 120 + x] != 0xFFFFFFFF;
    }
  }
  EXPECT_GT(compared, 10);
}

TEST_F(CanvasTest, TextDrawnAgainAfterOtherTextsAndFontsLooksTheSame) {
  ASSERT_TRUE(canvas.Resize(120, 40));
  auto draw = [&](const char* text) {
    canvas.Clear(0xFFFFFFFF);
    canvas.DrawText(text, -1, 2, 2, 0, false, 0xFF000000);
    return std::vector<uint32_t>(canvas.Pixels(), canvas.Pixels() + 120 * 40);
  };
  const std::vector<uint32_t> first = draw("同时在线");
  const std::vector<uint32_t> other = draw("人数");
  // The two strings must differ on screen, or the comparisons below would prove nothing.
  EXPECT_NE(first, other);
  EXPECT_EQ(draw("同时在线"), first);
  LOGFONTA big = {};
  big.lfHeight = 24;
  big.lfCharSet = GB2312_CHARSET;
  // A 24-pixel GB2312 font, larger than the default, whose height change is checked below.
  lstrcpynA(big.lfFaceName, "宋体", sizeof big.lfFaceName);
  HFONT font = CreateFontIndirectA(&big);
  canvas.SelectFont(font);
  // The comma operator draws first, then measures the changed box.
  const RECT large = (draw("同时在线"), Changed(0xFFFFFFFF));
  canvas.SelectFont(nullptr);
  const RECT normal = (draw("同时在线"), Changed(0xFFFFFFFF));
  EXPECT_GT(large.bottom - large.top, normal.bottom - normal.top);
  // Drawing after the font is deselected must match the very first drawing pixel for pixel.
  EXPECT_EQ(draw("同时在线"), first);
  DeleteObject(font);
}

TEST_F(CanvasTest, WordBreakWrapsAtTheLayoutWidth) {
  const char* text = "one two three four five six";
  // A layout width of 40 is shorter than the single line, so word break must wrap it into at least
  // three lines.
  const SIZE line = canvas.MeasureText(text, -1, 40, false);
  const SIZE wrapped = canvas.MeasureText(text, -1, 40, true);
  EXPECT_GT(line.cx, 40);
  EXPECT_LE(wrapped.cx, 40);
  EXPECT_GE(wrapped.cy, 3 * line.cy);
  // A length of 3 measures only the first three characters, "one".
  EXPECT_EQ(canvas.MeasureText(text, 3, 0, false).cx, canvas.MeasureText("one", -1, 0, false).cx);
  const SIZE empty = canvas.MeasureText("", -1, 0, false);
  EXPECT_EQ(empty.cx, 0);
  EXPECT_EQ(empty.cy, 0);
}

TEST_F(CanvasTest, SelectedFontChangesTheMeasureAndNullMeansTheDefault) {
  const SIZE normal = canvas.MeasureText("同时在线", -1, 0, false);
  LOGFONTA big = {};
  big.lfHeight = 24;
  big.lfCharSet = GB2312_CHARSET;
  lstrcpynA(big.lfFaceName, "宋体", sizeof big.lfFaceName);
  HFONT font = CreateFontIndirectA(&big);
  // The first SelectFont returns null, standing for the default font; selecting null restores it.
  EXPECT_EQ(canvas.SelectFont(font), nullptr);
  const SIZE large = canvas.MeasureText("同时在线", -1, 0, false);
  EXPECT_GT(large.cy, normal.cy);
  EXPECT_EQ(canvas.SelectFont(nullptr), font);
  EXPECT_EQ(canvas.MeasureText("同时在线", -1, 0, false).cy, normal.cy);
  DeleteObject(font);
}

TEST_F(CanvasTest, PresentCopiesTheRectangleWithOneBlit) {
  canvas.Clear(0xFF336699);
  canvas.SetClip({4, 4, 8, 8});
  canvas.Clear(0xFFFF0000);
  SkinSurface target(40, 30);
  ASSERT_NE(target.Pixels(), nullptr);
  // Copies canvas pixels (2, 2) to (5, 5) to the same place on the target; target pixels outside
  // that rectangle stay 0.
  canvas.Present(target.Dc(), {2, 2, 6, 6});
  // Flushes GDI's batch so the DIB's memory holds the blit before it is read.
  GdiFlush();
  // The top byte is masked off, so only the colour the blit copied is compared.
  auto at = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(target.Pixels())[y * 40 + x] & 0xFFFFFF; };
  EXPECT_EQ(at(2, 2), 0x336699u);
  EXPECT_EQ(at(5, 5), 0xFF0000u);
  EXPECT_EQ(at(6, 6), 0u);
  EXPECT_EQ(at(1, 1), 0u);
}

}  // namespace
