// Loading the panel's engine skin: the pack built from the loose folder on
// the first start, the list read from inside the pack, the failures and
// their log lines, and nothing done again once the skin is loaded. The
// skin loads once per process, so each test runs in a process of its own.
#include "skin/skin_pack.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "engine/file_lookup.h"
#include "engine/pack_archive.h"
#include "engine/paths.h"
#include "engine/resource_manager.h"
#include "log_capture.h"
#include "temp_dir.h"

namespace {

const char kSampleSkin[] = GAMELIST_SKIN_DIR;
const char* const kSkinFiles[] = {"Index.xml", "TreeStyle.tga", "TreeStyle.xml"};
const char kStyle[] = "Default.TreeStyle";

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class SkinPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VRN::SetupModule(nullptr);
    ASSERT_EQ(1, VRN::SetWorkDir(lobby_.Path().c_str()));
    ASSERT_NE(nullptr, VRN::GetResourceManager());
  }
  void TearDown() override { VRN::DetachAllPacks(); }

  // The sample skin as a loose folder of the lobby.
  void WriteLooseSkin() {
    for (const char* name : kSkinFiles) {
      lobby_.Write(std::string("Skins\\GameList\\") + name,
                   ReadFileBytes(std::string(kSampleSkin) + "\\" + name));
    }
  }
  // A pack with the password whose list is the given text.
  void WritePack(const std::string& list) {
    VRN::PackArchivePtr pack(VRN::CreatePackArchive());
    ASSERT_EQ(1, pack->Open(PackPath().c_str(), SKIN_PACK_PASSWORD, VRN::PACK_CREATE));
    ASSERT_EQ(1, pack->AddData("Index.xml", list.data(), list.size()));
    ASSERT_EQ(1, pack->Close());
  }
  std::string PackPath() const { return lobby_.File("Skins\\GameList.skin"); }
  bool StyleLoaded() const { return VRN::GetResourceManager()->GetAnimation(kStyle) != nullptr; }

  TempDir lobby_;
  // A log of the test's own: the tests may run side by side.
  EngineLogCapture log_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(SkinPackTest, FirstStartBuildsThePackFromTheLooseFolderAndReadsFromIt) {
  WriteLooseSkin();
  ASSERT_FALSE(Exists(PackPath()));

  EXPECT_TRUE(LoadSkinResources());
  EXPECT_TRUE(StyleLoaded());
  EXPECT_TRUE(log_.Lines().empty());
  // The pack holds the list and every file it names, under the password.
  VRN::PackArchivePtr pack(VRN::CreatePackArchive());
  ASSERT_EQ(1, pack->Open(PackPath().c_str(), SKIN_PACK_PASSWORD, VRN::PACK_READ));
  for (const char* name : kSkinFiles) EXPECT_EQ(1, pack->Exists(name)) << name;
  pack.reset();
  // Closed again but still searched: with the loose folder gone the list
  // comes from the pack, which opens for the lookup.
  EXPECT_EQ(TRUE, MoveFileA(PackPath().c_str(), (PackPath() + ".moved").c_str()));
  ASSERT_EQ(TRUE, MoveFileA((PackPath() + ".moved").c_str(), PackPath().c_str()));
  for (const char* name : kSkinFiles) DeleteFileA(lobby_.File(std::string("Skins\\GameList\\") + name).c_str());
  unsigned long size = 0;
  void* list = VRN::LoadFile("Index.xml", &size);
  EXPECT_NE(nullptr, list);
  EXPECT_EQ(ReadFileBytes(std::string(kSampleSkin) + "\\Index.xml").size(), size);
  VRN::FreeFileData(list);
}

TEST_F(SkinPackTest, AnExistingPackIsUsedAsItIs) {
  WriteLooseSkin();
  // A pack whose list names a resource the loose list does not have.
  WritePack("<resources name='Packed'><resource filename='Index.xml' resname='List'/></resources>");
  const std::string packBefore = ReadFileBytes(PackPath());

  EXPECT_TRUE(LoadSkinResources());
  EXPECT_EQ(packBefore, ReadFileBytes(PackPath()));
  EXPECT_NE(nullptr, VRN::GetResourceManager()->GetResource(VRN::RES_UNKNOWN, "Packed.List"));
  EXPECT_FALSE(StyleLoaded());
}

TEST_F(SkinPackTest, ADamagedListInThePackFailsWithoutTryingTheLooseList) {
  WriteLooseSkin();
  WritePack("<resources name='Default'><texture filename=");

  EXPECT_FALSE(LoadSkinResources());
  const std::vector<std::string> lines = log_.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("Loading resources Skins\\GameList.skin failure!", lines.back());
  EXPECT_FALSE(StyleLoaded());
}

TEST_F(SkinPackTest, APackWithoutListFailsWithoutTryingTheLooseList) {
  WriteLooseSkin();
  VRN::PackArchivePtr pack(VRN::CreatePackArchive());
  ASSERT_EQ(1, pack->Open(PackPath().c_str(), SKIN_PACK_PASSWORD, VRN::PACK_CREATE));
  ASSERT_EQ(1, pack->AddData("Other.xml", "<a/>", 4));
  ASSERT_EQ(1, pack->Close());

  EXPECT_FALSE(LoadSkinResources());
  const std::vector<std::string> lines = log_.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("Loading resources Skins\\GameList.skin failure!", lines.back());
  EXPECT_FALSE(StyleLoaded());
}

TEST_F(SkinPackTest, NeitherPackNorFolderNamesTheLooseList) {
  EXPECT_FALSE(LoadSkinResources());
  const std::vector<std::string> lines = log_.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("Loading resources configuration " + lobby_.File("Skins\\GameList\\Index.xml") + " failure!",
            lines.back());
  EXPECT_FALSE(StyleLoaded());
}

TEST_F(SkinPackTest, AFailureLeavesTheNextStartToTryAgain) {
  EXPECT_FALSE(LoadSkinResources());
  WriteLooseSkin();
  EXPECT_TRUE(LoadSkinResources());
  EXPECT_TRUE(StyleLoaded());
}

TEST_F(SkinPackTest, OnceLoadedLaterStartsTouchNoFile) {
  WriteLooseSkin();
  ASSERT_TRUE(LoadSkinResources());
  VRN::DetachAllPacks();
  DeleteFileA(PackPath().c_str());
  for (const char* name : kSkinFiles) DeleteFileA(lobby_.File(std::string("Skins\\GameList\\") + name).c_str());
  log_.Restart();

  EXPECT_TRUE(LoadSkinResources());
  EXPECT_FALSE(Exists(PackPath()));
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_TRUE(StyleLoaded());
}

}  // namespace
