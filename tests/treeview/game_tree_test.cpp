// The game tree as the host sees it: every user action on a row becomes one
// WM_GAMETREE_NOTIFY, recorded by a host window and compared with tables,
// the way Wine checks its controls' message sequences. The game lists are
// small packed files written by each test into a lobby folder of its own.
#include <windows.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_fixture.h"
#include "engine/paths.h"
#include "gamelist/game_list_file.h"
#include "gamelist/game_list_manager.h"
#include "gamelist/node_icons.h"
#include "host_windows.h"
#include "png_fixture.h"
#include "resource_ids.h"
#include "skin/skin_image_registry.h"
#include "temp_dir.h"
#include "test_documents.h"
#include "tree_fixture.h"
#include "treeview/game_tree_notify.h"
#include "treeview/gt_game_tree.h"
#include "treeview/skin_frame.h"

namespace {

// Tall enough that y = kTreeHeight - 5 falls below the rows Reload inserts, which the empty-space
// tests confirm through HoverItem.
constexpr int kTreeHeight = 300;
constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                             TVS_SHOWSELALWAYS | TVS_FULLROWSELECT;
// Text of the placeholder row that stands under a node while its sub-tree loads; it is checked
// from inside LoadTree via onLoad.
constexpr const char* kLoadingText = "正在加载游戏列表...";
// Colour of the 16 x 16 icon written for Alpha, the only game given a bitmap in the lobby, so its
// picture can be told from the default.
constexpr uint32_t kAlphaColour = 0x123456;
// Piece names in slot order, the order both the atlas layout below and the SkinFrame slots use.
const char* const kTipPieces[] = {"TopLeft",    "Top",    "TopRight", "Left",       "Center",
                                  "Right",      "BottomLeft", "Bottom", "BottomRight"};

// Main tree: category 10 with the branches Cards (11: three games, one of
// them web-room), Links (15: a web link only) and Online (19: two games
// with sub-trees, 20 supplied by the list, 30 not).
const char kSections[] =
    "<Games>"
    "<g id='1' keyword='alpha' name='Alpha'/>"
    "<g id='2' keyword='beta' name='Beta'/>"
    "<g id='3' keyword='webgame' name='Web' comroom='WebComRoom'/>"
    "<g id='4' keyword='gamma' name='Gamma'/>"
    "<g id='5' keyword='delta' name='Delta'/>"
    "</Games>"
    "<GameRooms><r id='1' name='Room' port='1' maxplayers='1' tablecnt='1' tablechaircnt='1'"
    " tablestyle='1' playtype='1'/></GameRooms>"
    "<GameTrees><t id='1' nodetypeid='1' nodename='Main'>"
    "<n id='10' nodetypeid='1' nodename='Category'>"
    "<n id='11' nodetypeid='3' nodename='Cards'>"
    "<n id='12' nodetypeid='4' contentid='1'/><n id='13' nodetypeid='4' contentid='2'/>"
    "<n id='14' nodetypeid='4' contentid='3'/>"
    "</n>"
    "<n id='15' nodetypeid='3' nodename='Links'><n id='16' nodetypeid='5' nodename='Site'/></n>"
    "<n id='19' nodetypeid='3' nodename='Online'>"
    "<n id='20' nodetypeid='4' contentid='4' havesubtree='1'/>"
    "<n id='30' nodetypeid='4' contentid='5' havesubtree='1'/>"
    "</n>"
    "</n>"
    "</t></GameTrees>"
    "<SubTree id='20'><n id='21' nodetypeid='6' nodename='Zone'>"
    "<n id='22' nodetypeid='7' contentid='1'/><n id='23' nodetypeid='7' contentid='1'/>"
    "</n></SubTree>";

// The area list holds another sub-tree 20.
const char kAreaSections[] =
    "<SubTree id='20'><n id='24' nodetypeid='6' nodename='AreaZone'/></SubTree>";

// A manager that lets a test look at the tree while a sub-tree loads.
class WatchedManager : public GameListManager {
 public:
  // Records the call and runs onLoad before delegating, so a test sees the tree as it stands
  // during the load, with the loading row in place and the wait cursor set.
  int LoadTree(int areaId, int subTreeId) override {
    loads.push_back({areaId, subTreeId});
    if (onLoad) onLoad();
    return GameListManager::LoadTree(areaId, subTreeId);
  }

  // Each (areaId, subTreeId) asked for, in call order; Reload empties it so only a test's own
  // clicks count.
  std::vector<std::pair<int, int>> loads;
  std::function<void()> onLoad;
};

// A packing failure is reported as a test failure, but the string is still returned so the caller
// carries on.
std::string Packed(const std::string& sections) {
  std::string packed;
  EXPECT_TRUE(PackGameList(GameListXml(sections), &packed));
  return packed;
}

class GameTreeTest : public ::testing::Test {
 protected:
  // Runs once for the suite: the tree view class is registered and both atlases are put in the
  // shared image registry before any tree is created.
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    LoadTestAtlas();
    LoadTipBackgroundAtlas();
  }

