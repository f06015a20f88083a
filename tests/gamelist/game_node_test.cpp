/*
 * Checks how game tree nodes and their owning tree records behave: constructor defaults, label
 * choice, recounting online players, copying and removing children, searching by content record,
 * and grafting a sub-tree's nodes onto another tree. Each test builds a small tree below the
 * fixture's root with AddNode, sets counts or content records, calls one operation and compares
 * fields or DumpChildren strings. The last test reaches the same operations through the numbered
 * host slots of a node and of a tree, so each slot index is tied to the behaviour the earlier
 * tests pin down.
 */
#include "gamelist/game_node.h"

#include <gtest/gtest.h>

#include "host_slots.h"
#include "test_documents.h"

namespace {

// A tree with a root whose nodes the tests add.
class NodeTest : public ::testing::Test {
 protected:
  // Every test starts from a tree whose root has no parent and no children; the nodes that a test
  // adds hang below that root.
  NodeTest() : tree_(nullptr) { tree_.root = new GameNode(&tree_, nullptr); }

  GameNode& Root() { return *tree_.root; }

  GameTreeRecord tree_;
};

TEST_F(NodeTest, ConstructionValues) {
  GameNode node(&tree_, &Root());
  EXPECT_EQ(0, node.id);
  EXPECT_EQ(0, node.kind);
  EXPECT_EQ(0, node.contentId);
  EXPECT_EQ(0, node.expand);
  EXPECT_EQ(nullptr, node.content);
  EXPECT_EQ(nullptr, node.icon);
  EXPECT_EQ(&tree_, node.owner);
  EXPECT_EQ(0, node.reserved);
  // areaId starts at -1 and showCount at 1, while every other number starts at 0; the clone test
  // expects these same values on fields that are not copied.
  EXPECT_EQ(-1, node.areaId);
  EXPECT_EQ(0, node.onlineCount);
  EXPECT_EQ(1, node.showCount);
  EXPECT_EQ(0, node.spare);
  EXPECT_EQ(0, node.hasSubTree);
  EXPECT_EQ(0, node.subTreeLoaded);
  EXPECT_EQ(0, node.isCopy);
  EXPECT_EQ(0, node.sourceTreeId);
  EXPECT_EQ(0, node.gameIconsLoaded);
  EXPECT_STREQ("", node.url.c_str());
  EXPECT_STREQ("", node.nodeName.c_str());
  EXPECT_EQ(0, node.badge);
  EXPECT_EQ(&Root(), node.parent);
  EXPECT_EQ(nullptr, node.sourceNode);
  EXPECT_TRUE(node.children.empty());
  EXPECT_TRUE(node.aliases.empty());

  // A tree record built alone has no root and starts with flag set to 1.
  GameTreeRecord fresh(nullptr);
  EXPECT_STREQ("", fresh.name.c_str());
  EXPECT_STREQ("", fresh.key.c_str());
  EXPECT_EQ(0, fresh.id);
  EXPECT_EQ(1, fresh.flag);
  EXPECT_EQ(0, fresh.areaId);
  EXPECT_EQ(0, fresh.rootKind);
  EXPECT_EQ(0, fresh.contentId);
  EXPECT_EQ(nullptr, fresh.root);

  // Each record's constructor fills in its own size and node kind.
  GameRecord game;
  EXPECT_EQ(GAME_RECORD_SIZE, game.recordSize);
  EXPECT_EQ(NODE_GAME, game.recordKind);
  RoomRecord room;
  EXPECT_EQ(ROOM_RECORD_SIZE, room.recordSize);
  EXPECT_EQ(NODE_ROOM, room.recordKind);
}

TEST_F(NodeTest, Labels) {
  GameRecord named;
  named.name = "斗地主";
  GameRecord unnamed;
  struct Case {
    const char* nodeName;
    const ContentRecord* content;
    const char* label;
  };
  // Label prefers nodeName, then the content record's name. It falls back to the fixed default
  // label only when there is no content record, so a content record with an empty name gives an
  // empty label.
  const Case cases[] = {
      {"", nullptr, "普通树结点"}, {"我的分类", nullptr, "我的分类"},
      {"", &named, "斗地主"},      {"自定义", &named, "自定义"},
      {"", &unnamed, ""},
  };
  for (const Case& c : cases) {
    GameNode node(&tree_, nullptr);
    node.nodeName = c.nodeName;
    node.content = const_cast<ContentRecord*>(c.content);
    EXPECT_STREQ(c.label, node.Label()) << c.label;
  }
}

// Worked numbers: with stop kind NODE_ZONE from the root, game = 7 + 5 = 12 and the childless room
// drops to 0. The branch is 12 + 100 + 0 = 112.
TEST_F(NodeTest, RecountOnline) {
  // Root > branch B > {game G > {zone Z1 (7), zone Z2 (5) > room R (40)},
  //                    web W (100) > room (50), room R2 (9)}
  GameNode* branch = AddNode(Root(), NODE_BRANCH, 1);
  GameNode* game = AddNode(*branch, NODE_GAME, 2);
  GameNode* zone1 = AddNode(*game, NODE_ZONE, 3);
  GameNode* zone2 = AddNode(*game, NODE_ZONE, 4);
  GameNode* zoneRoom = AddNode(*zone2, NODE_ROOM, 5);
  GameNode* web = AddNode(*branch, NODE_WEB, 6);
  GameNode* webRoom = AddNode(*web, NODE_ROOM, 7);
  GameNode* room = AddNode(*branch, NODE_ROOM, 8);
  struct Case {
    const char* name;
    GameNode* start;
    int stopKind;
    int branch, game, zone2, web, room;
  };
  const Case cases[] = {
      // Zones keep their counts; a room without children recounts to 0; a
      // web link's count is added unchanged.
      {"stop kind 6 from the root", &Root(), NODE_ZONE, 112, 12, 5, 100, 0},
      // Zones recount too: the empty one becomes 0, the other takes its room's 40.
      {"stop kind 7 reaches into zones", &Root(), NODE_ROOM, 149, 40, 40, 100, 9},
      {"a node of the stop kind keeps its count", branch, NODE_BRANCH, 1, 2, 5, 100, 9},
      {"stop kind 4 below a branch", branch, NODE_GAME, 102, 2, 5, 100, 0},
  };
  for (const Case& c : cases) {
    // Each round starts from the same counts, because RecountOnline overwrites them. Every node
    // first gets its id, and then the leaves get the counts in the picture above.
    for (GameNode* node : {Root().children[0], game, zone1, zone2, zoneRoom, web, webRoom, room}) {
      node->onlineCount = node->id;
    }
    zone1->onlineCount = 7;
    zone2->onlineCount = 5;
    zoneRoom->onlineCount = 40;
    web->onlineCount = 100;
    webRoom->onlineCount = 50;
    room->onlineCount = 9;
    c.start->RecountOnline(c.stopKind);
    EXPECT_EQ(c.branch, branch->onlineCount) << c.name;
    EXPECT_EQ(c.game, game->onlineCount) << c.name;
    EXPECT_EQ(c.zone2, zone2->onlineCount) << c.name;
    EXPECT_EQ(c.web, web->onlineCount) << c.name;
    EXPECT_EQ(c.room, room->onlineCount) << c.name;
    // The room under the web link keeps 50 in every case, because a web link's children are never
    // recounted.
    EXPECT_EQ(50, webRoom->onlineCount) << c.name;
  }
}

// The copy is appended after the target's existing child. The listed fields are copied, and every
// other field keeps the value a fresh node gets.
TEST_F(NodeTest, CloneChildrenIntoCopiesTheListedFields) {
  GameRecord record;
  record.id = 100;
  GameNode* game = AddNode(Root(), NODE_GAME, 11);
  game->contentId = 100;
  game->content = &record;
  game->expand = 1;
  game->icon = reinterpret_cast<HBITMAP>(0x1234);
  game->hasSubTree = 1;
  game->subTreeLoaded = 1;
  game->onlineCount = 33;
  game->url = "http://g";
  game->nodeName = "G";
  // Not copied:
  game->areaId = 5;
  game->showCount = 0;
  game->spare = 6;
  game->sourceTreeId = 7;
  game->gameIconsLoaded = 1;
  game->badge = 1;
  game->reserved = 8;
  AddNode(*game, NODE_ZONE, 12)->nodeName = "Z";

  GameTreeRecord other(nullptr);
  GameNode target(&other, nullptr);
  AddNode(target, NODE_BRANCH, 1)->nodeName = "existing";
  Root().CloneChildrenInto(&target);

  ASSERT_EQ(2u, target.children.size());
  EXPECT_EQ("existing#1,G#11@4:100(Z#12)", DumpChildren(target));
  const GameNode& copy = *target.children[1];
  EXPECT_EQ(&other, copy.owner);
  EXPECT_EQ(&target, copy.parent);
  EXPECT_EQ(1, copy.isCopy);
  EXPECT_EQ(NODE_GAME, copy.kind);
  EXPECT_EQ(100, copy.contentId);
  EXPECT_EQ(1, copy.expand);
  EXPECT_EQ(game->icon, copy.icon);
  EXPECT_EQ(1, copy.hasSubTree);
  EXPECT_EQ(1, copy.subTreeLoaded);
  EXPECT_EQ(33, copy.onlineCount);
  EXPECT_STREQ("http://g", copy.url.c_str());
  // The copy's url shares the source's character buffer, so the two c_str pointers are equal.
  EXPECT_EQ(game->url.c_str(), copy.url.c_str());  // shared, not duplicated
  EXPECT_EQ(-1, copy.areaId);
  EXPECT_EQ(1, copy.showCount);
  EXPECT_EQ(0, copy.spare);
  EXPECT_EQ(0, copy.sourceTreeId);
  EXPECT_EQ(0, copy.gameIconsLoaded);
  EXPECT_EQ(0, copy.badge);
  EXPECT_EQ(0, copy.reserved);
  EXPECT_EQ(nullptr, copy.sourceNode);
  EXPECT_TRUE(game->aliases.empty());
  const GameNode& zoneCopy = *copy.children[0];
  EXPECT_EQ(&copy, zoneCopy.parent);
  EXPECT_EQ(&other, zoneCopy.owner);
  // Grandchildren are copied too, with the same owner and isCopy mark as their parent copy.
  EXPECT_EQ(1, zoneCopy.isCopy);

  GameNode leaf(&tree_, nullptr);
  // A node without children adds nothing to the target, and a null target is accepted.
  game->children[0]->CloneChildrenInto(&leaf);
  EXPECT_TRUE(leaf.children.empty());
  Root().CloneChildrenInto(nullptr);
}

TEST_F(NodeTest, CloneChildrenIntoItself) {
  AddNode(Root(), NODE_BRANCH, 1);
  AddNode(*AddNode(Root(), NODE_GAME, 2), NODE_ZONE, 3);
  // Copying a node's children into itself copies only the two children present at the start, so
  // the root ends with 4 children rather than looping on the growing list.
  Root().CloneChildrenInto(&Root());
  EXPECT_EQ("普通树结点#1,普通树结点#2(普通树结点#3),普通树结点#1,普通树结点#2(普通树结点#3)",
            DumpChildren(Root()));
}

TEST_F(NodeTest, RemoveChild) {
  GameNode* first = AddNode(Root(), NODE_BRANCH, 1);
  GameNode* second = AddNode(Root(), NODE_BRANCH, 2);
  AddNode(*second, NODE_GAME, 3);
  GameNode stranger(&tree_, &Root());
  // A node that names Root as parent but is not in its children list, a null pointer and a
  // grandchild are all ignored. The list stays at 2.
  Root().RemoveChild(&stranger);
  Root().RemoveChild(nullptr);
  first->RemoveChild(second);  // a grandchild is not a child either
  EXPECT_EQ(2u, Root().children.size());
  Root().RemoveChild(second);
  ASSERT_EQ(1u, Root().children.size());
  EXPECT_EQ(first, Root().children[0]);
  // HasChildren answers with 1 or 0, not a bool.
  EXPECT_EQ(1, Root().HasChildren());
  Root().RemoveChild(first);
  EXPECT_EQ(0, Root().HasChildren());
}

TEST_F(NodeTest, FindByContent) {
  GameRecord game100;
  game100.id = 100;
  GameRecord game200;
  game200.id = 200;
  RoomRecord room100;
  room100.id = 100;
  GameNode* branch = AddNode(Root(), NODE_BRANCH, 1);
  // Matching uses the id of the node's content record, not the node's contentId field. The zone
  // with contentId 200 is never found for that reason.
  branch->contentId = 100;  // a branch never matches: it has no content record
  GameNode* roomNode = AddNode(*branch, NODE_ROOM, 2);
  roomNode->content = &room100;
  GameNode* deepGame = AddNode(*AddNode(*branch, NODE_BRANCH, 3), NODE_GAME, 4);
  deepGame->content = &game100;
  GameNode* laterGame = AddNode(Root(), NODE_GAME, 5);
  laterGame->content = &game100;
  GameNode* otherGame = AddNode(Root(), NODE_GAME, 6);
  otherGame->content = &game200;
  AddNode(*otherGame, NODE_ZONE, 7)->contentId = 200;

  struct Case {
    int contentId, contentKind;
    GameNode* start;
    GameNode* found;
  };
  const Case cases[] = {
      {100, NODE_GAME, &Root(), deepGame},  // first in pre-order
      {100, NODE_ROOM, &Root(), roomNode},  // the kind must match too
      {200, NODE_GAME, &Root(), otherGame},
      {100, NODE_GAME, laterGame, laterGame},  // the start node itself
      {200, NODE_GAME, branch, nullptr},
      {300, NODE_GAME, &Root(), nullptr},
      {100, NODE_BRANCH, &Root(), nullptr},
      {100, NODE_GAME, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.found, tree_.FindByContent(c.contentId, c.contentKind, c.start))
        << c.contentId << "/" << c.contentKind;
  }
  // FindInTree searches from the tree's root and gives the same first pre-order match.
  EXPECT_EQ(deepGame, tree_.FindInTree(100, NODE_GAME));
  EXPECT_EQ(nullptr, tree_.FindInTree(7, NODE_ZONE));
}

TEST_F(NodeTest, AttachTo) {
  GameTreeRecord subTree(nullptr);
  subTree.root = new GameNode(&subTree, nullptr);
  GameNode* target = AddNode(Root(), NODE_BRANCH, 9);
  // A sub-tree whose root has no children adds nothing.
  subTree.AttachTo(target);
  EXPECT_TRUE(target->children.empty());

  AddNode(*AddNode(*subTree.root, NODE_GAME, 1), NODE_ROOM, 2);
  // A null target is ignored, and the sub-tree's children stay in place for the next call.
  subTree.AttachTo(nullptr);
  subTree.AttachTo(target);
  EXPECT_EQ("普通树结点#1(普通树结点#2)", DumpChildren(*target));
  // Attached nodes take the target's tree as their owner.
  EXPECT_EQ(&tree_, target->children[0]->owner);

  GameTreeRecord rootless(nullptr);
  // A tree record without a root leaves the target unchanged.
  rootless.AttachTo(target);
  EXPECT_EQ(1u, target->children.size());
}

TEST_F(NodeTest, HostCallsNodeSlots) {
  GameRecord record;
  record.id = 100;
  GameNode* branch = AddNode(Root(), NODE_BRANCH, 1);
  GameNode* game = AddNode(*branch, NODE_GAME, 2);
  game->content = &record;
  AddNode(*game, NODE_ZONE, 3)->onlineCount = 4;
  GameNode* web = AddNode(*branch, NODE_WEB, 5);
  web->onlineCount = 6;

  // Node slot 0 recounts like RecountOnline. The zone keeps 4, the game takes 4, the web link adds
  // 6 unchanged, and the branch becomes 10.
  Slot<void(HOST_CALL*)(void*, int)>(branch, 0)(branch, NODE_ZONE);
  EXPECT_EQ(10, branch->onlineCount);
  // Slot 1 answers like HasChildren.
  EXPECT_EQ(1, Slot<int(HOST_CALL*)(void*)>(branch, 1)(branch));
  EXPECT_EQ(0, Slot<int(HOST_CALL*)(void*)>(web, 1)(web));
  // Slot 2 gives no tree item for the web node when no window is passed.
  EXPECT_EQ(nullptr, (Slot<HTREEITEM(HOST_CALL*)(void*, HWND, HTREEITEM, int, int)>(web, 2)(
                         web, nullptr, TVI_ROOT, NODE_ZONE, 1)));
  GameNode target(&tree_, nullptr);
  // Slot 3 copies children like CloneChildrenInto. The copied game shows an empty label because
  // its record has no name.
  Slot<void(HOST_CALL*)(void*, GameNode*)>(branch, 3)(branch, &target);
  EXPECT_EQ("#2@4:100(普通树结点#3),普通树结点#5", DumpChildren(target));
  // Slot 4 removes a child like RemoveChild.
  Slot<void(HOST_CALL*)(void*, GameNode*)>(branch, 4)(branch, web);
  EXPECT_EQ(1u, branch->children.size());

  GameTreeRecord& tree = tree_;
  // On the tree record, slot 3 searches the whole tree like FindInTree, and slot 2 searches from a
  // given start like FindByContent.
  EXPECT_EQ(game, (Slot<GameNode*(HOST_CALL*)(void*, int, int)>(&tree, 3)(&tree, 100, NODE_GAME)));
  EXPECT_EQ(game, (Slot<GameNode*(HOST_CALL*)(void*, int, int, GameNode*)>(&tree, 2)(
                      &tree, 100, NODE_GAME, branch)));
  GameNode attachPoint(&tree_, nullptr);
  // Tree slot 1 grafts the root's children onto the given node like AttachTo.
  Slot<void(HOST_CALL*)(void*, GameNode*)>(&tree, 1)(&tree, &attachPoint);
  EXPECT_EQ("普通树结点#1(#2@4:100(普通树结点#3))", DumpChildren(attachPoint));
}

}  // namespace
