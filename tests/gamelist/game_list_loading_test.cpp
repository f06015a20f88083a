// LoadGameList and LoadTree over packed files in a working directory of the
// test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/paths.h"
#include "gamelist/game_list_file.h"
#include "gamelist/game_list_manager.h"
#include "temp_dir.h"
#include "test_documents.h"

namespace {

const char SHARED_LIST[] = "gamelist_2.zip";
const char AREA_LIST[] = "areagamelist_2.zip";

std::string Packed(const std::string& text) {
  std::string packed;
  EXPECT_TRUE(PackGameList(text, &packed));
  return packed;
}

// Sections naming where they come from: game 1, a main tree, one download
// centre and the sub-trees 5 and 6, each with one branch labelled `from`.
std::string ListFrom(const std::string& from) {
  return "<DownloadCenters><c id='1' nettype='1' dir='" + from + "'/></DownloadCenters>"
         "<Games><g id='1' name='" + from + "'/></Games>"
         "<GameTrees><t id='1' nodetypeid='1' nodename='" + from + "'/></GameTrees>"
         "<SubTree id='5'><n id='50' nodetypeid='3' nodename='" + from + "'/></SubTree>"
         "<SubTree id='6'><n id='60' nodetypeid='3' nodename='" + from + "'/></SubTree>";
}

// The area list's sub-trees 7 and 8.
const std::string AREA_SECTIONS =
    "<SubTree id='7'><n id='70' nodetypeid='3' nodename='Area'/></SubTree>"
    "<SubTree id='8'><n id='80' nodetypeid='3' nodename='Area'/></SubTree>";

class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(1, VRN::SetWorkDir(dir_.Path().c_str())); }
  void TearDown() override { VRN::SetWorkDir(nullptr); }

  void WriteList(const std::string& name, const std::string& sections) {
    dir_.Write(name, Packed(GameListXml(sections)));
  }
  void Remove(const std::string& name) { DeleteFileA(dir_.File(name).c_str()); }
  // The labels of a sub-tree's nodes; "none" when it was not built.
  std::string SubTree(int id) {
    const GameTreeRecord* tree = manager_.FindSubTree(id);
    return tree != nullptr ? DumpChildren(*tree->root) : "none";
  }
  const char* GameName() {
    const ContentRecord* game = manager_.FindContent(NODE_GAME, 1);
    return game != nullptr ? game->name.c_str() : "none";
  }

  TempDir dir_;
  GameListManager manager_;
};

TEST_F(LoadingTest, LoadGameListKeepsNoDocument) {
  WriteList("list.zip", ListFrom("Given"));
  ASSERT_EQ(1, manager_.LoadGameList(dir_.File("list.zip").c_str(), 0));
  ASSERT_NE(nullptr, manager_.FindTreeByArea(1));
  EXPECT_STREQ("Given", manager_.FindTreeByArea(1)->name.c_str());
  EXPECT_STREQ("Given", GameName());
  // Its sub-trees can only come from the lists LoadTree reads.
  EXPECT_EQ(0, manager_.LoadTree(1, 5));
  EXPECT_EQ("none", SubTree(5));
}

TEST_F(LoadingTest, LoadGameListFailures) {
  dir_.Write("header.zip", Packed("<a/>").substr(0, PACKED_HEADER_SIZE));
  dir_.Write("no-root.zip", Packed("<?xml version=\"1.0\"?><!-- no root -->"));
  for (const char* name : {"missing.zip", "header.zip", "no-root.zip"}) {
    EXPECT_EQ(0, manager_.LoadGameList(dir_.File(name).c_str(), 0)) << name;
  }
  EXPECT_EQ(nullptr, manager_.FindTreeByArea(1));
}

// The folder is the user id as a signed decimal number.
TEST_F(LoadingTest, UsersOwnListComesFirst) {
  WriteList(SHARED_LIST, ListFrom("Shared"));
  for (int userId : {7, 0, -3}) {
    GameListManager manager;
    manager.SetUserId(userId);
    const std::string folder = "Users\\" + std::to_string(userId) + "\\";
    WriteList(folder + SHARED_LIST, ListFrom("User" + std::to_string(userId)));
    ASSERT_EQ(1, manager.LoadTree(1, 5)) << userId;
    EXPECT_EQ("User" + std::to_string(userId) + "#50",
              DumpChildren(*manager.FindSubTree(5)->root));
  }
}

struct UserListCase {
  const char* name;
  std::function<std::string()> bytes;  // empty: no file
};

void PrintTo(const UserListCase& c, std::ostream* os) { *os << c.name; }

const UserListCase UNREADABLE_USER_LISTS[] = {
    {"missing", [] { return std::string(); }},
    {"header alone", [] { return std::string(PACKED_HEADER_SIZE, '\0'); }},
    {"corrupt stream", [] { return std::string(PACKED_HEADER_SIZE, '\0') + "not a zlib stream"; }},
    // The parser keeps what it read before the text broke off: a game and
    // a sub-tree that must not stand before the shared list's.
    {"text broken off",
     [] {
       return Packed("<?xml version=\"1.0\"?><GameList><Games><g id='1' name='User'/></Games>"
                     "<SubTree id='5'><n id='50' nodetypeid='3' nodename='User'/></SubTree>");
     }},
};

