// The data manager as the host sees it: every operation called through the
// virtual table by its slot number, the centre pickers, the host lists,
// clearing and destruction.
#include "gamelist/game_list_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <set>
#include <string>

#include "engine/paths.h"
#include "gamelist/game_list_file.h"
#include "host_slots.h"
#include "temp_dir.h"
#include "test_documents.h"

namespace {

// A list with centres of two network types, two games in tree 100 and the
// sub-tree 5.
const char kSections[] =
    "<WebURL><u id='1' type='3' url='http://help' config='c'/></WebURL>"
    "<DownloadCenters><c id='1' nettype='1' keyword='a' dir='dl-a'/><c id='2' nettype='2' keyword='b' dir='dl-b'/>"
    "<c id='3' nettype='2' keyword='c' dir='dl-c'/></DownloadCenters>"
    "<OnlineCenters><o id='1' nettype='1' url='on-a'/><o id='2' nettype='2' url='on-b'/></OnlineCenters>"
    "<Games><g id='1' name='G1' keyword='k1'/><g id='2' name='G2' keyword='k2'/></Games>"
    "<GameTrees><t id='100' nodetypeid='1' nodename='Main'>"
    "<n id='11' nodetypeid='4' contentid='1'/><n id='12' nodetypeid='4' contentid='2'/></t></GameTrees>"
    "<SubTree id='5'><n id='50' nodetypeid='3' nodename='Sub'/></SubTree>";

// Each test gets a fresh temporary work directory holding the packed list as gamelist_2.zip.
// LoadTree in the clearing test is given no path and still finds this file, so the name and
// location are what it reads.
class ManagerHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module is set up before the work directory is set. ASSERT_EQ ends SetUp at once if the
    // directory is refused, so no test runs against a wrong folder.
    VRN::SetupModule(nullptr);
    ASSERT_EQ(1, VRN::SetWorkDir(dir_.Path().c_str()));
    std::string packed;
    ASSERT_TRUE(PackGameList(GameListXml(kSections), &packed));
    listPath_ = dir_.Write("gamelist_2.zip", packed);
  }
  // Resetting the work directory keeps later tests from seeing a folder that TempDir removes.
  void TearDown() override { VRN::SetWorkDir(nullptr); }

  TempDir dir_;
  std::string listPath_;
};

