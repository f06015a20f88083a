/*
 * Tests RecentGames, which reads a recently played list from a favorites XML file and mirrors it
 * as rows of a special tree inside a GameListManager. The fixture builds a main tree 100 holding
 * games 1 to 7. Each test then writes a favorites file with FavoritesXml and GameXml and calls
 * Load, Add and Save in that order. It checks entry ids with Ids and tree rows with Rows. Load
 * records the path that Save later writes to and then forgets. Each row is a copy of a main-tree
 * node, linked back through sourceNode and the source's aliases.
 */
#include "gamelist/recent_games.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "deep_xml.h"
#include "engine/paths.h"
#include "host_tool.h"
#include "gamelist/game_list_manager.h"
#include "temp_dir.h"
#include "test_documents.h"

namespace {

// Games 1 to 7, each shown once in the main tree (id 100, area 1); game 1
// has a zone with a room below it.
std::string ListSections() {
  std::string games = "<Games>";
  std::string nodes;
  // Node ids are 10 + game id, so game 1 sits at node 11. Several checks below rely on that.
  for (int id = 1; id <= 7; ++id) {
    games += "<g id='" + std::to_string(id) + "' name='G" + std::to_string(id) + "' keyword='k" +
             std::to_string(id) + "'/>";
    nodes += "<n id='" + std::to_string(10 + id) + "' nodetypeid='4' contentid='" + std::to_string(id) +
             "' nodename='N" + std::to_string(id) + "' expand='1'>";
    // The zone under game 1 lets tests check that a copied row carries its source's children.
    if (id == 1) nodes += "<n id='30' nodetypeid='6' nodename='Zone'/>";
    nodes += "</n>";
  }
  games += "</Games>";
  return games + "<GameTrees><t id='100' nodetypeid='1' nodename='Main'>" + nodes + "</t></GameTrees>";
}

std::string FavoritesXml(const std::vector<std::string>& games) {
  // The header matches what Save writes, so a saved file can be read back by the same Load.
  std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Favorites Version=\"1.0\">";
  for (const std::string& game : games) xml += game;
  return xml + "</Favorites>\n";
}

std::string GameXml(int id, int treeId, int weight) {
  // The day digit is id % 10, so ids 1 and 11 would carry the same date text. The area is always
  // 1.
  return "<Game date=\"2026-01-0" + std::to_string(id % 10) + "\" id=\"" + std::to_string(id) + "\" treeid=\"" +
         std::to_string(treeId) + "\" weight=\"" + std::to_string(weight) + "\" areaid=\"1\" />";
}

std::vector<int> Ids(const RecentGames& recent) {
  std::vector<int> ids;
  // Ids are taken in list order, which is the order Add and eviction leave.
  for (const RecentGameEntry& entry : recent.Entries()) ids.push_back(entry.id);
  return ids;
}

// Content ids of the recently-played tree's rows, in order.
std::vector<int> Rows(GameListManager& manager) {
  std::vector<int> rows;
  GameTreeRecord* tree = manager.FindTreeByKey(RECENT_TREE_KEY);
  if (tree == nullptr) return rows;
  for (const GameNode* node : tree->root->children) rows.push_back(node->contentId);
  return rows;
}

class RecentGamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VRN::SetupModule(nullptr);
    ASSERT_EQ(1, VRN::SetWorkDir(dir_.Path().c_str()));
    LoadSections(manager_, ListSections());
    ASSERT_NE(nullptr, manager_.FindTreeById(100));
  }
  void TearDown() override { VRN::SetWorkDir(nullptr); }

  std::string WriteFavorites(const std::vector<std::string>& games) {
    return dir_.Write("Favorite.xml", FavoritesXml(games));
  }
  // Looks up the node of a game in main tree 100, by content id and NODE_GAME.
  GameNode* MainNode(int gameId) { return manager_.FindTreeById(100)->FindInTree(gameId, NODE_GAME); }

  TempDir dir_;
  GameListManager manager_;
  RecentGames recent_;
};

