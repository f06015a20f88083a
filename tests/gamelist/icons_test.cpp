// Node icons: the module's bitmaps, the area's icon files, the games' own
// bitmaps and program icons, and the manager's icon tables. Each test works
// in a lobby folder of its own that is the engine working directory.
#include "gamelist/node_icons.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "bitmap_fixture.h"
#include "engine/paths.h"
#include "gdi_count.h"
#include "gamelist/game_list_manager.h"
#include "resource_ids.h"
#include "shell/area_config.h"
#include "temp_dir.h"
#include "test_documents.h"
#include "wincore/module.h"

namespace {

// This matches the areaid written to AppConfig.xml in SetUp, and it is the folder under Area that
// WriteAreaFile fills for this area.
constexpr int kAreaId = 7;

// The picture is read before DeleteObject frees the handle, so comparing resource bitmaps leaves
// no GDI object behind.
Picture ResourcePicture(int resourceId) {
  HBITMAP bitmap = LoadModuleBitmap(resourceId);
  Picture picture = PictureOf(bitmap);
  ::DeleteObject(bitmap);
  return picture;
}

// The colour part of an icon.
Picture IconPicture(HICON icon) {
  // GetIconInfo hands back its own colour and mask bitmaps, which the caller must delete. A null
  // icon or a failed call gives an empty Picture.
  ICONINFO info = {};
  if (icon == nullptr || !::GetIconInfo(icon, &info)) return Picture();
  Picture picture = PictureOf(info.hbmColor);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  return picture;
}

// GetObjectType returns 0 for a handle that no longer names a GDI object.
bool Deleted(HGDIOBJ object) { return ::GetObjectType(object) == 0; }

// This is the folder of the running test program, where the small test executables are kept. If
// the path had no backslash, substr with npos would return the whole name.
std::string ProgramDir() {
  char name[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, name, sizeof name);
  std::string dir = name;
  return dir.substr(0, dir.find_last_of('\\'));
}

// These are the kinds 1 and 3 to 7 that the manager hands icons out for.
const int kServedKinds[] = {NODE_ROOT, NODE_BRANCH, NODE_GAME, NODE_WEB, NODE_ZONE, NODE_ROOM};

class IconsTest : public ::testing::Test {
 protected:
  // Every test runs with the temporary lobby folder as the working directory and with area 7
  // loaded. All relative game and area paths therefore resolve inside lobby_.
  void SetUp() override {
    savedWorkDir_ = VRN::GetWorkDir();
    ASSERT_EQ(1, VRN::SetWorkDir(lobby_.Path().c_str()));
    std::string config = lobby_.Write("AppConfig.xml", "<Config areaid='7'/>");
    ASSERT_EQ(1, AreaConfig::Instance().Load(config.c_str()));
    ASSERT_EQ(kAreaId, AreaConfig::Instance().AreaId());
  }
  // Restoring the saved directory keeps one test's lobby folder from leaking into the next. Each
  // test also gets a fresh fixture and so a fresh manager_.
  void TearDown() override { VRN::SetWorkDir(savedWorkDir_.c_str()); }

  // The bitmap goes where GameBitmapPath looks for the keyword's bitmap, as 16 by 16 pixels of one
  // colour.
  void WriteGameBitmap(const std::string& keyword, uint32_t rgb) {
    lobby_.Write("Games\\" + keyword + "\\Config\\gameico.bmp", BitmapFile(16, 16, rgb));
  }
  void WriteAreaFile(int areaId, const std::string& name, const std::string& bytes) {
    lobby_.Write("Area\\" + std::to_string(areaId) + "\\" + name, bytes);
  }