TEST_F(ManagerHostTest, EverySlotThroughTheVirtualTable) {
  // The manager is built in local storage with placement new so that slot 37, the destructor, can
  // run through the table without a delete freeing the storage.
  alignas(GameListManager) unsigned char storage[sizeof(GameListManager)];
  GameListManager* manager = new (storage) GameListManager;
  void* self = manager;

  // Slot 0 loads the list from a file path and reports 1 on success. The other slots below work on
  // what it read.
  EXPECT_EQ(1, (Slot<int(HOST_CALL*)(void*, const char*, int)>(self, 0)(self, listPath_.c_str(), 0)));
  // Slots 2 and 3 round-trip one int: 42 stored through slot 2 is read back through slot 3.
  Slot<void(HOST_CALL*)(void*, int)>(self, 2)(self, 42);
  EXPECT_EQ(42, Slot<int(HOST_CALL*)(void*)>(self, 3)(self));
  // Slot 4 finds a tree by area. Area 1 gives the main tree, which slots 5 and 6 must return too.
  GameTreeRecord* main = Slot<GameTreeRecord*(HOST_CALL*)(void*, int)>(self, 4)(self, 1);
  ASSERT_NE(nullptr, main);
  EXPECT_EQ(main, (Slot<GameTreeRecord*(HOST_CALL*)(void*, const char*)>(self, 5)(self, "")));
  EXPECT_EQ(main, (Slot<GameTreeRecord*(HOST_CALL*)(void*, int)>(self, 6)(self, 100)));
  // Sub-tree 5 is absent after slot 0, so reading the list does not build sub-trees. Slot 8 builds
  // it from a parsed document, after which slot 7 finds it.
  EXPECT_EQ(nullptr, (Slot<GameTreeRecord*(HOST_CALL*)(void*, int)>(self, 7)(self, 5)));
  std::unique_ptr<TiXmlDocument> document = ParseXml(GameListXml(kSections));
  EXPECT_EQ(1, (Slot<int(HOST_CALL*)(void*, const TiXmlDocument*, int)>(self, 8)(self, document.get(), 5)));
  EXPECT_NE(nullptr, (Slot<GameTreeRecord*(HOST_CALL*)(void*, int)>(self, 7)(self, 5)));
  EXPECT_EQ(0, (Slot<int(HOST_CALL*)(void*, int, int)>(self, 9)(self, 0, 5)));
  // Slots 10 and 11 find nothing for keyword k1, so these lookups return null rather than a
  // default image.
  EXPECT_EQ(nullptr, (Slot<HICON(HOST_CALL*)(void*, const char*)>(self, 10)(self, "k1")));
  EXPECT_EQ(nullptr, (Slot<HBITMAP(HOST_CALL*)(void*, const char*)>(self, 11)(self, "k1")));
  GameNode* game = main->root->children[0];
  EXPECT_EQ(1, (Slot<int(HOST_CALL*)(void*, GameNode*)>(self, 12)(self, game)));  // the default game bitmap
  HBITMAP defaultGame = Slot<HBITMAP(HOST_CALL*)(void*, int, int, int)>(self, 13)(self, DEFAULT_ICON_KEY, NODE_GAME, 1);
  EXPECT_NE(nullptr, defaultGame);
  // Slots 14 and 15 take no arguments and are only checked to run.
  Slot<void(HOST_CALL*)(void*)>(self, 14)(self);
  Slot<void(HOST_CALL*)(void*)>(self, 15)(self);
  // With the node's icon cleared, slot 16 must set it again.
  game->icon = nullptr;
  Slot<void(HOST_CALL*)(void*, GameNode*)>(self, 16)(self, game);
  EXPECT_NE(nullptr, game->icon);
  EXPECT_NE(nullptr, (Slot<HBITMAP(HOST_CALL*)(void*, const char*, int)>(self, 17)(self, "k1", 1)));
  Slot<void(HOST_CALL*)(void*)>(self, 18)(self);
  Slot<void(HOST_CALL*)(void*)>(self, 19)(self);
  HBITMAP own = CreateBitmap(16, 16, 1, 32, nullptr);
  // A bitmap handed over through slot 20 for key 7 and NODE_ZONE is returned by slot 13. After
  // slot 21, GetObjectType reports 0, meaning the handle was deleted: the manager owns what it is
  // given.
  Slot<void(HOST_CALL*)(void*, int, HBITMAP, int)>(self, 20)(self, 7, own, NODE_ZONE);
  EXPECT_EQ(own, (Slot<HBITMAP(HOST_CALL*)(void*, int, int, int)>(self, 13)(self, 7, NODE_ZONE, 0)));
  Slot<void(HOST_CALL*)(void*)>(self, 21)(self);
  EXPECT_EQ(0u, GetObjectType(own));

  Slot<void(HOST_CALL*)(void*, const char*, int)>(self, 22)(self, "dl-extra", 9);
  // Slot 24 returns a reference to the live vector. The same reference is seen empty after slot
  // 23, so it points at the manager's own storage.
  const auto& centers = Slot<const std::vector<DownloadCenterRecord>&(HOST_CALL*)(void*)>(self, 24)(self);
  ASSERT_EQ(4u, centers.size());
  EXPECT_STREQ("dl-extra", centers.back().dir.c_str());
  char buffer[16] = {};
  // Only the centre added with nettype 9 matches, so the pick is fixed and the length is 8, the
  // length of "dl-extra".
  EXPECT_EQ(8, (Slot<int(HOST_CALL*)(void*, int, char*, int)>(self, 25)(self, 9, buffer, sizeof buffer)));
  EXPECT_STREQ("dl-extra", buffer);
  Slot<void(HOST_CALL*)(void*)>(self, 23)(self);
  EXPECT_TRUE(centers.empty());
  EXPECT_EQ(2u, (Slot<const std::vector<OnlineCenterRecord>&(HOST_CALL*)(void*)>(self, 26)(self).size()));
  // Slot 27 picks by network type. Type 2 has one online centre, on-b.
  EXPECT_STREQ("on-b", (Slot<const char*(HOST_CALL*)(void*, int)>(self, 27)(self, 2)));

  HostRecord record;
  record.numbers[0] = 7;
  record.texts[2] = "text";
  // Two host lists sit at slots 28 to 30 and 31 to 33. At each base, base + 1 adds a record, base
  // + 2 returns the list and base clears it.
  for (int base : {28, 31}) {
    Slot<void(HOST_CALL*)(void*, const HostRecord&)>(self, base + 1)(self, record);
    const auto& list = Slot<const std::list<HostRecord>&(HOST_CALL*)(void*)>(self, base + 2)(self);
    ASSERT_EQ(1u, list.size()) << base;
    EXPECT_EQ(7, list.front().numbers[0]);
    EXPECT_STREQ("text", list.front().texts[2].c_str());
    Slot<void(HOST_CALL*)(void*)>(self, base)(self);
    EXPECT_TRUE(list.empty()) << base;
  }
  // Slot 34 gives the web URL of a type. Type 4 is not listed and gives an empty text rather than
  // null.
  EXPECT_STREQ("http://help", (Slot<const char*(HOST_CALL*)(void*, int)>(self, 34)(self, 3)));
  EXPECT_STREQ("", (Slot<const char*(HOST_CALL*)(void*, int)>(self, 34)(self, 4)));

  std::string favorites = dir_.File("Favorite.xml");
  // Favorite.xml does not exist yet, and slot 35 still reports 1. Slot 36 adds game 2 of tree 100.
  // The second call for the same game returns 0.
  EXPECT_EQ(1, (Slot<int(HOST_CALL*)(void*, const char*, int)>(self, 35)(self, favorites.c_str(), 0)));
  EXPECT_EQ(1, (Slot<int(HOST_CALL*)(void*, int, int)>(self, 36)(self, 2, 100)));
  EXPECT_EQ(0, (Slot<int(HOST_CALL*)(void*, int, int)>(self, 36)(self, 2, 100)));

  // Slot 1 clears the trees and writes the favorites. Weight 1 in the file comes from the repeated
  // add at slot 36 raising it from 0.
  Slot<void(HOST_CALL*)(void*)>(self, 1)(self);
  EXPECT_EQ(nullptr, (Slot<GameTreeRecord*(HOST_CALL*)(void*, int)>(self, 4)(self, 1)));
  EXPECT_NE(std::string::npos, ReadFileBytes(favorites).find("id=\"2\" treeid=\"100\" weight=\"1\""));

  // The destructor is the last slot; this one leaves the storage alone.
  Slot<void(HOST_CALL*)(void*)>(self, 37)(self);
}

