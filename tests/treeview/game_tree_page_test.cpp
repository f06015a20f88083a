// The tree page: an engine control in a framework window (the panel
// window) inside the recording host window; its two trees in that window,
// their layout, and the main and recently-played branches it inserts for
// the panel interface, over the module's data manager filled from a list
// written by the test.
#include "treeview/game_tree_page.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/framework.h"
#include "engine/framework_window.h"
#include "engine/paths.h"
#include "engine/resource_manager.h"
#include "gamelist/game_list_file.h"
#include "gamelist/game_list_manager.h"
#include "gamelist/recent_games.h"
#include "host_windows.h"
#include "temp_dir.h"
#include "test_documents.h"
#include "tree_fixture.h"

namespace {

const char kSections[] =
    "<Games><g id='1' keyword='alpha' name='Alpha'/><g id='2' keyword='beta' name='Beta'/></Games>"
    "<GameTrees><t id='1' nodetypeid='1' nodename='Main'>"
    "<n id='10' nodetypeid='3' nodename='Cards'>"
    "<n id='11' nodetypeid='4' contentid='1'/><n id='12' nodetypeid='4' contentid='2'/>"
    "</n></t></GameTrees>";

class GameTreePageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    VRN::GetResourceManager();
  }

  void SetUp() override {
    savedWorkDir_ = VRN::GetWorkDir();
    ASSERT_EQ(1, VRN::SetWorkDir(lobby_.Path().c_str()));
    std::string packed;
    ASSERT_TRUE(PackGameList(GameListXml(kSections), &packed));
    std::string list = lobby_.Write("gamelist_2.zip", packed);
    ASSERT_EQ(1, Manager().LoadGameList(list.c_str(), 0));
    // One recently played game: Alpha, started from the main tree.
    std::string favorites = lobby_.Write(
        "Favorite.xml",
        "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Favorites Version=\"1.0\">"
        "<Game date=\"2026-01-01\" id=\"1\" treeid=\"1\" weight=\"0\" areaid=\"1\" /></Favorites>\n");
    ASSERT_EQ(1, Manager().LoadFavorites(favorites.c_str(), 0));
    Host().Clear();
    Host().onNotify = nullptr;

    // The panel window, and a frame in it to hold the page.
    ASSERT_NE(nullptr, framework_.Create("panel", 640, 480, VRN::FRAMEWORK_CHILD, Host().Handle(), 0));
    panel_ = framework_.Window();
    ShowWindow(panel_, SW_SHOW);
    frame_ = new VRN::Control;
    ASSERT_TRUE(frame_->Create("frame", 0, 0));
    frame_->SetShown(true);
    ASSERT_TRUE(framework_.GetFrameworkWindow()->AddChild(frame_, 0, 0));
  }

  void TearDown() override {
    framework_.Destroy();  // with it the control tree and the page
    Manager().Clear();
    VRN::SetWorkDir(savedWorkDir_.c_str());
  }

  static GameListManager& Manager() { return GameListManager::Instance(); }

  // The page as the panel frame makes it (1 x 1), shown, at (x, y) of the
  // frame, then sized.
  bool CreatePage(int x = 0, int y = 0, int width = 200, int height = 300) {
    auto* page = new GameTreePage;
    if (!page->Create("游戏树", 1, 1) || !frame_->AddChild(page, x, y)) {
      delete page;
      return false;
    }
    page_ = page;
    page_->SetShown(true);
    page_->SetSize(width, height);
    return true;
  }

  // The labels of the top-level rows, and of their children in brackets
  // when open: "Main[Cards]".
  static std::string Rows(GTGameTree& tree) {
    wincore::TreeView view = tree.View();
    std::string text;
    for (HTREEITEM item = view.GetRootItem(); item != nullptr; item = view.GetNextSiblingItem(item)) {
      if (!text.empty()) text += ",";
      text += view.GetItemText(item);
      if (view.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) {
        std::string children;
        for (HTREEITEM child = view.GetChildItem(item); child != nullptr; child = view.GetNextSiblingItem(child)) {
          children += (children.empty() ? "" : " ") + view.GetItemText(child);
        }
        text += "[" + children + "]";
      }
    }
    return text;
  }
  // A window's rectangle in the panel window's client coordinates.
  RECT PlaceOf(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, panel_, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  TempDir lobby_;
  std::string savedWorkDir_;
  VRN::Framework framework_;
  HWND panel_ = nullptr;
  VRN::Control* frame_ = nullptr;    // owned by the framework window
  GameTreePage* page_ = nullptr;     // owned by the frame
};

void ExpectRect(const RECT& expected, const RECT& actual) {
  EXPECT_EQ(expected.left, actual.left);
  EXPECT_EQ(expected.top, actual.top);
  EXPECT_EQ(expected.right, actual.right);
  EXPECT_EQ(expected.bottom, actual.bottom);
}

