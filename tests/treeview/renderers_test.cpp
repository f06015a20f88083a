/*
 * Tests how a custom tree view paints its items, by reading pixels and counting dark or red pixels
 * in an off-screen Canvas. Each test creates the tree and inserts items whose lParam is a GameNode
 * from NodeFactory. It then sets state through the tree view or sent messages (selection, hover,
 * expansion) and changes node fields, and paints again to see the effect. A temporary lobby folder
 * is the work directory for each test, so checks for installed games look only at files the test
 * writes. A final test checks which renderer each node kind maps to.
 */
#include <gtest/gtest.h>

#include "engine/paths.h"
#include "temp_dir.h"
#include "tree_fixture.h"

namespace {

// Row fills: even and odd positions on screen, and plain white where no fill is drawn.
constexpr COLORREF kEven = RGB(254, 254, 254);
constexpr COLORREF kOdd = RGB(243, 243, 243);
constexpr COLORREF kWhite = RGB(255, 255, 255);

class RenderersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The tree-view class and the test atlas are set up once for the whole suite.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    LoadTestAtlas();
  }
  void SetUp() override {
    VRN::SetupModule(nullptr);
    // SetWorkDir returns 1 on success; the temporary folder becomes the lobby that game paths
    // resolve against.
    ASSERT_EQ(1, VRN::SetWorkDir(lobby_.Path().c_str()));
  }
  // Resetting the work directory keeps later tests from using this test's folder after it is
  // deleted.
  void TearDown() override { VRN::SetWorkDir(nullptr); }

  HTREEITEM Add(GameNode* node, HTREEITEM parent = TVI_ROOT, const char* text = "Label") {
    // The node pointer rides in the item's lParam, and the item is appended last under its parent.
    return tree_.View().InsertItem(text, reinterpret_cast<LPARAM>(node), parent, TVI_LAST);
  }
  void Hover(HTREEITEM item) {
    RECT row;
    tree_.View().GetItemRect(item, &row, false);
    // The point lies 3 pixels inside the row's top-right corner, and the assert checks that the
    // tree took this item as its hover item.
    SendMessageA(tree_, WM_MOUSEMOVE, 0, MAKELPARAM(row.right - 3, row.top + 3));
    ASSERT_EQ(item, tree_.HoverItem());
  }
  RECT Row(HTREEITEM item) {
    RECT rect = {};
    EXPECT_TRUE(tree_.View().GetItemRect(item, &rect, false));
    return rect;
  }
  RECT Label(HTREEITEM item) {
    RECT rect = {};
    EXPECT_TRUE(tree_.View().GetItemRect(item, &rect, true));
    return rect;
  }
  // Dark pixels of a row right of its label: the row's count or hint.
  int DarkRightOfLabel(const Canvas& canvas, HTREEITEM item) {
    RECT row = Row(item);
    // The area runs from one pixel right of the label to the tree's right edge.
    return canvas.DarkPixels(Label(item).right + 1, row.top, kTreeWidth, row.bottom);
  }
  std::unique_ptr<Canvas> Paint() {
    auto canvas = std::make_unique<Canvas>(kTreeWidth, tree_.ClientRect().bottom);
    tree_.Paint(canvas->Dc());
    return canvas;
  }

  TempDir lobby_;
  NodeFactory nodes_;
  RendererTree tree_;
};

TEST_F(RenderersTest, RowFillsAlternateByPositionInTheClientArea) {
  ASSERT_TRUE(tree_.Create(3));
  HTREEITEM items[6];
  for (HTREEITEM& item : items) item = Add(nodes_.Node(99));
  auto canvas = Paint();
  // Rows are kRowHeight tall, so y = 5, kRowHeight + 5 and 2 * kRowHeight + 5 fall in rows 0, 1
  // and 2.
  EXPECT_EQ(kEven, canvas->Pixel(1, 5));
  EXPECT_EQ(kOdd, canvas->Pixel(1, kRowHeight + 5));
  EXPECT_EQ(kEven, canvas->Pixel(1, 2 * kRowHeight + 5));

  // One row further down the tree, the new top row is even again.
  SendMessageA(tree_, WM_VSCROLL, SB_LINEDOWN, 0);
  ASSERT_EQ(items[1], tree_.View().GetFirstVisibleItem());
  canvas = Paint();
  // items[1] now sits at the top and is painted even, so the parity follows screen position and
  // not the item's index.
  EXPECT_EQ(kEven, canvas->Pixel(1, 5));
  EXPECT_EQ(kOdd, canvas->Pixel(1, kRowHeight + 5));
}

