// gamelist theme-check and skin-check, run as a program on small broken
// themes and skins written by the tests, and on the sample lobby.
#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "png_fixture.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// Folder of the sample lobby, set by the build through GAMELIST_SAMPLE_LOBBY.
const std::string kSampleLobby = GAMELIST_SAMPLE_LOBBY;

// The 28 names the tree view atlas must hold. WriteTheme makes its image 2 wide and 2 high per
// name, 2 x 56, which is the size the out-of-bounds message quotes.
const char* const kTreeViewNames[] = {
    "BgHover",         "BgSelect",        "BgDarkGray",      "BgLightGray",    "BgRoot",       "BgBranch",
    "ExpandIcon",      "CollapseIcon",    "IcoArrow",        "IcoBox",         "ArrowUpNormal", "ArrowUpHover",
    "ArrowUpDown",     "ArrowDownNormal", "ArrowDownHover",  "ArrowDownDown",  "ThumbNormalT", "ThumbNormalC",
    "ThumbNormalB",    "ThumbHoverT",     "ThumbHoverC",     "ThumbHoverB",    "ThumbDownT",   "ThumbDownC",
    "ThumbDownB",      "SpanT",           "SpanC",           "SpanB"};
// The nine tip background names; stacked 2 pixels each in one column, they need an image of 2 x
// 18.
const char* const kTipNames[] = {"TopLeft", "Top",        "TopRight", "Left",       "Center",
                                 "Right",   "BottomLeft", "Bottom",   "BottomRight"};

std::string Png(int width, int height) {
  // Eight-bit RGBA with every sample 0x80: width * height * 4 bytes, one per channel.
  return EncodePng(RgbaImage(width, height, std::vector<png_byte>(width * height * 4, 0x80)));
}

// An atlas: the declaration on line 1, the root on line 2, one image a line
// from line 3 on, each a 2x2 rectangle in a column.
std::string Atlas(const char* name, const char* image, const std::vector<std::string>& images) {
  // The first two lines are fixed, so images[k] lands on line k + 3 of the atlas; the reports are
  // checked against that numbering.
  std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<ImageSet Name=\"" + std::string(name) +
                    "\" Imagefile=\"" + image + "\" RelativePath=\"1\">\n";
  for (const std::string& element : images) xml += "  " + element + "\n";
  return xml + "</ImageSet>\n";
}

std::string Image(const std::string& name, int x, int y, int width = 2, int height = 2) {
  // Width and height default to 2, so a call with only a position places one 2x2 rectangle.
  return "<Image Name=\"" + name + "\" XPos=\"" + std::to_string(x) + "\" YPos=\"" + std::to_string(y) +
         "\" Width=\"" + std::to_string(width) + "\" Height=\"" + std::to_string(height) + "\"/>";
}

class CheckVerbsTest : public ::testing::Test {
 protected:
  ToolRun Run(const std::vector<std::string>& arguments) { return RunTool(arguments, dir_.Path()); }

  // A theme holding every name the view needs, each image in its own
  // 2x2 place of a 2-pixel-wide column.
  void WriteTheme(std::vector<std::string> treeView, const std::string& tipImage) {
    dir_.Write("theme\\GameList\\TreeView.xml", Atlas("TreeView", "TreeView.png", treeView));
    dir_.Write("theme\\GameList\\TreeView.png", Png(2, 2 * static_cast<int>(std::size(kTreeViewNames))));
    std::vector<std::string> tip;
    // Tip name i sits at y = 2i, so the last one, BottomRight, covers rows 16 and 17 of the 2 x 18
    // image.
    for (size_t i = 0; i < std::size(kTipNames); ++i) tip.push_back(Image(kTipNames[i], 0, 2 * static_cast<int>(i)));
    dir_.Write("theme\\GameRoom\\TipBackground.xml", Atlas("TipBackground", "TipBackground.png", tip));
    dir_.Write("theme\\GameRoom\\TipBackground.png", tipImage);
  }

  static std::vector<std::string> TreeViewImages() {
    std::vector<std::string> images;
    for (size_t i = 0; i < std::size(kTreeViewNames); ++i) images.push_back(Image(kTreeViewNames[i], 0, 2 * static_cast<int>(i)));
    return images;
  }

  TempDir dir_;
};