TEST_F(GameTreePageTest, CreatesBothTreesInThePanelWindow) {
  ASSERT_TRUE(CreatePage());
  EXPECT_EQ(VIEW_MAIN_TREE, page_->ViewMode());
  const DWORD style = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                      TVS_SHOWSELALWAYS | TVS_FULLROWSELECT;
  for (GTGameTree* tree : {&page_->MainTree(), &page_->SecondTree()}) {
    ASSERT_TRUE(tree->IsAlive());
    EXPECT_EQ(panel_, GetParent(*tree));
    EXPECT_EQ(0, GetDlgCtrlID(*tree));
    EXPECT_EQ(style & ~WS_VISIBLE, GetWindowLongA(*tree, GWL_STYLE) & style & ~WS_VISIBLE);
    EXPECT_EQ(22, tree->View().GetItemHeight());
    EXPECT_EQ(reinterpret_cast<LRESULT>(page_->Images()), SendMessageA(*tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
  }
  EXPECT_TRUE(IsWindowVisible(page_->MainTree()));
  EXPECT_FALSE(IsWindowVisible(page_->SecondTree()));

  // 16 x 16, holding the panel icon.
  int width = 0, height = 0;
  ImageList_GetIconSize(page_->Images(), &width, &height);
  EXPECT_EQ(16, width);
  EXPECT_EQ(16, height);
  EXPECT_EQ(1, ImageList_GetImageCount(page_->Images()));

  // Both report to the host's window, on behalf of the panel window.
  page_->ShowList(0);
  HTREEITEM top = page_->MainTree().View().GetRootItem();
  RECT label;
  ASSERT_TRUE(page_->MainTree().View().GetItemRect(top, &label, true));
  SendMessageA(page_->MainTree(), WM_MOUSEMOVE, 0, MAKELPARAM(label.left + 2, label.top + 2));
  SendMessageA(page_->MainTree(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(label.left + 2, label.top + 2));
  EXPECT_EQ((std::vector<Notified>{{GTN_CLICK, 0, 0}}), Host().notified);
  EXPECT_EQ(std::vector<HWND>{panel_}, Host().sources);
}

TEST_F(GameTreePageTest, CreationNeedsThePanelWindow) {
  VRN::Control outside;  // in no framework window
  ASSERT_TRUE(outside.Create("outside", 10, 10));
  GameTreePage page;
  ASSERT_TRUE(page.Create("游戏树", 1, 1));
  EXPECT_FALSE(outside.AddChild(&page, 0, 0));
  EXPECT_FALSE(page.MainTree().IsAlive());
  EXPECT_FALSE(page.SecondTree().IsAlive());
}

TEST_F(GameTreePageTest, LayoutLeavesTheScrollBarItsRoomAtTheRight) {
  // A page at (3, 27) of 200 x 300, as in a panel frame of 206 x 329.
  ASSERT_TRUE(CreatePage(3, 27, 200, 300));
  ExpectRect({5, 29, 5 + 181, 29 + 296}, PlaceOf(page_->MainTree()));
  ExpectRect({186, 29, 186 + 17, 29 + 296}, PlaceOf(page_->MainTree().ScrollBar()));
}

TEST_F(GameTreePageTest, ShowAppliesTheViewMode) {
  ASSERT_TRUE(CreatePage());
  page_->SetShown(false);
  EXPECT_FALSE(IsWindowVisible(page_->MainTree()));
  EXPECT_FALSE(IsWindowVisible(page_->MainTree().ScrollBar()));
  EXPECT_FALSE(IsWindowVisible(page_->SecondTree()));
  page_->SetShown(true);
  EXPECT_TRUE(IsWindowVisible(page_->MainTree()));
  EXPECT_TRUE(IsWindowVisible(page_->MainTree().ScrollBar()));
  EXPECT_FALSE(IsWindowVisible(page_->SecondTree()));
}

TEST_F(GameTreePageTest, ShowListInsertsTheMainTreeUnlessTheSwitchIsNegative) {
  ASSERT_TRUE(CreatePage());
  page_->ShowList(-1);
  EXPECT_EQ("", Rows(page_->MainTree()));
  page_->ShowList(0);
  EXPECT_EQ("Main[Cards]", Rows(page_->MainTree()));
  EXPECT_EQ(0, GetScrollPos(page_->MainTree(), SB_VERT));
  EXPECT_EQ("", Rows(page_->SecondTree()));
}

TEST_F(GameTreePageTest, RebuildFavoritesReplacesTheOldBranch) {
  ASSERT_TRUE(CreatePage());
  page_->ShowList(0);
  page_->RebuildFavorites();
  EXPECT_EQ(std::string(RECENT_TREE_NAME) + "[Alpha],Main[Cards]", Rows(page_->MainTree()));

  // The old branch goes even while the mouse is on it.
  HTREEITEM old = page_->MainTree().View().GetRootItem();
  RECT label;
  ASSERT_TRUE(page_->MainTree().View().GetItemRect(old, &label, true));
  SendMessageA(page_->MainTree(), WM_MOUSEMOVE, 0, MAKELPARAM(label.left + 2, label.top + 2));
  ASSERT_EQ(old, page_->MainTree().HoverItem());

  ASSERT_EQ(1, Manager().AddRecentGame(2, 1));
  page_->RebuildFavorites();
  EXPECT_EQ(std::string(RECENT_TREE_NAME) + "[Beta Alpha],Main[Cards]", Rows(page_->MainTree()));
  EXPECT_EQ(nullptr, page_->MainTree().HoverItem());
}

TEST_F(GameTreePageTest, ClearEmptiesBothTrees) {
  ASSERT_TRUE(CreatePage());
  page_->ShowList(0);
  page_->RebuildFavorites();
  page_->SecondTree().View().InsertItem("other", 0, TVI_ROOT, TVI_LAST);
  page_->Clear();
  EXPECT_EQ(0u, page_->MainTree().View().GetCount());
  EXPECT_EQ(0u, page_->SecondTree().View().GetCount());

  // Nothing stale is left to delete: the next list comes in whole.
  page_->ShowList(0);
  page_->RebuildFavorites();
  EXPECT_EQ(std::string(RECENT_TREE_NAME) + "[Alpha],Main[Cards]", Rows(page_->MainTree()));
}

}  // namespace
