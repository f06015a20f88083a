/*
 * Tests how AreaConfig reads an area id from the root element of an XML file and how it builds
 * per-area file paths under the current work directory. Each test calls VRN::SetupModule(nullptr)
 * first and VRN::SetWorkDir(nullptr) last, so a work directory one test sets does not carry into
 * the next. Primed loads a known id before the case under test runs, so a failed load shows up as
 * the earlier value being kept.
 */
#include "shell/area_config.h"

#include <gtest/gtest.h>

#include "deep_xml.h"
#include "engine/paths.h"
#include "temp_dir.h"

namespace {

class AreaConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { VRN::SetupModule(nullptr); }
  void TearDown() override { VRN::SetWorkDir(nullptr); }

  // A config whose area id starts at `start` (loaded from a valid file).
  AreaConfig& Primed(int start) {
    // The seed file is rewritten on every call with the requested id, for example `<c
    // areaid="99"/>`.
    std::string seed = temp_.Write("seed.xml", "<c areaid=\"" + std::to_string(start) + "\"/>");
    EXPECT_EQ(1, config_.Load(seed.c_str()));
    EXPECT_EQ(start, config_.AreaId());
    return config_;
  }

  TempDir temp_;
  AreaConfig config_;
};

struct LoadCase {
  const char* name;
  const char* xml;  // null: no file at all
  int result;
  // The id expected after the load, given that Primed set it to 99 beforehand.
  int areaId;  // starting from 99
};

// A successful load always replaces the id, even with 0 when neither attribute is present, and
// areaid wins over area. Values are read with atoi, so "42abc" gives 42. A failed load leaves 99
// in place.
const LoadCase kLoadCases[] = {
    {"areaid over area", "<AppConfig areaid=\"12\" area=\"7\"/>", 1, 12},
    {"only area", "<Config area=\"7\"/>", 1, 7},
    {"neither", "<Config other=\"3\"/>", 1, 0},
    {"atoi reading", "<?xml version=\"1.0\" encoding=\"gb2312\"?><c areaid=\"42abc\"/>", 1, 42},
    {"no number", "<c areaid=\"abc\"/>", 1, 0},
    {"root with children", "<App areaid=\"5\"><Area id=\"9\"/></App>", 1, 5},
    {"missing file", nullptr, 0, 99},
    {"malformed", "<AppConfig areaid=\"12\">", 0, 99},
    {"no root element", "<?xml version=\"1.0\"?><!-- nothing -->", 0, 99},
    {"empty file", "", 0, 99},
};

TEST_F(AreaConfigTest, LoadTable) {
  for (const LoadCase& c : kLoadCases) {
    // The config is primed again for each row, so every case starts from 99 whatever the row
    // before it did.
    AreaConfig& config = Primed(99);
    std::string path = temp_.File("AppConfig.xml");
    // The file is deleted first so that the "missing file" row really has no file to open.
    DeleteFileA(path.c_str());
    if (c.xml != nullptr) temp_.Write("AppConfig.xml", c.xml);
    EXPECT_EQ(c.result, config.Load(path.c_str())) << c.name;
    EXPECT_EQ(c.areaId, config.AreaId()) << c.name;
  }
}

TEST_F(AreaConfigTest, DeeplyNestedFileIsRefused) {
  AreaConfig& config = Primed(99);
  // A file that is too deeply nested is refused in the same way as a malformed one: Load returns 0
  // and the id stays 99.
  std::string path = temp_.Write("AppConfig.xml", DeeplyNestedXml("<c areaid=\"12\">"));
  EXPECT_EQ(0, config.Load(path.c_str()));
  EXPECT_EQ(99, config.AreaId());
}

TEST_F(AreaConfigTest, NothingLoadedMeansAreaZero) {
  AreaConfig fresh;
  // A config that was never loaded still gives area 0 after a failed load, so its paths fall under
  // Area\0.
  EXPECT_EQ(0, fresh.Load(temp_.File("AppConfig.xml").c_str()));
  ASSERT_EQ(1, VRN::SetWorkDir(temp_.Path().c_str()));
  EXPECT_EQ(temp_.Path() + "\\Area\\0\\Icon\\web.bmp", fresh.AreaFilePath("Icon\\web.bmp"));
}

TEST_F(AreaConfigTest, AreaFilePathFollowsTheWorkDir) {
  AreaConfig& config = Primed(5);
  std::string before = config.AreaFilePath("F");
  // Before any SetWorkDir call, the path is built from the module's directory.
  EXPECT_EQ(std::string(VRN::GetModuleDir()) + "\\Area\\5\\F", before);

  std::string lobby = temp_.MakeDir("Lobby");
  ASSERT_EQ(1, VRN::SetWorkDir(lobby.c_str()));
  EXPECT_EQ(lobby + "\\Area\\5\\F", config.AreaFilePath("F"));
  // The path is worked out again on each call from the current work directory, not stored when the
  // config loads.
  EXPECT_NE(before, config.AreaFilePath("F"));
}

TEST_F(AreaConfigTest, InstanceIsOnePerProcess) {
  EXPECT_EQ(&AreaConfig::Instance(), &AreaConfig::Instance());
}

}  // namespace