  // The nine pieces of the menu background, 4 x 4 pixels each.
  static void LoadTipBackgroundAtlas() {
    // Every byte is 200, alpha included, so each piece is a uniform grey; MenuGoesWithTheTree
    // relies on red equal to blue and below 250.
    std::vector<png_byte> rgba(12 * 12 * 4, 200);
    TempDir dir;
    std::string png = dir.Write("tip.png", EncodePng(RgbaImage(12, 12, rgba)));
    std::string xml = "<Atlas Imagefile=\"" + png + "\" Name=\"TipBackground\">";
    for (int slot = 0; slot < SkinFrame::kSlotCount; ++slot) {
      // Each piece is 4 x 4 in a 3 x 3 grid: slot 7, Bottom, gets XPos 7 % 3 * 4 = 4 and YPos 7 /
      // 3 * 4 = 8.
      xml += "<Image Name=\"" + std::string(kTipPieces[slot]) + "\" XPos=\"" + std::to_string(slot % 3 * 4) +
             "\" YPos=\"" + std::to_string(slot / 3 * 4) + "\" Width=\"4\" Height=\"4\"/>";
    }
    xml += "</Atlas>";
    // Registered under the atlas name, the pieces are later found as TipBackground.<piece>, as
    // CreationMakesTheScrollBarAndMenuBackground checks.
    ASSERT_EQ(1, SkinImageRegistry::Instance().LoadAtlas(dir.Write("TipBackground.xml", xml).c_str()));
  }

  // The lobby becomes the work directory, so the Games folder written below is the one the icon
  // lookup finds; the previous directory is restored in TearDown.
  void SetUp() override {
    savedWorkDir_ = VRN::GetWorkDir();
    ASSERT_EQ(1, VRN::SetWorkDir(lobby_.Path().c_str()));
    lobby_.Write("gamelist_2.zip", Packed(kSections));
    // The area list holds nothing but another sub-tree 20, so a load can be traced to the list it
    // came from.
    lobby_.Write("areagamelist_2.zip", Packed(kAreaSections));
    // Only Alpha, keyword alpha, has an icon file; Beta keeps the default icon, which tells
    // installed from not installed in FirstExpansionLoadsTheGamesBitmaps.
    lobby_.Write("Games\\alpha\\Config\\gameico.bmp", BitmapFile(16, 16, kAlphaColour));
    RECT rect = {0, 0, kTreeWidth, kTreeHeight};
    // The tree is a child of the panel window, which therefore is the source of its notifications
    // and the parent of its scroll bar.
    ASSERT_TRUE(tree_.Create(kTreeStyle, rect, Panel().Handle(), 0));
    tree_.View().SetItemHeight(kRowHeight);
    tree_.SetNotifyWindow(Host().Handle());
    // With the manager set, sub-tree loads go through WatchedManager::LoadTree and are recorded;
    // TreeWithoutManagerLoadsNothing clears it.
    tree_.SetDataManager(&manager_);
    Reload();
  }

  // The main tree read afresh and shown with its top row open, and nothing
  // recorded yet.
  void Reload() {
    // Rows carry node pointers as item data (see NodeOf), so they are deleted before the list they
    // point into is cleared.
    tree_.View().DeleteAllItems();
    manager_.Clear();
    ASSERT_EQ(1, manager_.LoadGameList(lobby_.File("gamelist_2.zip").c_str(), 0));
    GameTreeRecord* main = manager_.FindTreeByArea(1);
    ASSERT_NE(nullptr, main);
    main->InsertIntoView(tree_, NODE_ZONE, 1, 1);
    // Everything recorded so far is dropped, so each test's tables hold only what its own actions
    // caused.
    manager_.loads.clear();
    Host().Clear();
    Host().onNotify = nullptr;
    Panel().notifyCodes.clear();
  }

  // The tree, with its menu, goes before the work directory is restored; the hook is reset so no
  // lambda capturing this fixture outlives it.
  void TearDown() override {
    tree_.Destroy();
    Host().onNotify = nullptr;
    VRN::SetWorkDir(savedWorkDir_.c_str());
  }

  // Item data is the row's GameNode pointer; the loading row has none, which Children shows as
  // loading and Find skips.
  GameNode* NodeOf(HTREEITEM item) { return reinterpret_cast<GameNode*>(tree_.View().GetItemData(item)); }

  // The item showing the node with this id, searched below parent.
  HTREEITEM Find(int nodeId, HTREEITEM parent = TVI_ROOT) {
    // Depth first through every row, open or not, since a closed item still has its children in
    // the view; the first match in row order is returned, nullptr if none.
    wincore::TreeView view = tree_.View();
    for (HTREEITEM item = parent == TVI_ROOT ? view.GetRootItem() : view.GetChildItem(parent); item != nullptr;
         item = view.GetNextSiblingItem(item)) {
      GameNode* node = NodeOf(item);
      if (node != nullptr && node->id == nodeId) return item;
      if (HTREEITEM found = Find(nodeId, item)) return found;
    }
    return nullptr;
  }

