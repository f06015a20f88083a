// The panel frame as the host drives it: the trees that slot 11 fills, the
// recently-played branch after slot 16, Favorite.xml written by slot 12,
// the user record of slot 18, and the skin start-up that decides whether a
// window gets its frame at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/pack_archive.h"
#include "gamelist/game_node.h"
#include "panel_fixture.h"
#include "wincore/tree_view.h"

namespace {

constexpr const char* kMainTree = "全部游戏";
constexpr const char* kRecentTree = "最近玩过的游戏";
constexpr const char* kPackPassword = "kimqziggdjrg";

// The panel's tree views: the shown ones (the main tree) first, then the
// hidden ones (the second tree).
std::vector<HWND> TreeWindows(HWND panel) {
  std::vector<HWND> trees;
  for (HWND child = ::GetWindow(panel, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char name[32] = "";
    ::GetClassNameA(child, name, sizeof name);
    if (std::string(name) != WC_TREEVIEWA) continue;
    const bool shown = (::GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) != 0;
    trees.insert(shown ? trees.begin() : trees.end(), child);
  }
  return trees;
}

// The labels of the items under parent (null: the top level).
std::vector<std::string> Labels(HWND tree, HTREEITEM parent = nullptr) {
  wincore::TreeView view(tree);
  std::vector<std::string> labels;
  HTREEITEM item = parent != nullptr ? view.GetChildItem(parent) : view.GetRootItem();
  for (; item != nullptr; item = view.GetNextSiblingItem(item)) labels.push_back(view.GetItemText(item));
  return labels;
}

HTREEITEM TopItem(HWND tree, const std::string& label) {
  wincore::TreeView view(tree);
  for (HTREEITEM item = view.GetRootItem(); item != nullptr; item = view.GetNextSiblingItem(item)) {
    if (view.GetItemText(item) == label) return item;
  }
  return nullptr;
}

int ItemCount(HWND tree) { return static_cast<int>(::SendMessageA(tree, TVM_GETCOUNT, 0, 0)); }

std::string FavoritesXml(const std::string& games) {
  return "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Favorites Version=\"1.0\">" + games + "</Favorites>\n";
}

std::string RecentGame(int id) {
  return "<Game date=\"2026-01-01\" id=\"" + std::to_string(id) + "\" treeid=\"1\" weight=\"0\" areaid=\"1\" />";
}

class PanelFrameTest : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    StartPanel();
    ASSERT_FALSE(HasFatalFailure());
    panel_ = std::make_unique<HostPanel>(library_->InterfaceCreate());
  }
  void TearDown() override {
    if (panel_ != nullptr) panel_->Release();
    PanelFixture::TearDown();
  }
  void SetUser(int userId, int mainTreeRoot) {
    UserInfoBlock info = {};
    info.userId = userId;
    info.mainTreeRoot = mainTreeRoot;
    panel_->SetUserInfo(&info);
  }
  // Skins\GameList.skin holding list as its resource list.
  void WriteSkinPack(const std::string& list) {
    VRN::PackArchivePtr pack(VRN::CreatePackArchive());
    ASSERT_EQ(1, pack->Open(lobby_.SkinPackPath().c_str(), kPackPassword, VRN::PACK_CREATE));
    ASSERT_EQ(1, pack->AddData("Index.xml", list.data(), list.size()));
    ASSERT_EQ(1, pack->Close());
  }
  // Whether the panel window has its frame: only then does slot 11 answer 1.
  bool HasFrame() { return panel_->LoadForUser(lobby_.ListPath().c_str()) == 1; }

  std::unique_ptr<HostPanel> panel_;
};