TEST_F(RenderersTest, SelectionWinsOverHover) {
  ASSERT_TRUE(tree_.Create(3));
  HTREEITEM first = Add(nodes_.Node(99));
  HTREEITEM second = Add(nodes_.Node(99));
  tree_.View().SelectItem(first);
  Hover(first);
  auto canvas = Paint();
  // Selection and hover colours are compared as premultiplied values.
  EXPECT_EQ(Premultiplied(kSelectColour), canvas->Pixel(100, 11));
  EXPECT_EQ(kEven, canvas->Pixel(1, 11));  // the images leave 2 pixels each side
  EXPECT_EQ(kOdd, canvas->Pixel(100, kRowHeight + 11));

  Hover(second);
  canvas = Paint();
  EXPECT_EQ(Premultiplied(kSelectColour), canvas->Pixel(100, 11));
  // The hover fill stops short of the last column, which keeps the odd row fill.
  EXPECT_EQ(Premultiplied(kHoverColour), canvas->Pixel(100, kRowHeight + 11));
  EXPECT_EQ(kOdd, canvas->Pixel(kTreeWidth - 1, kRowHeight + 11));
}

TEST_F(RenderersTest, KindTwoIsNotEvenFilled) {
  ASSERT_TRUE(tree_.Create(3));
  Add(nodes_.Node(2));
  Add(nodes_.Node(99));
  auto canvas = Paint();
  // A kind 2 row gets no fill and draws nothing dark, yet the next row still counts as the second
  // position and is odd.
  EXPECT_EQ(kWhite, canvas->Pixel(1, 5));
  EXPECT_EQ(0, canvas->DarkPixels(0, 0, kTreeWidth, kRowHeight));
  EXPECT_EQ(kOdd, canvas->Pixel(1, kRowHeight + 5));
}

TEST_F(RenderersTest, ExpandGlyphSitsLeftOfTheLabel) {
  ASSERT_TRUE(tree_.Create(3));
  GameNode* root = nodes_.Node(NODE_ROOT);
  HTREEITEM item = Add(root);
  Add(nodes_.Node(99, root), item);
  RECT row = Row(item);
  RECT label = Label(item);
  // The glyph's left edge is kGlyphSize + 22 pixels left of the label, and it is centred
  // vertically in the row.
  int x = label.left - kGlyphSize - 22 + row.left;
  int y = row.top + (kRowHeight - kGlyphSize) / 2;
  ASSERT_GE(x, 0);

  auto canvas = Paint();
  EXPECT_EQ(Premultiplied(kCollapseColour), canvas->Pixel(x, y));
  EXPECT_EQ(Premultiplied(kCollapseColour), canvas->Pixel(x + kGlyphSize - 1, y + kGlyphSize - 1));
  // The pixels just past the glyph square on either side are not the glyph colour.
  EXPECT_NE(Premultiplied(kCollapseColour), canvas->Pixel(x + kGlyphSize, y + kGlyphSize));
  EXPECT_NE(Premultiplied(kCollapseColour), canvas->Pixel(x - 1, y - 1));

  tree_.View().Expand(item, TVE_EXPAND);
  canvas = Paint();
  EXPECT_EQ(Premultiplied(kExpandColour), canvas->Pixel(x, y));
}

TEST_F(RenderersTest, NotLoadedSubTreeShowsTheCollapsedGlyph) {
  ASSERT_TRUE(tree_.Create(3));
  GameNode* game = nodes_.Node(NODE_GAME);
  game->content = nodes_.Game("g", "");
  game->hasSubTree = 1;
  HTREEITEM item = Add(game);
  RECT row = Row(item);
  int x = Label(item).left + row.left - kGlyphSize - 22;
  auto canvas = Paint();
  // A sub-tree that is not loaded yet shows the collapsed glyph even though the item has no
  // children.
  EXPECT_EQ(Premultiplied(kCollapseColour), canvas->Pixel(x + 4, row.top + (kRowHeight - kGlyphSize) / 2 + 4));

  game->subTreeLoaded = 1;
  canvas = Paint();
  // Once the sub-tree is loaded and there are still no children, no glyph is drawn and the row
  // fill shows.
  EXPECT_EQ(kEven, canvas->Pixel(x + 4, row.top + (kRowHeight - kGlyphSize) / 2 + 4));
}

