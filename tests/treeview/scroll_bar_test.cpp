#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "skin/skin_image_registry.h"
#include "tree_fixture.h"
#include "treeview/gt_scroll_bar.h"

namespace {

constexpr int kVisibleRows = 10;
constexpr int kBarWidth = 17;
constexpr int kBarHeight = kVisibleRows * kRowHeight;  // 220
const std::string kTheme = GAMELIST_THEME_DIR;

// (scroll code, position) of one WM_VSCROLL.
using Scroll = std::pair<int, int>;
using Scrolls = std::vector<Scroll>;

// A game tree that records every WM_VSCROLL it receives.
class RecordingTree : public RendererTree {
 public:
  Scrolls scrolls;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_VSCROLL) scrolls.emplace_back(LOWORD(wParam), HIWORD(wParam));
    return RendererTree::HandleMessage(message, wParam, lParam);
  }
};

void LoadSampleTheme() {
  SkinImageRegistry::Instance().ClearAll();
  ASSERT_EQ(1, SkinImageRegistry::Instance().LoadAtlas((kTheme + "/GameList/TreeView.xml").c_str()));
}

// ---------------------------------------------------------------- geometry

struct ThumbCase {
  int height, nMin, nMax;
  UINT nPage;
  int nPos;
  RECT thumb;
  double pixelsPerUnit;
};

TEST(ScrollBarThumb, Geometry) {
  const ThumbCase cases[] = {
      // 166 track pixels for 100 units.
      {200, 0, 99, 10, 0, {0, 17, 17, 34}, 1.66},
      {200, 0, 99, 10, 50, {0, 100, 17, 117}, 1.66},
      // The bottom end: 166 + 17 = 183 is the track end already.
      {200, 0, 99, 10, 90, {0, 166, 17, 183}, 1.66},
      // Rounding past the track end is pulled back to it.
      {200, 0, 99, 11, 89, {0, 165, 17, 183}, 1.66},
      // A position before the range is pulled down to the track's top.
      {200, -10, 89, 10, -5, {0, 17, 17, 27}, 1.66},
      // A page too thin to show keeps the thumb over the whole track.
      {100, 0, 999, 5, 0, {0, 17, 17, 83}, 0.066},
      // Page at least the range, or no page: no thumb.
      {200, 0, 9, 10, 0, {}, 16.6},
      {200, 0, 10, 10, 0, {}, 166.0 / 11},
      {200, 0, 99, 0, 0, {}, 1.66},
      // 34 pixels or less: one track pixel, the thumb stays at the top end.
      {34, 0, 99, 10, 0, {0, 17, 17, 17}, 0.01},
      {34, 0, 99, 10, 49, {0, 17, 17, 17}, 0.01},
      {20, 0, 99, 10, 0, {0, 17, 17, 3}, 0.01},
  };
  for (const ThumbCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "height " << c.height << " range " << c.nMin << ".." << c.nMax
                                      << " page " << c.nPage << " pos " << c.nPos);
    SCROLLINFO info = {sizeof info, SIF_ALL, c.nMin, c.nMax, c.nPage, c.nPos, c.nPos};
    double pixelsPerUnit = 0;
    RECT thumb = GTScrollBar::ThumbFor(kBarWidth, c.height, &info, &pixelsPerUnit);
    EXPECT_TRUE(EqualRect(&thumb, &c.thumb)) << thumb.left << "," << thumb.top << "," << thumb.right << ","
                                             << thumb.bottom;
    EXPECT_DOUBLE_EQ(c.pixelsPerUnit, pixelsPerUnit);
  }
}

TEST(ScrollBarThumb, UnreadableScrollInformationGivesNoThumb) {
  double pixelsPerUnit = 0;
  RECT thumb = GTScrollBar::ThumbFor(kBarWidth, 200, nullptr, &pixelsPerUnit);
  EXPECT_TRUE(IsRectEmpty(&thumb));
}