  // The rows under item: node ids, "loading" for the loading row.
  std::string Children(HTREEITEM item) {
    wincore::TreeView view = tree_.View();
    std::string text;
    for (HTREEITEM child = view.GetChildItem(item); child != nullptr; child = view.GetNextSiblingItem(child)) {
      if (!text.empty()) text += ",";
      GameNode* node = NodeOf(child);
      text += node != nullptr ? std::to_string(node->id) : "loading";
    }
    return text;
  }

  bool Expanded(HTREEITEM item) { return (tree_.View().GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }

  // Moves the mouse over the middle of the item's label.
  void Hover(HTREEITEM item) {
    // The tree's button handling goes by the row it tracks under the mouse
    // (HoverRowDeletedUnderTheMouse clicks with none tracked and gets nothing), so every click
    // helper first makes the row the hover item and asserts it.
    RECT label;
    ASSERT_TRUE(tree_.View().GetItemRect(item, &label, true));
    SendMessageA(tree_, WM_MOUSEMOVE, 0, MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2));
    ASSERT_EQ(item, tree_.HoverItem());
  }
  // Unlike Hover it does not check GetItemRect, so it is only used after Hover has shown the row
  // has a label rectangle.
  LPARAM PointOf(HTREEITEM item) {
    RECT label;
    tree_.View().GetItemRect(item, &label, true);
    return MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
  }
  void Click(HTREEITEM item) {
    Hover(item);
    SendMessageA(tree_, WM_LBUTTONDOWN, MK_LBUTTON, PointOf(item));
    SendMessageA(tree_, WM_LBUTTONUP, 0, PointOf(item));
  }
  // The tree view's own right-button handling waits for the button to come up.
  void RightClick(HTREEITEM item, bool waitsForButton) {
    Hover(item);
    // Posted first, the button-up waits in the queue and ends the tree view's wait inside the
    // button-down's SendMessageA; the room test passes false.
    if (waitsForButton) PostMessageA(tree_, WM_RBUTTONUP, 0, PointOf(item));
    SendMessageA(tree_, WM_RBUTTONDOWN, MK_RBUTTON, PointOf(item));
  }