TEST_F(ManagerHostTest, PickDownloadCenter) {
  GameListManager manager;
  ASSERT_EQ(1, manager.LoadGameList(listPath_.c_str(), 0));
  // Each case gives a network type and the set of centre folders a pick may return. Type 7 has no
  // centres, so the pick falls back to all of them.
  struct Case {
    const char* name;
    int nettype;
    std::set<std::string> allowed;
  } cases[] = {
      {"any network", 0, {"dl-a", "dl-b", "dl-c"}},
      {"one network", 2, {"dl-b", "dl-c"}},
      {"unknown network: any", 7, {"dl-a", "dl-b", "dl-c"}},
  };
  for (const Case& c : cases) {
    // One pick per tick, each with a new seed, until every allowed centre
    // came up. Counted in ticks, not calls: under load Wine's tick count
    // can stand still for a while.
    std::set<std::string> seen;
    // The start tick bounds the waiting loop below to 20 seconds for each case.
    const DWORD start = GetTickCount();
    for (int ticks = 0; ticks < 300 && seen.size() < c.allowed.size(); ++ticks) {
      char buffer[16];
      // Filling with 'x' first lets the check on buffer[15] prove that the pick zero-fills the
      // buffer past the text.
      std::memset(buffer, 'x', sizeof buffer);
      int length = manager.PickDownloadCenter(c.nettype, buffer, sizeof buffer);
      // Every folder in this list is four characters long, so each pick returns length 4.
      ASSERT_EQ(4, length) << c.name;
      ASSERT_EQ(1u, c.allowed.count(buffer)) << c.name << " picked " << buffer;
      EXPECT_EQ('\0', buffer[15]) << "zero-padded";
      seen.insert(buffer);
      const DWORD tick = GetTickCount();
      while (GetTickCount() == tick && GetTickCount() - start < 20000) Sleep(1);
    }
    EXPECT_EQ(c.allowed, seen) << c.name;
  }

  // A buffer exactly as long as the text is filled without a terminator.
  char exact[5] = {'#', '#', '#', '#', '#'};
  // Network type 1 has one centre, dl-a. A four-byte buffer receives the four characters and the
  // fifth byte keeps its '#'. A null buffer of size 0 still reports 4, so a caller can ask for the
  // length.
  EXPECT_EQ(4, manager.PickDownloadCenter(1, exact, 4));
  EXPECT_EQ(0, std::memcmp(exact, "dl-a#", 5));
  EXPECT_EQ(4, manager.PickDownloadCenter(1, nullptr, 0));

  // Two calls in the same tick pick the same centre.
  for (int attempt = 0; attempt < 20; ++attempt) {
    DWORD tick = GetTickCount();
    char first[16], second[16];
    manager.PickDownloadCenter(0, first, sizeof first);
    manager.PickDownloadCenter(0, second, sizeof second);
    // If the tick changed between the two picks, the pair proves nothing and the attempt is
    // retried. After 20 misses nothing is checked.
    if (GetTickCount() != tick) continue;
    EXPECT_STREQ(first, second);
    break;
  }

  manager.ClearDownloadCenters();
  char empty[4] = {'#', '#', '#', '#'};
  // With no download centres, the pick returns 0 and still writes a terminator at the start.
  EXPECT_EQ(0, manager.PickDownloadCenter(0, empty, sizeof empty));
  EXPECT_EQ('\0', empty[0]);
  // Clearing download centres leaves the online centres in place. A manager that loaded nothing
  // gives an empty text for any network.
  EXPECT_STREQ("on-a", manager.PickOnlineCenter(1));
  GameListManager none;
  EXPECT_STREQ("", none.PickOnlineCenter(0));
}

