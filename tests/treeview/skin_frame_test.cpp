#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_fixture.h"
#include "skin/skin_image_registry.h"
#include "temp_dir.h"
#include "tree_fixture.h"
#include "treeview/skin_frame.h"

namespace {

constexpr int kCanvasWidth = 60;
constexpr int kCanvasHeight = 50;
constexpr COLORREF kUntouched = RGB(1, 2, 3);

// Each slot a solid colour of a size of its own, so that a piece taken from
// the wrong slot or sized by the wrong image shows.
struct SlotImage {
  int width, height;
  COLORREF colour;
};
const SlotImage kSlots[SkinFrame::kSlotCount] = {
    {4, 3, RGB(200, 0, 0)},   {1, 2, RGB(0, 200, 0)},   {5, 4, RGB(0, 0, 200)},
    {3, 1, RGB(200, 200, 0)}, {1, 1, RGB(0, 200, 200)}, {2, 1, RGB(200, 0, 200)},
    {6, 5, RGB(100, 0, 0)},   {1, 3, RGB(0, 100, 0)},   {3, 6, RGB(0, 0, 100)},
};

// Loads the nine images as atlas "Frame" (S0 ... S8, side by side).
void LoadFrameAtlas() {
  int width = 0;
  for (const SlotImage& s : kSlots) width += s.width;
  const int height = 6;
  std::vector<png_byte> rgba(width * height * 4, 0);
  std::string xml = "<Atlas Imagefile=\"frame.png\" Name=\"Frame\" RelativePath=\"1\">";
  int x = 0;
  for (int slot = 0; slot < SkinFrame::kSlotCount; ++slot) {
    const SlotImage& s = kSlots[slot];
    for (int row = 0; row < s.height; ++row) {
      for (int column = x; column < x + s.width; ++column) {
        png_byte* p = &rgba[(row * width + column) * 4];
        p[0] = GetRValue(s.colour);
        p[1] = GetGValue(s.colour);
        p[2] = GetBValue(s.colour);
        p[3] = 255;
      }
    }
    xml += "<Image Name=\"S" + std::to_string(slot) + "\" XPos=\"" + std::to_string(x) +
           "\" YPos=\"0\" Width=\"" + std::to_string(s.width) + "\" Height=\"" + std::to_string(s.height) + "\"/>";
    x += s.width;
  }
  xml += "</Atlas>";
  TempDir dir;
  dir.Write("frame.png", EncodePng(RgbaImage(width, height, rgba)));
  std::string path = dir.Write("Frame.xml", xml);
  SkinImageRegistry::Instance().ClearAll();
  ASSERT_EQ(1, SkinImageRegistry::Instance().LoadAtlas(path.c_str()));
}

// One piece as the frame should draw it: the slot's colour over rect
// (clipped to the frame's rectangle; an inverted rect draws nothing).
struct Piece {
  int slot;
  RECT rect;
};

class SkinFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadFrameAtlas(); }

  // A frame with the images of the given slots (all others empty).
  SkinFrame Frame(int type, const std::vector<int>& slots) {
    const SkinImage* images[SkinFrame::kSlotCount] = {};
    for (int slot : slots) {
      images[slot] = SkinImageRegistry::Instance().FindImage(("Frame.S" + std::to_string(slot)).c_str());
      EXPECT_NE(nullptr, images[slot]);
    }
    SkinFrame frame;
    frame.SetType(type);
    frame.SetImages(images);
    return frame;
  }

  // Paints the frame straight onto a canvas filled with kUntouched and
  // compares every pixel with the pieces drawn in order.
  void ExpectPieces(const SkinFrame& frame, const RECT& rect, const std::vector<Piece>& pieces) {
    Canvas canvas(kCanvasWidth, kCanvasHeight);
    wincore::Brush fill(CreateSolidBrush(kUntouched));
    RECT all = {0, 0, kCanvasWidth, kCanvasHeight};
    FillRect(canvas.Dc(), &all, fill);
    {
      MemoryDC dc(canvas.Dc(), false);
      frame.Paint(dc, rect);
    }
    std::vector<COLORREF> expected(kCanvasWidth * kCanvasHeight, kUntouched);
    for (const Piece& piece : pieces) {
      RECT visible;
      if (!IntersectRect(&visible, &piece.rect, &rect)) continue;
      for (int y = visible.top; y < visible.bottom; ++y) {
        for (int x = visible.left; x < visible.right; ++x) {
          expected[y * kCanvasWidth + x] = Premultiplied(kSlots[piece.slot].colour);
        }
      }
    }
    int wrong = 0;
    for (int y = 0; y < kCanvasHeight; ++y) {
      for (int x = 0; x < kCanvasWidth; ++x) {
        if (canvas.Pixel(x, y) != expected[y * kCanvasWidth + x] && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << canvas.Pixel(x, y)
                        << ", expected " << expected[y * kCanvasWidth + x];
        }
      }
    }
    EXPECT_EQ(0, wrong);
  }
};