TEST_F(RecentGamesTest, LoadBuildsTheTreeFromTheFile) {
  std::string path = WriteFavorites({GameXml(2, 100, 3), GameXml(99, 100, 0), GameXml(1, 100, 0),
                                     GameXml(3, 555, 0)});
  // The online count is set before Load so the copied row can be checked for it.
  MainNode(1)->onlineCount = 42;
  ASSERT_EQ(1, recent_.Load(manager_, path.c_str()));
  EXPECT_EQ(path, recent_.Path());
  // Unknown games and trees stay listed but get no row.
  EXPECT_EQ((std::vector<int>{2, 99, 1, 3}), Ids(recent_));
  EXPECT_EQ(3, recent_.Entries().front().weight);
  // Game 99 is not among the games and tree 555 does not exist. Both stay in the entries but get
  // no row, so only 2 and 1 are rows.
  EXPECT_EQ((std::vector<int>{2, 1}), Rows(manager_));

  GameTreeRecord* tree = manager_.FindTreeById(RECENT_TREE_ID);
  ASSERT_NE(nullptr, tree);
  EXPECT_EQ(tree, manager_.FindTreeByArea(0));
  EXPECT_STREQ(RECENT_TREE_NAME, tree->name.c_str());
  EXPECT_EQ(0, tree->root->showCount);
  EXPECT_EQ(1, tree->root->gameIconsLoaded);

  // Rows follow entry order 2 then 1, so index 1 is the copy of game 1.
  GameNode* copy = tree->root->children[1];
  EXPECT_EQ(1, copy->isCopy);
  EXPECT_EQ(100, copy->sourceTreeId);
  EXPECT_EQ(42, copy->onlineCount);
  EXPECT_STREQ("N1", copy->nodeName.c_str());
  // The copy keeps its source's node id, 11, rather than getting one of its own.
  EXPECT_EQ(11, copy->id);
  EXPECT_EQ(1, copy->expand);
  EXPECT_EQ(MainNode(1), copy->sourceNode);
  EXPECT_EQ(std::vector<GameNode*>{copy}, MainNode(1)->aliases);
  EXPECT_EQ("Zone#30", DumpChildren(*copy));
}

TEST_F(RecentGamesTest, ReadingStopsAtAGameWithoutTreeId) {
  std::string path = WriteFavorites({GameXml(1, 100, 0), "<Game id=\"2\" weight=\"0\"/>", GameXml(3, 100, 0)});
  recent_.Load(manager_, path.c_str());
  // Reading stops at the entry without a tree id, so game 3 after it is dropped as well.
  EXPECT_EQ(std::vector<int>{1}, Ids(recent_));
}

TEST_F(RecentGamesTest, UnreadableFileKeepsTheListAndThePath) {
  std::string path = WriteFavorites({GameXml(1, 100, 0)});
  recent_.Load(manager_, path.c_str());
  for (const std::string& broken : {std::string(""), std::string("<Favorites><Game id='1'"),
                                    std::string("not xml"), DeeplyNestedXml("<Favorites>")}) {
    dir_.Write("broken.xml", broken);
    recent_.Load(manager_, dir_.File("broken.xml").c_str());
    // Each broken file leaves the list from the earlier good load but still replaces the recorded
    // path.
    EXPECT_EQ(std::vector<int>{1}, Ids(recent_)) << broken.substr(0, 30);
    EXPECT_EQ(dir_.File("broken.xml"), recent_.Path());
  }
  // Loading again before a clear rebuilds the rows rather than doubling them.
  EXPECT_EQ(std::vector<int>{1}, Rows(manager_));
}

