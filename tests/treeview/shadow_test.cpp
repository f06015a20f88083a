#include <gtest/gtest.h>

#include <vector>

#include "menu_fixture.h"
#include "treeview/drop_shadow.h"
#include "wincore/gdi.h"

namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 60;

// A computed shadow, read with rows counted from the top.
class ShadowBitmap {
 public:
  ShadowBitmap(const ShadowLook& look, HRGN region, int width = kWidth, int height = kHeight)
      : width_(width + 2 * look.size), height_(height + 2 * look.size), pixels_(width_ * height_, 0) {
    ComputeShadow(look, region, width, height, pixels_.data());
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  unsigned Pixel(int x, int y) const { return pixels_[(height_ - 1 - y) * width_ + x]; }
  int Alpha(int x, int y) const { return Pixel(x, y) >> 24; }
  std::vector<int> AlphaRow(int y, int from, int to) const {
    std::vector<int> alphas;
    for (int x = from; x < to; ++x) alphas.push_back(Alpha(x, y));
    return alphas;
  }
  std::vector<int> AlphaColumn(int x, int from, int to) const {
    std::vector<int> alphas;
    for (int y = from; y < to; ++y) alphas.push_back(Alpha(x, y));
    return alphas;
  }
  bool operator==(const ShadowBitmap& other) const { return pixels_ == other.pixels_; }

 private:
  int width_;
  int height_;
  std::vector<unsigned> pixels_;
};

// ---------------------------------------------------------------- pixels

TEST(ShadowPixels, DefaultsGiveAWindowSizedShadowFadingOutRightAndBelow) {
  const ShadowLook look;
  EXPECT_EQ(150, look.darkness);
  EXPECT_EQ(5, look.sharpness);
  EXPECT_EQ(0, look.size);
  EXPECT_EQ(5, look.xOffset);
  EXPECT_EQ(5, look.yOffset);
  EXPECT_EQ(RGB(0, 0, 0), look.colour);
  ShadowBitmap shadow(look, nullptr);
  ASSERT_EQ(kWidth, shadow.Width());
  ASSERT_EQ(kHeight, shadow.Height());
  // The shadow lies 5 right of and 5 below the window: the window covers
  // its first 95 columns of its first 55 rows, and there it is clear.
  for (int y = 0; y < kHeight - 5; ++y) {
    for (int x = 0; x < kWidth - 5; ++x) ASSERT_EQ(0u, shadow.Pixel(x, y)) << x << "," << y;
  }
  // The uncovered band is the blurred edge: (1 - d / 6) * 150 at distance d
  // from the shrunken shape's edge, truncated.
  const std::vector<int> fringe = {125, 100, 75, 50, 25};
  EXPECT_EQ(fringe, shadow.AlphaRow(30, kWidth - 5, kWidth));
  EXPECT_EQ(fringe, shadow.AlphaColumn(50, kHeight - 5, kHeight));
  // The corner is rounder and fainter than the edges.
  EXPECT_LT(shadow.Alpha(kWidth - 3, kHeight - 3), shadow.Alpha(kWidth - 3, 30));
  EXPECT_GT(shadow.Alpha(kWidth - 3, kHeight - 3), 0);
  EXPECT_EQ(0, shadow.Alpha(kWidth - 1, kHeight - 1));
  // It starts fading in at the top right as well.
  EXPECT_EQ(0, shadow.Alpha(kWidth - 3, 0));
  EXPECT_GT(shadow.Alpha(kWidth - 3, 5), 0);
  // Black: colour channels stay zero.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(0u, shadow.Pixel(x, y) & 0xFFFFFF);
  }
}

TEST(ShadowPixels, ColourIsPremultiplied) {
  ShadowLook look;
  look.colour = RGB(255, 10, 200);
  ShadowBitmap shadow(look, nullptr);
  // alpha 125: red 255 * 125 / 255, green 10 * 125 / 255, blue 200 * 125 / 255.
  EXPECT_EQ(125u << 24 | 125u << 16 | 4u << 8 | 98u, shadow.Pixel(kWidth - 5, 30));
}