  // Clicks the menu's one item and lets the posted command arrive.
  void ChooseHelp() {
    // The item rectangle is in the menu's client coordinates, so its centre goes straight into the
    // mouse messages.
    const GTSkinMenu& menu = tree_.Menu();
    const RECT& item = menu.Item(0).rect;
    LPARAM point = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageA(menu, WM_MOUSEMOVE, 0, point);
    SendMessageA(menu, WM_LBUTTONDOWN, MK_LBUTTON, point);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  std::vector<Notified>& Notifications() { return Host().notified; }

  TempDir lobby_;
  std::string savedWorkDir_;
  // Handed to the tree in SetUp; Reload loads the main list into it.
  WatchedManager manager_;
  GTGameTree tree_;
};

TEST_F(GameTreeTest, ClickOpensAndClosesABranch) {
  // Opens Category so the Cards row is laid out and can be hovered; that click's report is
  // cleared.
  Click(Find(10));
  Host().Clear();
  HTREEITEM cards = Find(11);
  ASSERT_NE(nullptr, cards);
  ASSERT_FALSE(Expanded(cards));

  Click(cards);
  // A click on a closed branch reports it with 1, selects it and takes focus; closing it again
  // reports 0.
  EXPECT_EQ((std::vector<Notified>{{GTN_CLICK, 11, 1}}), Notifications());
  EXPECT_TRUE(Expanded(cards));
  EXPECT_EQ(cards, tree_.View().GetSelectedItem());
  EXPECT_EQ(tree_.Handle(), GetFocus());

  Host().Clear();
  Click(cards);
  EXPECT_EQ((std::vector<Notified>{{GTN_CLICK, 11, 0}}), Notifications());
  EXPECT_FALSE(Expanded(cards));
  // Sent on behalf of the panel window, the trees' parent.
  EXPECT_EQ(std::vector<HWND>{Panel().Handle()}, Host().sources);
}

TEST_F(GameTreeTest, ClickOnALeafSelectsItAndOnlyReports) {
  Click(Find(10));
  Click(Find(15));
  Host().Clear();
  HTREEITEM link = Find(16);
  Click(link);
  EXPECT_EQ((std::vector<Notified>{{GTN_CLICK, 16, 1}}), Notifications());
  EXPECT_EQ(link, tree_.View().GetSelectedItem());
  EXPECT_FALSE(Expanded(link));
}

TEST_F(GameTreeTest, KeysMoveAndOpenWithoutReporting) {
  Click(Find(10));
  Click(Find(11));
  Host().Clear();
  HTREEITEM cards = Find(11);
  SendMessageA(tree_, WM_KEYDOWN, VK_LEFT, 0);  // closes the selected branch
  EXPECT_FALSE(Expanded(cards));
  // With Cards closed, the next row down is its sibling Links (15).
  SendMessageA(tree_, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(Find(15), tree_.View().GetSelectedItem());
  // Keyboard moves are left to the tree view alone; no WM_GAMETREE_NOTIFY is sent.
  EXPECT_TRUE(Notifications().empty());
}

TEST_F(GameTreeTest, ClickOnEmptySpaceDoesNothing) {
  HTREEITEM selected = tree_.View().GetSelectedItem();
  SendMessageA(tree_, WM_MOUSEMOVE, 0, MAKELPARAM(50, kTreeHeight - 5));
  // The point lies below the rows, so nothing is tracked and the button-down has no row to act on.
  ASSERT_EQ(nullptr, tree_.HoverItem());
  SendMessageA(tree_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, kTreeHeight - 5));
  EXPECT_TRUE(Notifications().empty());
  EXPECT_EQ(selected, tree_.View().GetSelectedItem());
}

TEST_F(GameTreeTest, FirstClickLoadsTheSubTreeBehindALoadingRow) {
  Click(Find(10));
  Click(Find(19));
  Host().Clear();
  HTREEITEM gamma = Find(20);
  ASSERT_NE(nullptr, gamma);
  std::string rowsWhileLoading;
  bool expandedWhileLoading = false;
  bool waitCursor = false;
  int darkLoadingPixels = 0;
  // Runs inside LoadTree, after the loading row is inserted and before the sub-tree is attached,
  // so the state here is what the user sees during the load.
  manager_.onLoad = [&] {
    rowsWhileLoading = Children(gamma);
    expandedWhileLoading = Expanded(gamma);
    waitCursor = GetCursor() == LoadCursor(nullptr, IDC_WAIT);
    HTREEITEM row = tree_.View().GetChildItem(gamma);
    EXPECT_EQ(kLoadingText, tree_.View().GetItemText(row));
    // The text was drawn over the row, on the window itself.
    RECT rect;
    tree_.View().GetItemRect(row, &rect, false);
    Canvas canvas(kTreeWidth, kTreeHeight);
    HDC window = GetDC(tree_);
    // The window's own pixels are copied, since the loading text is drawn straight onto the window
    // rather than left to a later paint.
    BitBlt(canvas.Dc(), 0, 0, kTreeWidth, kTreeHeight, window, 0, 0, SRCCOPY);
    ReleaseDC(tree_, window);
    // More than 20 dark pixels inside the row's rectangle is taken as the loading text having been
    // drawn.
    darkLoadingPixels = canvas.DarkPixels(rect.left, rect.top, rect.right, rect.bottom);
  };

  Click(gamma);
  EXPECT_EQ("loading", rowsWhileLoading);
  EXPECT_TRUE(expandedWhileLoading);
  EXPECT_TRUE(waitCursor);
  EXPECT_GT(darkLoadingPixels, 20);
  // Loaded once, from area 1, the main list the owner tree came from, for sub-tree 20.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 20}}), manager_.loads);
  EXPECT_EQ((std::vector<Notified>{{GTN_CLICK, 20, 1}}), Notifications());
  // Attached with its rooms (stop kind 7), ends open.
  EXPECT_EQ("21", Children(gamma));
  EXPECT_EQ("22,23", Children(Find(21)));
  EXPECT_TRUE(Expanded(gamma));
  // The flag keeps later clicks from loading again, as the second click below shows.
  EXPECT_EQ(1, NodeOf(gamma)->subTreeLoaded);
  EXPECT_NE(LoadCursor(nullptr, IDC_WAIT), GetCursor());

  // Loaded once: the next click only closes it.
  Host().Clear();
  Click(gamma);
  EXPECT_EQ((std::vector<Notified>{{GTN_CLICK, 20, 0}}), Notifications());
  EXPECT_EQ(1u, manager_.loads.size());
  EXPECT_FALSE(Expanded(gamma));
}

TEST_F(GameTreeTest, SubTreeComesFromTheNodesOrTheOwnerTreesList) {
  // A node's own areaId picks the list: -1 falls back to the owner tree's area 1, giving Zone from
  // the main list, while 2 gives AreaZone from the area list.
  const struct {
    int nodeAreaId;
    std::pair<int, int> load;
    const char* zone;
  } cases[] = {
      {-1, {1, 20}, "Zone"},     // the owner tree's list: the main list
      {2, {2, 20}, "AreaZone"},  // the node's own: the area list
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodeAreaId);
    // Reloaded each time, since the previous case attached sub-tree 20 and marked it loaded, which
    // would stop a second load.
    Reload();
    Click(Find(10));
    Click(Find(19));
    HTREEITEM gamma = Find(20);
    NodeOf(gamma)->areaId = c.nodeAreaId;
    manager_.loads.clear();
    Click(gamma);
    EXPECT_EQ((std::vector<std::pair<int, int>>{c.load}), manager_.loads);
    HTREEITEM zone = tree_.View().GetChildItem(gamma);
    ASSERT_NE(nullptr, zone);
    EXPECT_STREQ(c.zone, NodeOf(zone)->Label());
  }
}

