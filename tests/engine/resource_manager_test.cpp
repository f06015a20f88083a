/*
 * Tests ResourceManager together with its name helpers: qualifying names into name spaces,
 * registering entries from XML resource lists, refusing and logging bad entries, and building the
 * object for each type. Lists are loaded either LAZY, with objects built on first lookup, or
 * DEFERRED, with objects built by LoadResourcesData, whose progress reaches a ProgressWindow as
 * posted messages. Each fixture test gets its own manager, a temporary work directory and a fresh
 * captured log, and many expectations compare the exact log lines. BuildPackFromList and the
 * process-wide manager close the file.
 */
#include "engine/resource_manager.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "deep_xml.h"
#include "engine/file_lookup.h"
#include "engine/pack_archive.h"
#include "engine/paths.h"
#include "engine/resource_names.h"
#include "engine/textures.h"
#include "resource_fixtures.h"
#include "temp_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;
using Lines = std::vector<std::string>;

// The last argument of LoadResourceList and AddResource: LAZY entries are built on their first
// lookup, while DEFERRED entries stay registered but empty until LoadResourcesData runs.
constexpr int LAZY = 1;
constexpr int DEFERRED = 0;

// Logged once for each list entry that lacks a file name or a resource name.
const char kInvalidEntry[] = "加载资源信息时遇到无效文件名或无效资源名!";
// Logged right after each illegal-character line.
const char kRemark[] = "Remark: Each identifier is a nonempty sequence of letters.";

// A 3 x 2 and a 1 x 1 image, told apart by their width.
std::string WideImage() { return PngRgba(SamplePicture()); }
// A 1 x 1 32-bit top-down TGA; its width of 1 tells it apart from WideImage's width of 3.
std::string SmallImage() { return Tga({1, 1, {1, 2, 3, 255}}, 32, true); }

// Two frames, both naming texture "Bg"; when parsed, the name is qualified into "_GLOBAL.Bg".
const char kScript[] =
    R"(<animation size="8, 8"><aniframe texture="Bg" rectangle="0, 0, 3, 2"/><aniframe texture="Bg"/></animation>)";

// Every test has its own manager, a working directory of its own and a
// fresh log.
class ResourceManagerTest : public ::testing::Test {
 protected:
  // Makes the temporary directory the work directory, so relative file names in lists held in
  // memory are found there.
  void SetUp() override {
    ASSERT_EQ(1, VRN::SetWorkDir(dir_.Path().c_str()));
    manager_ = VRN::ResourceManager::Create();
    ASSERT_NE(nullptr, manager_);
  }

  // The manager is destroyed first, then the packs a list attached are detached, then the work
  // directory is emptied.
  void TearDown() override {
    manager_.reset();
    VRN::DetachAllPacks();
    VRN::SetWorkDir("");
  }

  // Passes the XML text with its length; the tests that call LoadResourceList directly with a
  // length of 0 pass a file path instead.
  int LoadList(const std::string& xml, int lazy, const char* password = nullptr) {
    return manager_->LoadResourceList(xml.data(), xml.size(), password, lazy);
  }

  // The width of the texture a resource name finds, or 0.
  int TextureWidth(const char* name) {
    // Turns the object into a texture handle; GetTexture returns null for a handle with no
    // texture, which gives the 0 result.
    void* object = manager_->GetResourceObject(VRN::RES_TEXTURE, name);
    const VRN::Texture* texture = VRN::GetTexture(VRN::TextureHandleOf(object));
    return texture != nullptr ? texture->width : 0;
  }

  TempDir dir_;
  EngineLogCapture log_{"resource_manager_test"};
  std::unique_ptr<VRN::ResourceManager> manager_;
};

// ---- Names