TEST_F(RecentGamesTest, AddTable) {
  // Each case gives a starting file, one Add of gameId in treeId, the expected return value, and
  // the entry ids and rows after the call.
  struct Case {
    const char* name;
    std::vector<std::string> file;
    int gameId;
    int treeId;
    int result;
    std::vector<int> ids;
    std::vector<int> rows;
  } cases[] = {
      {"new game goes first", {GameXml(1, 100, 0)}, 2, 100, 1, {2, 1}, {2, 1}},
      {"same game twice", {GameXml(1, 100, 0), GameXml(2, 100, 0)}, 2, 100, 0, {1, 2}, {1, 2}},
      {"started from the recent tree", {GameXml(1, 100, 0)}, 3, RECENT_TREE_ID, 0, {1}, {1}},
      {"sixth game evicts the oldest lowest weight",
       {GameXml(1, 100, 0), GameXml(2, 100, 1), GameXml(3, 100, 0), GameXml(4, 100, 1), GameXml(5, 100, 0)},
       6, 100, 1, {6, 1, 2, 3, 4}, {6, 1, 2, 3, 4}},
      {"heavier entries stay",
       {GameXml(1, 100, 2), GameXml(2, 100, 0), GameXml(3, 100, 2), GameXml(4, 100, 1), GameXml(5, 100, 1)},
       6, 100, 1, {6, 1, 3, 4, 5}, {6, 1, 3, 4, 5}},
      // Nothing is evicted for an entry that does not come.
      {"unknown tree with five entries",
       {GameXml(1, 100, 0), GameXml(2, 100, 0), GameXml(3, 100, 0), GameXml(4, 100, 0), GameXml(5, 100, 0)},
       6, 555, 0, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
      {"unknown game", {GameXml(1, 100, 0)}, 77, 100, 1, {1}, {1}},
  };
  for (const Case& c : cases) {
    GameListManager manager;
    LoadSections(manager, ListSections());
    RecentGames recent;
    recent.Load(manager, WriteFavorites(c.file).c_str());
    // A fresh manager and list for each case keep one case's rows out of the next. In the
    // sixth-game case the weights are 0, 1, 0, 1, 0. The lowest weight 0 is held by games 1, 3 and
    // 5. The last of them, 5, is evicted and 6 goes first, giving 6, 1, 2, 3, 4.
    EXPECT_EQ(c.result, recent.Add(manager, c.gameId, c.treeId)) << c.name;
    EXPECT_EQ(c.ids, Ids(recent)) << c.name;
    EXPECT_EQ(c.rows, Rows(manager)) << c.name;
  }
}

TEST_F(RecentGamesTest, SameGameTwiceGainsWeightOnly) {
  recent_.Load(manager_, dir_.File("Favorite.xml").c_str());
  ASSERT_EQ(1, recent_.Add(manager_, 1, 100));
  // A repeat Add returns 0 and only raises the existing entry's weight from 0 to 1.
  EXPECT_EQ(0, recent_.Add(manager_, 1, 100));
  ASSERT_EQ(1u, recent_.Entries().size());
  EXPECT_EQ(1, recent_.Entries().front().weight);
}

// "%04d-%02d-%02d" of a day.
std::string Day(const SYSTEMTIME& time) {
  char day[16];
  // The text is ten characters plus a terminator, which fits the 16-byte buffer.
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", time.wYear, time.wMonth, time.wDay);
  return day;
}

TEST_F(RecentGamesTest, NewEntryCopiesItsSourceAndCarriesTheUtcDate) {
  recent_.Load(manager_, dir_.File("Favorite.xml").c_str());
  MainNode(1)->spare = 9;
  MainNode(1)->onlineCount = 5;
  ASSERT_EQ(1, recent_.Add(manager_, 1, 100));
  const RecentGameEntry& entry = recent_.Entries().front();
  // The entry takes area 1 from the main tree and starts at weight 0.
  EXPECT_EQ(1, entry.areaId);
  EXPECT_EQ(0, entry.weight);
  SYSTEMTIME utc;
  GetSystemTime(&utc);
  EXPECT_EQ(Day(utc), entry.date);

  GameNode* row = manager_.FindTreeByKey(RECENT_TREE_KEY)->root->children.front();
  // The row copies its source's spare and onlineCount at the time of Add.
  EXPECT_EQ(9, row->spare);
  EXPECT_EQ(5, row->onlineCount);
  EXPECT_STREQ("", row->nodeName.c_str());  // the game's name shows until the next load
  EXPECT_STREQ("G1", row->Label());
  EXPECT_EQ("Zone#30", DumpChildren(*row));
}

// Set in the child process that runs the date case under a far zone.
constexpr char kFarZoneVariable[] = "GAMELIST_TEST_FAR_ZONE";

// The host's path of a Windows path, as Wine names it; empty outside Wine.
std::string UnixPath(const char* path) {
  using UnixFileName = char*(CDECL*)(const WCHAR*);
  // wine_get_unix_file_name is looked up at run time. Outside Wine the export is missing and the
  // function returns an empty text.
  FARPROC proc = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
  if (proc == nullptr) return "";
  WCHAR wide[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) == 0) return "";
  // The pointer goes through void* to turn a FARPROC into the wanted function type.
  char* unix = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(proc))(wide);
  if (unix == nullptr) return "";
  std::string result = unix;
  // The host path is copied into the result before its buffer is released with HeapFree.
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// The tests run with no zone set, where local time is UTC and any date
// passes. This case runs again in a process whose zone puts the local day
// on the other side of a date line from the UTC day: UTC-12 before noon
// UTC, UTC+14 after. Under Wine a process takes its zone from the TZ of its
// host environment, which a Windows parent cannot set; so the child is
// started through the host's shell. "XYZ-14" reads the same to the host's
// C library and to the Windows C runtime.
TEST_F(RecentGamesTest, DateIsUtcUnderAZoneFarFromUtc) {
  // The variable is set only in the child process, which runs the real check and returns. The
  // parent only starts that child.
  if (GetEnvironmentVariableA(kFarZoneVariable, nullptr, 0) != 0) {
    SYSTEMTIME utc;
    SYSTEMTIME local;
    GetSystemTime(&utc);
    GetLocalTime(&local);
    // The zone must really be in force, or this case could not fail.
    ASSERT_NE(Day(utc), Day(local)) << "the zone did not take";
    recent_.Load(manager_, dir_.File("Favorite.xml").c_str());
    ASSERT_EQ(1, recent_.Add(manager_, 1, 100));
    // UTC is read again after Add so the compared day is taken as close as possible to the entry's
    // creation.
    GetSystemTime(&utc);
    EXPECT_EQ(Day(utc), recent_.Entries().front().date);
    return;
  }
  char program[MAX_PATH];
  ASSERT_NE(0u, GetModuleFileNameA(nullptr, program, sizeof program));
  const std::string unixProgram = UnixPath(program);
  // Without Wine the child's zone cannot be set, so the case is skipped rather than passed.
  if (unixProgram.empty()) GTEST_SKIP() << "needs Wine: a zone is set for the child in its host environment";
  SYSTEMTIME utc;
  GetSystemTime(&utc);
  // POSIX zone signs run west-positive, so XYZ+12 is UTC-12. At 09:00 UTC the local day is the day
  // before. After noon XYZ-14 gives UTC+14: at 15:00 UTC it is 05:00 on the next day.
  const char* zone = utc.wHour < 12 ? "XYZ+12" : "XYZ-14";
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The child runs through env with the zone and the marker variable set, under wine, and is
  // filtered to this one case.
  const std::string arguments = std::string("TZ=") + zone + " " + kFarZoneVariable + "=1 wine '" + unixProgram +
                                "' --gtest_filter=" + test->test_suite_name() + "." + test->name();
  // A nonzero exit code from the child means its run of this case failed.
  EXPECT_EQ(0, RunHostTool(dir_.Path(), "env", arguments)) << "the case failed under TZ=" << zone;
}