class FallBackTest : public LoadingTest, public ::testing::WithParamInterface<UserListCase> {};

TEST_P(FallBackTest, SharedListIsReadInstead) {
  manager_.SetUserId(7);
  const std::string bytes = GetParam().bytes();
  if (!bytes.empty()) dir_.Write("Users\\7\\gamelist_2.zip", bytes);
  WriteList(SHARED_LIST, ListFrom("Shared"));
  ASSERT_EQ(1, manager_.LoadTree(1, 5));
  EXPECT_EQ("Shared#50", SubTree(5));
  EXPECT_STREQ("Shared", GameName());
}

INSTANTIATE_TEST_SUITE_P(UserLists, FallBackTest, ::testing::ValuesIn(UNREADABLE_USER_LISTS),
                         [](const ::testing::TestParamInfo<UserListCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

// Nothing counts as loaded until a list is read, so the next call tries
// the files again.
TEST_F(LoadingTest, NoMainListIsTriedAgain) {
  EXPECT_EQ(0, manager_.LoadTree(1, 5));
  dir_.Write(SHARED_LIST, std::string(PACKED_HEADER_SIZE, '\0'));
  EXPECT_EQ(0, manager_.LoadTree(1, 5));
  dir_.Write(SHARED_LIST, Packed("<?xml version=\"1.0\"?><!-- no root -->"));
  EXPECT_EQ(0, manager_.LoadTree(1, 5));
  WriteList(SHARED_LIST, ListFrom("Shared"));
  EXPECT_EQ(1, manager_.LoadTree(1, 5));
  EXPECT_EQ("Shared#50", SubTree(5));
}

TEST_F(LoadingTest, AreaZeroOrLessReadsNothing) {
  WriteList(SHARED_LIST, ListFrom("Shared"));
  WriteList(AREA_LIST, AREA_SECTIONS);
  EXPECT_EQ(0, manager_.LoadTree(0, 5));
  EXPECT_EQ(0, manager_.LoadTree(-1, 5));
  EXPECT_EQ(nullptr, manager_.FindTreeByArea(1));
}

// The main list is read once and kept: later sub-trees come from its
// document, built ones are found again, and its sections are read once.
TEST_F(LoadingTest, MainListIsReadOnce) {
  WriteList(SHARED_LIST, ListFrom("Shared"));
  ASSERT_EQ(1, manager_.LoadTree(1, 5));
  const GameTreeRecord* built = manager_.FindSubTree(5);
  Remove(SHARED_LIST);
  EXPECT_EQ(1, manager_.LoadTree(1, 5));
  EXPECT_EQ(built, manager_.FindSubTree(5));
  EXPECT_EQ(1, manager_.LoadTree(1, 6));
  EXPECT_EQ("Shared#60", SubTree(6));
  EXPECT_EQ(0, manager_.LoadTree(1, 9));
  EXPECT_EQ(1u, manager_.GetDownloadCenters().size());
}

TEST_F(LoadingTest, ListWithoutSubTrees) {
  WriteList(SHARED_LIST, "<Games><g id='1' name='Shared'/></Games>");
  for (int id : {0, 5, -1}) EXPECT_EQ(0, manager_.LoadTree(1, id)) << id;
  EXPECT_STREQ("Shared", GameName());
}

// Areas 2 and 3 read the one area list, after the main list.
TEST_F(LoadingTest, AreasShareOneList) {
  WriteList(SHARED_LIST, ListFrom("Shared"));
  WriteList(AREA_LIST, AREA_SECTIONS);
  ASSERT_EQ(1, manager_.LoadTree(2, 7));
  EXPECT_EQ("Area#70", SubTree(7));
  EXPECT_NE(nullptr, manager_.FindTreeByArea(1));
  Remove(AREA_LIST);
  Remove(SHARED_LIST);
  EXPECT_EQ(1, manager_.LoadTree(3, 8));
  EXPECT_EQ("Area#80", SubTree(8));
  // Sub-trees of the main list are not looked for in the area list.
  EXPECT_EQ(0, manager_.LoadTree(2, 5));
}

TEST_F(LoadingTest, AreaListNeedsBothLists) {
  WriteList(AREA_LIST, AREA_SECTIONS);
  EXPECT_EQ(0, manager_.LoadTree(2, 7));
  WriteList(SHARED_LIST, ListFrom("Shared"));
  Remove(AREA_LIST);
  EXPECT_EQ(0, manager_.LoadTree(2, 7));
  EXPECT_NE(nullptr, manager_.FindTreeByArea(1));
  WriteList(AREA_LIST, AREA_SECTIONS);
  EXPECT_EQ(1, manager_.LoadTree(2, 7));
  // The main list was read once on the way.
  EXPECT_EQ(1u, manager_.GetDownloadCenters().size());
}

}  // namespace
