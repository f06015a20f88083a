/*
 * Tests SkinImageRegistry. LoadAtlas reads an XML atlas whose root names an image file and an
 * atlas name and whose children each give a named rectangle on that image, and FindImage looks
 * rectangles up as "Atlas.Child". Each test writes its PNGs with png_fixture and its atlases with
 * WriteAtlas into a TempDir. The tests cover naming, number reading, relative image paths, refusal
 * cases, sharing of decoded surfaces and GDI object counts. The fixture saves the current
 * directory and restores it, because one test changes it.
 */
#include "skin/skin_image_registry.h"

#include <gtest/gtest.h>

#include <set>

#include "deep_xml.h"
#include "gdi_count.h"
#include "png_fixture.h"
#include "temp_dir.h"

namespace {

// A fully opaque image of the given size, one colour.
std::string SolidPng(int width, int height) {
  std::vector<png_byte> rgba;
  // Each pixel is the bytes 10, 20, 30, 255, so a 2×1 image has 8 sample bytes.
  for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {10, 20, 30, 255});
  return EncodePng(RgbaImage(width, height, rgba));
}

// A 1×1 RGB image without alpha; the tests below expect LoadAtlas to refuse an atlas that names
// it.
std::string RgbPng() {
  PngImage image;
  image.width = 1;
  image.height = 1;
  image.colorType = PNG_COLOR_TYPE_RGB;
  image.samples = {1, 2, 3};
  return EncodePng(image);
}

class SkinImageRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof cwd, cwd);
    // The directory is saved so that TearDown can undo the SetCurrentDirectoryA in
    // RelativePathTakesTheAtlasFolder.
    savedCwd_ = cwd;
  }
  void TearDown() override { SetCurrentDirectoryA(savedCwd_.c_str()); }

  // Writes an atlas file; `images` are child elements.
  std::string WriteAtlas(const std::string& file, const std::string& rootAttributes, const std::string& images) {
    // The root tag is Atlas, while child tags vary (Image, Other, I), which shows a child's tag
    // name plays no part.
    return temp_.Write(file, "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<Atlas " + rootAttributes + ">" +
                                 images + "</Atlas>\n");
  }

  TempDir temp_;
  SkinImageRegistry registry_;
  std::string savedCwd_;
};

TEST_F(SkinImageRegistryTest, ImagesCarryTheirRectangleAndSurface) {
  std::string png = temp_.Write("tree.png", SolidPng(40, 30));
  // The image path is absolute, so how relative paths resolve does not affect this test.
  std::string atlas = WriteAtlas("TreeView.xml", "Imagefile=\"" + png + "\" Name=\"TreeView\"",
                                 "<Image Name=\"BgHover\" XPos=\"2\" YPos=\"3\" Width=\"20\" Height=\"22\"/>"
                                 "<!-- comments are skipped -->"
                                 "<Other Name=\"IcoBox\" XPos=\"-1\" YPos=\" 7px\" Width=\"abc\"/>");
  ASSERT_EQ(1, registry_.LoadAtlas(atlas.c_str()));

  const SkinImage* hover = registry_.FindImage("TreeView.BgHover");
  ASSERT_NE(nullptr, hover);
  // Name() returns the full lookup name, including the atlas prefix.
  EXPECT_EQ("TreeView.BgHover", hover->Name());
  EXPECT_EQ(2, hover->X());
  EXPECT_EQ(3, hover->Y());
  EXPECT_EQ(20, hover->Width());
  EXPECT_EQ(22, hover->Height());
  ASSERT_NE(nullptr, hover->Surface());
  EXPECT_EQ(40, hover->Surface()->Width());
  EXPECT_EQ(30, hover->Surface()->Height());

  // "%d" reading: sign and leading blanks taken, trailing text ignored,
  // missing or non-numeric values 0.
  const SkinImage* box = registry_.FindImage("TreeView.IcoBox");
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(-1, box->X());
  // " 7px" reads as 7.
  EXPECT_EQ(7, box->Y());
  EXPECT_EQ(0, box->Width());
  EXPECT_EQ(0, box->Height());
  // Both children of one atlas share the single surface decoded from its image.
  EXPECT_EQ(hover->Surface(), box->Surface());
}