// Node 30 claims a sub-tree that neither list holds, so the load yields nothing: the node stays
// closed and empty with its flag at 0.
TEST_F(GameTreeTest, SubTreeTheManagerCannotSupplyIsTriedAgain) {
  Click(Find(10));
  Click(Find(19));
  Host().Clear();
  HTREEITEM delta = Find(30);
  Click(delta);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 30}}), manager_.loads);
  EXPECT_EQ((std::vector<Notified>{{GTN_CLICK, 30, 1}}), Notifications());
  EXPECT_EQ("", Children(delta));
  EXPECT_FALSE(Expanded(delta));
  EXPECT_EQ(0, NodeOf(delta)->subTreeLoaded);

  Host().Clear();
  Click(delta);
  // With the flag still 0, the second click loads again and reports 1 again.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 30}, {1, 30}}), manager_.loads);
  EXPECT_EQ((std::vector<Notified>{{GTN_CLICK, 30, 1}}), Notifications());
  EXPECT_EQ("", Children(delta));
}

TEST_F(GameTreeTest, TreeWithoutManagerLoadsNothing) {
  // Without a manager the node is only reported; nothing loads and no loading row is left behind.
  tree_.SetDataManager(nullptr);
  Click(Find(10));
  Click(Find(19));
  Host().Clear();
  HTREEITEM gamma = Find(20);
  Click(gamma);
  EXPECT_TRUE(manager_.loads.empty());
  EXPECT_EQ((std::vector<Notified>{{GTN_CLICK, 20, 1}}), Notifications());
  EXPECT_EQ("", Children(gamma));
}

TEST_F(GameTreeTest, HostRebuildingTheTreeInItsClickHandler) {
  Click(Find(10));
  Host().Clear();
  // The handler deletes every row during the click, so the item the click began on no longer
  // exists when the tree would open it.
  Host().onNotify = [&](const GameTreeNotify&) {
    tree_.View().DeleteAllItems();
    manager_.FindTreeByArea(1)->InsertIntoView(tree_, NODE_ZONE, 1, 1);
    return 0;
  };
  Click(Find(11));
  EXPECT_EQ((std::vector<Notified>{{GTN_CLICK, 11, 1}}), Notifications());
  // The clicked row is gone: nothing is opened, the new rows stay as inserted.
  EXPECT_FALSE(Expanded(Find(10)));
  EXPECT_EQ(nullptr, tree_.HoverItem());
}

TEST_F(GameTreeTest, RightClickOnARoomReportsAndOpensNoMenu) {
  Click(Find(10));
  Click(Find(19));
  Click(Find(20));
  Click(Find(21));
  HTREEITEM selected = tree_.View().GetSelectedItem();
  Host().Clear();
  // A room (kind 7) is reported with GTN_RCLICK alone, and the selection does not move to it.
  RightClick(Find(22), false);
  EXPECT_EQ((std::vector<Notified>{{GTN_RCLICK, 22, 0}}), Notifications());
  EXPECT_EQ(selected, tree_.View().GetSelectedItem());
  EXPECT_FALSE(IsWindowVisible(tree_.Menu()));
  // No menu was opened for it: the help command reports nothing.
  Host().Clear();
  // Sent directly, the help command finds no row from a menu, so it reports nothing.
  SendMessageA(tree_, WM_COMMAND, ID_GAME_HELP, 0);
  EXPECT_TRUE(Notifications().empty());
}

TEST_F(GameTreeTest, RightClickOnAZoneOffersHelpForItsGame) {
  Click(Find(10));
  Click(Find(19));
  Click(Find(20));
  // Zone 21 lies in the sub-tree of game node 20, opened by the clicks above.
  HTREEITEM zone = Find(21);
  HTREEITEM selected = tree_.View().GetSelectedItem();
  Host().Clear();
  RightClick(zone, true);
  EXPECT_EQ((std::vector<Notified>{{GTN_RCLICK, 21, 0}}), Notifications());
  EXPECT_EQ(selected, tree_.View().GetSelectedItem());

  // The menu stands at the click point with its one item.
  const GTSkinMenu& menu = tree_.Menu();
  ASSERT_TRUE(IsWindowVisible(menu));
  // The click point is converted to screen coordinates, where the menu's top-left corner must
  // land.
  POINT click = {GET_X_LPARAM(PointOf(zone)), GET_Y_LPARAM(PointOf(zone))};
  ClientToScreen(tree_, &click);
  RECT placed;
  GetWindowRect(menu, &placed);
  EXPECT_EQ(click.x, placed.left);
  EXPECT_EQ(click.y, placed.top);
  ASSERT_EQ(1, menu.ItemCount());
  EXPECT_EQ(ID_GAME_HELP, menu.Item(0).commandId);
  EXPECT_EQ("查看游戏帮助", menu.Item(0).text);
  EXPECT_EQ(-1, menu.Item(0).checkIndex);
  EXPECT_FALSE(menu.Item(0).disabled);
  EXPECT_EQ(0, menu.Item(0).data);

  // Choosing it reports the zone's game.
  Host().Clear();
  ChooseHelp();
  // Help on a zone names the game above it, node 20, not the zone itself.
  EXPECT_EQ((std::vector<Notified>{{GTN_GAMEHELP, 20, 0}}), Notifications());
  EXPECT_FALSE(IsWindowVisible(menu));
}