TEST(ResourceNames, QualifyName) {
  // "_GLOBAL." is 8 characters, so 251 more make 259, the longest name accepted; one more
  // character is refused.
  const std::string longest(251, 'n');  // "_GLOBAL." and 251 characters make 259
  const struct {
    std::string name;
    int result;
    std::string qualified;
  } cases[] = {
      {"Bg", 1, "_GLOBAL.Bg"},
      {"Default.TreeStyle", 1, "Default.TreeStyle"},
      {"_GLOBAL.Bg", 1, "_GLOBAL.Bg"},
      {"a b(1)", 1, "_GLOBAL.a b(1)"},
      {"a.", 1, "a."},
      {"a.b.c", 0, ""},
      {".b", 0, ""},
      {"", 0, ""},
      {"背景", 0, ""},
      {"Skins\\Bg", 0, ""},
      {"a/b", 0, ""},
      {"a:b", 0, ""},
      {"a*", 0, ""},
      {longest, 1, "_GLOBAL." + longest},
      {longest + "n", 0, ""},
  };
  for (const auto& c : cases) {
    char out[VRN::PATH_BUFFER_SIZE] = "";
    EXPECT_EQ(c.result, VRN::QualifyName(out, c.name.c_str())) << c.name;
    // out is compared only for accepted names; for refused ones its content is not checked.
    if (c.result) {
      EXPECT_EQ(c.qualified, out) << c.name;
    }
  }
  char out[VRN::PATH_BUFFER_SIZE];
  EXPECT_EQ(0, VRN::QualifyName(out, nullptr));
}

TEST(ResourceNames, EightyFourCharactersAreAllowed) {
  std::string allowed;
  // Every non-zero byte value is tested; the dot, path separators, the colon, the asterisk and
  // every byte above 127 are missing from the allowed set.
  for (int c = 1; c < 256; ++c) {
    if (VRN::IsNameCharacter(static_cast<char>(c))) allowed += static_cast<char>(c);
  }
  EXPECT_EQ(
      " !#$%&()+,-0123456789;=@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{}~", allowed);
  EXPECT_FALSE(VRN::IsNameCharacter('\0'));
}

TEST(ResourceTypes, EnglishAndChineseNames) {
  const struct {
    int type;
    const char* english;
    const char* chinese;
  } cases[] = {{0, "unknown", "用户"}, {1, "texture", "纹理"}, {2, "animation", "动画"}, {3, "effect", "音效"},
               {4, "stream", "音频"},  {5, "invalid", "未知"}, {-1, "invalid", "未知"}};
  // Types 0 to 4 have names; 5 and -1 both fall back to "invalid" and "未知".
  for (const auto& c : cases) {
    EXPECT_STREQ(c.english, VRN::ResourceTypeName(c.type)) << c.type;
    EXPECT_STREQ(c.chinese, VRN::ResourceTypeNameCn(c.type)) << c.type;
  }
}

// ---- Registering

TEST_F(ResourceManagerTest, NamesWithoutNameSpaceAreGlobal) {
  dir_.Write("Bg.png", WideImage());
  for (int lazy : {LAZY, DEFERRED}) {
    // A new manager on each pass, so the second registration of "Bg" is not treated as a
    // duplicate.
    manager_ = VRN::ResourceManager::Create();
    ASSERT_EQ(1, LoadList(R"(<resources><texture filename="Bg.png" resname="Bg"/></resources>)", lazy));
    EXPECT_EQ(1, manager_->HasResource(VRN::RES_TEXTURE, "_GLOBAL.Bg")) << lazy;
    if (lazy == DEFERRED) {
      // In DEFERRED mode the entry is registered (HasResource returns 1), but GetResource gives
      // nothing until LoadResourcesData.
      EXPECT_EQ(nullptr, manager_->GetResource(VRN::RES_TEXTURE, "Bg")) << "waits for LoadResourcesData";
      ASSERT_EQ(1, manager_->LoadResourcesData());
    }
    EXPECT_EQ(3, TextureWidth("Bg")) << lazy;
    EXPECT_EQ(3, TextureWidth("_GLOBAL.Bg")) << lazy;
    // A different name space does not find the global entry.
    EXPECT_EQ(0, TextureWidth("Other.Bg")) << lazy;
  }
  EXPECT_EQ(Lines{}, log_.Lines());
}

// The last lookup of a type is kept; it answers exactly what the maps
// answer, whatever was looked up before.
TEST_F(ResourceManagerTest, LookupsDoNotDependOnTheLookupBefore) {
  dir_.Write("Bg.png", WideImage());
  dir_.Write("bg.tga", SmallImage());
  ASSERT_EQ(1, LoadList(R"(<resources><texture filename="Bg.png" resname="Bg"/></resources>)", LAZY));
  // Names are case-sensitive. The checks after a successful "Bg" lookup make sure the kept result
  // answers only for the exact qualified name that was looked up.
  EXPECT_EQ(0, TextureWidth("bg"));
  EXPECT_EQ(3, TextureWidth("Bg"));
  EXPECT_EQ(0, TextureWidth("bg")) << "after Bg";
  EXPECT_EQ(0, TextureWidth("_GLOBAL.BG")) << "after Bg";
  ASSERT_EQ(1, LoadList(R"(<resources><texture filename="bg.tga" resname="bg"/></resources>)", LAZY));
  EXPECT_EQ(3, TextureWidth("Bg"));
  EXPECT_EQ(1, TextureWidth("bg")) << "after Bg";
  EXPECT_EQ(3, TextureWidth("Bg")) << "after bg";
}

