// The readers of the game-list data under a failing allocator: the Nth
// allocation of an operation fails, for N = 1, 2, 3, ... until the
// operation succeeds. Every failed run must return the operation's failure
// value, leave the manager's data as it was and free what it allocated.
// This program replaces the global allocation functions to do so.
//
// TinyXML is not safe against a throwing allocator: the node it is parsing
// when an allocation throws is not yet linked into the document and is
// lost. Runs that parse XML therefore compare the pool, which holds every
// record, row and text of ours, but not the heap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "engine/paths.h"
#include "gamelist/block_pool.h"
#include "gamelist/game_list_file.h"
#include "gamelist/game_list_manager.h"
#include "gamelist/recent_games.h"
#include "temp_dir.h"
#include "test_documents.h"

namespace {

long g_countdown = 0;  // when set, the allocation that brings it to 0 fails
bool g_failed = false;
long g_live = 0;       // allocations not yet freed

void* Allocate(size_t size) noexcept {
  if (g_countdown > 0 && --g_countdown == 0) {
    g_failed = true;
    return nullptr;
  }
  void* block = std::malloc(size != 0 ? size : 1);
  if (block != nullptr) ++g_live;
  return block;
}

void Free(void* block) noexcept {
  if (block == nullptr) return;
  --g_live;
  std::free(block);
}

}  // namespace

void* operator new(size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, size_t) noexcept { Free(block); }
void operator delete[](void* block, size_t) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }

namespace {

// Everything of the manager's data a host can see, as text.
std::string Snapshot(const GameListManager& manager) {
  std::string text;
  for (const auto& entry : manager.Trees()) text += "tree '" + entry.first + "': " + DumpNode(*entry.second->root) + "\n";
  for (const auto& entry : manager.SubTrees()) {
    text += "subtree " + std::to_string(entry.first) + ": " + DumpNode(*entry.second->root) + "\n";
  }
  for (const auto& entry : manager.Games()) text += "game " + std::to_string(entry.first) + " " + entry.second->name.c_str() + "\n";
  for (const auto& entry : manager.Rooms()) text += "room " + std::to_string(entry.first) + "\n";
  for (const auto& entry : manager.WebUrls()) text += "url " + std::to_string(entry.first) + " " + entry.second.url.c_str() + "\n";
  for (const auto& center : manager.GetDownloadCenters()) text += std::string("download ") + center.dir.c_str() + "\n";
  for (const auto& center : manager.GetOnlineCenters()) text += std::string("online ") + center.url.c_str() + "\n";
  for (const RecentGameEntry& entry : manager.Recent().Entries()) {
    text += "recent " + std::to_string(entry.id) + " w" + std::to_string(entry.weight) + " " + entry.date + "\n";
  }
  text += "favorites path " + manager.Recent().Path() + "\n";
  return text;
}

// A list: records and trees, and sub-trees for LoadTree.
std::string ListXml(int firstGame, const std::string& url) {
  std::string games;
  std::string nodes;
  for (int id = firstGame; id < firstGame + 7; ++id) {
    games += "<g id='" + std::to_string(id) + "' name='G" + std::to_string(id) + "' keyword='k'/>";
    nodes += "<n id='" + std::to_string(10 + id) + "' nodetypeid='4' contentid='" + std::to_string(id) +
             "'><n id='" + std::to_string(100 + id) + "' nodetypeid='6' nodename='Z'/></n>";
  }
  return GameListXml("<WebURL><u id='1' type='1' url='" + url + "'/></WebURL>"
                     "<DownloadCenters><c id='1' nettype='1' dir='d-" + url + "'/></DownloadCenters>"
                     "<OnlineCenters><o id='1' nettype='1' url='o-" + url + "'/></OnlineCenters>"
                     "<Games>" + games + "</Games>"
                     "<GameRooms><r id='1' port='1' maxplayers='2' tablecnt='3' tablechaircnt='4' tablestyle='5'"
                     " playtype='6'/></GameRooms>"
                     "<GameTrees><t id='100' nodetypeid='1' nodename='Main'>" + nodes + "</t></GameTrees>"
                     "<SubTree id='5'><n id='50' nodetypeid='3' nodename='Sub'><n id='51' nodetypeid='4' contentid='2'/>"
                     "</n></SubTree><SubTree id='6'><n id='60' nodetypeid='3'/></SubTree>");
}

std::string Favorites(int count) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Favorites Version=\"1.0\">";
  for (int id = 1; id <= count; ++id) {
    xml += "<Game date=\"2026-01-01\" id=\"" + std::to_string(id) + "\" treeid=\"100\" weight=\"0\" areaid=\"1\"/>";
  }
  return xml + "</Favorites>";
}

class AllocationFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VRN::SetupModule(nullptr);
    ASSERT_EQ(1, VRN::SetWorkDir(dir_.Path().c_str()));
    first_ = WritePacked("first.zip", ListXml(1, "one"));
    second_ = WritePacked("gamelist_2.zip", ListXml(4, "two"));
    WritePacked("areagamelist_2.zip", ListXml(20, "area"));
    favorites_ = dir_.Write("Favorite.xml", Favorites(5));
  }
  void TearDown() override { VRN::SetWorkDir(nullptr); }

  std::string WritePacked(const std::string& name, const std::string& xml) {
    std::string packed;
    EXPECT_TRUE(PackGameList(xml, &packed));
    return dir_.Write(name, packed);
  }

  // Runs `operation` on managers made by `prepare`, failing its Nth
  // allocation for N = 1, 2, ... until a run allocates all it wants. Each
  // failed run must give 0 and leave the data and the heap as they were.
  enum class Heap { COMPARED, PARSES_XML };
  // `partly`, when given, is a second step of the operation that must not
  // undo the first: a failed run may also leave the state that `partly`
  // gives instead of the state before.
  void RunFailing(const std::function<void(GameListManager&)>& prepare,
                  const std::function<int(GameListManager&)>& operation, Heap heap,
                  const std::function<void(GameListManager&)>& partly = nullptr) {
    std::string partlyDone;
    if (partly != nullptr) {
      GameListManager manager;
      prepare(manager);
      partly(manager);
      partlyDone = Snapshot(manager);
    }
    {
      // Once through, so that whatever is made on first use exists.
      GameListManager warmUp;
      prepare(warmUp);
      ASSERT_EQ(1, operation(warmUp));
    }
    long failures = 0;
    for (long n = 1;; ++n) {
      GameListManager manager;
      prepare(manager);
      const std::string before = Snapshot(manager);
      const long live = g_live;
      const size_t blocks = gamelist::PoolBlocksInUse();
      g_failed = false;
      g_countdown = n;
      const int result = operation(manager);
      g_countdown = 0;
      if (!g_failed) {
        EXPECT_EQ(1, result) << "without failure";
        break;
      }
      if (result != 0) continue;  // a failure the operation could do without
      ++failures;
      const long liveAfter = g_live;
      const size_t blocksAfter = gamelist::PoolBlocksInUse();
      const std::string after = Snapshot(manager);
      if (after == partlyDone && partly != nullptr) continue;
      EXPECT_EQ(before, after) << "allocation " << n;
      if (heap == Heap::COMPARED) EXPECT_EQ(live, liveAfter) << "allocation " << n;
      EXPECT_EQ(blocks, blocksAfter) << "allocation " << n;
      if (HasFailure()) return;
    }
    EXPECT_LT(0, failures) << "no allocation failed the operation";
  }

  TempDir dir_;
  std::string first_;
  std::string second_;
  std::string favorites_;
};

TEST_F(AllocationFailureTest, LoadGameListOverAnotherList) {
  RunFailing(
      [&](GameListManager& manager) {
        manager.LoadGameList(first_.c_str(), 0);
        manager.LoadGameList(first_.c_str(), 0);  // room for the icons it replaces
        manager.Clear();
        manager.LoadGameList(first_.c_str(), 0);
      },
      [&](GameListManager& manager) { return manager.LoadGameList(second_.c_str(), 0); }, Heap::PARSES_XML);
}