TEST_F(SkinImageRegistryTest, NamesAreCaseSensitive) {
  std::string png = temp_.Write("tree.png", SolidPng(4, 4));
  ASSERT_EQ(1, registry_.LoadAtlas(WriteAtlas("a.xml", "Imagefile=\"" + png + "\" Name=\"TreeView\"",
                                              "<I Name=\"BgHover\"/>")
                                       .c_str()));
  EXPECT_NE(nullptr, registry_.FindImage("TreeView.BgHover"));
  // Only an exact, case-sensitive match is found. A trailing space, the atlas name alone, the
  // child name alone and the empty string all miss, and a null name returns null.
  for (const char* other : {"treeview.bghover", "TreeView.bghover", "TREEVIEW.BGHOVER", "TreeView.BgHover ",
                            "TreeView", "BgHover", ""}) {
    EXPECT_EQ(nullptr, registry_.FindImage(other)) << other;
  }
  EXPECT_EQ(nullptr, registry_.FindImage(nullptr));
}

TEST_F(SkinImageRegistryTest, FirstDefinitionWins) {
  std::string first = temp_.Write("first.png", SolidPng(4, 4));
  std::string second = temp_.Write("second.png", SolidPng(8, 8));
  // Both duplicates in this atlas and the one in the next share a name; only the first, with X 1
  // on the 4-wide surface, is kept.
  ASSERT_EQ(1, registry_.LoadAtlas(WriteAtlas("1.xml", "Imagefile=\"" + first + "\" Name=\"TreeView\"",
                                              "<I Name=\"BgHover\" XPos=\"1\"/><I Name=\"BgHover\" XPos=\"2\"/>")
                                       .c_str()));
  ASSERT_EQ(1, registry_.LoadAtlas(WriteAtlas("2.xml", "Imagefile=\"" + second + "\" Name=\"TreeView\"",
                                              "<I Name=\"BgHover\" XPos=\"3\"/><I Name=\"BgSelect\" XPos=\"4\"/>")
                                       .c_str()));
  const SkinImage* hover = registry_.FindImage("TreeView.BgHover");
  ASSERT_NE(nullptr, hover);
  EXPECT_EQ(1, hover->X());
  EXPECT_EQ(4, hover->Surface()->Width());
  // A new name from a later atlas still registers, on that atlas's own 8-wide surface.
  const SkinImage* select = registry_.FindImage("TreeView.BgSelect");
  ASSERT_NE(nullptr, select);
  EXPECT_EQ(8, select->Surface()->Width());
}

TEST_F(SkinImageRegistryTest, ChildWithoutNameGetsTheAtlasNameAndADot) {
  std::string png = temp_.Write("tree.png", SolidPng(4, 4));
  ASSERT_EQ(1, registry_.LoadAtlas(
                   WriteAtlas("a.xml", "Imagefile=\"" + png + "\" Name=\"TreeView\"", "<I XPos=\"3\"/>").c_str()));
  // A child without a Name still registers, as the atlas name followed by a bare dot.
  const SkinImage* unnamed = registry_.FindImage("TreeView.");
  ASSERT_NE(nullptr, unnamed);
  EXPECT_EQ(3, unnamed->X());
}

TEST_F(SkinImageRegistryTest, AtlasWithoutNameGivesDotNames) {
  std::string png = temp_.Write("tree.png", SolidPng(4, 4));
  ASSERT_EQ(1, registry_.LoadAtlas(WriteAtlas("a.xml", "Imagefile=\"" + png + "\"", "<I Name=\"Top\"/>").c_str()));
  // Without an atlas name, a child's lookup name starts with the dot.
  EXPECT_NE(nullptr, registry_.FindImage(".Top"));
}

struct RelativeCase {
  const char* name;
  const char* attribute;  // the RelativePath attribute, or empty for none
  const char* imageFile;
  // The widths show which file was decoded: F\tree.png is 2 wide and both copies under cwd are 3
  // wide.
  int expectedWidth;  // 2: the atlas folder's image, 3: the current directory's
};