TEST_F(GameTreeTest, RightClickOnAGameOffersHelpForIt) {
  Click(Find(10));
  Click(Find(11));
  Host().Clear();
  RightClick(Find(13), true);
  ASSERT_TRUE(IsWindowVisible(tree_.Menu()));
  ChooseHelp();
  // On a game row both reports carry the game's own node, 13.
  EXPECT_EQ((std::vector<Notified>{{GTN_RCLICK, 13, 0}, {GTN_GAMEHELP, 13, 0}}), Notifications());
}

TEST_F(GameTreeTest, RightClickOnEmptySpaceDoesNothing) {
  SendMessageA(tree_, WM_MOUSEMOVE, 0, MAKELPARAM(50, kTreeHeight - 5));
  SendMessageA(tree_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, kTreeHeight - 5));
  EXPECT_TRUE(Notifications().empty());
  EXPECT_TRUE(Panel().notifyCodes.empty());  // not even the tree view's own
}

TEST_F(GameTreeTest, HelpForARowDeletedMeanwhileReportsNothing) {
  Click(Find(10));
  Click(Find(11));
  // With every row gone by the time help is chosen, nothing is reported.
  RightClick(Find(13), true);
  tree_.View().DeleteAllItems();
  Host().Clear();
  ChooseHelp();
  EXPECT_TRUE(Notifications().empty());
}

TEST_F(GameTreeTest, MenuGoesWithTheTree) {
  // The menu window exists from the tree's creation, before any right-click.
  HWND menu = tree_.Menu();
  ASSERT_TRUE(IsWindow(menu));
  // Commands come to the tree (the system makes the host's window the
  // owner of a popup given a child window).
  EXPECT_EQ(tree_.Handle(), tree_.Menu().CommandTarget());
  // Its background is the TipBackground frame (grey in the test atlas).
  const GTSkinMenu& skinMenu = tree_.Menu();
  Canvas canvas(skinMenu.Width(), skinMenu.Height());
  const_cast<GTSkinMenu&>(skinMenu).Paint(canvas.Dc());
  // Six pixels in from the right edge at half height lies in the frame's right piece or centre,
  // both grey in the test atlas.
  COLORREF inside = canvas.Pixel(skinMenu.Width() - 6, skinMenu.Height() / 2);
  EXPECT_LT(GetRValue(inside), 250);
  EXPECT_EQ(GetRValue(inside), GetBValue(inside));
  tree_.Destroy();
  EXPECT_FALSE(IsWindow(menu));
}

TEST_F(GameTreeTest, DoubleClickKeepsTheViewWhereItWas) {
  NodeFactory nodes;
  // Forty rows with ids 100 to 139, more than the 300-pixel tree shows, so the view can scroll.
  auto fill = [&] {
    for (int i = 0; i < 40; ++i) {
      GameNode* node = nodes.Node(NODE_WEB);
      node->id = 100 + i;
      tree_.View().InsertItem("row", reinterpret_cast<LPARAM>(node), TVI_ROOT, TVI_LAST);
    }
  };
  tree_.View().DeleteAllItems();
  fill();
  // Scrolled to position 10, the first visible row is the eleventh, id 110.
  SendMessageA(tree_, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), 0);
  ASSERT_EQ(10, GetScrollPos(tree_, SB_VERT));
  HTREEITEM top = tree_.View().GetFirstVisibleItem();
  ASSERT_EQ(110, NodeOf(top)->id);

  // The host rebuilds the list, which puts the view back at the top.
  Host().onNotify = [&](const GameTreeNotify&) {
    tree_.View().DeleteAllItems();
    fill();
    return 0;
  };
  Hover(top);
  SendMessageA(tree_, WM_LBUTTONDBLCLK, MK_LBUTTON, PointOf(top));
  EXPECT_EQ((std::vector<Notified>{{GTN_DBLCLK, 110, 0}}), Notifications());
  // The scroll position is put back after the handler, so row 110 is still at the top.
  EXPECT_EQ(10, GetScrollPos(tree_, SB_VERT));
  EXPECT_EQ(110, NodeOf(tree_.View().GetFirstVisibleItem())->id);
}

TEST_F(GameTreeTest, DoubleClickOnEmptySpaceReportsNothing) {
  SendMessageA(tree_, WM_MOUSEMOVE, 0, MAKELPARAM(50, kTreeHeight - 5));
  SendMessageA(tree_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, kTreeHeight - 5));
  EXPECT_TRUE(Notifications().empty());
}