TEST(ShadowPixels, SizeBeyondSharpnessGivesASolidBand) {
  // 8 larger on every side, 3 of it blurred: solid where the kernel's
  // centre reaches, then three fading steps.
  ShadowLook look;
  look.size = 8;
  look.sharpness = 3;
  ShadowBitmap shadow(look, nullptr);
  ASSERT_EQ(kWidth + 16, shadow.Width());
  // The window covers columns 3 ... 102 of the rows it spans.
  for (int x = 3; x < 103; ++x) EXPECT_EQ(0, shadow.Alpha(x, 38)) << x;
  EXPECT_EQ(std::vector<int>({150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 112, 75, 37}),
            shadow.AlphaRow(38, 103, 116));
  // It shows 3 pixels to the left of the window too.
  EXPECT_EQ(std::vector<int>({37, 75, 112}), shadow.AlphaRow(38, 0, 3));
}

TEST(ShadowPixels, SharpnessBeyondSizeErodesTheShape) {
  // 2 larger, 6 blurred: four erosions leave one solid column beside the
  // window, then the fringe falls off as (1 - d / 7) * 150.
  ShadowLook look;
  look.size = 2;
  look.sharpness = 6;
  ShadowBitmap shadow(look, nullptr);
  ASSERT_EQ(kWidth + 4, shadow.Width());
  for (int x = 0; x < 97; ++x) EXPECT_EQ(0, shadow.Alpha(x, 32)) << x;
  EXPECT_EQ(std::vector<int>({150, 128, 107, 85, 64, 42, 21}), shadow.AlphaRow(32, 97, 104));
  EXPECT_EQ(std::vector<int>({150, 128, 107, 85, 64, 42, 21}), shadow.AlphaColumn(50, 57, 64));
}

TEST(ShadowPixels, RoundedRegionRoundsTheCorners) {
  wincore::Region rounded(CreateRoundRectRgn(0, 0, kWidth + 1, kHeight + 1, 20, 20));
  const ShadowLook look;
  ShadowBitmap square(look, nullptr), round(look, rounded);
  // Along the straight edges nothing changes; at the corner the shadow
  // follows the curve.
  EXPECT_EQ(square.AlphaRow(30, 0, kWidth), round.AlphaRow(30, 0, kWidth));
  EXPECT_EQ(square.AlphaColumn(50, 0, kHeight), round.AlphaColumn(50, 0, kHeight));
  EXPECT_LT(round.Alpha(kWidth - 4, kHeight - 4), square.Alpha(kWidth - 4, kHeight - 4));
  EXPECT_EQ(0, round.Alpha(kWidth - 2, kHeight - 2));
  // Where the window's own corner is cut away, the shadow shows through.
  EXPECT_EQ(0, square.Alpha(kWidth - 7, kHeight - 6));
  EXPECT_GT(round.Alpha(kWidth - 7, kHeight - 6), 0);
}

// The row spans of a region as a per-pixel scan finds them, as one
// rectangle per row.
HRGN ScannedSpans(HRGN region, int width, int height) {
  HRGN spans = CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < height; ++y) {
    int first = 0;
    while (first < width && !PtInRegion(region, first, y)) ++first;
    if (first == width) continue;
    int last = width - 1;
    while (!PtInRegion(region, last, y)) --last;
    wincore::Region row(CreateRectRgn(first, y, last + 1, y + 1));
    CombineRgn(spans, spans, row, RGN_OR);
  }
  return spans;
}

TEST(ShadowPixels, RegionRectanglesGiveThePixelsOfAPerPixelScan) {
  // Two ellipses side by side (two rectangles in many rows), a hole, and
  // parts outside the window on every side.
  wincore::Region shape(CreateEllipticRgn(-10, 5, 60, 70));
  wincore::Region second(CreateEllipticRgn(50, -8, 115, 40));
  wincore::Region hole(CreateRectRgn(20, 20, 30, 30));
  CombineRgn(shape, shape, second, RGN_OR);
  CombineRgn(shape, shape, hole, RGN_DIFF);
  wincore::Region scanned(ScannedSpans(shape, kWidth, kHeight));
  for (const ShadowLook& look : {ShadowLook{}, ShadowLook{150, 3, 8, 5, 5, RGB(0, 0, 0)},
                                 ShadowLook{200, 6, 2, -3, 7, RGB(10, 20, 30)}}) {
    ShadowBitmap fromRegion(look, shape), fromScan(look, scanned);
    EXPECT_TRUE(fromRegion == fromScan);
    int shaded = 0;
    for (int y = 0; y < fromRegion.Height(); ++y) {
      for (int x = 0; x < fromRegion.Width(); ++x) shaded += fromRegion.Alpha(x, y) != 0;
    }
    EXPECT_GT(shaded, 0);
  }
}