TEST_F(ManagerHostTest, ClearKeepsCentresAndReadsTheMainListAgain) {
  GameListManager manager;
  // LoadTree is given an area and a sub-tree id but no path. It reads the list from the work
  // directory set in SetUp.
  ASSERT_EQ(1, manager.LoadTree(1, 5));
  ASSERT_NE(nullptr, manager.FindSubTree(5));
  // Clear drops trees, sub-trees and web URLs, but the three download centres stay.
  manager.Clear();
  EXPECT_EQ(nullptr, manager.FindSubTree(5));
  EXPECT_EQ(nullptr, manager.FindTreeByArea(1));
  EXPECT_STREQ("", manager.GetWebUrl(3));
  EXPECT_EQ(3u, manager.GetDownloadCenters().size());

  // The file changed on disk: LoadTree reads it again.
  std::string packed;
  // The rewritten file holds only sub-tree 6, so loading 5 now fails and loading 6 succeeds.
  ASSERT_TRUE(PackGameList(GameListXml("<SubTree id='6'/>"), &packed));
  dir_.Write("gamelist_2.zip", packed);
  EXPECT_EQ(0, manager.LoadTree(1, 5));
  EXPECT_EQ(1, manager.LoadTree(1, 6));
}

TEST_F(ManagerHostTest, RecentlyPlayedTreeIsFoundByIdAndArea) {
  GameListManager manager;
  ASSERT_EQ(1, manager.LoadGameList(listPath_.c_str(), 0));
  // Favorite.xml does not exist here. Loading still builds the recently played tree, and the tree
  // answers to key, id and area 0 alike.
  ASSERT_EQ(1, manager.LoadFavorites(dir_.File("Favorite.xml").c_str(), 0));
  GameTreeRecord* recent = manager.FindTreeByKey("Favorite");
  ASSERT_NE(nullptr, recent);
  EXPECT_EQ(recent, manager.FindTreeById(2009));
  EXPECT_EQ(recent, manager.FindTreeByArea(0));
  EXPECT_STREQ("最近玩过的游戏", recent->name.c_str());
}

TEST_F(ManagerHostTest, DestructionWritesFavorites) {
  std::string favorites = dir_.File("Favorite.xml");
  {
    GameListManager manager;
    ASSERT_EQ(1, manager.LoadGameList(listPath_.c_str(), 0));
    manager.LoadFavorites(favorites.c_str(), 0);
    // A new game starts at weight 0, which is what the destructor's write must show.
    ASSERT_EQ(1, manager.AddRecentGame(1, 100));
  }
  EXPECT_NE(std::string::npos, ReadFileBytes(favorites).find("id=\"1\" treeid=\"100\" weight=\"0\""));
}

TEST(ManagerInstance, OnePerModule) {
  GameListManager& manager = GameListManager::Instance();
  // The module's own static object: it lies in the image of the module
  // holding the code (this program), not on the heap.
  HMODULE holder = nullptr;
  // FROM_ADDRESS finds the module that holds the object's address. UNCHANGED_REFCOUNT means no
  // FreeLibrary call is owed afterwards.
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCSTR>(&manager), &holder));
  EXPECT_EQ(GetModuleHandleA(nullptr), holder);
  // What one caller sets, every later caller sees.
  EXPECT_EQ(0, manager.GetUserId());
  manager.SetUserId(77);
  EXPECT_EQ(77, GameListManager::Instance().GetUserId());
  EXPECT_EQ(&manager, &GameListManager::Instance());
  // The user id is put back to 0 because the shared instance outlives this test.
  manager.SetUserId(0);
}

}  // namespace
