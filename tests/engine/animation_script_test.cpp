/*
 * Tests VRN::LoadAnimationScript, which turns an animation XML script into an Animation holding an
 * overall size, a clip and a list of frames. The script comes either as text in memory or, when
 * the size argument is 0, as a file path. The fixture loads through one shared XmlParser and
 * captures the engine log, so each test checks both the parsed fields and exactly which lines were
 * logged. Table-driven tests wrap one set of attributes in a single-frame script and compare the
 * frame field by field.
 */
#include "engine/animation_script.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "deep_xml.h"
#include "engine/xml_parser.h"
#include "resource_fixtures.h"
#include "temp_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;
using Lines = std::vector<std::string>;

class AnimationScriptTest : public ::testing::Test {
 protected:
  // Loads from memory under the resource name Default.Anim; the parse-failure log names MEMORY as
  // the source for this path.
  std::unique_ptr<VRN::Animation> Load(const std::string& script) {
    return VRN::LoadAnimationScript(&parser_, "Default.Anim", script.data(), script.size());
  }

  // The one frame of a script whose only aniframe has these attributes.
  VRN::AnimationFrame Frame(const std::string& attributes) {
    // EXPECT rather than ASSERT, so that a failing case reports its attributes and the loop goes
    // on; the default-constructed frame returned then makes the caller's checks fail instead of
    // crashing.
    std::unique_ptr<VRN::Animation> animation = Load("<animation><aniframe " + attributes + "/></animation>");
    EXPECT_NE(nullptr, animation) << attributes;
    EXPECT_EQ(1u, animation != nullptr ? animation->frames.size() : 0) << attributes;
    return animation != nullptr && !animation->frames.empty() ? animation->frames[0] : VRN::AnimationFrame{};
  }

  // Captures what the engine logs during the test; several tests compare its lines to an exact
  // list.
  EngineLogCapture log_{"animation_script_test"};
  VRN::XmlParser parser_;
};

// The delay is taken from delaytime whatever the attribute order; an empty delaytime counts as
// absent, so waittime is used; a unit suffix is ignored, so "25ms" gives 25; no attribute at all
// gives 0.
TEST_F(AnimationScriptTest, DelayPrefersDelaytimeOverWaittime) {
  const struct {
    const char* attributes;
    int delay;
  } cases[] = {
      {R"(waittime="70")", 70},
      {R"(delaytime="40" waittime="70")", 40},
      {R"(waittime="70" delaytime="40")", 40},
      {R"(delaytime="" waittime="70")", 70},
      {R"(delaytime="25ms")", 25},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.delay, Frame(c.attributes).delay) << c.attributes;
  // None of these cases is worth a warning.
  EXPECT_EQ(Lines{}, log_.Lines());
}

// A name without a dot gets the _GLOBAL. prefix; texture wins over texresname unless it is empty;
// a qualified name must be exactly two parts, so "a.b.c", ".b" and a non-ASCII name all leave the
// texture empty. Effects follow the same prefix rule.
TEST_F(AnimationScriptTest, TextureAndEffectNamesAreQualified) {
  const struct {
    const char* attributes;
    const char* texture;
    const char* effect;
  } cases[] = {
      {R"(texture="" texresname="Bg")", "_GLOBAL.Bg", ""},
      {R"(texresname="Bg")", "_GLOBAL.Bg", ""},
      {R"(texture="Skin.Tex" texresname="Bg")", "Skin.Tex", ""},
      {R"(texture="a.b.c")", "", ""},
      {R"(texture=".b")", "", ""},
      {R"(texture="背景")", "", ""},
      {R"(effect="Click")", "", "_GLOBAL.Click"},
      {R"(effect="Sound.Click")", "", "Sound.Click"},
      {R"(effect="")", "", ""},
  };
  for (const auto& c : cases) {
    const VRN::AnimationFrame frame = Frame(c.attributes);
    EXPECT_EQ(c.texture, frame.texture) << c.attributes;
    EXPECT_EQ(c.effect, frame.effect) << c.attributes;
  }
}