TEST_F(ResourceManagerTest, InvalidNamesFindNothing) {
  dir_.Write("Bg.png", WideImage());
  ASSERT_EQ(1, LoadList(R"(<resources><texture filename="Bg.png" resname="Bg"/></resources>)", LAZY));
  ASSERT_NE(nullptr, manager_->GetResource(VRN::RES_TEXTURE, "Bg"));
  // Two dots, a leading dot, non-ASCII text, an empty string and null are all refused without a
  // result.
  for (const char* name : {"a.b.c", ".b", "背景", "_GLOBAL.Bg.x", "", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(nullptr, manager_->GetResource(VRN::RES_TEXTURE, name)) << (name != nullptr ? name : "null");
  }
  // Only the texture map holds "Bg"; the other valid types and the out-of-range types give null.
  for (int type : {-1, 0, 2, 5}) EXPECT_EQ(nullptr, manager_->GetResource(type, "Bg")) << type;
}

TEST_F(ResourceManagerTest, SecondResourceOfTheSameNameIsLoggedAndSkipped) {
  dir_.Write("first.png", WideImage());
  dir_.Write("second.tga", SmallImage());
  // The second texture called Bg is logged and skipped; the animation of the same name is kept
  // because each type has its own names.
  ASSERT_EQ(1, LoadList(R"(<resources>
      <texture filename="first.png" resname="Bg"/>
      <texture filename="second.tga" resname="Bg"/>
      <animation filename="a.xml" resname="Bg"/>
    </resources>)",
                        DEFERRED));
  EXPECT_THAT(log_.Lines(), ElementsAre("资源管理器中存在相同名称的texture类型资源! Resname = \"_GLOBAL.Bg\", "
                                        "Filename = \"second.tga\""));
  EXPECT_EQ(1, manager_->HasResource(VRN::RES_ANIMATION, "_GLOBAL.Bg")) << "other types have names of their own";
  dir_.Write("a.xml", kScript);
  ASSERT_EQ(1, manager_->LoadResourcesData());
  // Width 3 shows that the first texture, from first.png, is the one kept.
  EXPECT_EQ(3, TextureWidth("Bg"));
}

TEST_F(ResourceManagerTest, SourcePathsFollowTheListsDirectoryOnlyForAListFile) {
  const std::string skinDir = dir_.MakeDir("Skins\\GameList");
  const std::string list = R"(<resources><texture filename="TreeView.png" resname="TreeView"/></resources>)";
  const std::string listPath = dir_.Write("Skins\\GameList\\Index.xml", list);
  dir_.Write("Skins\\GameList\\TreeView.png", WideImage());
  dir_.Write("TreeView.png", SmallImage());

  // With length 0 the argument is a file path, and each source path is joined to the list's own
  // directory.
  ASSERT_EQ(1, manager_->LoadResourceList(listPath.c_str(), 0, nullptr, LAZY));
  VRN::ResourceSource* fromFile = manager_->GetResource(VRN::RES_TEXTURE, "TreeView");
  ASSERT_NE(nullptr, fromFile);
  EXPECT_EQ(skinDir + "\\TreeView.png", fromFile->path);
  EXPECT_EQ(3, TextureWidth("TreeView"));

  manager_ = VRN::ResourceManager::Create();
  ASSERT_EQ(1, LoadList(list, LAZY));
  VRN::ResourceSource* fromMemory = manager_->GetResource(VRN::RES_TEXTURE, "TreeView");
  ASSERT_NE(nullptr, fromMemory);
  // From memory the file name is kept as written, so the load resolves it against the work
  // directory and finds the 1-pixel image.
  EXPECT_STREQ("TreeView.png", fromMemory->path);
  EXPECT_EQ(1, TextureWidth("TreeView")) << "found in the working directory";
}