TEST_F(RecentGamesTest, EvictedRowLeavesItsSourcesAliases) {
  // The weights are 1, 1, 1, 1, 0, so game 5 is the one evicted when game 6 is added.
  recent_.Load(manager_, WriteFavorites({GameXml(1, 100, 1), GameXml(2, 100, 1), GameXml(3, 100, 1),
                                         GameXml(4, 100, 1), GameXml(5, 100, 0)})
                             .c_str());
  ASSERT_EQ(1u, MainNode(5)->aliases.size());
  ASSERT_EQ(1, recent_.Add(manager_, 6, 100));
  // Eviction removes the row from its source's aliases, and the new row is listed on game 6's
  // source.
  EXPECT_TRUE(MainNode(5)->aliases.empty());
  EXPECT_EQ(1u, MainNode(6)->aliases.size());
}

TEST_F(RecentGamesTest, SaveWritesTheFirstFiveAndForgetsThePath) {
  std::vector<std::string> seven;
  // Weight equals id here, so all seven entries load and keep their file order.
  for (int id = 1; id <= 7; ++id) seven.push_back(GameXml(id, 100, id));
  std::string path = WriteFavorites(seven);
  recent_.Load(manager_, path.c_str());
  EXPECT_EQ(7u, recent_.Entries().size());
  // Save clears the recorded path, so a second Save has nowhere to write and returns 0.
  ASSERT_EQ(1, recent_.Save());
  EXPECT_TRUE(recent_.Path().empty());
  EXPECT_EQ(0, recent_.Save());

  std::string saved = ReadFileBytes(path);
  EXPECT_EQ(0u, saved.find("<?xml version=\"1.0\" encoding=\"gb2312\" ?>"));
  EXPECT_NE(std::string::npos, saved.find("<Favorites Version=\"1.0\">"));
  EXPECT_NE(std::string::npos,
            saved.find("<Game date=\"2026-01-01\" id=\"1\" treeid=\"100\" weight=\"1\" areaid=\"1\" />"));
  EXPECT_NE(std::string::npos, saved.find("id=\"5\""));
  EXPECT_EQ(std::string::npos, saved.find("id=\"6\""));
  // No .new file is left beside the target after a successful save.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((path + ".new").c_str()));

  RecentGames again;
  GameListManager manager;
  LoadSections(manager, ListSections());
  again.Load(manager, path.c_str());
  // Reading the saved file back yields exactly the five written entries.
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), Ids(again));
}