// Values above 255 become 255 and negative ones 0; a missing alpha gives 0.
TEST_F(AnimationScriptTest, AlphaIsClampedToAByte) {
  const struct {
    const char* attributes;
    int alpha;
  } cases[] = {
      {R"(alpha="300")", 255}, {R"(alpha="-5")", 0}, {R"(alpha="128")", 128},
      {R"(alpha="255")", 255}, {R"(alpha="0")", 0},  {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.alpha, Frame(c.attributes).alpha) << c.attributes;
}

// Commas parse with or without blanks; a short list fills the leading fields and leaves the rest
// 0, so "1, 2" gives x 1, y 2 and width and height 0; rectangle wins over texrange unless empty; a
// "px" suffix is dropped.
TEST_F(AnimationScriptTest, NumberListsWithOrWithoutBlanks) {
  const struct {
    const char* attributes;
    std::vector<int> rectangle;  // x, y, width, height
    std::vector<int> offset;
  } cases[] = {
      {R"(rectangle="1,2,3,4")", {1, 2, 3, 4}, {0, 0}},
      {R"(rectangle="1, 2, 3, 4")", {1, 2, 3, 4}, {0, 0}},
      {R"(rectangle="1, 2" offset="-3,4")", {1, 2, 0, 0}, {-3, 4}},
      {R"(rectangle="1,2,3,4" texrange="9,9,9,9")", {1, 2, 3, 4}, {0, 0}},
      {R"(rectangle="" texrange="5, 6, 7, 8")", {5, 6, 7, 8}, {0, 0}},
      {R"(offset="7px, 8px")", {0, 0, 0, 0}, {7, 8}},
  };
  for (const auto& c : cases) {
    const VRN::AnimationFrame frame = Frame(c.attributes);
    EXPECT_EQ(c.rectangle, (std::vector<int>{frame.x, frame.y, frame.width, frame.height})) << c.attributes;
    EXPECT_EQ(c.offset, (std::vector<int>{frame.offsetX, frame.offsetY})) << c.attributes;
  }

  // The animation element's size gives width then height; a single number sets only the width.
  const struct {
    const char* size;
    int width;
    int height;
  } sizes[] = {{"64,32", 64, 32}, {"64, 32", 64, 32}, {"64", 64, 0}, {"", 0, 0}};
  for (const auto& s : sizes) {
    std::unique_ptr<VRN::Animation> animation =
        Load(std::string("<animation size=\"") + s.size + "\" clip=\"1\"><aniframe/></animation>");
    ASSERT_NE(nullptr, animation) << s.size;
    EXPECT_EQ(s.width, animation->width) << s.size;
    EXPECT_EQ(s.height, animation->height) << s.size;
    EXPECT_EQ(1, animation->clip) << s.size;
  }
}

// Keywords may contain blanks but not dots or non-ASCII characters; a rejected keyword is emptied
// without dropping its frame or logging anything, and the other attributes of that frame still
// parse.
TEST_F(AnimationScriptTest, KeywordsWithForbiddenCharactersAreDropped) {
  std::unique_ptr<VRN::Animation> animation = Load(
      R"(<animation><aniframe keyword="Top" method="2"/><aniframe keyword="a.b"/>)"
      R"(<aniframe keyword="中文"/><aniframe keyword="Left Edge"/></animation>)");
  ASSERT_NE(nullptr, animation);
  ASSERT_EQ(4u, animation->frames.size());
  EXPECT_EQ("Top", animation->frames[0].keyword);
  EXPECT_EQ(2, animation->frames[0].method);
  EXPECT_EQ("", animation->frames[1].keyword);
  EXPECT_EQ("", animation->frames[2].keyword);
  EXPECT_EQ("Left Edge", animation->frames[3].keyword);
  EXPECT_EQ(Lines{}, log_.Lines());
}

// The XML declaration and the comment ahead of the root element are skipped; passing size 0 makes
// the third argument a file path.
TEST_F(AnimationScriptTest, ReadsAScriptFile) {
  TempDir dir;
  const std::string path =
      dir.Write("Frame.xml",
                "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<!-- two pieces -->\n"
                "<animation size=\"10, 20\">\n  <aniframe texture=\"Default.Tex\" rectangle=\"0, 0, 5, 20\"/>\n"
                "  <aniframe texture=\"Default.Tex\" rectangle=\"5, 0, 5, 20\"/>\n</animation>\n");
  std::unique_ptr<VRN::Animation> animation = VRN::LoadAnimationScript(&parser_, "Default.Frame", path.c_str(), 0);
  ASSERT_NE(nullptr, animation);
  EXPECT_EQ(10, animation->width);
  ASSERT_EQ(2u, animation->frames.size());
  EXPECT_EQ(5, animation->frames[1].x);
  EXPECT_EQ("Default.Tex", animation->frames[1].texture);
}

// Each failure logs exactly one line, in call order: a null parser, null data, a root element
// other than animation, and an animation with no aniframe children.
TEST_F(AnimationScriptTest, FailuresLogOneReason) {
  EXPECT_EQ(nullptr, VRN::LoadAnimationScript(nullptr, "Default.Anim", "<animation/>", 12));
  EXPECT_EQ(nullptr, VRN::LoadAnimationScript(&parser_, "Default.Anim", nullptr, 0));
  EXPECT_EQ(nullptr, Load("<frames><aniframe/></frames>"));
  EXPECT_EQ(nullptr, Load("<animation size=\"4, 4\"><frame/></animation>"));
  EXPECT_THAT(log_.Lines(), ElementsAre("创建动画解析器失败! Default.Anim", "加载动画脚本 Default.Anim 时出现异常!",
                                        "获取动画脚本 Default.Anim 的数据失败!",
                                        "获取动画脚本 Default.Anim 的帧数据失败!"));
}

// A parse error logs two lines: the parser's message after '#', then the resource name with its
// source, MEMORY for text in memory and the path for a file. For a missing file the message is
// "cannot open file <path>.".
TEST_F(AnimationScriptTest, ScriptsThatDoNotParseNameTheirSource) {
  TempDir dir;
  const std::string missing = dir.File("missing.xml");
  EXPECT_EQ(nullptr, Load("<animation><aniframe></animation>"));
  EXPECT_EQ(nullptr, VRN::LoadAnimationScript(&parser_, "Default.Anim", missing.c_str(), 0));
  const Lines lines = log_.Lines();
  ASSERT_EQ(4u, lines.size());
  EXPECT_THAT(lines[0], StartsWith("Can't load animate script! #"));
  EXPECT_EQ("RESNAME: Default.Anim FILENAME: MEMORY", lines[1]);
  EXPECT_EQ("Can't load animate script! #cannot open file " + missing + ".", lines[2]);
  EXPECT_EQ("RESNAME: Default.Anim FILENAME: " + missing, lines[3]);
}

// rapidxml parses one call deeper per element level; the build bounds it so
// a hostile script or resource list is refused instead of overflowing the
// stack.
TEST_F(AnimationScriptTest, ParserRefusesElementsNestedPastItsBound) {
  // nested(n) builds n levels of the same element, for example nested(2) is "<a><a></a></a>";
  // exactly the bound parses and one level more fails with the depth message.
  const auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
  };
  std::string text = nested(RAPIDXML_MAX_ELEMENT_DEPTH);
  EXPECT_TRUE(parser_.ParseMemory(text.data(), text.size())) << parser_.ErrorText();
  text = nested(RAPIDXML_MAX_ELEMENT_DEPTH + 1);
  EXPECT_FALSE(parser_.ParseMemory(text.data(), text.size()));
  EXPECT_THAT(parser_.ErrorText(), StartsWith("elements nest too deeply"));

  // Through the loader, a script nested past the bound is refused with the same two-line log as
  // any other parse error.
  EXPECT_EQ(nullptr, Load(DeeplyNestedXml("<animation><aniframe/>")));
  const Lines lines = log_.Lines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_THAT(lines[0], StartsWith("Can't load animate script! #elements nest too deeply"));
}

}  // namespace