TEST_F(SkinImageRegistryTest, RelativePathTakesTheAtlasFolder) {
  // RelativePath is read as an integer. Any nonzero value, such as 1, "2abc" read as 2 or " -1"
  // read as -1, resolves the image against the atlas folder F; 0, an absent attribute, "abc" and
  // "" resolve against the current directory. With F\sub never written, "sub\tree.png" still gives
  // width 2, so only the image's last path part is joined to the atlas folder.
  const RelativeCase cases[] = {
      {"1", "RelativePath=\"1\"", "sub\\tree.png", 2},
      {"0", "RelativePath=\"0\"", "sub\\tree.png", 3},
      {"absent", "", "sub\\tree.png", 3},
      {"atoi reads 2abc", "RelativePath=\"2abc\"", "sub\\tree.png", 2},
      {"atoi reads -1", "RelativePath=\" -1\"", "sub\\tree.png", 2},
      {"not a number", "RelativePath=\"abc\"", "sub\\tree.png", 3},
      {"empty", "RelativePath=\"\"", "sub\\tree.png", 3},
      {"slashes", "RelativePath=\"1\"", "sub/tree.png", 2},
      {"bare file name", "RelativePath=\"1\"", "tree.png", 2},
      {"bare file name, not relative", "", "tree.png", 3},
  };
  std::string cwd = temp_.MakeDir("cwd");
  // Both sub\tree.png and tree.png exist under cwd, so every case that resolves against the
  // current directory finds a 3-wide image.
  temp_.Write("cwd\\sub\\tree.png", SolidPng(3, 1));
  temp_.Write("cwd\\tree.png", SolidPng(3, 1));
  temp_.Write("F\\tree.png", SolidPng(2, 1));
  ASSERT_TRUE(SetCurrentDirectoryA(cwd.c_str()));
  for (const RelativeCase& c : cases) {
    // A fresh registry per case keeps the first-definition rule from reusing T.A from an earlier
    // case.
    SkinImageRegistry registry;
    std::string atlas = WriteAtlas("F\\TreeView.xml",
                                   std::string("Imagefile=\"") + c.imageFile + "\" Name=\"T\" " + c.attribute,
                                   "<I Name=\"A\"/>");
    ASSERT_EQ(1, registry.LoadAtlas(atlas.c_str())) << c.name;
    const SkinImage* image = registry.FindImage("T.A");
    ASSERT_NE(nullptr, image) << c.name;
    EXPECT_EQ(c.expectedWidth, image->Surface()->Width()) << c.name;
  }
}

TEST_F(SkinImageRegistryTest, RelativePathWithForwardSlashesInTheAtlasPath) {
  temp_.Write("F\\tree.png", SolidPng(2, 1));
  std::string atlas = WriteAtlas("F\\T.xml", "Imagefile=\"x\\tree.png\" Name=\"T\" RelativePath=\"1\"",
                                 "<I Name=\"A\"/>");
  // The separators are switched only after the file is written, so the file exists on disk and
  // only the path handed to LoadAtlas uses '/'.
  for (char& c : atlas) {
    if (c == '\\') c = '/';
  }
  ASSERT_EQ(1, registry_.LoadAtlas(atlas.c_str()));
  EXPECT_NE(nullptr, registry_.FindImage("T.A"));
}

TEST_F(SkinImageRegistryTest, DoubleByteCharactersEndingInABackslashByteAreNoSeparators) {
  // In GBK "淺" is 9C 5C and "礬" B5 5C: each ends in the code of '\'.
  temp_.Write("F\\礬.png", SolidPng(2, 1));
  temp_.Write("F\\淺.png", SolidPng(3, 1));
  // Width 2 shows that the file named in Imagefile was decoded, not the 3-wide file sharing the
  // atlas's base name.
  std::string atlas = WriteAtlas("F\\淺.xml", "Imagefile=\"礬.png\" Name=\"T\" RelativePath=\"1\"",
                                 "<I Name=\"A\"/>");
  ASSERT_EQ(1, registry_.LoadAtlas(atlas.c_str()));
  const SkinImage* image = registry_.FindImage("T.A");
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(2, image->Surface()->Width());
}

TEST_F(SkinImageRegistryTest, AtlasWhoseImageFailsRegistersNothing) {
  temp_.Write("rgb.png", RgbPng());
  // Keeping only the first 40 bytes leaves the signature and IHDR intact and cuts the file off
  // after them.
  temp_.Write("broken.png", SolidPng(4, 4).substr(0, 40));
  // An atlas whose image is missing, RGB, truncated or unnamed returns 0 and registers neither of
  // its children.
  for (const char* imageFile : {"missing.png", "rgb.png", "broken.png", ""}) {
    std::string atlas = WriteAtlas("a.xml",
                                   "Imagefile=\"" + temp_.File(imageFile) + "\" Name=\"TreeView\"",
                                   "<I Name=\"BgHover\"/><I Name=\"BgSelect\"/>");
    EXPECT_EQ(0, registry_.LoadAtlas(atlas.c_str())) << imageFile;
    EXPECT_EQ(nullptr, registry_.FindImage("TreeView.BgHover")) << imageFile;
    EXPECT_EQ(nullptr, registry_.FindImage("TreeView.BgSelect")) << imageFile;
  }
}