TEST_F(RenderersTest, IconIsDrawnWithWhiteLeftOut) {
  ASSERT_TRUE(tree_.Create(3));
  // Left half white, right half blue.
  Canvas iconPixels(16, 16);
  RECT whiteHalf = {0, 0, 8, 16};
  RECT blueHalf = {8, 0, 16, 16};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(iconPixels.Dc(), &whiteHalf, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FillRect(iconPixels.Dc(), &blueHalf, blue);
  DeleteObject(blue);
  HDC screen = GetDC(nullptr);
  HBITMAP icon = CreateCompatibleBitmap(screen, 16, 16);
  ReleaseDC(nullptr, screen);
  HDC iconDc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(iconDc, icon);
  // The two-coloured pixels are copied into a screen-compatible bitmap, which the node keeps as
  // its icon; the icon is deleted at the end of the test.
  BitBlt(iconDc, 0, 0, 16, 16, iconPixels.Dc(), 0, 0, SRCCOPY);
  SelectObject(iconDc, old);
  DeleteDC(iconDc);

  GameNode* zone = nodes_.Node(NODE_ZONE);
  zone->icon = icon;
  HTREEITEM item = Add(zone);
  RECT label = Label(item);
  RECT row = Row(item);
  // The icon sits 19 pixels left of the label and is centred vertically: y = label.top + (row
  // height - 16) / 2.
  int x = label.left - 19;
  int y = label.top + (row.bottom - row.top - 16) / 2;
  auto canvas = Paint();
  // The white half is not drawn, so the row fill shows there; y + 16 is just below the icon.
  EXPECT_EQ(kEven, canvas->Pixel(x + 3, y + 8));
  EXPECT_EQ(RGB(0, 0, 255), canvas->Pixel(x + 12, y + 8));
  EXPECT_EQ(RGB(0, 0, 255), canvas->Pixel(x + 15, y + 15));
  EXPECT_EQ(kEven, canvas->Pixel(x + 15, y + 16));
  DeleteObject(icon);
}

TEST_F(RenderersTest, DownloadHintOnlyWhileHoveredAndOnlyWithoutTheProgram) {
  ASSERT_TRUE(tree_.Create(3));
  // The program file makes this game count as installed.
  lobby_.Write("Games\\installed\\installed.exe", "MZ");
  GameNode* missing = nodes_.Node(NODE_GAME);
  missing->content = nodes_.Game("missing", "");
  GameNode* installed = nodes_.Node(NODE_GAME);
  installed->content = nodes_.Game("installed", "");
  HTREEITEM missingItem = Add(missing);
  HTREEITEM installedItem = Add(installed);
  RECT band = {0, 0, kTreeWidth, 2 * kRowHeight};

  auto canvas = Paint();
  EXPECT_EQ(0, canvas->RedPixels(band.left, band.top, band.right, band.bottom));

  Hover(installedItem);
  canvas = Paint();
  EXPECT_EQ(0, canvas->RedPixels(band.left, band.top, band.right, band.bottom));

  Hover(missingItem);
  canvas = Paint();
  RECT row = Row(missingItem);
  // The hint starts 8 pixels left of the label's right edge and stays within the hovered row.
  EXPECT_GT(canvas->RedPixels(Label(missingItem).right - 8, row.top, kTreeWidth, row.bottom), 10);
  EXPECT_EQ(0, canvas->RedPixels(0, row.bottom, kTreeWidth, band.bottom));
}

// A folder that carries the program's name is no program: the game is not
// installed and its hint shows.
TEST_F(RenderersTest, FolderNamedLikeTheProgramShowsTheDownloadHint) {
  ASSERT_TRUE(tree_.Create(3));
  lobby_.MakeDir("Games\\folder\\folder.exe");
  GameNode* game = nodes_.Node(NODE_GAME);
  game->content = nodes_.Game("folder", "");
  HTREEITEM item = Add(game);
  Hover(item);
  auto canvas = Paint();
  RECT row = Row(item);
  EXPECT_GT(canvas->RedPixels(Label(item).right - 8, row.top, kTreeWidth, row.bottom), 10);
}

TEST_F(RenderersTest, MmorpgGamesAndTheirZonesAndRoomsShowNoCount) {
  // Six items are inserted and expanded here, three for each family.
  ASSERT_TRUE(tree_.Create(8));
  struct Family {
    const char* comroom;
    bool counted;
    HTREEITEM game = nullptr, zone = nullptr, room = nullptr;
  } families[] = {{"", true}, {"MMORPG", false}};
  for (Family& f : families) {
    GameNode* game = nodes_.Node(NODE_GAME);
    game->content = nodes_.Game("g", f.comroom);
    GameNode* zone = nodes_.Node(NODE_ZONE, game);
    GameNode* room = nodes_.Node(NODE_ROOM, zone);
    room->content = nodes_.Room();
    f.game = Add(game);
    f.zone = Add(zone, f.game);
    f.room = Add(room, f.zone);
    tree_.View().Expand(f.game, TVE_EXPAND);
    tree_.View().Expand(f.zone, TVE_EXPAND);
  }
  auto canvas = Paint();
  for (const Family& f : families) {
    for (HTREEITEM item : {f.game, f.zone, f.room}) {
      if (f.counted) {
        EXPECT_GT(DarkRightOfLabel(*canvas, item), 10) << "comroom '" << f.comroom << "'";
      } else {
        EXPECT_EQ(0, DarkRightOfLabel(*canvas, item)) << "comroom '" << f.comroom << "'";
      }
    }
  }
}

TEST_F(RenderersTest, BranchCountsOnlyWhenAGameIsNotAnMmorpg) {
  ASSERT_TRUE(tree_.Create(3));
  struct Case {
    std::vector<const char*> comrooms;
    bool counted;
  } cases[] = {
      {{"MMORPG", "mmorpg"}, false},  // compared ignoring case
      {{"MMORPG", ""}, true},
      {{}, false},
  };
  for (const Case& c : cases) {
    GameNode* branch = nodes_.Node(NODE_BRANCH);
    // Each comroom adds one game under the branch.
    for (const char* comroom : c.comrooms) nodes_.Node(NODE_GAME, branch)->content = nodes_.Game("g", comroom);
    // Only the current branch row is in the tree, so row 0 is the one being measured.
    tree_.View().DeleteAllItems();
    Add(branch);
    auto withCount = Paint();
    branch->showCount = 0;
    auto without = Paint();
    // Subtracting a paint with showCount cleared isolates the count's dark pixels from the
    // label's.
    int difference = withCount->DarkPixels(0, 0, kTreeWidth, kRowHeight) -
                     without->DarkPixels(0, 0, kTreeWidth, kRowHeight);
    if (c.counted) {
      EXPECT_GT(difference, 10) << c.comrooms.size();
    } else {
      EXPECT_EQ(0, difference) << c.comrooms.size();
    }
  }
}

TEST_F(RenderersTest, RoomBadgeArrow) {
  ASSERT_TRUE(tree_.Create(3));
  GameNode* room = nodes_.Node(NODE_ROOM);
  HTREEITEM item = Add(room);
  int x = Label(item).left - kGlyphSize - 22;
  int y = Row(item).top + 5;
  EXPECT_NE(Premultiplied(kArrowColour), Paint()->Pixel(x + 4, y + 4));
  room->badge = 1;
  // Setting badge draws the arrow where the glyph would be.
  EXPECT_EQ(Premultiplied(kArrowColour), Paint()->Pixel(x + 4, y + 4));
}

TEST(ItemRendererSet, KindsMapToTheirSlots) {
  ItemRendererSet set;
  // Kind 2 has no renderer, which is why its rows are not filled.
  EXPECT_EQ(nullptr, set.Lookup(2));
  EXPECT_NE(nullptr, dynamic_cast<RootRenderer*>(set.Lookup(1)));
  EXPECT_NE(nullptr, dynamic_cast<BranchRenderer*>(set.Lookup(3)));
  EXPECT_NE(nullptr, dynamic_cast<GameRenderer*>(set.Lookup(4)));
  EXPECT_NE(nullptr, dynamic_cast<WebLinkRenderer*>(set.Lookup(5)));
  EXPECT_NE(nullptr, dynamic_cast<ZoneRenderer*>(set.Lookup(6)));
  EXPECT_NE(nullptr, dynamic_cast<RoomRenderer*>(set.Lookup(7)));
  // Unknown kinds, negative ones included, all get the one fallback renderer that Lookup(0)
  // returns, and it is not a KindRenderer.
  for (int kind : {0, 8, -1, 1000}) {
    ItemRenderer* renderer = set.Lookup(kind);
    EXPECT_NE(nullptr, renderer);
    EXPECT_EQ(nullptr, dynamic_cast<KindRenderer*>(renderer)) << kind;
    EXPECT_EQ(set.Lookup(0), renderer);
  }
}

}  // namespace
