/*
 * These tests cover GameListManager's tree tables and content lookup. The fixture parses a
 * document holding the main tree and sub-tree 5, then adds two hand-built trees under different
 * keys that share id 2009. The tests check which tree each lookup by area, key or id returns, that
 * a duplicate key or sub-tree id is refused, and that only game and room kinds find content.
 */
#include "gamelist/game_list_manager.h"

#include <gtest/gtest.h>

#include "test_documents.h"

namespace {

// Builds a detached tree record with an empty root node, left with the caller until AddTree or
// AddSubTree takes it.
std::unique_ptr<GameTreeRecord> MakeTree(GameListManager& manager, const char* key, int id,
                                         int areaId) {
  auto tree = std::make_unique<GameTreeRecord>(&manager);
  tree->key = key;
  tree->id = id;
  tree->areaId = areaId;
  tree->root = new GameNode(tree.get(), nullptr);
  return tree;
}

// The main tree from the list (key "", area 1, id 1), a tree stored under
// "Favorite" (area 0, id 2009) and one under "Other" (area 1, id 2009), and
// the sub-tree 5.
class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::unique_ptr<TiXmlDocument> document =
        ParseXml(GameListXml("<GameTrees><t id='1' nodetypeid='1' nodename='Main'/></GameTrees>"
                             "<SubTree id='5'/>"));
    // Sections are parsed first so the main tree exists; sub-tree 5 is then built from the same
    // document.
    ASSERT_EQ(1, manager_.ParseSections(document.get()));
    ASSERT_EQ(1, manager_.BuildSubTree(document.get(), 5));
    main_ = manager_.FindTreeByKey("");
    favorite_ = manager_.AddTree(MakeTree(manager_, "Favorite", 2009, 0));
    // Favorite and Other share id 2009, so lookups by area and id show which one wins.
    other_ = manager_.AddTree(MakeTree(manager_, "Other", 2009, 1));
    ASSERT_NE(nullptr, main_);
    ASSERT_NE(nullptr, favorite_);
    ASSERT_NE(nullptr, other_);
  }

  GameListManager manager_;
  GameTreeRecord* main_ = nullptr;
  GameTreeRecord* favorite_ = nullptr;
  GameTreeRecord* other_ = nullptr;
};

TEST_F(ManagerTest, FindTrees) {
  EXPECT_STREQ("Main", main_->name.c_str());
  // Key order is byte order: "" < "Favorite" < "Other".
  EXPECT_EQ(main_, manager_.FindTreeByArea(1));
  EXPECT_EQ(favorite_, manager_.FindTreeByArea(0));
  EXPECT_EQ(nullptr, manager_.FindTreeByArea(2));
  EXPECT_EQ(favorite_, manager_.FindTreeByKey("Favorite"));
  EXPECT_EQ(other_, manager_.FindTreeByKey("Other"));
  // Keys match whole and by case: neither a different case nor a prefix finds a tree.
  EXPECT_EQ(nullptr, manager_.FindTreeByKey("favorite"));
  EXPECT_EQ(nullptr, manager_.FindTreeByKey("Fav"));
  EXPECT_EQ(nullptr, manager_.FindTreeByKey(nullptr));
  EXPECT_EQ(main_, manager_.FindTreeById(1));
  EXPECT_EQ(favorite_, manager_.FindTreeById(2009));
  // Sub-trees are found by their own table only.
  EXPECT_EQ(nullptr, manager_.FindTreeById(5));
  GameTreeRecord* subTree = manager_.FindSubTree(5);
  ASSERT_NE(nullptr, subTree);
  EXPECT_EQ(5, subTree->id);
  EXPECT_EQ(nullptr, manager_.FindSubTree(1));
}

TEST_F(ManagerTest, OneTreePerKey) {
  // A second tree under an existing key is refused, and its id 7 is not registered either.
  EXPECT_EQ(nullptr, manager_.AddTree(MakeTree(manager_, "Favorite", 7, 0)));
  EXPECT_EQ(favorite_, manager_.FindTreeByKey("Favorite"));
  EXPECT_EQ(nullptr, manager_.FindTreeById(7));
  auto subTree = MakeTree(manager_, "", 5, 0);
  // Sub-tree 5 already exists from SetUp, so this record is refused.
  EXPECT_EQ(nullptr, manager_.AddSubTree(std::move(subTree)));
  EXPECT_NE(nullptr, manager_.AddSubTree(MakeTree(manager_, "", 6, 0)));
  EXPECT_EQ(6, manager_.FindSubTree(6)->id);
}

TEST(ManagerContentTest, EmptyManager) {
  GameListManager manager;
  EXPECT_EQ(nullptr, manager.FindTreeByArea(1));
  EXPECT_EQ(nullptr, manager.FindTreeByKey(""));
  EXPECT_EQ(nullptr, manager.FindTreeById(0));
  EXPECT_EQ(nullptr, manager.FindSubTree(0));
  // An unknown web URL type yields an empty string, not a null pointer.
  EXPECT_STREQ("", manager.GetWebUrl(0));
  EXPECT_TRUE(manager.GetDownloadCenters().empty());
  EXPECT_TRUE(manager.GetOnlineCenters().empty());
  EXPECT_EQ(nullptr, manager.FindContent(NODE_GAME, 0));
}

TEST(ManagerContentTest, FindContentByKind) {
  GameListManager manager;
  LoadSections(
      manager,
      "<Games><g id='1' name='G'/></Games>"
      "<GameRooms><r id='1' name='R' port='1' maxplayers='2' tablecnt='3' tablechaircnt='4'"
      " tablestyle='5' playtype='6'/></GameRooms>");
  EXPECT_STREQ("G", manager.FindContent(NODE_GAME, 1)->name.c_str());
  EXPECT_STREQ("R", manager.FindContent(NODE_ROOM, 1)->name.c_str());
  // Only NODE_GAME and NODE_ROOM find records; the numbers around them, 0 to 2 and 8, find
  // nothing.
  for (int kind : {0, 1, 2, NODE_BRANCH, NODE_WEB, NODE_ZONE, 8}) {
    EXPECT_EQ(nullptr, manager.FindContent(kind, 1)) << kind;
  }
}

}  // namespace