struct BadAtlasCase {
  const char* name;
  const char* xml;  // null: no file
};

TEST_F(SkinImageRegistryTest, UnreadableAtlasesAddNothing) {
  std::string png = temp_.Write("tree.png", SolidPng(4, 4));
  // A root without children counts as unreadable, unlike a root holding only a comment, which
  // loads.
  const BadAtlasCase cases[] = {
      {"missing file", nullptr},
      {"empty file", ""},
      {"malformed", "<Atlas Imagefile=\"tree.png\" Name=\"T\" RelativePath=\"1\"><I Name=\"A\"/>"},
      {"no root element", "<?xml version=\"1.0\"?><!-- nothing -->"},
      {"root without children", "<Atlas Imagefile=\"tree.png\" Name=\"T\" RelativePath=\"1\"/>"},
  };
  // This text has the same root and child as the malformed case, which is already refused on its
  // own; here it also gets the helper's nesting added.
  const std::string deep = DeeplyNestedXml(
      "<Atlas Imagefile=\"tree.png\" Name=\"T\" RelativePath=\"1\"><I Name=\"A\"/>");
  for (const BadAtlasCase& c : cases) {
    std::string path = temp_.File("bad.xml");
    // The file is deleted before each case so that the "missing file" row has no file to open.
    DeleteFileA(path.c_str());
    if (c.xml != nullptr) temp_.Write("bad.xml", c.xml);
    EXPECT_EQ(0, registry_.LoadAtlas(path.c_str())) << c.name;
    EXPECT_EQ(nullptr, registry_.FindImage("T.A")) << c.name;
  }
  EXPECT_EQ(0, registry_.LoadAtlas(temp_.Write("deep.xml", deep).c_str()));
  EXPECT_EQ(nullptr, registry_.FindImage("T.A"));
  // A null path returns 0.
  EXPECT_EQ(0, registry_.LoadAtlas(nullptr));
}

TEST_F(SkinImageRegistryTest, RefusedAtlasKeepsNoDecodedImage) {
  std::string png = temp_.Write("tree.png", SolidPng(4, 4));
  // The empty child list makes this atlas refused, as in the "root without children" case above,
  // even though its image decodes.
  std::string refused = WriteAtlas("refused.xml", "Imagefile=\"" + png + "\" Name=\"T\"", "");
  std::string good = WriteAtlas("good.xml", "Imagefile=\"" + png + "\" Name=\"T\"", "<I Name=\"A\"/>");
  { SkinSurface warmUp(1, 1); }
  int before = GdiObjectCount();
  EXPECT_EQ(0, registry_.LoadAtlas(refused.c_str()));
  // The refused load leaves no GDI objects behind.
  EXPECT_EQ(before, GdiObjectCount());
  // Nothing was kept for the image path: a later atlas naming it decodes
  // the file again, and fails now that it is gone.
  ASSERT_TRUE(DeleteFileA(png.c_str()));
  // The good atlas fails once the file is gone, which shows it decoded the image itself rather
  // than finding a surface kept from the refused load.
  EXPECT_EQ(0, registry_.LoadAtlas(good.c_str()));
  EXPECT_EQ(nullptr, registry_.FindImage("T.A"));
}

TEST_F(SkinImageRegistryTest, RootWithOnlyACommentLoadsWithoutImages) {
  std::string png = temp_.Write("tree.png", SolidPng(4, 4));
  std::string atlas = WriteAtlas("a.xml", "Imagefile=\"" + png + "\" Name=\"T\"", "<!-- none yet -->");
  EXPECT_EQ(1, registry_.LoadAtlas(atlas.c_str()));
  EXPECT_EQ(nullptr, registry_.FindImage("T."));
}