TEST_F(PanelFrameTest, LoadForUserShowsTheListAndTheRecentlyPlayedGames) {
  lobby_.Write("Users\\10001\\Favorite.xml", FavoritesXml(RecentGame(1001)));
  HWND window = CreateWindowIn(*panel_);
  ASSERT_NE(nullptr, window);
  const std::vector<HWND> trees = TreeWindows(window);
  ASSERT_EQ(2u, trees.size());
  SetUser(SAMPLE_USER_ID, 0);
  EXPECT_EQ(1, panel_->LoadForUser(lobby_.ListPath().c_str()));

  EXPECT_EQ((std::vector<std::string>{kRecentTree, kMainTree}), Labels(trees[0]));
  HTREEITEM recent = TopItem(trees[0], kRecentTree);
  EXPECT_EQ(std::vector<std::string>{"星辰斗地主"}, Labels(trees[0], recent));
  EXPECT_TRUE(wincore::TreeView(trees[0]).GetItemState(recent, TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_EQ(0, ItemCount(trees[1]));
  EXPECT_TRUE(::GetWindowLongA(trees[0], GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(::GetWindowLongA(trees[1], GWL_STYLE) & WS_VISIBLE);

  // A game started from the main tree joins the recently-played branch.
  panel_->GameStarted(1002, 1);
  recent = TopItem(trees[0], kRecentTree);
  EXPECT_EQ((std::vector<std::string>{"金牌升级", "星辰斗地主"}), Labels(trees[0], recent));
  EXPECT_EQ((std::vector<std::string>{kRecentTree, kMainTree}), Labels(trees[0]));

  // Clearing empties both trees and writes the list back.
  panel_->Clear();
  EXPECT_EQ(0, ItemCount(trees[0]));
  EXPECT_EQ(0, ItemCount(trees[1]));
  const std::string saved = ReadFileBytes(lobby_.File("Users\\10001\\Favorite.xml"));
  const size_t first = saved.find("id=\"1002\"");
  EXPECT_NE(std::string::npos, first) << saved;
  EXPECT_LT(first, saved.find("id=\"1001\"")) << saved;
}

TEST_F(PanelFrameTest, ANegativeSwitchInTheUserRecordLeavesTheMainTreeOut) {
  lobby_.Write("Users\\10001\\Favorite.xml", FavoritesXml(RecentGame(1003)));
  HWND window = CreateWindowIn(*panel_);
  ASSERT_NE(nullptr, window);
  SetUser(SAMPLE_USER_ID, -1);
  EXPECT_EQ(1, panel_->LoadForUser(lobby_.ListPath().c_str()));
  const std::vector<HWND> trees = TreeWindows(window);
  ASSERT_EQ(2u, trees.size());
  EXPECT_EQ(std::vector<std::string>{kRecentTree}, Labels(trees[0]));
  panel_->Clear();
}

TEST_F(PanelFrameTest, WithoutAUserRecordTheFavoritesAreUserZeros) {
  lobby_.Write("Users\\10001\\Favorite.xml", FavoritesXml(RecentGame(1001)));
  lobby_.Write("Users\\0\\Favorite.xml", FavoritesXml(RecentGame(1003)));
  HWND window = CreateWindowIn(*panel_);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(1, panel_->LoadForUser(lobby_.ListPath().c_str()));
  const std::vector<HWND> trees = TreeWindows(window);
  ASSERT_EQ(2u, trees.size());
  EXPECT_EQ(std::vector<std::string>{"乐享掼蛋"}, Labels(trees[0], TopItem(trees[0], kRecentTree)));
  panel_->Clear();
}

// A working directory so long that the per-user Favorite.xml path does not
// fit 259 characters: no recently played games are read, and the file that
// the path cut to 259 characters would name stays untouched.
TEST_F(PanelFrameTest, AFavoritesPathThatDoesNotFitIsRefused) {
  // The skin loads once per process: first from the lobby itself.
  ASSERT_NE(nullptr, CreateWindowIn(*panel_));
  ASSERT_EQ(1, panel_->DestroyPanelWindow());
  // Folders can be made up to 248 characters.
  const std::string base = lobby_.Path() + "\\";
  const std::string workDir = base + std::string(236 - base.size(), 'w');
  const std::string userDir = workDir + "\\Users\\10001\\";
  const std::string full = userDir + "Favorite.xml";
  ASSERT_EQ(261u, full.size());
  const std::string cut = full.substr(0, 259);
  lobby_.Write(cut.substr(base.size()), FavoritesXml(RecentGame(1001)));
  const std::string before = ReadFileBytes(cut);
  ASSERT_FALSE(before.empty());

  HWND window = panel_->CreatePanelWindow(host_.Handle(), workDir.c_str());
  ASSERT_NE(nullptr, window);
  SetUser(SAMPLE_USER_ID, 0);
  EXPECT_EQ(1, panel_->LoadForUser(lobby_.ListPath().c_str()));
  EXPECT_EQ(nullptr, FindTreeByKey(panel_->Manager(), "Favorite"));
  const std::vector<HWND> trees = TreeWindows(window);
  ASSERT_EQ(2u, trees.size());
  EXPECT_EQ(std::vector<std::string>{kMainTree}, Labels(trees[0]));
  panel_->GameStarted(1002, 1);
  panel_->Clear();
  EXPECT_EQ(before, ReadFileBytes(cut));
}

TEST_F(PanelFrameTest, ADamagedSkinPackLeavesTheWindowWithoutAFrame) {
  WriteSkinPack("<resources name='Default'><texture filename=");
  HWND window = CreateWindowIn(*panel_);
  ASSERT_NE(nullptr, window);
  EXPECT_TRUE(TreeWindows(window).empty());
  EXPECT_FALSE(HasFrame());
  // The failure leaves the next start to try again: without the pack it is
  // built anew from the loose folder.
  EXPECT_EQ(1, panel_->DestroyPanelWindow());
  lobby_.Remove("Skins\\GameList.skin");
  window = CreateWindowIn(*panel_);
  ASSERT_NE(nullptr, window);
  EXPECT_TRUE(lobby_.Exists("Skins\\GameList.skin"));
  EXPECT_EQ(2u, TreeWindows(window).size());
  EXPECT_TRUE(HasFrame());
  panel_->Clear();
}

TEST_F(PanelFrameTest, NeitherPackNorLooseSkinLeavesTheWindowWithoutAFrame) {
  lobby_.RemoveLooseSkin();
  HWND window = CreateWindowIn(*panel_);
  ASSERT_NE(nullptr, window);
  EXPECT_FALSE(lobby_.Exists("Skins\\GameList.skin"));
  EXPECT_TRUE(TreeWindows(window).empty());
  EXPECT_FALSE(HasFrame());
  // Slots that need the frame do nothing.
  panel_->SetOnlineCount(250);
  panel_->Repaint();
  SetUser(SAMPLE_USER_ID, 0);
  panel_->GameStarted(1001, 1);
  panel_->Clear();
}

TEST_F(PanelFrameTest, AfterTheWindowIsGoneTheFrameSlotsDoNothing) {
  lobby_.Write("Users\\10001\\Favorite.xml", FavoritesXml(RecentGame(1001)));
  HWND window = CreateWindowIn(*panel_);
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(HasFrame());
  // The host's window closes the panel's by itself.
  ::SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(nullptr, panel_->Window());
  EXPECT_FALSE(HasFrame());
  panel_->SetOnlineCount(3);
  panel_->Repaint();
  SetUser(SAMPLE_USER_ID, 0);
  panel_->GameStarted(1002, 1);
  panel_->Clear();
  // And a new window can be made.
  EXPECT_NE(nullptr, CreateWindowIn(*panel_));
  EXPECT_TRUE(HasFrame());
  panel_->Clear();
}


// A frame of 200 x 300 pixels puts the tree page at (3, 27), 194 x 271;
// the main tree takes the page less 2 pixels on every side and the scroll
// bar's 17 pixels at the right.
TEST_F(PanelFrameTest, TheTreePageFollowsTheWindowSize) {
  HWND window = CreateWindowIn(*panel_);
  ASSERT_NE(nullptr, window);
  ASSERT_EQ(1, panel_->Move(0, 0, 200, 300));
  const std::vector<HWND> trees = TreeWindows(window);
  ASSERT_EQ(2u, trees.size());
  RECT rect;
  ::GetWindowRect(trees[0], &rect);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(3 + 2, rect.left);
  EXPECT_EQ(27 + 2, rect.top);
  EXPECT_EQ(194 - 15 - 4, rect.right - rect.left);
  EXPECT_EQ(271 - 4, rect.bottom - rect.top);
}

// The pixels of the header line (12, 9) - (400, 24) as the panel window
// shows them.
std::vector<uint32_t> HeaderPixels(HWND window) { return WindowPixels(window, 12, 9, 388, 15); }

// The first column where two pictures of the header line differ.
int FirstDifferentColumn(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  constexpr int kWidth = 388;
  for (int x = 0; x < kWidth; ++x) {
    for (size_t y = 0; y * kWidth + x < a.size(); ++y) {
      if (a[y * kWidth + x] != b[y * kWidth + x]) return x;
    }
  }
  return -1;
}

// The last column of the header line with text in it: the background runs
// on unchanged to the right of the text.
int TextRightEdge(const std::vector<uint32_t>& pixels) {
  constexpr int kWidth = 388;
  constexpr int kPlain = 300;
  int edge = -1;
  for (size_t y = 0; (y + 1) * kWidth <= pixels.size(); ++y) {
    for (int x = 0; x < kPlain; ++x) {
      if (pixels[y * kWidth + x] != pixels[y * kWidth + kPlain]) edge = std::max(edge, x);
    }
  }
  return edge;
}

TEST_F(PanelFrameTest, TheHeaderShowsTheOnlineCount) {
  ::ShowWindow(host_.Handle(), SW_SHOWNOACTIVATE);
  // Before the window exists there is no header to change.
  panel_->SetOnlineCount(250);
  HWND window = CreateWindowIn(*panel_);
  ASSERT_NE(nullptr, window);
  ASSERT_EQ(1, panel_->Move(0, 0, 400, 300));
  panel_->Show(1);
  const std::vector<uint32_t> zero = HeaderPixels(window);
  panel_->SetOnlineCount(250);
  const std::vector<uint32_t> many = HeaderPixels(window);
  panel_->SetOnlineCount(-3);
  const std::vector<uint32_t> negative = HeaderPixels(window);
  // The first picture read "0人", whatever slot 15 said before the window.
  panel_->SetOnlineCount(0);
  EXPECT_EQ(zero, HeaderPixels(window));
  panel_->SetOnlineCount(250);
  EXPECT_EQ(many, HeaderPixels(window));

  // The line is drawn, and the text grows with the number's digits.
  const int zeroEdge = TextRightEdge(zero);
  EXPECT_LT(60, zeroEdge);
  EXPECT_LT(zeroEdge + 6, TextRightEdge(many));
  EXPECT_LT(zeroEdge, TextRightEdge(negative));
  EXPECT_GT(TextRightEdge(many), TextRightEdge(negative));
  // "同时在线人数：" stays; only the number and what follows it change.
  const int changed = FirstDifferentColumn(zero, many);
  EXPECT_LT(60, changed);
  EXPECT_LE(changed, FirstDifferentColumn(zero, negative));
  EXPECT_NE(many, negative);
}

}  // namespace
