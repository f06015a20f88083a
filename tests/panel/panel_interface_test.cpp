// The panel interface's slots as the host calls them, by slot number:
// their answers without a window, the name field, the data manager's
// operations behind them, and the panel window that slot 1 makes.
#include <gtest/gtest.h>

#include <string>

#include "gamelist/game_node.h"
#include "panel_fixture.h"

namespace {

using PanelInterfaceTest = PanelFixture;

// Counts the rows directly under the tree's root, and gives 0 for a missing tree or a missing
// root, so a failed lookup reads as an empty tree.
size_t RowCount(const GameTreeRecord* tree) {
  return tree != nullptr && tree->root != nullptr ? tree->root->children.size() : 0;
}

TEST_F(PanelInterfaceTest, WithoutAWindowTheWindowSlotsAnswerNothing) {
  StartPanel();
  ASSERT_FALSE(HasFatalFailure());
  HostPanel panel = library_->InterfaceCreate();
  ASSERT_NE(nullptr, panel.Object());
  EXPECT_EQ(nullptr, panel.Window());
  EXPECT_EQ(0, panel.DestroyPanelWindow());
  EXPECT_EQ(0, panel.Move(0, 0, 100, 100));
  EXPECT_EQ(0, panel.Show(1));
  // These slots return nothing; the test only requires that they run without a window and that
  // none of them makes one, as the check below shows.
  panel.Repaint();
  panel.SetOnlineCount(250);
  UserInfoBlock info = {};
  info.userId = SAMPLE_USER_ID;
  panel.SetUserInfo(&info);
  // A null record is accepted as well as a real one.
  panel.SetUserInfo(nullptr);
  EXPECT_EQ(nullptr, panel.Window());
  panel.Release();
}

TEST_F(PanelInterfaceTest, FixedAnswers) {
  StartPanel();
  ASSERT_FALSE(HasFatalFailure());
  HostPanel panel = library_->InterfaceCreate();
  EXPECT_EQ(0, panel.Slot8());
  // The answers do not depend on the arguments: even -1 gives 1.
  EXPECT_EQ(1, panel.Slot9(-1, 7));
  EXPECT_EQ(1, panel.Slot10(0));
  panel.Release();
}

TEST_F(PanelInterfaceTest, NameHoldsAtMost255Characters) {
  StartPanel();
  ASSERT_FALSE(HasFatalFailure());
  HostPanel panel = library_->InterfaceCreate();
  EXPECT_STREQ("", panel.Name());
  const std::string longest(255, 'n');
  const std::string tooLong(256, 'x');
  // The cases run in order on one interface, so each `after` is what the last accepted call left.
  // An empty or null name is refused and keeps "游戏列表", 255 characters are taken, 256 are refused
  // and keep the 255-character name, and "a" then replaces that longer name completely.
  const struct {
    const char* name;
    int result;
    std::string after;
  } cases[] = {
      {"游戏列表", 1, "游戏列表"},
      {"", 0, "游戏列表"},
      {nullptr, 0, "游戏列表"},
      {longest.c_str(), 1, longest},
      {tooLong.c_str(), 0, longest},
      {"a", 1, "a"},
  };
  for (const auto& c : cases) {
    // A null name is printed as "(null)" because a null char pointer cannot be streamed.
    EXPECT_EQ(c.result, panel.SetName(c.name)) << (c.name != nullptr ? c.name : "(null)");
    EXPECT_EQ(c.after, panel.Name());
  }
  panel.Release();
}

TEST_F(PanelInterfaceTest, EveryInterfaceHandsOutTheOneDataManager) {
  StartPanel();
  ASSERT_FALSE(HasFatalFailure());
  HostPanel first = library_->InterfaceCreate();
  HostPanel second = library_->InterfaceCreate();
  EXPECT_NE(first.Object(), second.Object());
  EXPECT_NE(nullptr, first.Manager());
  // Two separate interfaces hand out the same manager, so a list loaded through one is seen
  // through the other.
  EXPECT_EQ(first.Manager(), second.Manager());
  first.Release();
  second.Release();
}

TEST_F(PanelInterfaceTest, ListSlotsReachTheDataManager) {
  StartPanel();
  ASSERT_FALSE(HasFatalFailure());
  HostPanel panel = library_->InterfaceCreate();
  GameListManager* manager = panel.Manager();
  // A missing archive answers 0 and leaves no tree for area 1.
  EXPECT_EQ(0, panel.LoadList(lobby_.File("missing.zip").c_str()));
  EXPECT_EQ(nullptr, FindTreeByArea(manager, 1));
  EXPECT_EQ(1, panel.LoadList(lobby_.ListPath().c_str()));
  GameTreeRecord* main = FindTreeByArea(manager, 1);
  ASSERT_NE(nullptr, main);
  EXPECT_LT(0u, RowCount(main));
  // A game without a bitmap of its own shows the kind's default bitmap.
  GameNode* game = main->root->children[0]->children[0]->children[0];
  ASSERT_EQ(NODE_GAME, game->kind);
  // The icon is cleared so that slot 19 has to supply one itself.
  game->icon = nullptr;
  EXPECT_EQ(1, panel.LoadNodeGameIcon(game));
  EXPECT_NE(nullptr, game->icon);
  // The sample list keeps its sub-trees in the shared file, read on demand.
  EXPECT_EQ(0, panel.LoadTree(0, 999999));
  // Clear empties the manager even without a frame.
  panel.Clear();
  EXPECT_EQ(nullptr, FindTreeByArea(manager, 1));
  panel.Release();
}

TEST_F(PanelInterfaceTest, LoadForUserWithoutAWindowLoadsTheListAndAnswersZero) {
  StartPanel();
  ASSERT_FALSE(HasFatalFailure());
  HostPanel panel = library_->InterfaceCreate();
  EXPECT_EQ(0, panel.LoadForUser(lobby_.File("missing.zip").c_str()));
  // Without a window, slot 11 still loads the list into the manager but answers 0 and makes no
  // Favorite tree.
  EXPECT_EQ(0, panel.LoadForUser(lobby_.ListPath().c_str()));
  EXPECT_NE(nullptr, FindTreeByArea(panel.Manager(), 1));
  EXPECT_EQ(nullptr, FindTreeByKey(panel.Manager(), "Favorite"));
  panel.Clear();
  panel.Release();
}

TEST_F(PanelInterfaceTest, CreateWindowTwiceKeepsTheFirstWindow) {
  StartPanel();
  ASSERT_FALSE(HasFatalFailure());
  HostPanel panel = library_->InterfaceCreate();
  HWND window = CreateWindowIn(panel);
  ASSERT_NE(nullptr, window);
  EXPECT_TRUE(::IsWindow(window));
  EXPECT_EQ(host_.Handle(), ::GetParent(window));
  EXPECT_TRUE(::GetWindowLongA(window, GWL_STYLE) & WS_CHILD);
  EXPECT_EQ(window, panel.Window());
  // A second create answers null and leaves the first window in place.
  EXPECT_EQ(nullptr, CreateWindowIn(panel));
  EXPECT_EQ(window, panel.Window());
  EXPECT_TRUE(::IsWindow(window));
  // Slot 3 destroys it once; slot 1 may then make a new one.
  EXPECT_EQ(1, panel.DestroyPanelWindow());
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(nullptr, panel.Window());
  // Destroying again with no window answers 0.
  EXPECT_EQ(0, panel.DestroyPanelWindow());
  HWND again = CreateWindowIn(panel);
  EXPECT_NE(nullptr, again);
  EXPECT_TRUE(::IsWindow(again));
  panel.Release();
  // Release also destroys a window that is still open.
  EXPECT_FALSE(::IsWindow(again));
}

TEST_F(PanelInterfaceTest, TheWindowStartsHiddenAndFollowsShowAndMove) {
  StartPanel();
  ASSERT_FALSE(HasFatalFailure());
  HostPanel panel = library_->InterfaceCreate();
  HWND window = CreateWindowIn(panel);
  ASSERT_NE(nullptr, window);
  EXPECT_FALSE(::IsWindowVisible(window));
  // Show answers with the visibility before the call: 0 while the window was hidden, nonzero once
  // it was shown.
  EXPECT_EQ(0, panel.Show(1));
  EXPECT_TRUE(::GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);
  EXPECT_NE(0, panel.Show(0));
  EXPECT_FALSE(::GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(1, panel.Move(10, 20, 220, 340));
  RECT rect;
  ::GetWindowRect(window, &rect);
  ::MapWindowPoints(nullptr, host_.Handle(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(10, rect.left);
  EXPECT_EQ(20, rect.top);
  EXPECT_EQ(220, rect.right - rect.left);
  EXPECT_EQ(340, rect.bottom - rect.top);
  panel.Release();
}

// A control's notification reaches the control first; the engine's window
// procedure then answers it.
TEST_F(PanelInterfaceTest, ANotificationGoesBackToItsControlThenOn) {
  StartPanel();
  ASSERT_FALSE(HasFatalFailure());
  HostPanel panel = library_->InterfaceCreate();
  HWND window = CreateWindowIn(panel);
  ASSERT_NE(nullptr, window);
  NotifyTarget control(window);
  NMHDR header = {control.Handle(), 0, static_cast<UINT>(NM_CLICK)};
  // The control counts the notification, but the answer is not the control's 1234, so the value
  // returned comes from the panel's own procedure.
  EXPECT_NE(NotifyTarget::NOTIFY_ANSWER, ::SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)));
  EXPECT_EQ(1, control.Received());
  // Without a header, or naming the panel window itself, it only goes on.
  ::SendMessageA(window, WM_NOTIFY, 0, 0);
  // A header that names the panel window itself is not sent back to any control.
  NMHDR self = {window, 0, static_cast<UINT>(NM_CLICK)};
  ::SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&self));
  EXPECT_EQ(1, control.Received());
  panel.Release();
}