TEST_F(ResourceManagerTest, PacksAreAttachedBeforeAnyResourceIsRegistered) {
  VRN::PackArchivePtr pack(VRN::CreatePackArchive());
  ASSERT_EQ(1, pack->Open(dir_.File("extra.pak").c_str(), "secret", VRN::PACK_CREATE));
  const std::string image = WideImage();
  ASSERT_EQ(1, pack->AddData("Packed.png", image.data(), image.size()));
  ASSERT_EQ(1, pack->Close());

  // Packets are read before any other entry, so Packed.png can be found inside extra.pak. The
  // list's password "secret" is used to open the pack.
  ASSERT_EQ(1, LoadList(R"(<resources name="Extra">
      <texture filename="Packed.png" resname="Packed"/>
      <texture filename="NoName.png"/>
      <packet filename="extra.pak" resname="not used"/>
      <packet resname="no file"/>
      <packet filename="missing.pak"/>
    </resources>)",
                        DEFERRED, "secret"));
  // The packets' lines come before the texture's.
  EXPECT_THAT(log_.Lines(), ElementsAre(kInvalidEntry, "Can't attach pack from 'missing.pak'!", kInvalidEntry));
  ASSERT_EQ(1, manager_->LoadResourcesData());
  EXPECT_EQ(3, TextureWidth("Extra.Packed"));
}

TEST_F(ResourceManagerTest, MissingFileOrNameEndsOnlyItsKind) {
  // An empty resname, a missing filename and an empty filename.
  const char* const kBroken[] = {R"(filename="b.bin" resname="")", R"(resname="B")", R"(filename="" resname="B")"};
  for (const char* broken : kBroken) {
    manager_ = VRN::ResourceManager::Create();
    ASSERT_EQ(1, LoadList(std::string(R"(<resources name="Skin">
        <resource filename="a.bin" resname="A"/>
        <resource )") + broken + R"(/>
        <resource filename="c.bin" resname="C"/>
        <effect filename="d.wav" resname="D"/>
      </resources>
      <resources><resource filename="e.bin" resname="E"/></resources>)",
                          LAZY))
        << broken;
    EXPECT_EQ(1, manager_->HasResource(VRN::RES_UNKNOWN, "Skin.A")) << broken;
    // C follows the broken entry of the same element kind and is lost, while the effect D and the
    // second block's E are still registered.
    EXPECT_EQ(0, manager_->HasResource(VRN::RES_UNKNOWN, "Skin.C")) << broken;
    EXPECT_EQ(1, manager_->HasResource(VRN::RES_EFFECT, "Skin.D")) << broken;
    EXPECT_EQ(1, manager_->HasResource(VRN::RES_UNKNOWN, "_GLOBAL.E")) << broken;
  }
  // One invalid-entry line for each of the three broken variants.
  EXPECT_EQ(Lines(3, kInvalidEntry), log_.Lines());
}

TEST_F(ResourceManagerTest, IllegalCharactersStopTheList) {
  // A name space containing a dot is refused, the call returns 0 and nothing under it is
  // registered.
  EXPECT_EQ(0, LoadList(R"(<resources name="Skin.Main"><resource filename="a.bin" resname="A"/></resources>)", LAZY));
  EXPECT_EQ(0, manager_->HasResource(VRN::RES_UNKNOWN, "Skin.Main.A"));
  // An illegal resname stops the whole list: A was registered before it, but C and the effect D
  // never are.
  EXPECT_EQ(0, LoadList(R"(<resources name="Skin">
      <resource filename="a.bin" resname="A"/>
      <resource filename="b.bin" resname="背景"/>
      <resource filename="c.bin" resname="C"/>
      <effect filename="d.wav" resname="D"/>
    </resources>)",
                        LAZY));
  EXPECT_EQ(1, manager_->HasResource(VRN::RES_UNKNOWN, "Skin.A")) << "registered before the failure";
  EXPECT_EQ(0, manager_->HasResource(VRN::RES_UNKNOWN, "Skin.C"));
  EXPECT_EQ(0, manager_->HasResource(VRN::RES_EFFECT, "Skin.D"));
  EXPECT_THAT(log_.Lines(),
              ElementsAre("Resources in the name contains illegal characters! Resource Name Space = \"Skin.Main\"",
                          kRemark,
                          "Resources in the name contains illegal characters! Resname = \"背景\", Filename = \"b.bin\"",
                          kRemark));
}