// ---------------------------------------------------------------- beside a tree

class ScrollBarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
  }

  void SetUp() override { LoadSampleTheme(); }

  // A tree of kVisibleRows visible rows holding `rows` rows, with the bar
  // at its right.
  void Make(int rows) {
    ASSERT_TRUE(tree_.Create(kVisibleRows));
    // Filled without redrawing: a visible tree view updates its scroll
    // bars after every insertion.
    SendMessageA(tree_, WM_SETREDRAW, FALSE, 0);
    HTREEITEM last = TVI_FIRST;
    for (int i = 0; i < rows; ++i) {
      last = tree_.View().InsertItem("row", reinterpret_cast<LPARAM>(nodes_.Node(99)), TVI_ROOT, last);
    }
    SendMessageA(tree_, WM_SETREDRAW, TRUE, 0);
    RECT rect = {kTreeWidth, 0, kTreeWidth + kBarWidth, kBarHeight};
    ASSERT_TRUE(bar_.Create(WS_CHILD | WS_VISIBLE | WS_GROUP, rect, tree_, GetParent(tree_),
                            GTScrollBar::kVertical, 0xFFFF));
    bar_.Refresh(false);
    tree_.scrolls.clear();
  }

  SCROLLINFO TreeScroll() const {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(tree_, SB_VERT, &info);
    return info;
  }
  int TreePosition() const { return TreeScroll().nPos; }

  void ScrollTreeTo(int position) {
    SendMessageA(tree_, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
    bar_.Refresh(false);
    tree_.scrolls.clear();
  }

  void Press(int x, int y) { SendMessageA(bar_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
  void Move(int x, int y) { SendMessageA(bar_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
  void Release(int x, int y) { SendMessageA(bar_, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
  void Tick(UINT_PTR id = GTScrollBar::kRepeatTimer) { SendMessageA(bar_, WM_TIMER, id, 0); }

  NodeFactory nodes_;
  RecordingTree tree_;
  GTScrollBar bar_;
};

TEST_F(ScrollBarTest, WindowClassAndLayout) {
  Make(100);
  char name[32] = {};
  GetClassNameA(bar_, name, sizeof name);
  EXPECT_STREQ("GTScrollBar", name);
  GetWindowTextA(bar_, name, sizeof name);
  EXPECT_STREQ("GTScrollBar", name);
  EXPECT_EQ(static_cast<ULONG_PTR>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW), GetClassLongPtrA(bar_, GCL_STYLE));
  EXPECT_EQ(0u, GetClassLongPtrA(bar_, GCLP_HCURSOR));
  EXPECT_EQ(0u, GetClassLongPtrA(bar_, GCLP_HBRBACKGROUND));
  EXPECT_EQ(0xFFFF, GetDlgCtrlID(bar_));
  EXPECT_EQ(static_cast<HWND>(tree_), bar_.BoundControl());

  const RECT up = {0, 0, kBarWidth, 17}, down = {0, kBarHeight - 17, kBarWidth, kBarHeight},
             track = {0, 17, kBarWidth, kBarHeight - 17};
  EXPECT_TRUE(EqualRect(&up, &bar_.UpArrowRect()));
  EXPECT_TRUE(EqualRect(&down, &bar_.DownArrowRect()));
  EXPECT_TRUE(EqualRect(&track, &bar_.TrackRect()));
  // 186 track pixels for 100 rows, 10 of them on a page.
  SCROLLINFO info = TreeScroll();
  EXPECT_EQ(0, info.nMin);
  EXPECT_EQ(99, info.nMax);
  EXPECT_EQ(10u, info.nPage);
  const RECT thumb = {0, 17, kBarWidth, 36};
  EXPECT_TRUE(EqualRect(&thumb, &bar_.ThumbRect()));

  // Resizing lays the bar out again.
  SetWindowPos(bar_, nullptr, 0, 0, kBarWidth, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(103, bar_.DownArrowRect().top);
  EXPECT_EQ(103, bar_.TrackRect().bottom);
}

TEST_F(ScrollBarTest, HoldingTheDownArrowRepeatsUntilRelease) {
  Make(100);
  Press(8, kBarHeight - 5);
  EXPECT_EQ(Scrolls({{SB_LINEDOWN, 0}}), tree_.scrolls);
  EXPECT_EQ(1, TreePosition());
  EXPECT_EQ(bar_.Handle(), GetCapture());
  Tick();
  Tick();
  Tick(GTScrollBar::kRepeatTimer + 1);  // not ours
  EXPECT_EQ(Scrolls({{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}}), tree_.scrolls);
  EXPECT_EQ(3, TreePosition());
  // The thumb follows the tree: round(1.86 * 3) = 6 below the track top.
  EXPECT_EQ(17 + 6, bar_.ThumbRect().top);

  Release(8, kBarHeight - 5);
  EXPECT_EQ(nullptr, GetCapture());
  Tick();
  EXPECT_EQ(3u, tree_.scrolls.size());
  EXPECT_EQ(3, TreePosition());
}

TEST_F(ScrollBarTest, HoldingTheUpArrowScrollsUp) {
  Make(100);
  ScrollTreeTo(20);
  Press(8, 5);
  Tick();
  Release(8, 5);
  EXPECT_EQ(Scrolls({{SB_LINEUP, 0}, {SB_LINEUP, 0}}), tree_.scrolls);
  EXPECT_EQ(18, TreePosition());
}

TEST_F(ScrollBarTest, TheRepeatTimerRunsOnlyWhileAnArrowIsHeld) {
  Make(100);
  Press(8, 5);
  EXPECT_TRUE(KillTimer(bar_, GTScrollBar::kRepeatTimer));  // it was running
  Release(8, 5);
  Press(8, kBarHeight - 5);
  Release(8, kBarHeight - 5);
  EXPECT_FALSE(KillTimer(bar_, GTScrollBar::kRepeatTimer));  // release stopped it
  Press(8, 100);  // the track
  Release(8, 100);
  EXPECT_FALSE(KillTimer(bar_, GTScrollBar::kRepeatTimer));
}

TEST_F(ScrollBarTest, ClickingTheTrackPagesOnce) {
  Make(100);
  ScrollTreeTo(40);
  RECT thumb = bar_.ThumbRect();
  ASSERT_FALSE(IsRectEmpty(&thumb));
  Press(8, thumb.top - 3);
  Tick();  // paging does not repeat
  Release(8, thumb.top - 3);
  EXPECT_EQ(30, TreePosition());
  thumb = bar_.ThumbRect();
  Press(8, thumb.bottom + 3);
  Release(8, thumb.bottom + 3);
  EXPECT_EQ(Scrolls({{SB_PAGEUP, 0}, {SB_PAGEDOWN, 0}}), tree_.scrolls);
  EXPECT_EQ(40, TreePosition());
}

TEST_F(ScrollBarTest, ClickingJustBelowAShortThumbPagesDown) {
  // A bar of 120 pixels: 86 track pixels for 100 rows, a thumb of 9.
  Make(100);
  SetWindowPos(bar_, nullptr, 0, 0, kBarWidth, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ScrollTreeTo(40);
  RECT thumb = bar_.ThumbRect();
  ASSERT_EQ(9, thumb.bottom - thumb.top);
  Press(8, thumb.bottom + 2);
  Release(8, thumb.bottom + 2);
  Press(8, thumb.top - 2);
  Release(8, thumb.top - 2);
  EXPECT_EQ(Scrolls({{SB_PAGEDOWN, 0}, {SB_PAGEUP, 0}}), tree_.scrolls);
  EXPECT_EQ(40, TreePosition());
}

TEST_F(ScrollBarTest, ContentThatFitsHasNoThumbAndTheTrackStillPages) {
  Make(5);
  EXPECT_TRUE(IsRectEmpty(&bar_.ThumbRect()));
  Press(8, 100);
  Release(8, 100);
  EXPECT_EQ(Scrolls({{SB_PAGEDOWN, 0}}), tree_.scrolls);
  EXPECT_EQ(0, TreePosition());
}

TEST_F(ScrollBarTest, DraggingTheThumbStopsAtTheTrackEnds) {
  Make(100);
  ScrollTreeTo(40);
  RECT thumb = bar_.ThumbRect();
  int grab = (thumb.top + thumb.bottom) / 2;
  Press(8, grab);
  EXPECT_TRUE(tree_.scrolls.empty());
  Move(8, grab - 1000);  // far above the bar
  EXPECT_EQ(17, bar_.ThumbRect().top);
  EXPECT_EQ(0, TreePosition());
  Move(8, grab + 2000);  // far below it
  EXPECT_EQ(kBarHeight - 17, bar_.ThumbRect().bottom);
  // The thumb's top at 203 - 19 = 184: round(167 / 1.86) = 90, the last page.
  EXPECT_EQ(90, TreePosition());
  Move(8, grab + 2050);  // already at the end: the position is sent again
  Release(8, grab + 2050);
  EXPECT_EQ(Scrolls({{SB_THUMBPOSITION, 0}, {SB_THUMBPOSITION, 90}, {SB_THUMBPOSITION, 90}}), tree_.scrolls);
  SCROLLINFO info = TreeScroll();
  EXPECT_GE(info.nPos, info.nMin);
  EXPECT_LE(info.nPos, info.nMax);
  // Moving without a press does nothing.
  Move(8, 30);
  EXPECT_EQ(3u, tree_.scrolls.size());
}

TEST_F(ScrollBarTest, DraggingStepByStep) {
  Make(100);
  RECT thumb = bar_.ThumbRect();
  int grab = thumb.top + 5;
  Press(8, grab);
  Move(8, grab + 19);  // 19 pixels: round(19 / 1.86) = 10 rows
  Move(8, grab + 38);
  Move(8, grab + 28);
  Release(8, grab + 28);
  EXPECT_EQ(Scrolls({{SB_THUMBPOSITION, 10}, {SB_THUMBPOSITION, 20}, {SB_THUMBPOSITION, 15}}), tree_.scrolls);
  EXPECT_EQ(15, TreePosition());
  // After the release the thumb snaps to the position: round(1.86 * 15) = 28.
  EXPECT_EQ(17 + 28, bar_.ThumbRect().top);
}

// ---------------------------------------------------------------- painting

// A premultiplied pixel of a skin image, and the same pixel blended over
// an opaque colour.
unsigned ImagePixel(const char* name, int x, int y) {
  const SkinImage* image = SkinImageRegistry::Instance().FindImage(name);
  const SkinSurface* surface = image->Surface();
  const unsigned char* p = surface->Pixels() + (image->Y() + y) * surface->Stride() + (image->X() + x) * 4;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24);
}

COLORREF AsColour(unsigned bgra) { return RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF); }

COLORREF Over(unsigned source, COLORREF below) {
  int a = source >> 24;
  auto channel = [&](int s, int d) { return s + d * (255 - a) / 255; };
  return RGB(channel((source >> 16) & 0xFF, GetRValue(below)), channel((source >> 8) & 0xFF, GetGValue(below)),
             channel(source & 0xFF, GetBValue(below)));
}

bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= 2 && std::abs(GetGValue(a) - GetGValue(b)) <= 2 &&
         std::abs(GetBValue(a) - GetBValue(b)) <= 2;
}

int HeightOf(const char* name) { return SkinImageRegistry::Instance().FindImage(name)->Height(); }

// The pixel the bar should show at (x, y): arrows at the ends; the track
// from its top piece, stretched centre and bottom piece; the thumb's three
// pieces blended over it.
COLORREF ExpectedPixel(int x, int y, const RECT& thumb) {
  const int trackTop = 17, trackBottom = kBarHeight - 17;
  if (y < trackTop) return AsColour(ImagePixel("TreeView.ArrowUpNormal", x, y));
  if (y >= trackBottom) return AsColour(ImagePixel("TreeView.ArrowDownNormal", x, y - trackBottom));
  const int spanT = HeightOf("TreeView.SpanT"), spanB = HeightOf("TreeView.SpanB");
  unsigned track = ImagePixel("TreeView.SpanC", x, 0);
  if (y < trackTop + spanT) track = ImagePixel("TreeView.SpanT", x, y - trackTop);
  if (y >= trackBottom - spanB) track = ImagePixel("TreeView.SpanB", x, y - (trackBottom - spanB));
  if (y < thumb.top || y >= thumb.bottom) return AsColour(track);
  const int thumbT = HeightOf("TreeView.ThumbNormalT"), thumbB = HeightOf("TreeView.ThumbNormalB");
  unsigned piece = ImagePixel("TreeView.ThumbNormalC", x, 0);
  if (y < thumb.top + thumbT) piece = ImagePixel("TreeView.ThumbNormalT", x, y - thumb.top);
  if (y >= thumb.bottom - thumbB) piece = ImagePixel("TreeView.ThumbNormalB", x, y - (thumb.bottom - thumbB));
  return Over(piece, AsColour(track));
}

TEST_F(ScrollBarTest, PaintsArrowsTrackAndThumbFromTheTheme) {
  Make(100);
  ASSERT_EQ(1, HeightOf("TreeView.SpanC"));
  ASSERT_EQ(1, HeightOf("TreeView.ThumbNormalC"));
  for (int position : {0, 45, 90}) {
    SCOPED_TRACE(position);
    ScrollTreeTo(position);
    RECT thumb = bar_.ThumbRect();
    ASSERT_FALSE(IsRectEmpty(&thumb));
    Canvas canvas(kBarWidth, kBarHeight);
    bar_.Paint(canvas.Dc());
    int wrong = 0;
    for (int y = 0; y < kBarHeight; ++y) {
      for (int x = 0; x < kBarWidth; ++x) {
        COLORREF expected = ExpectedPixel(x, y, thumb);
        if (!Near(canvas.Pixel(x, y), expected) && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << canvas.Pixel(x, y) << ", expected "
                        << expected;
        }
      }
    }
    EXPECT_EQ(0, wrong);
    // The thumb shows: its middle differs from the bare track.
    int middle = (thumb.top + thumb.bottom) / 2;
    EXPECT_NE(AsColour(ImagePixel("TreeView.SpanC", 8, 0)), canvas.Pixel(8, middle));
  }
}

TEST_F(ScrollBarTest, WithoutAThumbOnlyTheTrackIsPainted) {
  Make(5);
  Canvas canvas(kBarWidth, kBarHeight);
  bar_.Paint(canvas.Dc());
  const RECT none = {};
  for (int y = 0; y < kBarHeight; ++y) EXPECT_TRUE(Near(ExpectedPixel(8, y, none), canvas.Pixel(8, y))) << y;
}

TEST_F(ScrollBarTest, HorizontalBarLooksUpNoImagesAndNeverScrolls) {
  Make(100);
  GTScrollBar horizontal;
  RECT rect = {0, 0, 100, kBarWidth};
  ASSERT_TRUE(horizontal.Create(WS_CHILD, rect, tree_, GetParent(tree_), GTScrollBar::kHorizontal, 1));
  EXPECT_TRUE(IsRectEmpty(&horizontal.ThumbRect()));
  SendMessageA(horizontal, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 8));
  SendMessageA(horizontal, WM_LBUTTONUP, 0, MAKELPARAM(50, 8));
  EXPECT_TRUE(tree_.scrolls.empty());
  EXPECT_EQ(0, horizontal.UpArrowRect().bottom);  // no arrow images
}

}  // namespace