TEST_F(CheckVerbsTest, ThemeCheckOfAWholeThemeIsClean) {
  // A complete theme: status 0 and nothing on either stream.
  WriteTheme(TreeViewImages(), Png(2, 18));
  const ToolRun run = Run({"theme-check", "theme"});
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_EQ("", run.out);
  EXPECT_EQ("", run.err);
}

TEST_F(CheckVerbsTest, ThemeCheckReportsByFileAndLine) {
  std::vector<std::string> images = TreeViewImages();
  images.pop_back();                             // SpanB missing
  images[9] = Image("IcoBox", 1, 18, 2, 2);      // line 12: one pixel beyond the right edge
  images.push_back(Image("BgHover", 0, 2));      // line 30: a second BgHover
  PngImage greyAlpha;                            // 16-bit grey with alpha: 32 bits a pixel too
  greyAlpha.width = 2;
  greyAlpha.height = 18;
  greyAlpha.colorType = PNG_COLOR_TYPE_GA;
  greyAlpha.bitDepth = 16;
  // Two channels of 2 bytes make 4 bytes a pixel, so 2 * 18 * 4 bytes fill the 2 x 18 image.
  greyAlpha.samples.assign(2 * 18 * 4, 0x80);
  WriteTheme(images, EncodePng(greyAlpha));

  const ToolRun run = Run({"theme-check", "theme"});
  EXPECT_EQ(1, run.status) << run.err;
  std::string expected =
      "theme\\GameList\\TreeView.xml:12: \"TreeView.IcoBox\": the rectangle 1, 18, 2 x 2 is not inside the 2 x 56 "
      "image: the view draws nothing there\n"
      "theme\\GameList\\TreeView.xml:30: \"TreeView.BgHover\" again: ignored, the one at "
      "theme\\GameList\\TreeView.xml:3 stays\n"
      "theme\\GameRoom\\TipBackground.xml:2: image \"theme\\GameRoom\\TipBackground.png\" cannot be decoded: the "
      "panel takes 8-bit RGBA PNG only; it loads no image of this atlas\n"
      "theme\\GameList\\TreeView.xml:1: \"TreeView.SpanB\" is missing: the view draws nothing there\n";
  // The nine tip names are reported in kTipNames order, after the tree view's missing name.
  for (const char* name : kTipNames) {
    expected += std::string("theme\\GameRoom\\TipBackground.xml:1: \"TipBackground.") + name +
                "\" is missing: the view draws nothing there\n";
  }
  EXPECT_EQ(expected, run.out);
}

TEST_F(CheckVerbsTest, ThemeCheckOfUnreadableAtlases) {
  WriteTheme(TreeViewImages(), Png(2, 18));
  dir_.Write("theme\\GameList\\TreeView.xml", "<?xml version=\"1.0\"?>\n<ImageSet Name=\"TreeView\">\n<Image>\n");
  DeleteFileA(dir_.File("theme\\GameRoom\\TipBackground.png").c_str());
  const ToolRun run = Run({"theme-check", "theme"});
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(0u, run.out.find("theme\\GameList\\TreeView.xml:4: not well-formed XML: ")) << run.out;
  EXPECT_NE(std::string::npos,
            run.out.find("theme\\GameRoom\\TipBackground.xml:2: image \"theme\\GameRoom\\TipBackground.png\": "
                         "no such file: the panel loads no image of this atlas\n"))
      << run.out;
  EXPECT_NE(std::string::npos, run.out.find("TreeView.xml:1: \"TreeView.BgHover\" is missing")) << run.out;
  // A theme folder that does not exist is a failure, not a finding.
  ExpectFailure(Run({"theme-check", "no-such-theme"}), "no-such-theme: no such folder");
}

// A 1x1 uncompressed true-colour TGA.
std::string Tga() {
  // An 18-byte TGA header: image type 2 at byte 2, width and height of 1 in the low bytes at
  // offsets 12 and 14, 32 bits a pixel at byte 16, and 8 alpha bits at byte 17. Four pixel bytes
  // follow.
  std::string header(18, '\0');
  header[2] = 2;
  header[12] = 1;
  header[14] = 1;
  header[16] = 32;
  header[17] = 8;
  return header + std::string("\x10\x20\x30\xFF", 4);
}