TEST_F(ResourceManagerTest, SourcePathsThatDoNotFitAreRefused) {
  auto list = [](const std::string& file, const char* resname) {
    return R"(<resources><resource filename=")" + file + R"(" resname=")" + resname + R"("/></resources>)";
  };
  // 260 characters is over the limit on its own.
  const std::string tooLong(260, 'f');
  const std::string name(250, 'f');
  const std::string listPath = dir_.Write("list.xml", list(name, "Long"));
  EXPECT_EQ(0, LoadList(list(tooLong, "Long"), LAZY));
  // The 250-character name fits alone, but joined to the list's directory it does not; the second
  // log line shows the joined path.
  EXPECT_EQ(0, manager_->LoadResourceList(listPath.c_str(), 0, nullptr, LAZY)) << "directory and name make too much";
  EXPECT_EQ(1, LoadList(list(name, "Fits"), LAZY));
  EXPECT_EQ(0, manager_->HasResource(VRN::RES_UNKNOWN, "_GLOBAL.Long"));
  EXPECT_EQ(1, manager_->HasResource(VRN::RES_UNKNOWN, "_GLOBAL.Fits"));
  EXPECT_THAT(log_.Lines(),
              ElementsAre("资源管理器构建源信息失败! Resname = \"_GLOBAL.Long\", Filename = \"" + tooLong + "\"",
                          "资源管理器构建源信息失败! Resname = \"_GLOBAL.Long\", Filename = \"" + dir_.Path() + "\\" +
                              name + "\""));
}

TEST_F(ResourceManagerTest, ListsThatCannotBeReadAreLogged) {
  const std::string missing = dir_.File("missing.xml");
  // Three failures: malformed XML, a missing file, and a root element other than "resources". The
  // first two each log a reason line and a FILENAME line; the last logs one line, so 5 lines in
  // all.
  EXPECT_EQ(0, LoadList("<resources><texture></resources>", LAZY));
  EXPECT_EQ(0, manager_->LoadResourceList(missing.c_str(), 0, nullptr, LAZY));
  EXPECT_EQ(0, LoadList("<resource><texture filename=\"a.png\" resname=\"A\"/></resource>", LAZY));
  const Lines lines = log_.Lines();
  ASSERT_EQ(5u, lines.size());
  EXPECT_THAT(lines[0], StartsWith("Can't load resource list! #"));
  EXPECT_EQ("FILENAME: MEMORY", lines[1]);
  EXPECT_EQ("Can't load resource list! #cannot open file " + missing + ".", lines[2]);
  EXPECT_EQ("FILENAME: " + missing, lines[3]);
  EXPECT_EQ("XML Loading document parser failure![resources note error]", lines[4]);
}

TEST_F(ResourceManagerTest, ListNestedTooDeeplyIsRefused) {
  // The list is wrapped in deep nesting; the parser refuses it and logs two lines.
  EXPECT_EQ(0, LoadList(DeeplyNestedXml("<resources><texture filename=\"a.png\" resname=\"A\"/>"),
                        LAZY));
  EXPECT_EQ(0, manager_->HasResource(VRN::RES_TEXTURE, "_GLOBAL.A"));
  const Lines lines = log_.Lines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_THAT(lines[0], StartsWith("Can't load resource list! #elements nest too deeply"));
}

// ---- Objects by type

TEST_F(ResourceManagerTest, RawBytesAreKeptAndNotReadAgain) {
  // The content contains a NUL byte, so the string is built with an explicit length of 5.
  dir_.Write("data.bin", std::string("ab\0cd", 5));
  ASSERT_EQ(1, LoadList(R"(<resources><resource filename="data.bin" resname="Data"/></resources>)", DEFERRED));
  VRN::ResourceSource* record = manager_->GetResource(VRN::RES_UNKNOWN, "Data");
  ASSERT_NE(nullptr, record);
  // Even with DEFERRED, the raw-bytes record already holds the whole file, embedded NUL included,
  // and its path reads MEMORY_RESOURCE.
  EXPECT_EQ(std::string("ab\0cd", 5), std::string(static_cast<const char*>(record->object), record->size));
  EXPECT_STREQ(VRN::MEMORY_RESOURCE, record->path);
}