TEST(ShadowPixels, NothingForAnEmptyWindowOrANegativeFringe) {
  ShadowLook negative;
  negative.sharpness = -1;
  ShadowBitmap none(negative, nullptr);
  for (int y = 0; y < none.Height(); ++y) EXPECT_EQ(std::vector<int>(kWidth, 0), none.AlphaRow(y, 0, kWidth));
  ShadowLook smaller;
  smaller.size = -60;  // smaller than the window itself
  std::vector<unsigned> untouched(4, 0);
  ComputeShadow(smaller, nullptr, kWidth, kHeight, untouched.data());
  EXPECT_EQ(std::vector<unsigned>(4, 0), untouched);
}

// ---------------------------------------------------------------- the window

class ShadowWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ShadowsInitialised());
    SetComposition(false);
  }
  void TearDown() override {
    if (window_ != nullptr) DestroyWindow(window_);
    SetComposition(false);
  }

  // The shadowed window's rectangle moved by the offsets, at the same size.
  RECT ExpectedShadowRect() const {
    RECT rect;
    GetWindowRect(window_, &rect);
    OffsetRect(&rect, 5, 5);
    return rect;
  }
  RECT ShadowRect() const {
    RECT rect = {};
    GetWindowRect(shadow_.ShadowWindow(), &rect);
    return rect;
  }
  bool ShadowShown() const { return IsWindowVisible(shadow_.ShadowWindow()) != FALSE; }

  HWND window_ = nullptr;
  DropShadow shadow_;
};

TEST(ShadowSetUp, InitialisesOncePerProcessAndRegistersTheClass) {
  ASSERT_TRUE(ShadowsInitialised());
  EXPECT_FALSE(DropShadow::Initialize(GetModuleHandleA(nullptr)));
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "GTShandowCtrl", &wc));
  EXPECT_EQ(static_cast<UINT>(CS_HREDRAW | CS_VREDRAW), wc.style);
  EXPECT_EQ(reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), wc.hbrBackground);
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), wc.hCursor);
}