TEST_F(GameTreeTest, FirstExpansionLoadsTheGamesBitmaps) {
  Click(Find(10));
  HTREEITEM cards = Find(11);
  // Before any expansion every game under Cards shares the manager's default game icon.
  GameNode* branch = NodeOf(cards);
  HBITMAP defaultGame = manager_.GetIcon(DEFAULT_ICON_KEY, NODE_GAME, 1);
  ASSERT_NE(nullptr, defaultGame);
  ASSERT_EQ(3u, branch->children.size());
  for (GameNode* game : branch->children) ASSERT_EQ(defaultGame, game->icon);

  Click(cards);
  EXPECT_EQ(1, branch->gameIconsLoaded);
  EXPECT_EQ("12,13,14", Children(cards));  // inserted again, without the loading row
  // Installed: its own bitmap. Not installed: the default stays. Web room:
  // the module's web bitmap.
  EXPECT_EQ(Solid(16, 16, kAlphaColour), PictureOf(branch->children[0]->icon));
  EXPECT_EQ(defaultGame, branch->children[1]->icon);
  HBITMAP web = LoadModuleBitmap(IDB_WEB);
  EXPECT_NE(defaultGame, branch->children[2]->icon);
  EXPECT_EQ(PictureOf(web), PictureOf(branch->children[2]->icon));
  DeleteObject(web);

  // Never twice: a later expansion changes no row and no bitmap.
  std::vector<HBITMAP> icons;
  for (GameNode* game : branch->children) icons.push_back(game->icon);
  HTREEITEM firstRow = tree_.View().GetChildItem(cards);
  NMTREEVIEWA expanded = {};
  // A hand-made TVN_ITEMEXPANDED replays an expansion of Cards without the mouse, with its flag
  // already 1.
  expanded.hdr = {tree_.Handle(), 0, TVN_ITEMEXPANDEDA};
  expanded.action = TVE_EXPAND;
  expanded.itemNew.hItem = cards;
  expanded.itemNew.lParam = reinterpret_cast<LPARAM>(branch);
  SendMessageA(tree_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&expanded));
  // The same first item handle shows the rows were not inserted again.
  EXPECT_EQ(firstRow, tree_.View().GetChildItem(cards));
  for (size_t i = 0; i < icons.size(); ++i) EXPECT_EQ(icons[i], branch->children[i]->icon);
}

TEST_F(GameTreeTest, ExpandingABranchWithoutGamesChangesNothing) {
  Click(Find(10));
  HTREEITEM links = Find(15);
  HTREEITEM site = Find(16);
  Click(links);
  EXPECT_TRUE(Expanded(links));
  EXPECT_EQ(site, tree_.View().GetChildItem(links));
  // Links holds only a web link, so no icons are loaded, the flag stays 0 and Site keeps its item.
  EXPECT_EQ(0, NodeOf(links)->gameIconsLoaded);
}