  TempDir lobby_;
  std::string savedWorkDir_;
  GameListManager manager_;
};

// The first pixel must be white, the whole bitmap must not be white, and every source must differ
// from the ones checked before it.
TEST_F(IconsTest, ResourceBitmapsAreSixteenSquareWithWhiteBackground) {
  std::vector<Picture> pictures;
  for (const ResourceIconSource& source : RESOURCE_ICON_SOURCES) {
    SCOPED_TRACE(source.resourceId);
    Picture picture = ResourcePicture(source.resourceId);
    ASSERT_EQ(16, picture.width);
    ASSERT_EQ(16, picture.height);
    EXPECT_EQ(0xFFFFFFu, picture.pixels.front());  // drawn transparent
    EXPECT_NE(Solid(16, 16, 0xFFFFFF), picture);
    for (const Picture& other : pictures) EXPECT_NE(other, picture);
    pictures.push_back(picture);
  }
  // The panel icon must load at 16 by 16 from the code module.
  HICON panel = static_cast<HICON>(
      ::LoadImageA(wincore::CodeModule(), MAKEINTRESOURCEA(IDI_PANEL), IMAGE_ICON, 16, 16, 0));
  EXPECT_EQ(16, IconPicture(panel).width);
  ::DestroyIcon(panel);
}

TEST_F(IconsTest, ResourceIconsAreTheKindsDefaults) {
  // LoadResourceIcons files each kind's resource bitmap under DEFAULT_ICON_KEY. The default key is
  // asked for directly here, so the third argument 0 still finds it.
  manager_.LoadResourceIcons();
  const struct {
    int kind;
    int resourceId;
  } cases[] = {{NODE_ROOT, 3005}, {NODE_BRANCH, 3002}, {NODE_GAME, 3003},
               {NODE_WEB, 3007},  {NODE_ZONE, 3006},   {NODE_ROOM, 3009}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    HBITMAP bitmap = manager_.GetIcon(DEFAULT_ICON_KEY, c.kind, 0);
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(ResourcePicture(c.resourceId), PictureOf(bitmap));
  }
}

TEST_F(IconsTest, OnlyKindsOneAndThreeToSevenAreServed) {
  // The loop runs from -1 up to and including ICON_KIND_COUNT, so both out-of-range ends are tried
  // as well as every kind in between.
  for (int kind = -1; kind <= ICON_KIND_COUNT; ++kind) {
    SCOPED_TRACE(kind);
    HBITMAP bitmap = ::CreateBitmap(16, 16, 1, 32, nullptr);
    HBITMAP fallback = ::CreateBitmap(16, 16, 1, 32, nullptr);
    manager_.SetIcon(5, bitmap, kind);
    manager_.SetIcon(DEFAULT_ICON_KEY, fallback, kind);
    bool served = false;
    for (int servedKind : kServedKinds) served = served || servedKind == kind;
    // Key 5 is asked for exactly. Key 6 was never set, so with the third argument 1 it can only
    // get the default. Kinds that are not served give null in both cases, even after SetIcon.
    EXPECT_EQ(served ? bitmap : nullptr, manager_.GetIcon(5, kind, 0));
    EXPECT_EQ(served ? fallback : nullptr, manager_.GetIcon(6, kind, 1));
    // The tables own only what kinds 1 to 14 hold.
    if (kind <= 0 || kind >= ICON_KIND_COUNT) {
      ::DeleteObject(bitmap);
      ::DeleteObject(fallback);
    }
  }
}

TEST_F(IconsTest, MissingKeyGivesTheDefaultOnlyWhenAsked) {
  manager_.LoadResourceIcons();
  HBITMAP defaultGame = manager_.GetIcon(DEFAULT_ICON_KEY, NODE_GAME, 0);
  ASSERT_NE(nullptr, defaultGame);
  // A missing key gets the kind's default only when the third argument is 1. A key's own bitmap
  // wins with either argument.
  EXPECT_EQ(defaultGame, manager_.GetIcon(123, NODE_GAME, 1));
  EXPECT_EQ(nullptr, manager_.GetIcon(123, NODE_GAME, 0));
  HBITMAP own = ::CreateBitmap(16, 16, 1, 32, nullptr);
  manager_.SetIcon(123, own, NODE_GAME);
  EXPECT_EQ(own, manager_.GetIcon(123, NODE_GAME, 1));
  EXPECT_EQ(own, manager_.GetIcon(123, NODE_GAME, 0));
  // Nothing loaded for a kind: no default either.
  GameListManager empty;
  EXPECT_EQ(nullptr, empty.GetIcon(123, NODE_GAME, 1));
}

TEST_F(IconsTest, SetIconWithoutBitmapKeepsTheEntry) {
  HBITMAP first = ::CreateBitmap(16, 16, 1, 32, nullptr);
  manager_.SetIcon(DEFAULT_ICON_KEY, first, NODE_BRANCH);
  // SetIcon with a null bitmap neither replaces an entry nor creates one for a new key.
  manager_.SetIcon(DEFAULT_ICON_KEY, nullptr, NODE_BRANCH);
  EXPECT_EQ(first, manager_.GetIcon(DEFAULT_ICON_KEY, NODE_BRANCH, 1));
  manager_.SetIcon(9, nullptr, NODE_BRANCH);
  EXPECT_EQ(nullptr, manager_.GetIcon(9, NODE_BRANCH, 0));
}

TEST_F(IconsTest, ReleaseIconsEmptiesEveryTable) {
  manager_.LoadResourceIcons();
  WriteGameBitmap("ddz", 0x00C0C0);
  HBITMAP game = manager_.GetGameIcon("ddz", 100);
  std::vector<HBITMAP> held = {game};
  for (int kind : kServedKinds) held.push_back(manager_.GetIcon(DEFAULT_ICON_KEY, kind, 0));
  for (HBITMAP bitmap : held) ASSERT_EQ(OBJ_BITMAP, static_cast<int>(::GetObjectType(bitmap)));

  // ReleaseIcons also deletes the game bitmap cached under game id 100. Afterwards no kind from 0
  // to ICON_KIND_COUNT - 1 gives anything for either key, even with the default fallback. Loading
  // again refills the tables.
  manager_.ReleaseIcons();
  for (HBITMAP bitmap : held) EXPECT_TRUE(Deleted(bitmap));
  for (int kind = 0; kind < ICON_KIND_COUNT; ++kind) {
    EXPECT_EQ(nullptr, manager_.GetIcon(DEFAULT_ICON_KEY, kind, 1));
    EXPECT_EQ(nullptr, manager_.GetIcon(100, kind, 1));
  }
  manager_.LoadResourceIcons();
  for (int kind : kServedKinds) EXPECT_NE(nullptr, manager_.GetIcon(DEFAULT_ICON_KEY, kind, 1));
}

// Files of area 7 replace the resource bitmaps where they load; there is no
// zone file, and a web file of another area is not this area's.
TEST_F(IconsTest, AreaIconFilesReplaceResourceBitmaps) {
  WriteAreaFile(kAreaId, "Icon\\root.bmp", BitmapFile(16, 16, 0xFF0000));
  WriteAreaFile(kAreaId, "Icon\\room.bmp", BitmapFile(16, 16, 0x00FF00));
  WriteAreaFile(kAreaId, "Icon\\branch.bmp", "not a bitmap");
  WriteAreaFile(kAreaId, "Icon\\game.bmp", BitmapFile(16, 16, 0xFFFF00));
  WriteAreaFile(kAreaId, "Icon\\zone.bmp", BitmapFile(16, 16, 0xFF00FF));
  WriteAreaFile(0, "Icon\\web.bmp", BitmapFile(16, 16, 0x0000FF));
  // Resources load first, so a kind whose file is unusable, or that has no file slot, still shows
  // its resource bitmap.
  manager_.LoadResourceIcons();
  manager_.LoadFileIcons();
  const struct {
    int kind;
    Picture expected;
  } cases[] = {
      {NODE_ROOT, Solid(16, 16, 0xFF0000)}, {NODE_ROOM, Solid(16, 16, 0x00FF00)},
      {NODE_BRANCH, ResourcePicture(3002)}, {NODE_GAME, Solid(16, 16, 0xFFFF00)},
      {NODE_WEB, ResourcePicture(3007)},    {NODE_ZONE, ResourcePicture(3006)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.expected, PictureOf(manager_.GetIcon(DEFAULT_ICON_KEY, c.kind, 1)));
  }
}

TEST_F(IconsTest, FileIconsWithoutResourcesStandAlone) {
  WriteAreaFile(kAreaId, "Icon\\web.bmp", BitmapFile(16, 16, 0x0000FF));
  manager_.LoadFileIcons();
  EXPECT_EQ(Solid(16, 16, 0x0000FF), PictureOf(manager_.GetIcon(DEFAULT_ICON_KEY, NODE_WEB, 1)));
  // Root has neither a file nor a resource here, so it gets null even with the fallback.
  EXPECT_EQ(nullptr, manager_.GetIcon(DEFAULT_ICON_KEY, NODE_ROOT, 1));
}

// Counted with GetGuiResources (or, where Wine answers 0, its handle table);
// every bitmap the tables ever held is also checked to be gone.
TEST_F(IconsTest, ReleaseIconsLeavesNoGdiObjectBehind) {
  WriteAreaFile(kAreaId, "Icon\\root.bmp", BitmapFile(16, 16, 0xFF0000));
  WriteAreaFile(kAreaId, "Icon\\game.bmp", BitmapFile(16, 16, 0xFFFF00));
  WriteGameBitmap("ddz", 0x00C0C0);
  // The system makes objects of its own on the first bitmap it loads.
  ::DeleteObject(LoadModuleBitmap(IDB_ROOT));
  // The baseline is taken after the system's one-time objects exist, so the counts before and
  // after release can be compared exactly.
  const int before = GdiObjectCount();

  std::vector<HBITMAP> held;
  // The handles are collected after each of the four loads. Bitmaps replaced by a later load must
  // therefore be gone after release as well, not only the last set.
  for (int round = 0; round < 2; ++round) {  // as every LoadGameList does
    manager_.LoadResourceIcons();
    for (int kind : kServedKinds) held.push_back(manager_.GetIcon(DEFAULT_ICON_KEY, kind, 0));
    manager_.LoadFileIcons();
    for (int kind : kServedKinds) held.push_back(manager_.GetIcon(DEFAULT_ICON_KEY, kind, 0));
  }
  held.push_back(manager_.GetGameIcon("ddz", 100));
  // The same handle is stored under two kinds. Release must still delete it, and the count must
  // return to the baseline.
  HBITMAP twice = ::CreateBitmap(16, 16, 1, 32, nullptr);
  manager_.SetIcon(1, twice, NODE_BRANCH);
  manager_.SetIcon(1, twice, NODE_ROOM);
  held.push_back(twice);
  for (HBITMAP bitmap : held) ASSERT_EQ(OBJ_BITMAP, static_cast<int>(::GetObjectType(bitmap)));

  // This checks that loading really created objects, so the equality after release is not met
  // trivially.
  EXPECT_LT(before, GdiObjectCount());

  manager_.ReleaseIcons();
  EXPECT_EQ(before, GdiObjectCount());
  for (HBITMAP bitmap : held) EXPECT_TRUE(Deleted(bitmap));
}

// A host that loads the list again and again and clears in between keeps
// one set of default bitmaps, not one per load.
TEST_F(IconsTest, ClearDeletesTheDefaultsThatLaterLoadsReplaced) {
  WriteAreaFile(kAreaId, "Icon\\game.bmp", BitmapFile(16, 16, 0xFFFF00));
  ::DeleteObject(LoadModuleBitmap(IDB_ROOT));
  manager_.LoadResourceIcons();
  manager_.LoadFileIcons();
  // The first Clear fixes a baseline of one set of defaults. The handles read right after it are
  // the ones that later loads replace.
  manager_.Clear();
  const int oneSet = GdiObjectCount();
  std::vector<HBITMAP> replaced;
  for (int kind : kServedKinds) replaced.push_back(manager_.GetIcon(DEFAULT_ICON_KEY, kind, 0));

  for (int round = 0; round < 3; ++round) {
    manager_.LoadResourceIcons();
    manager_.LoadFileIcons();
  }
  EXPECT_LT(oneSet, GdiObjectCount());
  manager_.Clear();
  // After three more load rounds, Clear brings the count back to one set. It deletes the first set
  // and keeps the latest defaults, which still include the area's game file.
  EXPECT_EQ(oneSet, GdiObjectCount());
  for (HBITMAP bitmap : replaced) EXPECT_TRUE(Deleted(bitmap));
  EXPECT_EQ(Solid(16, 16, 0xFFFF00), PictureOf(manager_.GetIcon(DEFAULT_ICON_KEY, NODE_GAME, 0)));
  for (int kind : kServedKinds) {
    EXPECT_EQ(OBJ_BITMAP, static_cast<int>(::GetObjectType(manager_.GetIcon(DEFAULT_ICON_KEY, kind, 0)))) << kind;
  }
}

TEST_F(IconsTest, DestroyingTheManagerDeletesItsBitmaps) {
  std::vector<HBITMAP> held;
  {
    // The manager is destroyed at the end of this block, and its destructor must delete the
    // bitmaps it loaded.
    GameListManager manager;
    manager.LoadResourceIcons();
    for (int kind : kServedKinds) held.push_back(manager.GetIcon(DEFAULT_ICON_KEY, kind, 0));
  }
  for (HBITMAP bitmap : held) EXPECT_TRUE(Deleted(bitmap));
}

TEST_F(IconsTest, GameBitmapIsReadOnceAndThenCached) {
  manager_.LoadResourceIcons();
  WriteGameBitmap("ddz", 0x00C0C0);
  // GetGameIcon files the loaded bitmap under the game id with kind NODE_GAME.
  HBITMAP first = manager_.GetGameIcon("ddz", 100);
  EXPECT_EQ(Solid(16, 16, 0x00C0C0), PictureOf(first));
  EXPECT_EQ(first, manager_.GetIcon(100, NODE_GAME, 0));
  // The file is deleted and the same handle still comes back, which shows the second call does not
  // read the file again.
  ASSERT_TRUE(::DeleteFileA(lobby_.File("Games\\ddz\\Config\\gameico.bmp").c_str()));
  EXPECT_EQ(first, manager_.GetGameIcon("ddz", 100));
}

TEST_F(IconsTest, MissingGameBitmapIsLookedForOnEveryCall) {
  manager_.LoadResourceIcons();
  HBITMAP defaultGame = manager_.GetIcon(DEFAULT_ICON_KEY, NODE_GAME, 0);
  // A missing bitmap gives the default game bitmap but is not filed under 101. Each call looks for
  // the file again, so a bitmap written later is picked up on the next call.
  EXPECT_EQ(defaultGame, manager_.GetGameIcon("xq", 101));
  EXPECT_EQ(defaultGame, manager_.GetGameIcon("xq", 101));
  EXPECT_EQ(nullptr, manager_.GetIcon(101, NODE_GAME, 0));
  WriteGameBitmap("xq", 0x8000FF);
  HBITMAP found = manager_.GetGameIcon("xq", 101);
  EXPECT_EQ(Solid(16, 16, 0x8000FF), PictureOf(found));
  EXPECT_EQ(found, manager_.GetIcon(101, NODE_GAME, 0));
}

TEST_F(IconsTest, MissingGameBitmapWithoutDefaultsIsNull) {
  // With no defaults loaded, a missing game bitmap gives null.
  EXPECT_EQ(nullptr, manager_.GetGameIcon("xq", 101));
}

TEST_F(IconsTest, GameBitmapIsLoadedAtItsOwnSizeAndNotCached) {
  lobby_.Write("Games\\ddz\\Config\\gameico.bmp", BitmapFile(20, 12, 0x123456));
  // Each call returns a new handle at the file's own size, 20 by 12 here, and never enters the
  // tables. The caller deletes both handles.
  HBITMAP first = manager_.LoadGameBitmap("ddz");
  HBITMAP second = manager_.LoadGameBitmap("ddz");
  EXPECT_EQ(Solid(20, 12, 0x123456), PictureOf(first));
  EXPECT_NE(first, second);
  EXPECT_EQ(nullptr, manager_.GetIcon(DEFAULT_ICON_KEY, NODE_GAME, 1));
  ::DeleteObject(first);
  ::DeleteObject(second);
  EXPECT_EQ(nullptr, manager_.LoadGameBitmap("xq"));
  EXPECT_EQ(nullptr, manager_.LoadGameBitmap(nullptr));
}

TEST_F(IconsTest, GamePathsAreUnderTheWorkingDirectory) {
  EXPECT_EQ(lobby_.Path() + "\\Games\\ddz\\ddz.exe", GameProgramPath("ddz"));
  EXPECT_EQ(lobby_.Path() + "\\Games\\ddz\\Config\\gameico.bmp", GameBitmapPath("ddz"));
  // Paths that would not fit a path buffer are refused, not cut.
  const std::string longKeyword(120, 'k');
  EXPECT_EQ("", GameProgramPath(longKeyword.c_str()));
  EXPECT_EQ("", GameBitmapPath(std::string(300, 'k').c_str()));
  EXPECT_EQ("", GameBitmapPath(nullptr));
}

TEST_F(IconsTest, ProgramIconIsTheProgramsFirstIcon) {
  const std::string programs = ProgramDir();
  lobby_.MakeDir("Games\\tiny");
  lobby_.MakeDir("Games\\plain");
  // tiny carries the panel icon, plain carries no icon, text is not a program, and missing has no
  // file.
  ASSERT_TRUE(::CopyFileA((programs + "\\tiny_program.exe").c_str(),
                          lobby_.File("Games\\tiny\\tiny.exe").c_str(), FALSE));
  ASSERT_TRUE(::CopyFileA((programs + "\\tiny_program_plain.exe").c_str(),
                          lobby_.File("Games\\plain\\plain.exe").c_str(), FALSE));
  lobby_.Write("Games\\text\\text.exe", "not a program");

  HICON icon = manager_.LoadGameExeIcon("tiny");
  ASSERT_NE(nullptr, icon);
  Picture extracted = IconPicture(icon);
  ::DestroyIcon(icon);
  ASSERT_GT(extracted.width, 0);
  // The panel icon is loaded at the extracted icon's size, so the two colour pictures can be
  // compared pixel for pixel.
  HICON panel = static_cast<HICON>(::LoadImageA(wincore::CodeModule(), MAKEINTRESOURCEA(IDI_PANEL),
                                                IMAGE_ICON, extracted.width, extracted.height, 0));
  EXPECT_EQ(IconPicture(panel), extracted);
  ::DestroyIcon(panel);

  for (const char* keyword : {"plain", "text", "missing"}) {
    SCOPED_TRACE(keyword);
    EXPECT_EQ(nullptr, manager_.LoadGameExeIcon(keyword));
  }
}

// A game node whose game has a record gets the game's bitmap; every other
// node keeps its icon.
TEST_F(IconsTest, LoadNodeGameIconOnlyForGamesWithRecords) {
  // The tree's children are a game with a record, a game whose contentid 999 has no record, a room
  // whose content record exists, and a branch.
  LoadSections(manager_,
               "<Games><g id='100' keyword='ddz'/></Games>"
               "<GameRooms><r id='100' port='1' maxplayers='2' tablecnt='3' tablechaircnt='4'"
               " tablestyle='5' playtype='6'/></GameRooms>"
               "<GameTrees><t id='1' nodetypeid='1'>"
               "<n id='1' nodetypeid='4' contentid='100'/>"
               "<n id='2' nodetypeid='4' contentid='999'/>"
               "<n id='3' nodetypeid='7' contentid='100'/>"
               "<n id='4' nodetypeid='3'/>"
               "</t></GameTrees>");
  GameTreeRecord* tree = manager_.FindTreeByArea(1);
  ASSERT_NE(nullptr, tree);
  ASSERT_EQ(4u, tree->root->children.size());
  ASSERT_NE(nullptr, tree->root->children[2]->content);
  WriteGameBitmap("ddz", 0x00C0C0);
  HBITMAP mark = reinterpret_cast<HBITMAP>(0x1234);
  // The marker value is only compared, never drawn or deleted. It shows whether LoadNodeGameIcon
  // touched a node.
  for (GameNode* node : tree->root->children) node->icon = mark;

  GameNode* game = tree->root->children[0];
  // The first child gets the ddz bitmap, which is also cached under game id 100.
  EXPECT_EQ(1, manager_.LoadNodeGameIcon(game));
  EXPECT_EQ(Solid(16, 16, 0x00C0C0), PictureOf(game->icon));
  EXPECT_EQ(game->icon, manager_.GetIcon(100, NODE_GAME, 0));
  for (size_t i = 1; i < tree->root->children.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(0, manager_.LoadNodeGameIcon(tree->root->children[i]));
    EXPECT_EQ(mark, tree->root->children[i]->icon);
  }
  EXPECT_EQ(0, manager_.LoadNodeGameIcon(nullptr));
}

TEST_F(IconsTest, LoadNodeGameIconWithoutBitmapOrDefaultsIsZero) {
  LoadSections(manager_,
               "<Games><g id='100' keyword='ddz'/></Games>"
               "<GameTrees><t id='1' nodetypeid='1'><n id='1' nodetypeid='4' contentid='100'/>"
               "</t></GameTrees>");
  GameNode* game = manager_.FindTreeByArea(1)->root->children.at(0);
  game->icon = reinterpret_cast<HBITMAP>(0x1234);
  // With no bitmap and no defaults, the result is 0, yet the node's icon is still overwritten with
  // null. Once defaults are loaded, the default game bitmap is used and the result is 1.
  EXPECT_EQ(0, manager_.LoadNodeGameIcon(game));
  EXPECT_EQ(nullptr, game->icon);
  manager_.LoadResourceIcons();
  EXPECT_EQ(1, manager_.LoadNodeGameIcon(game));
  EXPECT_EQ(manager_.GetIcon(DEFAULT_ICON_KEY, NODE_GAME, 0), game->icon);
}

TEST_F(IconsTest, EnsureNodeIconGivesGameNodesTheirGamesBitmap) {
  LoadSections(manager_,
               "<Games><g id='100' keyword='ddz'/></Games>"
               "<GameTrees><t id='1' nodetypeid='1'>"
               "<n id='1' nodetypeid='4' contentid='100'/><n id='2' nodetypeid='3'/>"
               "</t></GameTrees>");
  GameNode* root = manager_.FindTreeByArea(1)->root;
  WriteGameBitmap("ddz", 0x00C0C0);
  HBITMAP cached = manager_.GetGameIcon("ddz", 100);
  // Deleting the file forces EnsureNodeIcon to take the game's bitmap from the cache. The branch
  // stays without an icon because no defaults are loaded in this test.
  ASSERT_TRUE(::DeleteFileA(lobby_.File("Games\\ddz\\Config\\gameico.bmp").c_str()));
  manager_.EnsureNodeIcon(root->children[0]);
  EXPECT_EQ(cached, root->children[0]->icon);
  manager_.EnsureNodeIcon(root->children[1]);
  EXPECT_EQ(nullptr, root->children[1]->icon);
  manager_.EnsureNodeIcon(nullptr);
}

// The readers give every node of a tree or sub-tree its kind's default.
TEST_F(IconsTest, ReadersGiveNodesTheirKindsDefault) {
  manager_.LoadResourceIcons();
  WriteGameBitmap("ddz", 0x00C0C0);
  const std::string nodes =
      "<n id='1' nodetypeid='3'><n id='2' nodetypeid='4' contentid='100'>"
      "<n id='3' nodetypeid='6'/></n></n>"
      "<n id='4' nodetypeid='5'/><n id='5' nodetypeid='7'/>"
      "<n id='6' nodetypeid='2'/><n id='7' nodetypeid='8'/>";
  // The same node markup builds both a game tree and sub-tree 9, so both readers are held to the
  // same icon rule.
  std::unique_ptr<TiXmlDocument> document = ParseXml(GameListXml(
      "<Games><g id='100' keyword='ddz'/></Games>"
      "<GameTrees><t id='1' nodetypeid='1'>" + nodes + "</t></GameTrees>"
      "<SubTree id='9'>" + nodes + "</SubTree>"));
  ASSERT_EQ(1, manager_.ParseSections(document.get()));
  ASSERT_EQ(1, manager_.BuildSubTree(document.get(), 9));
  for (GameTreeRecord* tree : {manager_.FindTreeByArea(1), manager_.FindSubTree(9)}) {
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(manager_.GetIcon(DEFAULT_ICON_KEY, NODE_ROOT, 0), tree->root->icon);
    // The traversal uses a stack and visits every node below the root once. The seven nodes are
    // counted at the end.
    std::vector<const GameNode*> pending(tree->root->children.begin(), tree->root->children.end());
    int seen = 0;
    while (!pending.empty()) {
      const GameNode* node = pending.back();
      pending.pop_back();
      pending.insert(pending.end(), node->children.begin(), node->children.end());
      SCOPED_TRACE(node->id);
      // Kinds 2 and 8 have no icon; a game shows the default, not its own.
      EXPECT_EQ(manager_.GetIcon(DEFAULT_ICON_KEY, node->kind, 0), node->icon);
      // Only kinds 2 and 8 may be left without an icon. The ddz bitmap was written, yet the game
      // node still shows the default.
      EXPECT_EQ(node->kind == 2 || node->kind == 8, node->icon == nullptr);
      ++seen;
    }
    EXPECT_EQ(7, seen);
  }
}

}  // namespace