TEST_F(RecentGamesTest, MissingFileIsCreatedAtSave) {
  std::string path = dir_.File("Favorite.xml");
  recent_.Load(manager_, path.c_str());
  recent_.Add(manager_, 3, 100);
  // A path whose file never existed is still recorded by Load, so Save creates the file.
  ASSERT_EQ(1, recent_.Save());
  EXPECT_NE(std::string::npos, ReadFileBytes(path).find("id=\"3\" treeid=\"100\" weight=\"0\" areaid=\"1\""));
}

TEST_F(RecentGamesTest, SavesEveryPathTheReaderTakes) {
  // Both lengths are within MAX_PATH of 260 characters, and 259 leaves room only for the
  // terminator. For 256, the folder part is 256 - 12 - 1 = 243 characters.
  for (size_t length : {size_t{256}, size_t{259}}) {
    SCOPED_TRACE(length);
    const std::string name = "Favorite.xml";
    const size_t folderLength = length - name.size() - 1;
    ASSERT_LT(dir_.Path().size() + 1, folderLength);
    const std::string folder =
        dir_.Path() + "\\" + std::string(folderLength - dir_.Path().size() - 1, static_cast<char>('a' + length % 26));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string path = folder + "\\" + name;
    ASSERT_EQ(length, path.size());

    RecentGames recent;
    recent.Load(manager_, path.c_str());
    ASSERT_EQ(path, recent.Path());
    ASSERT_EQ(1, recent.Add(manager_, 3, 100));
    ASSERT_EQ(1, recent.Save());
    EXPECT_NE(std::string::npos, ReadFileBytes(path).find("id=\"3\" treeid=\"100\""));
    // Only the file itself is left in its folder.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    do {
      if (found.cFileName[0] != '.') names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_EQ(std::vector<std::string>{name}, names);
  }
}

TEST_F(RecentGamesTest, FailedReplaceLeavesTheOldFileWhole) {
  std::string path = WriteFavorites({GameXml(1, 100, 0)});
  std::string before = ReadFileBytes(path);
  recent_.Load(manager_, path.c_str());
  recent_.Add(manager_, 2, 100);
  // Another program holding the file open without sharing its deletion
  // makes the replacing step fail after the new file was written.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  EXPECT_EQ(0, recent_.Save());
  CloseHandle(held);
  // On failure Save returns 0, the old contents stay unchanged and the .new file is removed.
  EXPECT_EQ(before, ReadFileBytes(path));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((path + ".new").c_str()));
}

}  // namespace