TEST_F(GameTreeTest, HoverRowDeletedUnderTheMouse) {
  const struct {
    const char* what;
    std::function<void(GTGameTree&, HTREEITEM)> remove;
  } cases[] = {
      {"the row", [](GTGameTree& tree, HTREEITEM row) { tree.View().DeleteItem(row); }},
      {"its parent", [](GTGameTree& tree, HTREEITEM row) { tree.View().DeleteItem(tree.View().GetParentItem(row)); }},
      {"every row", [](GTGameTree& tree, HTREEITEM) { tree.View().DeleteAllItems(); }},
      {"its siblings", [](GTGameTree& tree, HTREEITEM row) { tree.DeleteChildren(tree.View().GetParentItem(row)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reload();
    Click(Find(10));
    HTREEITEM cards = Find(11);
    Hover(cards);
    // Each case removes Cards itself, one way or another, while it is the hover item.
    c.remove(tree_, cards);
    EXPECT_EQ(nullptr, tree_.HoverItem());
    Host().Clear();
    // With no row tracked, left, double and right clicks on the rows report nothing.
    SendMessageA(tree_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 30));
    SendMessageA(tree_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 30));
    SendMessageA(tree_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(60, 30));
    EXPECT_TRUE(Notifications().empty());
    // Painting too runs with the hover row gone.
    RedrawWindow(tree_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

TEST_F(GameTreeTest, LabelsAreMeasuredInTheRenderersFont) {
  auto font = reinterpret_cast<HFONT>(SendMessageA(tree_, WM_GETFONT, 0, 0));
  LOGFONTA info = {};
  ASSERT_NE(0, GetObjectA(font, sizeof info, &info));
  EXPECT_EQ(12, info.lfHeight);
  EXPECT_EQ(FW_NORMAL, info.lfWeight);
  EXPECT_EQ(134, info.lfCharSet);
  EXPECT_STREQ("宋体", info.lfFaceName);
}

TEST_F(GameTreeTest, CursorIsLeftToTheMouseMoveHandler) {
  HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
  SetCursor(hand);
  // WM_SETCURSOR returns TRUE without setting a cursor, so the one set earlier, the hand, remains.
  EXPECT_EQ(TRUE, SendMessageA(tree_, WM_SETCURSOR, reinterpret_cast<WPARAM>(tree_.Handle()),
                               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(hand, GetCursor());
}

TEST_F(GameTreeTest, WheelScrollsAndRepaintsTheWholeTree) {
  NodeFactory nodes;
  tree_.View().DeleteAllItems();
  for (int i = 0; i < 40; ++i) tree_.View().InsertItem("row", reinterpret_cast<LPARAM>(nodes.Node(NODE_WEB)), TVI_ROOT, TVI_LAST);
  UpdateWindow(tree_);
  // Validated first, so the update region afterwards holds only what the wheel invalidated.
  ValidateRect(tree_, nullptr);
  EXPECT_EQ(TRUE, SendMessageA(tree_, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(50, 50)));
  EXPECT_GT(GetScrollPos(tree_, SB_VERT), 0);
  RECT dirty;
  ASSERT_TRUE(GetUpdateRect(tree_, &dirty, FALSE));
  // The whole client rectangle is dirty, not just the band the scroll uncovered.
  EXPECT_TRUE(EqualRect(&dirty, &tree_.ClientRect()));

  tree_.ScrollToTop();
  EXPECT_EQ(0, GetScrollPos(tree_, SB_VERT));
  EXPECT_EQ(tree_.View().GetRootItem(), tree_.View().GetFirstVisibleItem());
}

// The scroll bar and the menu background are made with the tree's window.
TEST_F(GameTreeTest, CreationMakesTheScrollBarAndMenuBackground) {
  const GTScrollBar& bar = tree_.ScrollBar();
  ASSERT_TRUE(bar.IsAlive());
  EXPECT_EQ(Panel().Handle(), GetParent(bar));
  EXPECT_EQ(tree_.Handle(), bar.BoundControl());
  EXPECT_EQ(GTScrollBar::kVertical, bar.Orientation());
  EXPECT_EQ(0xFFFF, GetDlgCtrlID(bar));
  EXPECT_EQ(static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_GROUP),
            GetWindowLongA(bar, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | WS_GROUP | WS_POPUP));

  const SkinFrame* frame = tree_.MenuBackground();
  ASSERT_NE(nullptr, frame);
  // The menu background is a nine-piece frame, each slot holding the registered TipBackground
  // piece of the same name.
  EXPECT_EQ(SkinFrame::kNineWithCenter, frame->Type());
  for (int slot = 0; slot < SkinFrame::kSlotCount; ++slot) {
    std::string name = std::string("TipBackground.") + kTipPieces[slot];
    SCOPED_TRACE(name);
    const SkinImage* image = SkinImageRegistry::Instance().FindImage(name.c_str());
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(image, frame->Image(static_cast<SkinFrame::Slot>(slot)));
  }
}

TEST_F(GameTreeTest, ScrollBarStandsAgainstTheRightEdge) {
  auto barRect = [&] {
    RECT rect;
    GetWindowRect(tree_.ScrollBar(), &rect);
    MapWindowPoints(nullptr, Panel().Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  // The bar stands just right of the tree, 17 pixels wide and as tall as the tree.
  RECT expected = {kTreeWidth, 0, kTreeWidth + 17, kTreeHeight};
  RECT actual = barRect();
  EXPECT_TRUE(EqualRect(&expected, &actual));

  // It follows the tree's size, and its visibility.
  SetWindowPos(tree_, nullptr, 10, 20, 150, 100, SWP_NOZORDER);
  // After a move to (10, 20) at 150 x 100, the bar starts at 10 + 150 = 160 and spans 20 to 120.
  expected = {160, 20, 177, 120};
  actual = barRect();
  EXPECT_TRUE(EqualRect(&expected, &actual));
  ShowWindow(tree_, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(tree_.ScrollBar()));
  // Moved while hidden, the bar still follows once shown: 30 + 150 = 180, and rows 40 to 140.
  SetWindowPos(tree_, nullptr, 30, 40, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  ShowWindow(tree_, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(tree_.ScrollBar()));
  expected = {180, 40, 197, 140};
  actual = barRect();
  EXPECT_TRUE(EqualRect(&expected, &actual));
}

TEST_F(GameTreeTest, ScrollBarFollowsTheTree) {
  NodeFactory nodes;
  tree_.View().DeleteAllItems();
  for (int i = 0; i < 40; ++i) {
    tree_.View().InsertItem("row", reinterpret_cast<LPARAM>(nodes.Node(NODE_WEB)), TVI_ROOT, TVI_LAST);
  }
  tree_.ScrollToTop();
  RECT top = tree_.ScrollBar().ThumbRect();
  // At the top the thumb starts right below the up arrow.
  EXPECT_EQ(GTScrollBar::kArrowHeight, top.top);
  SendMessageA(tree_, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(50, 50));
  EXPECT_GT(tree_.ScrollBar().ThumbRect().top, top.top);
  tree_.ScrollToTop();
  EXPECT_EQ(top.top, tree_.ScrollBar().ThumbRect().top);
}

TEST_F(GameTreeTest, DeleteChildrenKeepsTheItem) {
  Click(Find(10));
  HTREEITEM category = Find(10);
  // Only the children go; Category keeps its item handle.
  tree_.DeleteChildren(category);
  EXPECT_EQ("", Children(category));
  EXPECT_EQ(category, Find(10));
}

}  // namespace