TEST_F(AllocationFailureTest, BuildSubTreeFromAKeptDocument) {
  TiXmlDocument document;
  ASSERT_TRUE(ReadPackedFile(document, first_.c_str()));
  RunFailing([&](GameListManager& manager) { manager.ParseSections(&document); },
             [&](GameListManager& manager) { return manager.BuildSubTree(&document, 5); }, Heap::COMPARED);
}

// LoadTree reads a list and then builds a sub-tree from it. Each step is
// all or nothing; a list read completely stays when only the sub-tree
// cannot be built, as it stays when the sub-tree does not exist.
TEST_F(AllocationFailureTest, LoadTreeReadsAndKeepsTheLists) {
  RunFailing([&](GameListManager& manager) { manager.LoadGameList(first_.c_str(), 0); },
             [](GameListManager& manager) { return manager.LoadTree(1, 5); }, Heap::PARSES_XML,
             [](GameListManager& manager) { ASSERT_EQ(0, manager.LoadTree(1, 999)); });
  RunFailing([&](GameListManager& manager) { ASSERT_EQ(1, manager.LoadTree(1, 6)); },
             [](GameListManager& manager) { return manager.LoadTree(2, 5); }, Heap::PARSES_XML,
             [](GameListManager& manager) { ASSERT_EQ(0, manager.LoadTree(2, 999)); });
}

TEST_F(AllocationFailureTest, LoadFavoritesRebuildsTheRows) {
  RunFailing(
      [&](GameListManager& manager) {
        manager.LoadGameList(first_.c_str(), 0);
        manager.LoadFavorites(dir_.File("none.xml").c_str(), 0);
        manager.AddRecentGame(7, 100);
      },
      [&](GameListManager& manager) { return manager.LoadFavorites(favorites_.c_str(), 0); }, Heap::PARSES_XML);
}

TEST_F(AllocationFailureTest, AddRecentGameEvicting) {
  RunFailing(
      [&](GameListManager& manager) {
        manager.LoadGameList(first_.c_str(), 0);
        // Afresh each time: the manager before wrote its list back.
        manager.LoadFavorites(dir_.Write("Favorite.xml", Favorites(5)).c_str(), 0);
      },
      [](GameListManager& manager) { return manager.AddRecentGame(6, 100); }, Heap::COMPARED);
}

// The host may copy a node's children itself (a slot of the node's table).
// The copies come from the pool, which asks the heap for a chunk now and
// then: a tree larger than a few chunks makes those requests fail in turn.
// A failed copy must take back what it made; the chunks stay with the pool.
TEST(AllocationFailureNodeTest, CloneChildrenIntoTakesBackItsCopies) {
  GameListManager manager;
  auto tree = std::make_unique<GameTreeRecord>(&manager);
  tree->root = new GameNode(tree.get(), nullptr);
  for (int branch = 0; branch < 40; ++branch) {
    GameNode* parent = AddNode(*tree->root, NODE_BRANCH, branch);
    for (int game = 0; game < 100; ++game) AddNode(*parent, NODE_GAME, 1000 * branch + game);
  }
  const std::string copied = DumpChildren(*tree->root);
  GameNode target(tree.get(), nullptr);
  long failures = 0;
  for (long n = 1;; ++n) {
    const size_t blocks = gamelist::PoolBlocksInUse();
    g_failed = false;
    g_countdown = n;
    tree->root->CloneChildrenInto(&target);
    g_countdown = 0;
    if (!g_failed) {
      EXPECT_EQ(copied, DumpChildren(target));
      break;
    }
    ++failures;
    EXPECT_TRUE(target.children.empty()) << "allocation " << n;
    EXPECT_EQ(blocks, gamelist::PoolBlocksInUse()) << "allocation " << n;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_LT(0, failures) << "no allocation failed the copy";
}

}  // namespace