TEST_F(SkinImageRegistryTest, EachImagePathIsDecodedOnce) {
  std::string png = temp_.Write("tree.png", SolidPng(4, 4));
  std::string one = WriteAtlas("one.xml", "Imagefile=\"" + png + "\" Name=\"One\"", "<I Name=\"A\"/>");
  std::string two = WriteAtlas("two.xml", "Imagefile=\"" + png + "\" Name=\"Two\"", "<I Name=\"A\"/>");
  ASSERT_EQ(1, registry_.LoadAtlas(one.c_str()));
  // The second atlas never reads the file: it takes the surface decoded for the same path text.
  ASSERT_TRUE(DeleteFileA(png.c_str()));
  ASSERT_EQ(1, registry_.LoadAtlas(two.c_str()));
  const SkinImage* a = registry_.FindImage("One.A");
  const SkinImage* b = registry_.FindImage("Two.A");
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  // Same surface pointer: the second atlas reused the first decode.
  EXPECT_EQ(a->Surface(), b->Surface());
}

TEST_F(SkinImageRegistryTest, LoadingTheSameAtlasTwiceAddsNothing) {
  std::string png = temp_.Write("tree.png", SolidPng(4, 4));
  std::string atlas = WriteAtlas("a.xml", "Imagefile=\"" + png + "\" Name=\"T\"", "<I Name=\"A\"/><I Name=\"B\"/>");
  ASSERT_EQ(1, registry_.LoadAtlas(atlas.c_str()));
  const SkinImage* a = registry_.FindImage("T.A");
  const SkinImage* b = registry_.FindImage("T.B");
  int objects = GdiObjectCount();

  // Loading the same file again still returns 1, but it keeps the earlier image pointers and
  // creates no GDI objects.
  EXPECT_EQ(1, registry_.LoadAtlas(atlas.c_str()));
  EXPECT_EQ(a, registry_.FindImage("T.A"));
  EXPECT_EQ(b, registry_.FindImage("T.B"));
  EXPECT_EQ(objects, GdiObjectCount());
}

TEST_F(SkinImageRegistryTest, ClearAllReleasesEveryGdiObject) {
  std::string first = temp_.Write("first.png", SolidPng(16, 8));
  std::string second = temp_.Write("second.png", SolidPng(8, 16));
  std::string one = WriteAtlas("one.xml", "Imagefile=\"" + first + "\" Name=\"One\"", "<I Name=\"A\"/>");
  std::string two = WriteAtlas("two.xml", "Imagefile=\"" + second + "\" Name=\"Two\"", "<I Name=\"A\"/>");
  std::string rgb = WriteAtlas("rgb.xml", "Imagefile=\"" + temp_.Write("rgb.png", RgbPng()) + "\" Name=\"Rgb\"",
                               "<I Name=\"A\"/>");
  // The first DC of a process makes GDI's own lazily created objects.
  { SkinSurface warmUp(1, 1); }

  int before = GdiObjectCount();
  ASSERT_EQ(1, registry_.LoadAtlas(one.c_str()));
  ASSERT_EQ(1, registry_.LoadAtlas(two.c_str()));
  // The RGB atlas is refused and is expected to add nothing to the count.
  ASSERT_EQ(0, registry_.LoadAtlas(rgb.c_str()));
  std::set<HGDIOBJ> handles;
  for (const char* name : {"One.A", "Two.A"}) {
    const SkinImage* image = registry_.FindImage(name);
    ASSERT_NE(nullptr, image) << name;
    handles.insert(image->Surface()->Bitmap());
    handles.insert(image->Surface()->Dc());
  }
  // Two surfaces, each with one bitmap and one DC, give four distinct handles, and the count grows
  // by exactly that many.
  EXPECT_EQ(4u, handles.size());
  EXPECT_EQ(before + 4, GdiObjectCount());

  registry_.ClearAll();
  EXPECT_EQ(nullptr, registry_.FindImage("One.A"));
  EXPECT_EQ(nullptr, registry_.FindImage("Two.A"));
  // GetObjectType returns 0 for a handle that is no longer a valid GDI object.
  for (HGDIOBJ handle : handles) EXPECT_EQ(0u, GetObjectType(handle));
  EXPECT_EQ(before, GdiObjectCount());

  // Loading again after ClearAll decodes afresh.
  ASSERT_EQ(1, registry_.LoadAtlas(one.c_str()));
  EXPECT_NE(nullptr, registry_.FindImage("One.A"));
}

TEST_F(SkinImageRegistryTest, InstanceIsOnePerProcess) {
  // Instance returns the same object on every call.
  EXPECT_EQ(&SkinImageRegistry::Instance(), &SkinImageRegistry::Instance());
}

}  // namespace
