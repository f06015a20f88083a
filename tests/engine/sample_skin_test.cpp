// The sample lobby's engine skin, as the build wrote it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/file_lookup.h"
#include "engine/pack_archive.h"
#include "engine/paths.h"
#include "engine/resource_manager.h"
#include "engine/textures.h"
#include "host_tool.h"
#include "temp_dir.h"

namespace {

// The build supplies the skin folder; every skin file is read from it through SkinFile.
const char kSkinDir[] = GAMELIST_SKIN_DIR;
const char kPassword[] = "kimqziggdjrg";
// Each of these is compared byte for byte with the copy inside the pack and with the copy the
// unzip tool extracts; Index.xml is the resource list itself.
const char* const kSkinFiles[] = {"Index.xml", "TreeStyle.tga", "TreeStyle.xml"};

// Joins with a backslash, so SkinFile("Index.xml") gives the skin folder followed by "\Index.xml".
std::string SkinFile(const char* name) { return std::string(kSkinDir) + "\\" + name; }

// The style the panel's background draws: nine pieces of one texture that
// form a three by three grid covering the texture.
void ExpectNinePieceStyle(VRN::ResourceManager& manager) {
  // The ASSERTs below leave only this void helper on failure, not the calling test; the caller's
  // remaining steps still run.
  VRN::Animation* style = manager.GetAnimation("Default.TreeStyle");
  ASSERT_NE(nullptr, style);
  ASSERT_EQ(9u, style->frames.size());
  const VRN::Texture* texture =
      VRN::GetTexture(VRN::TextureHandleOf(manager.GetResourceObject(VRN::RES_TEXTURE, style->frames[0].texture.c_str())));
  ASSERT_NE(nullptr, texture);
  int width = 0;
  int height = 0;
  for (int i = 0; i < 9; ++i) {
    const VRN::AnimationFrame& piece = style->frames[i];
    // Piece i sits in row i / 3 and column i % 3: for i = 5, y and height must match frame 3 and x
    // and width must match frame 2.
    const VRN::AnimationFrame& rowStart = style->frames[i / 3 * 3];
    const VRN::AnimationFrame& columnTop = style->frames[i % 3];
    EXPECT_EQ(style->frames[0].texture, piece.texture) << i;
    EXPECT_EQ(255, piece.alpha) << i;
    EXPECT_EQ(rowStart.y, piece.y) << i;
    EXPECT_EQ(rowStart.height, piece.height) << i;
    EXPECT_EQ(columnTop.x, piece.x) << i;
    EXPECT_EQ(columnTop.width, piece.width) << i;
    if (i % 3 > 0) {
      // Each piece starts where its left neighbour ends, so a row has no gap or overlap; the same
      // holds for the piece above, below.
      EXPECT_EQ(style->frames[i - 1].x + style->frames[i - 1].width, piece.x) << i;
    }
    if (i >= 3) {
      EXPECT_EQ(style->frames[i - 3].y + style->frames[i - 3].height, piece.y) << i;
    }
    // The top row's widths and the left column's heights are summed, and after the loop they must
    // equal the texture's size with frame 0 at the origin.
    if (i < 3) width += piece.width;
    if (i % 3 == 0) height += piece.height;
  }
  EXPECT_EQ(0, style->frames[0].x);
  EXPECT_EQ(0, style->frames[0].y);
  EXPECT_EQ(texture->width, width);
  EXPECT_EQ(texture->height, height);
  // Opaque in the middle, where the tree page does not cover it everywhere.
  const VRN::AnimationFrame& centre = style->frames[4];
  // Pixels are stored row by row, and the top byte of the 32-bit value must be 0xFF at the centre
  // piece's first pixel.
  EXPECT_EQ(0xFFu, texture->pixels[centre.y * texture->width + centre.x] >> 24);
}

TEST(SampleSkin, LooseListLoadsTheNinePieceTreeStyle) {
  std::unique_ptr<VRN::ResourceManager> manager = VRN::ResourceManager::Create();
  // Here the list is given as a file name with a size of 0; the pack test below passes the loaded
  // bytes and their length instead.
  ASSERT_EQ(1, manager->LoadResourceList(SkinFile("Index.xml").c_str(), 0, nullptr, 0));
  ASSERT_EQ(1, manager->LoadResourcesData());
  ExpectNinePieceStyle(*manager);
}

TEST(SampleSkin, PackBuiltFromTheListIsReadByThePanelAndByUnzip) {
  TempDir dir;
  const std::string pack = dir.File("GameList.skin");
  std::unique_ptr<VRN::ResourceManager> builder = VRN::ResourceManager::Create();
  // The pack is built from the files the list names, protected with kPassword, which every later
  // read of it must give.
  ASSERT_EQ(1, builder->BuildPackFromList(pack.c_str(), kPassword, SkinFile("Index.xml").c_str()));

  VRN::PackArchivePtr archive(VRN::CreatePackArchive());
  ASSERT_EQ(1, archive->Open(pack.c_str(), kPassword, VRN::PACK_READ));
  for (const char* name : kSkinFiles) {
    const std::string expected = ReadFileBytes(SkinFile(name));
    ASSERT_FALSE(expected.empty()) << name;
    std::string read(expected.size(), '\0');
    // The buffer holds exactly the expected byte count, so Read must return that count and fill it
    // fully.
    EXPECT_EQ(expected.size(), archive->Read(name, &read[0], read.size())) << name;
    EXPECT_TRUE(read == expected) << name;
  }
  archive->Close();

  EXPECT_EQ(0, RunHostTool(dir.Path(), "unzip", std::string("-q -t -P ") + kPassword + " GameList.skin"));
  // A wrong password must make unzip's integrity test fail, showing the password is really
  // checked.
  EXPECT_NE(0, RunHostTool(dir.Path(), "unzip", "-q -t -P wrongpassword GameList.skin"));
  ASSERT_EQ(0, RunHostTool(dir.Path(), "unzip", std::string("-q -P ") + kPassword + " GameList.skin -d out"));
  for (const char* name : kSkinFiles) {
    EXPECT_TRUE(ReadFileBytes(dir.File(std::string("out\\") + name)) == ReadFileBytes(SkinFile(name))) << name;
  }

  // As the panel loads it: the list read from the attached pack, its
  // textures and animations found in the pack by their bare names.
  ASSERT_EQ(1, VRN::SetWorkDir(dir.MakeDir("lobby").c_str()));
  // The work folder is a new, empty one, so Index.xml and everything it lists can come only from
  // the attached pack.
  ASSERT_EQ(1, VRN::AttachPack(pack.c_str(), kPassword));
  unsigned long size = 0;
  void* list = VRN::LoadFile("Index.xml", &size);
  ASSERT_NE(nullptr, list);
  std::unique_ptr<VRN::ResourceManager> manager = VRN::ResourceManager::Create();
  EXPECT_EQ(1, manager->LoadResourceList(list, size, kPassword, 0));
  VRN::FreeFileData(list);
  EXPECT_EQ(1, manager->LoadResourcesData());
  // The pack is detached only after LoadResourcesData, which fetches the textures and animations
  // through it.
  VRN::DetachPack(pack.c_str());
  ExpectNinePieceStyle(*manager);
  // The manager goes first, then every pack and the work folder are cleared, so no process-wide
  // state reaches later tests.
  manager.reset();
  VRN::DetachAllPacks();
  VRN::SetWorkDir("");
}

}  // namespace
