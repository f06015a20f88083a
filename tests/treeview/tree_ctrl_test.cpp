/*
 * Tests the skinned game tree control by creating real tree windows under one shared host, filling
 * them with nodes from a NodeFactory and painting them into a Canvas so that pixels, row counts,
 * hover state and cursors can be checked. The fixture sets up the tree-view class and the test
 * atlas once for the suite. Each test then calls RendererTree::Create before it adds items or
 * sends mouse moves. The last test repeats the whole create, fill and paint cycle and compares GDI
 * object counts to catch leaks.
 */
#include <gtest/gtest.h>

#include "gdi_count.h"
#include "tree_fixture.h"

namespace {

class TreeCtrlTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. It registers the tree-view window class and
  // fills the process-wide skin registry that every renderer draws from.
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    LoadTestAtlas();
  }

  // The GameNode pointer becomes the item's LPARAM and is not owned by the tree, so nodes_ must
  // outlive tree_. Members are destroyed in reverse order, which destroys tree_ first.
  HTREEITEM Add(const char* text, GameNode* node, HTREEITEM parent = TVI_ROOT) {
    return tree_.View().InsertItem(text, reinterpret_cast<LPARAM>(node), parent, TVI_LAST);
  }

  // MAKELPARAM puts x in the low word and y in the high word. SendMessageA returns only after the
  // handler has run, so hover and cursor state can be checked on the next line.
  void MouseMove(int x, int y) { SendMessageA(tree_, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

  NodeFactory nodes_;
  RendererTree tree_;
};

TEST_F(TreeCtrlTest, HasNoFrameAndCoversItsWindow) {
  ASSERT_TRUE(tree_.Create(3));
  RECT window;
  GetWindowRect(tree_, &window);
  EXPECT_EQ(window.right - window.left, tree_.ClientRect().right);
  EXPECT_EQ(window.bottom - window.top, tree_.ClientRect().bottom);
  // The window rectangle and the client rectangle have the same size, so there is no border. A
  // return of 0 from WM_ERASEBKGND means the handler did not erase the background itself.
  EXPECT_EQ(0, SendMessageA(tree_, WM_ERASEBKGND, 0, 0));
}

TEST_F(TreeCtrlTest, EmptyTreePaintsOnlyTheBackground) {
  ASSERT_TRUE(tree_.Create(3));
  Canvas canvas(kTreeWidth, 3 * kRowHeight);
  // The canvas is filled with black before painting, so any pixel the control leaves unpainted
  // would count as dark below.
  FillRect(canvas.Dc(), &tree_.ClientRect(), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  tree_.Paint(canvas.Dc());
  EXPECT_EQ(0, tree_.drawnRows);
  EXPECT_EQ(0, canvas.DarkPixels(0, 0, kTreeWidth, 3 * kRowHeight));
  EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(100, 30));
}

TEST_F(TreeCtrlTest, RowsBelowTheClientAreaAreNotVisited) {
  // Three and a half rows fit: the half row is painted, the rest not.
  RECT rect = {0, 0, kTreeWidth, 3 * kRowHeight + kRowHeight / 2};
  ASSERT_TRUE(tree_.Create(4));
  // The tree is created four rows tall and then shrunk to 77 pixels (3 * 22 + 11). Row 3 spans
  // pixels 66 to 88, so it is partly visible and is drawn, while rows 4 to 9 are skipped.
  SetWindowPos(tree_, nullptr, 0, 0, rect.right, rect.bottom, SWP_NOMOVE | SWP_NOZORDER);
  for (int i = 0; i < 10; ++i) Add("row", nodes_.Node(99));
  Canvas canvas(rect.right, rect.bottom);
  tree_.Paint(canvas.Dc());
  EXPECT_EQ(4, tree_.drawnRows);
}

TEST_F(TreeCtrlTest, HoverChangesOnlyWhenTheMouseCrossesRows) {
  ASSERT_TRUE(tree_.Create(3));
  HTREEITEM first = Add("first", nodes_.Node(99));
  HTREEITEM second = Add("second", nodes_.Node(99));
  // Painting now clears the invalid region left by the insertions, so later GetUpdateRect calls
  // only see what the mouse moves invalidate.
  UpdateWindow(tree_);

  MouseMove(60, 5);
  EXPECT_EQ(first, tree_.HoverItem());
  // Validating after each step means that any update region found later comes from that step's
  // move.
  ValidateRect(tree_, nullptr);

  MouseMove(80, 15);  // same row
  RECT dirty;
  // y = 15 is still inside row 0 (pixels 0 to 21), so the hover item is unchanged and nothing is
  // invalidated.
  EXPECT_FALSE(GetUpdateRect(tree_, &dirty, FALSE));
  EXPECT_EQ(first, tree_.HoverItem());

  // y = 27 falls in row 1 (22 to 43), which holds the second item.
  MouseMove(80, kRowHeight + 5);  // next row: the whole client area
  EXPECT_EQ(second, tree_.HoverItem());
  ASSERT_TRUE(GetUpdateRect(tree_, &dirty, FALSE));
  EXPECT_TRUE(EqualRect(&dirty, &tree_.ClientRect()));

  // Leaving the items keeps nothing hovered; nothing is kept once painted.
  ValidateRect(tree_, nullptr);
  // y = 49 is in row 2, which has no item, so the hover item becomes null. That change is itself a
  // repaint, so the update region is not empty.
  MouseMove(80, 2 * kRowHeight + 5);
  EXPECT_EQ(nullptr, tree_.HoverItem());
  EXPECT_TRUE(GetUpdateRect(tree_, &dirty, FALSE));
}

TEST_F(TreeCtrlTest, HandCursorOnlyOverTheLabel) {
  ASSERT_TRUE(tree_.Create(3));
  HTREEITEM item = Add("label", nodes_.Node(99));
  RECT label;
  // Passing true asks for the rectangle of the label text only, not the full row, even though the
  // tree uses TVS_FULLROWSELECT.
  ASSERT_TRUE(tree_.View().GetItemRect(item, &label, true));
  MouseMove(label.left + 2, label.top + 3);
  EXPECT_EQ(LoadCursor(nullptr, IDC_HAND), GetCursor());
  // Twenty pixels past the label is still the same row, so the item stays hovered; only the cursor
  // goes back to the arrow.
  MouseMove(label.right + 20, label.top + 3);
  EXPECT_EQ(item, tree_.HoverItem());
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), GetCursor());
}

// Uses no fixture, so it repeats the class and atlas setup itself. An ASSERT inside the lambda
// returns from the lambda only.
TEST(TreeCtrlLifetime, NoGdiObjectLeaksOverAHundredTrees) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  LoadTestAtlas();
  NodeFactory nodes;
  GameNode* game = nodes.Node(NODE_GAME);
  game->content = nodes.Game("g", "");
  auto makeAndPaint = [&] {
    RendererTree tree;
    ASSERT_TRUE(tree.Create(3));
    tree.View().InsertItem("g", reinterpret_cast<LPARAM>(game), TVI_ROOT, TVI_LAST);
    Canvas canvas(kTreeWidth, 3 * kRowHeight);
    tree.Paint(canvas.Dc());
  };
  makeAndPaint();  // the first tree loads what stays for the process
  // The count is taken after the first tree, because objects that stay for the whole process would
  // otherwise look like a leak.
  int before = GdiObjectCount();
  for (int i = 0; i < 100; ++i) makeAndPaint();
  EXPECT_EQ(before, GdiObjectCount());
}

}  // namespace