TEST_F(ResourceManagerTest, AnimationsComeFromScriptsOnly) {
  dir_.Write("Bg.png", WideImage());
  dir_.Write("Frame.xml", kScript);
  // A file that is not an XML script, and an empty script; both must fail as animations and be
  // logged.
  dir_.Write("Packed.ani", std::string("\x89" "ANI\1\0\0\0", 8));
  dir_.Write("Empty.xml", "");
  ASSERT_EQ(1, LoadList(R"(<resources name="Default">
      <animation filename="Frame.xml" resname="Frame"/>
      <animation filename="Packed.ani" resname="Packed"/>
      <animation filename="Empty.xml" resname="Empty"/>
      <effect filename="Click.wav" resname="Click"/>
      <stream filename="Music.ogg" resname="Music"/>
    </resources>)",
                        LAZY));
  VRN::Animation* animation = manager_->GetAnimation("Default.Frame");
  ASSERT_NE(nullptr, animation);
  ASSERT_EQ(2u, animation->frames.size());
  EXPECT_EQ("_GLOBAL.Bg", animation->frames[0].texture);
  // Once parsed, the animation's source path reads MEMORY_RESOURCE.
  EXPECT_STREQ(VRN::MEMORY_RESOURCE, manager_->GetResource(VRN::RES_ANIMATION, "Default.Frame")->path);

  EXPECT_EQ(nullptr, manager_->GetAnimation("Default.Packed"));
  EXPECT_EQ(nullptr, manager_->GetAnimation("Default.Empty"));
  // Sound is off in this test program, so effects and streams give null without a log line.
  EXPECT_EQ(nullptr, manager_->GetResource(VRN::RES_EFFECT, "Default.Click")) << "sound is off";
  EXPECT_EQ(nullptr, manager_->GetResource(VRN::RES_STREAM, "Default.Music")) << "sound is off";
  EXPECT_THAT(log_.Lines(),
              ElementsAre("加载动画 Default.Packed 时动画数据异常!", "加载动画 Default.Empty 时动画数据异常!"));
}

TEST_F(ResourceManagerTest, DestroyingTheManagerReleasesItsTextures) {
  dir_.Write("Bg.png", WideImage());
  ASSERT_EQ(1, LoadList(R"(<resources><texture filename="Bg.png" resname="Bg"/></resources>)", LAZY));
  // The handle stays valid while the manager lives; destroying the manager must release the
  // texture.
  const unsigned handle = VRN::TextureHandleOf(manager_->GetResourceObject(VRN::RES_TEXTURE, "Bg"));
  ASSERT_NE(nullptr, VRN::GetTexture(handle));
  manager_.reset();
  EXPECT_EQ(nullptr, VRN::GetTexture(handle));
}

// ---- AddResource

std::unique_ptr<VRN::ResourceSource> Source(const char* path) {
  // The path is copied with strcpy; callers pass short literals only.
  auto source = std::make_unique<VRN::ResourceSource>();
  std::strcpy(source->path, path);
  return source;
}

TEST_F(ResourceManagerTest, AddResourceRefusesDuplicatesAndUnknownTypes) {
  dir_.Write("Bg.png", WideImage());
  // A duplicate is refused whatever its lazy flag; type 7 and a null source are refused as well.
  // Only the duplicate texture and the bad type produce log lines.
  EXPECT_EQ(1, manager_->AddResource(VRN::RES_TEXTURE, "_GLOBAL.Bg", Source("Bg.png"), LAZY));
  EXPECT_EQ(0, manager_->AddResource(VRN::RES_TEXTURE, "_GLOBAL.Bg", Source("Bg.png"), DEFERRED));
  EXPECT_EQ(0, manager_->AddResource(7, "_GLOBAL.X", Source("x.png"), LAZY));
  EXPECT_EQ(0, manager_->AddResource(VRN::RES_TEXTURE, "_GLOBAL.Y", nullptr, LAZY));
  EXPECT_EQ(1, manager_->AddResource(VRN::RES_ANIMATION, "_GLOBAL.A", Source("a.xml"), DEFERRED));
  EXPECT_EQ(0, manager_->AddResource(VRN::RES_ANIMATION, "_GLOBAL.A", Source("a.xml"), DEFERRED))
      << "already waiting";
  EXPECT_THAT(log_.Lines(), ElementsAre("添加资源错误, 资源管理器中已存在名称为 _GLOBAL.Bg 的纹理资源!",
                                        "Resource type error! -> {_GLOBAL.X}{x.png}"));
}

// ---- LoadResourcesData

using Notes = ProgressWindow::Notes;