const std::vector<int> kAllSlots = {0, 1, 2, 3, 4, 5, 6, 7, 8};
const RECT kRect = {10, 10, 50, 40};

// Corners at their own size, edges at their own thickness, the centre from
// the top-left and bottom-right corners.
const std::vector<Piece> kNinePieces = {
    {0, {10, 10, 14, 13}}, {1, {14, 10, 45, 12}}, {2, {45, 10, 50, 14}},
    {3, {10, 13, 13, 35}}, {4, {14, 13, 47, 34}}, {5, {48, 14, 50, 34}},
    {6, {10, 35, 16, 40}}, {7, {16, 37, 47, 40}}, {8, {47, 34, 50, 40}},
};

TEST_F(SkinFrameTest, NineWithCenter) { ExpectPieces(Frame(3, kAllSlots), kRect, kNinePieces); }

TEST_F(SkinFrameTest, NewFrameIsNineWithCenterAndEmpty) {
  SkinFrame frame;
  EXPECT_EQ(SkinFrame::kNineWithCenter, frame.Type());
  for (int slot = 0; slot < SkinFrame::kSlotCount; ++slot) {
    EXPECT_EQ(nullptr, frame.Image(static_cast<SkinFrame::Slot>(slot)));
  }
  ExpectPieces(frame, kRect, {});
}

TEST_F(SkinFrameTest, NineWithoutCenter) {
  std::vector<Piece> pieces = kNinePieces;
  pieces.erase(pieces.begin() + 4);
  ExpectPieces(Frame(4, kAllSlots), kRect, pieces);
}

TEST_F(SkinFrameTest, HorizontalBar) {
  ExpectPieces(Frame(0, kAllSlots), kRect, {{3, {10, 10, 13, 40}}, {4, {13, 10, 48, 40}}, {5, {48, 10, 50, 40}}});
}

TEST_F(SkinFrameTest, VerticalBar) {
  ExpectPieces(Frame(1, kAllSlots), kRect, {{1, {10, 10, 50, 12}}, {4, {10, 12, 50, 37}}, {7, {10, 37, 50, 40}}});
}

TEST_F(SkinFrameTest, BarsWithoutAnEndLeaveOutTheCentre) {
  ExpectPieces(Frame(0, {3, 4}), kRect, {{3, {10, 10, 13, 40}}});
  ExpectPieces(Frame(1, {4, 7}), kRect, {{7, {10, 37, 50, 40}}});
}

TEST_F(SkinFrameTest, OtherTypesDrawNothing) {
  for (int type : {2, 5, -1, 100}) {
    SCOPED_TRACE(type);
    ExpectPieces(Frame(type, kAllSlots), kRect, {});
  }
}

TEST_F(SkinFrameTest, OnlyCornersDrawsNoEdges) {
  ExpectPieces(Frame(3, {0, 2, 6, 8}), kRect,
               {{0, {10, 10, 14, 13}}, {2, {45, 10, 50, 14}}, {6, {10, 35, 16, 40}}, {8, {47, 34, 50, 40}}});
}

TEST_F(SkinFrameTest, PiecesNeedTheImagesTheirSizesComeFrom) {
  // Without the bottom-right corner: no centre, right edge or bottom edge.
  ExpectPieces(Frame(3, {0, 1, 2, 3, 4, 5, 6, 7}), kRect,
               {{0, {10, 10, 14, 13}}, {1, {14, 10, 45, 12}}, {2, {45, 10, 50, 14}},
                {3, {10, 13, 13, 35}}, {6, {10, 35, 16, 40}}});
}

TEST_F(SkinFrameTest, RectangleSmallerThanTheCornersStaysInside) {
  // 6 x 4: every edge and the centre are inverted; the corners overlap and
  // are cut at the rectangle.
  const RECT small = {10, 10, 16, 14};
  ExpectPieces(Frame(3, kAllSlots), small,
               {{0, {10, 10, 14, 13}}, {2, {11, 10, 16, 14}}, {6, {10, 9, 16, 14}}, {8, {13, 8, 16, 14}}});
}

}  // namespace