TEST_F(CheckVerbsTest, SkinCheckReportsByLine) {
  dir_.Write("Skin\\Good.tga", Tga());
  dir_.Write("Skin\\Bad.tga", "not an image");
  dir_.Write("Skin\\Style.xml",
             "<animation><aniframe texture=\"Default.Good\" rectangle=\"0, 0, 1, 1\"/>"
             "<aniframe texture=\"Default.Nope\" rectangle=\"0, 0, 1, 1\"/></animation>");
  dir_.Write("Skin\\Broken.xml", "<animation/>");
  dir_.Write("Skin\\Data.bin", "bytes");
  // Texture names are the section name joined to the resname, as in Default.Good. The second
  // section has no name attribute.
  dir_.Write("Skin\\Index.xml",
             "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"              // 1
             "<resources name=\"Default\">\n"                             // 2
             "  <texture filename=\"Good.tga\" resname=\"Good\"/>\n"      // 3
             "  <texture filename=\"Missing.tga\" resname=\"Missing\"/>\n"  // 4
             "  <texture filename=\"Bad.tga\" resname=\"Bad\"/>\n"        // 5
             "  <texture filename=\"Good.tga\" resname=\"Good\"/>\n"      // 6
             "  <animation filename=\"Style.xml\" resname=\"Style\"/>\n"  // 7
             "  <effect resname=\"Click\"/>\n"                            // 8
             "  <effect filename=\"Click.wav\" resname=\"Click\"/>\n"     // 9
             "  <animation filename=\"Broken.xml\" resname=\"Broken\"/>\n"  // 10
             "</resources>\n"                                             // 11
             "<resources>\n"                                              // 12
             "  <resource filename=\"Data.bin\" resname=\"Bad.Name\"/>\n"  // 13
             "  <texture filename=\"Missing.tga\" resname=\"Never\"/>\n"  // 14
             "</resources>\n");
  const ToolRun run = Run({"skin-check", "Skin\\Index.xml"});
  EXPECT_EQ(1, run.status) << run.err;
  EXPECT_EQ("Skin\\Index.xml:4: \"Missing.tga\": no such file or unreadable\n"
            "Skin\\Index.xml:5: \"Bad.tga\" cannot be decoded: a texture is PNG, JPEG, BMP (24 or 32 bits) or "
            "uncompressed true-colour TGA\n"
            "Skin\\Index.xml:6: texture \"Default.Good\" again: ignored, the one on line 3 stays\n"
            "Skin\\Index.xml:7: \"Default.Style\" frame 2 names texture \"Default.Nope\", which the list does "
            "not declare\n"
            "Skin\\Index.xml:8: <effect> without \"filename\": the panel skips it and the 1 <effect> elements "
            "after it in this <resources>\n"
            "Skin\\Index.xml:10: \"Default.Broken\" is no animation script: an <animation> root with <aniframe> "
            "elements\n"
            "Skin\\Index.xml:13: name \"Bad.Name\" holds a character names may not: the panel stops reading the "
            "list here\n",
            run.out);

  // No declaration, no section name, and a texture that exists: the check is clean with status 0.
  dir_.Write("Skin\\Clean.xml", "<resources><texture filename=\"Good.tga\" resname=\"Good\"/></resources>");
  const ToolRun clean = Run({"skin-check", "Skin\\Clean.xml"});
  EXPECT_EQ(0, clean.status);
  EXPECT_EQ("", clean.out);
  // An absent list and a list that is not XML both go to ExpectFailure with the list's path in the
  // phrase.
  ExpectFailure(Run({"skin-check", "Skin\\Absent.xml"}), "Skin\\Absent.xml: ");
  dir_.Write("Skin\\NotXml.xml", "<resources>\n<texture>\n");
  ExpectFailure(Run({"skin-check", "Skin\\NotXml.xml"}), "Skin\\NotXml.xml: not XML: ");
}

TEST_F(CheckVerbsTest, SampleLobbyIsClean) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"theme-check", kSampleLobby + "\\Skins\\theme"},
        std::vector<std::string>{"skin-check", kSampleLobby + "\\Skins\\GameList\\Index.xml"}}) {
    // Both checks run on the shipped sample lobby, with its folder as the working directory, and
    // must find nothing.
    SCOPED_TRACE(arguments[0]);
    // The panel finds theme images from the lobby's folder.
    const ToolRun run = RunTool(arguments, kSampleLobby);
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ("", run.out);
    EXPECT_EQ("", run.err);
  }
}

}  // namespace