// Without entries, the start note (0,0) and the done note (2,0) are still posted. Message WM_USER
// itself, and the call with no window, post nothing.
TEST_F(ResourceManagerTest, PreloadWithoutEntriesPostsStartAndDone) {
  ProgressWindow window;
  ASSERT_NE(nullptr, window.Handle());
  EXPECT_EQ(1, manager_->LoadResourcesData(window.Handle(), ProgressWindow::kMessage));
  EXPECT_EQ((Notes{{0, 0}, {2, 0}}), window.Received());
  EXPECT_EQ(1, manager_->LoadResourcesData(window.Handle(), WM_USER));
  EXPECT_EQ((Notes{{0, 0}, {2, 0}}), window.Received()) << "message 0x0400 posts nothing";
  EXPECT_EQ(1, manager_->LoadResourcesData());
}

TEST_F(ResourceManagerTest, PreloadReportsEachItemUnlessAMessageIsWaiting) {
  dir_.Write("Bg.png", WideImage());
  dir_.Write("Frame.xml", kScript);
  ASSERT_EQ(1, LoadList(R"(<resources>
      <animation filename="Frame.xml" resname="Frame"/>
      <texture filename="Bg.png" resname="Bg"/>
    </resources>)",
                        DEFERRED));
  ProgressWindow window;
  ASSERT_EQ(1, manager_->LoadResourcesData(window.Handle(), ProgressWindow::kMessage));
  // The start message is still waiting after the first item, so it is
  // dispatched then; the second item posts its progress: index 1 of 2.
  EXPECT_EQ((Notes{{0, 0}, {1, MAKELPARAM(2, 1)}, {2, 0}}), window.Received());
  EXPECT_EQ(3, TextureWidth("Bg"));
  EXPECT_NE(nullptr, manager_->GetAnimation("Frame"));
  EXPECT_EQ(Lines{}, log_.Lines());
}

// A.png is missing, so the first item fails: the call returns 0, posts (3,0) after the start note,
// and removes the failed entry together with every entry still waiting after it.
TEST_F(ResourceManagerTest, FailedPreloadDestroysWhatWasStillWaiting) {
  dir_.Write("Bg.png", WideImage());
  dir_.Write("Frame.xml", kScript);
  ASSERT_EQ(1, LoadList(R"(<resources>
      <texture filename="A.png" resname="A"/>
      <texture filename="Bg.png" resname="Bg"/>
      <animation filename="Frame.xml" resname="Frame"/>
    </resources>)",
                        DEFERRED));
  ProgressWindow window;
  EXPECT_EQ(0, manager_->LoadResourcesData(window.Handle(), ProgressWindow::kMessage));
  EXPECT_EQ((Notes{{0, 0}, {3, 0}}), window.Received());
  for (auto [type, name] : {std::pair{VRN::RES_TEXTURE, "_GLOBAL.A"}, std::pair{VRN::RES_TEXTURE, "_GLOBAL.Bg"},
                            std::pair{VRN::RES_ANIMATION, "_GLOBAL.Frame"}}) {
    EXPECT_EQ(0, manager_->HasResource(type, name)) << name;
  }
  // A second call finds nothing left waiting and succeeds.
  EXPECT_EQ(1, manager_->LoadResourcesData()) << "nothing is left waiting";
}

// The waiting message is handled without the manager's lock: another
// thread may use the manager meanwhile, and so may the handler itself.
TEST_F(ResourceManagerTest, MessageHandledDuringPreloadMayUseTheManager) {
  dir_.Write("Bg.png", WideImage());
  dir_.Write("Small.tga", SmallImage());
  ASSERT_EQ(1, LoadList(R"(<resources>
      <texture filename="Bg.png" resname="Bg"/>
      <texture filename="Small.tga" resname="Small"/>
    </resources>)",
                        DEFERRED));
  // A plain pointer for the other thread, since manager_ belongs to the fixture.
  VRN::ResourceManager* manager = manager_.get();
  std::future<bool> otherThread;
  bool otherThreadInTime = false;
  int widthInHandler = 0;
  // Runs during the load when the poke is dispatched. It reads the first item and starts a thread
  // that uses the manager, waiting up to 10 seconds; if the manager's lock were held during
  // dispatch, that thread would block and otherThreadInTime would be false.
  ProgressWindow window([&] {
    widthInHandler = TextureWidth("Bg");  // the first item, loaded
    otherThread = std::async(std::launch::async, [manager] {
      return manager->GetResource(VRN::RES_TEXTURE, "Bg") != nullptr &&
             manager->HasResource(VRN::RES_TEXTURE, "_GLOBAL.Small") == 1;
    });
    otherThreadInTime = otherThread.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  });
  // Posted before the load, so the poke is already queued when the first item finishes.
  ASSERT_TRUE(PostMessageA(window.Handle(), ProgressWindow::kPoke, 0, 0));
  ASSERT_EQ(1, manager_->LoadResourcesData(window.Handle(), ProgressWindow::kMessage));
  EXPECT_TRUE(otherThreadInTime);
  ASSERT_TRUE(otherThread.valid());
  EXPECT_TRUE(otherThread.get());
  EXPECT_EQ(3, widthInHandler);
  // The poke went first; the start message waited until after the second item.
  EXPECT_EQ((Notes{{0, 0}, {2, 0}}), window.Received());
  EXPECT_EQ(1, TextureWidth("Small"));
  EXPECT_EQ(Lines{}, log_.Lines());
}