TEST_F(ShadowWindowTest, FollowsShowMoveAndHide) {
  POINT at = PlaceAwayFromCursor(kWidth, kHeight);
  window_ = MakePopup(at.x, at.y, kWidth, kHeight, false);
  shadow_.Create(window_);
  HWND shadow = shadow_.ShadowWindow();
  ASSERT_NE(nullptr, shadow);
  EXPECT_EQ(window_, GetWindow(shadow, GW_OWNER));
  EXPECT_EQ(static_cast<LONG>(WS_EX_LAYERED | WS_EX_TRANSPARENT),
            GetWindowLongA(shadow, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TRANSPARENT));
  EXPECT_FALSE(ShadowShown());
  EXPECT_EQ(DropShadow::kEnabled, shadow_.Status());

  ShowWindow(window_, SW_SHOWNA);
  EXPECT_TRUE(ShadowShown());
  EXPECT_EQ(DropShadow::kEnabled | DropShadow::kShadowVisible | DropShadow::kWindowVisible, shadow_.Status());
  RECT expected = ExpectedShadowRect(), actual = ShadowRect();
  EXPECT_TRUE(EqualRect(&expected, &actual));

  SetWindowPos(window_, nullptr, at.x + 20, at.y + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  expected = ExpectedShadowRect();
  actual = ShadowRect();
  EXPECT_TRUE(EqualRect(&expected, &actual));

  // The first size change after showing, and any growth, waits for the
  // window's next paint; shrinking updates at once.
  auto resize = [this](int width, int height) {
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  auto shadowWidth = [this] {
    RECT rect = ShadowRect();
    return rect.right - rect.left;
  };
  resize(kWidth - 20, kHeight - 10);
  EXPECT_EQ(kWidth, shadowWidth());
  InvalidateRect(window_, nullptr, FALSE);
  UpdateWindow(window_);
  EXPECT_EQ(kWidth - 20, shadowWidth());
  resize(kWidth, kHeight);
  EXPECT_EQ(kWidth - 20, shadowWidth());
  UpdateWindow(window_);
  EXPECT_EQ(kWidth, shadowWidth());
  resize(kWidth - 10, kHeight - 5);
  expected = ExpectedShadowRect();
  actual = ShadowRect();
  EXPECT_TRUE(EqualRect(&expected, &actual));

  ShowWindow(window_, SW_HIDE);
  EXPECT_FALSE(ShadowShown());
  EXPECT_EQ(DropShadow::kEnabled, shadow_.Status());
}

TEST_F(ShadowWindowTest, HidesOnMinimiseAndComesBackOnRestore) {
  POINT at = PlaceAwayFromCursor(kWidth, kHeight);
  window_ = MakePopup(at.x, at.y, kWidth, kHeight, true);
  shadow_.Create(window_);
  ASSERT_TRUE(ShadowShown());
  SendMessageA(window_, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(ShadowShown());
  EXPECT_FALSE(shadow_.Status() & DropShadow::kShadowVisible);
  SendMessageA(window_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(kWidth, kHeight));
  EXPECT_TRUE(ShadowShown());
  EXPECT_TRUE(shadow_.Status() & DropShadow::kShadowVisible);
}

TEST_F(ShadowWindowTest, CompositionSwitchesTheShadowOff) {
  POINT at = PlaceAwayFromCursor(kWidth, kHeight);
  window_ = MakePopup(at.x, at.y, kWidth, kHeight, true);
  shadow_.Create(window_);
  ASSERT_TRUE(ShadowShown());
  SetComposition(true);
  SendMessageA(window_, WM_DWMCOMPOSITIONCHANGED, 0, 0);
  EXPECT_FALSE(ShadowShown());
  EXPECT_EQ(DropShadow::kEnabled | DropShadow::kDisabledByComposition, shadow_.Status());
  // While composition is on, the window's showing and sizing leave it off.
  ShowWindow(window_, SW_HIDE);
  ShowWindow(window_, SW_SHOWNA);
  EXPECT_FALSE(ShadowShown());
  SetComposition(false);
  SendMessageA(window_, WM_DWMCOMPOSITIONCHANGED, 0, 0);
  EXPECT_TRUE(ShadowShown());
  EXPECT_EQ(DropShadow::kEnabled | DropShadow::kShadowVisible | DropShadow::kWindowVisible, shadow_.Status());
}

TEST_F(ShadowWindowTest, CompositionOnAtCreationMeansNoShadow) {
  SetComposition(true);
  POINT at = PlaceAwayFromCursor(kWidth, kHeight);
  window_ = MakePopup(at.x, at.y, kWidth, kHeight, true);
  shadow_.Create(window_);
  EXPECT_FALSE(ShadowShown());
  EXPECT_EQ(DropShadow::kEnabled | DropShadow::kDisabledByComposition, shadow_.Status());
}

TEST_F(ShadowWindowTest, GoesWithTheWindow) {
  window_ = MakePopup(0, 0, kWidth, kHeight, true);
  shadow_.Create(window_);
  HWND shadow = shadow_.ShadowWindow();
  ASSERT_TRUE(IsWindow(shadow));
  DestroyWindow(window_);
  window_ = nullptr;
  EXPECT_FALSE(IsWindow(shadow));
}

TEST(ShadowLifetime, AShadowGoingFirstGivesTheWindowItsProcedureBack) {
  ASSERT_TRUE(ShadowsInitialised());
  HWND window = MakePopup(0, 0, kWidth, kHeight, false);
  LONG_PTR original = GetWindowLongPtrA(window, GWLP_WNDPROC);
  HWND shadowWindow = nullptr;
  {
    DropShadow shadow;
    shadow.Create(window);
    shadowWindow = shadow.ShadowWindow();
    EXPECT_NE(original, GetWindowLongPtrA(window, GWLP_WNDPROC));
  }
  EXPECT_EQ(original, GetWindowLongPtrA(window, GWLP_WNDPROC));
  EXPECT_FALSE(IsWindow(shadowWindow));
  ShowWindow(window, SW_SHOWNA);  // nothing follows it any more
  EXPECT_TRUE(DestroyWindow(window));
}

}  // namespace
