#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "gamelist/game_list_manager.h"
#include "gamelist/game_node.h"
#include "test_documents.h"

namespace {

// Main tree: B (branch, expand) > {斗地主 (game 100) > Z (zone, expand) >
// 新手房 (room 200); W (web)}; H (game without record, expand) > Y (zone).
const char kSections[] =
    "<Games><g id='100' name='斗地主'/></Games>"
    "<GameRooms><r id='200' name='新手房' port='1' maxplayers='2' tablecnt='3' tablechaircnt='4'"
    " tablestyle='5' playtype='6'/></GameRooms>"
    "<GameTrees><t id='1' nodetypeid='1' nodename='Main'>"
    "<n id='10' nodetypeid='3' nodename='B' expand='1'>"
    "<n id='11' nodetypeid='4' contentid='100'>"
    "<n id='12' nodetypeid='6' nodename='Z' expand='1'><n id='13' nodetypeid='7' "
    "contentid='200'/></n>"
    "</n>"
    "<n id='14' nodetypeid='5' nodename='W'/>"
    "</n>"
    "<n id='15' nodetypeid='4' nodename='H' expand='1'><n id='16' nodetypeid='6' nodename='Y'/></n>"
    "</t></GameTrees>";

// A real common-controls tree view holding one item "X" (no data) that was
// there before the game list is inserted.
class TreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    LoadSections(manager_, kSections);
    tree_ = manager_.FindTreeByArea(1);
    ASSERT_NE(nullptr, tree_);
    MakeView();
  }
  void TearDown() override { DestroyView(); }

  // A fresh view for each case of a table.
  void MakeView() {
    DestroyView();
    view_ = CreateWindowExA(0, WC_TREEVIEWA, "",
                            WS_OVERLAPPEDWINDOW | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                            0, 0, 300, 400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, view_);
    TVINSERTSTRUCTA insert = {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<char*>("X");
    ASSERT_NE(0, SendMessageA(view_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  }
  void DestroyView() {
    if (view_ != nullptr) DestroyWindow(view_);
    view_ = nullptr;
  }

  GameNode* Node(int id) { return FindById(tree_->root, id); }

  static GameNode* FindById(GameNode* node, int id) {
    if (node->id == id) return node;
    for (GameNode* child : node->children) {
      if (GameNode* found = FindById(child, id)) return found;
    }
    return nullptr;
  }

  // The view's items as text#id of the node in the item data ("X" has
  // none), "+" when expanded, children in parentheses.
  std::string Dump(HTREEITEM first) const {
    std::string text;
    for (HTREEITEM item = first; item != nullptr; item = Next(item, TVGN_NEXT)) {
      char buffer[256] = "";
      TVITEMA data = {};
      data.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
      data.hItem = item;
      data.stateMask = TVIS_EXPANDED;
      data.pszText = buffer;
      data.cchTextMax = sizeof buffer;
      SendMessageA(view_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
      if (!text.empty()) text += ",";
      text += buffer;
      if (data.lParam != 0)
        text += "#" + std::to_string(reinterpret_cast<GameNode*>(data.lParam)->id);
      if (data.state & TVIS_EXPANDED) text += "+";
      if (HTREEITEM child = Next(item, TVGN_CHILD)) text += "(" + Dump(child) + ")";
    }
    return text;
  }
  std::string DumpView() const { return Dump(Next(nullptr, TVGN_ROOT)); }

  HTREEITEM Next(HTREEITEM item, UINT relation) const {
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(view_, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
  }
  GameNode* DataOf(HTREEITEM item) const {
    TVITEMA data = {};
    data.mask = TVIF_PARAM;
    data.hItem = item;
    SendMessageA(view_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    return reinterpret_cast<GameNode*>(data.lParam);
  }

  HWND view_ = nullptr;
  GameListManager manager_;
  GameTreeRecord* tree_ = nullptr;
};

TEST_F(TreeViewTest, InsertChildren) {
  struct Case {
    int startId;  // 0: the tree's root
    int stopKind;
    int withItems;
    const char* view;
    int returnedId;  // -1: null
  };
  const Case cases[] = {
      // The main and recently-played trees: zones' children stay hidden.
      {0, NODE_ZONE, 1, "X,B#10+(斗地主#11(Z#12),W#14),H#15+(Y#16)", 15},
      // Sub-trees show everything down to the rooms.
      {0, NODE_ROOM, 1, "X,B#10+(斗地主#11(Z#12+(新手房#13)),W#14),H#15+(Y#16)", 15},
      // A branch's first expansion: games show no zones.
      {0, NODE_GAME, 1, "X,B#10+(斗地主#11,W#14),H#15", 15},
      {10, NODE_GAME, 1, "X,斗地主#11,W#14", 14},
      // Items clear: the grandchildren go straight under the parent item,
      // after what is there.
      {0, NODE_ZONE, 0, "X,斗地主#11(Z#12),W#14,Y#16", -1},
      {0, NODE_ROOM, 0, "X,斗地主#11(Z#12+(新手房#13)),W#14,Y#16", -1},
      {0, NODE_GAME, 0, "X,斗地主#11,W#14", -1},
      {0, NODE_BRANCH, 0, "X,Y#16", -1},
      // Every child is of the stop kind: nothing at all.
      {11, NODE_ZONE, 0, "X", -1},
      {13, NODE_ZONE, 1, "X", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    MakeView();
    GameNode* start = Node(c.startId);
    ASSERT_NE(nullptr, start);
    HTREEITEM returned = start->InsertChildren(view_, TVI_ROOT, c.stopKind, c.withItems);
    EXPECT_EQ(c.view, DumpView());
    if (c.returnedId < 0) {
      EXPECT_EQ(nullptr, returned);
    } else {
      ASSERT_NE(nullptr, returned);
      EXPECT_EQ(Node(c.returnedId), DataOf(returned));
      EXPECT_EQ(nullptr, Next(returned, TVGN_NEXT));
    }
  }
}

TEST_F(TreeViewTest, InsertChildrenUnderAnItem) {
  HTREEITEM x = Next(nullptr, TVGN_ROOT);
  ASSERT_NE(nullptr, Node(10)->InsertChildren(view_, x, NODE_ZONE, 1));
  EXPECT_EQ(nullptr, tree_->root->InsertChildren(view_, x, NODE_GAME, 0));
  EXPECT_EQ("X(斗地主#11(Z#12),W#14,斗地主#11,W#14)", DumpView());
}

TEST_F(TreeViewTest, InsertIntoView) {
  struct Case {
    int withTopItem;
    int withItems;
    const char* view;
    int returnedId;  // -1: null; 0: the top item, whose data is the root
  };
  const Case cases[] = {
      {1, 1, "Main#0+(B#10+(斗地主#11(Z#12),W#14),H#15+(Y#16)),X", 0},
      {1, 0, "Main#0+(斗地主#11(Z#12),W#14,Y#16),X", 0},
      {0, 1, "X,B#10+(斗地主#11(Z#12),W#14),H#15+(Y#16)", 15},
      {0, 0, "X,斗地主#11(Z#12),W#14,Y#16", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    MakeView();
    HTREEITEM returned = tree_->InsertIntoView(view_, NODE_ZONE, c.withTopItem, c.withItems);
    EXPECT_EQ(c.view, DumpView());
    if (c.returnedId < 0) {
      EXPECT_EQ(nullptr, returned);
    } else {
      ASSERT_NE(nullptr, returned);
      EXPECT_EQ(Node(c.returnedId), DataOf(returned));
    }
  }
}

TEST_F(TreeViewTest, SubTreeNameOnTheTopItem) {
  std::unique_ptr<TiXmlDocument> document =
      ParseXml(GameListXml("<SubTree id='7'><n id='1' nodetypeid='4' nodename='G'/></SubTree>"));
  ASSERT_EQ(1, manager_.BuildSubTree(document.get(), 7));
  GameTreeRecord* subTree = manager_.FindSubTree(7);
  ASSERT_NE(nullptr, subTree);
  subTree->InsertIntoView(view_, NODE_ROOM, 1, 1);
  EXPECT_EQ("子树#0+(G#1),X", DumpView());
}

}  // namespace