// ---- BuildPackFromList

TEST_F(ResourceManagerTest, BuildPackFromListTakesTheListAndEveryFileItNames) {
  // The list names a packet, an entry without a file, a missing file, a file in a subdirectory
  // and, in a second block, Bg.png again.
  dir_.Write("Skin\\Index.xml", R"(<resources name="Skin">
      <packet filename="other.pak"/>
      <texture filename="Bg.png" resname="Bg"/>
      <texture resname="NoFile"/>
      <texture filename="Missing.png" resname="Missing"/>
      <animation filename="Anim\Frame.xml" resname="Frame"/>
    </resources>
    <resources><resource filename="Bg.png" resname="Again"/></resources>)");
  dir_.Write("Skin\\Bg.png", WideImage());
  dir_.Write("Skin\\Anim\\Frame.xml", kScript);
  const std::string packPath = dir_.File("Skin.pak");
  // Succeeds although Missing.png is absent; only the entry without a file is logged.
  ASSERT_EQ(1, manager_->BuildPackFromList(packPath.c_str(), "pw", dir_.File("Skin\\Index.xml").c_str()));
  EXPECT_THAT(log_.Lines(), ElementsAre("XML Loading resinfo error![FileName == NULL]"));

  VRN::PackArchivePtr pack(VRN::CreatePackArchive());
  ASSERT_EQ(1, pack->Open(packPath.c_str(), "pw", VRN::PACK_READ));
  // Files are stored under their names relative to the list's directory, the list itself included.
  for (const char* name : {"Index.xml", "Bg.png", "Anim\\Frame.xml"}) {
    const std::string expected = ReadFileBytes(dir_.File(std::string("Skin\\") + name));
    std::string read(expected.size(), '\0');
    EXPECT_EQ(expected.size(), pack->Read(name, &read[0], read.size())) << name;
    EXPECT_TRUE(read == expected) << name;
  }
  // Missing files and packets are not added.
  EXPECT_EQ(0, pack->Exists("Missing.png"));
  EXPECT_EQ(0, pack->Exists("other.pak"));
}

TEST_F(ResourceManagerTest, BuildPackFromListFailures) {
  const std::string missing = dir_.File("missing.xml");
  const std::string list = dir_.Write("Index.xml", "<resources/>");
  const std::string badPack = dir_.File("no\\such\\dir\\Skin.pak");
  // A list that cannot be read, then a pack that cannot be created in a missing directory; both
  // return 0 and are logged.
  EXPECT_EQ(0, manager_->BuildPackFromList(dir_.File("a.pak").c_str(), "pw", missing.c_str()));
  EXPECT_EQ(0, manager_->BuildPackFromList(badPack.c_str(), "pw", list.c_str()));
  EXPECT_THAT(log_.Lines(), ElementsAre("Can't load resource list! #cannot open file " + missing + ".",
                                        "FILENAME: " + missing + ".", "Can't create pack parser! '" + badPack + "'"));
}

// ---- The process's manager

// The process's manager can be released once; this must stay the only test
// of this program that uses it.
TEST(ProcessResourceManager, GivesNothingOnceReleased) {
  // The same pointer comes back on each call; once released, the process manager returns null and
  // is not created again.
  VRN::ResourceManager* manager = VRN::GetResourceManager();
  ASSERT_NE(nullptr, manager);
  EXPECT_EQ(manager, VRN::GetResourceManager());
  VRN::ReleaseResourceManager();
  EXPECT_EQ(nullptr, VRN::GetResourceManager());
  EXPECT_EQ(nullptr, VRN::GetResourceManager());
}

}  // namespace