TEST_F(PanelInterfaceTest, TheFirstStartBuildsTheSkinPackFromTheLooseFolder) {
  StartPanel();
  ASSERT_FALSE(HasFatalFailure());
  // Before the first window no pack exists; creating the window builds it from the loose skin
  // folder.
  ASSERT_FALSE(lobby_.Exists("Skins\\GameList.skin"));
  HostPanel panel = library_->InterfaceCreate();
  ASSERT_NE(nullptr, CreateWindowIn(panel));
  EXPECT_TRUE(lobby_.Exists("Skins\\GameList.skin"));
  // A later window loads nothing: without skin files it still starts.
  EXPECT_EQ(1, panel.DestroyPanelWindow());
  lobby_.RemoveLooseSkin();
  lobby_.Remove("Skins\\GameList.skin");
  // The skin is loaded once per process, so this window starts without the pack or the loose files
  // and does not rebuild the pack.
  EXPECT_NE(nullptr, CreateWindowIn(panel));
  EXPECT_FALSE(lobby_.Exists("Skins\\GameList.skin"));
  panel.Release();
}

TEST_F(PanelInterfaceTest, ExitWithAWindowStillOpenDestroysIt) {
  StartPanel();
  ASSERT_FALSE(HasFatalFailure());
  HostPanel panel = library_->InterfaceCreate();
  HWND window = CreateWindowIn(panel);
  ASSERT_NE(nullptr, window);
  // ExitPanel marks the panel as exited, so TearDown does not call ModelExit again; exit answers 1
  // and destroys the open window.
  EXPECT_EQ(1, ExitPanel());
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(nullptr, panel.Window());
  // The interface is still released after module exit.
  panel.Release();
}

}  // namespace
