// The theme shipped with the sample lobby supplies every image the view
// looks up, in the sizes the view is laid out for.
#include <gtest/gtest.h>

#include <string>

#include "skin/skin_image_registry.h"

namespace {

// The theme folder comes from a build definition, and the atlas paths below are added to it with
// '/'.
const std::string kTheme = GAMELIST_THEME_DIR;

struct NeededImage {
  const char* name;
  // Zero in either size field means that dimension is not checked.
  int width;   // 0: any
  int height;  // 0: any
};

// Rows are 22 pixels high; the scroll bar is 17 wide and takes its arrows
// as 17 high; the room badge is drawn 5 pixels below a row's top.
const NeededImage kNeeded[] = {
    {"TreeView.BgHover", 0, 22},          {"TreeView.BgSelect", 0, 22},
    {"TreeView.BgDarkGray", 0, 22},       {"TreeView.BgLightGray", 0, 22},
    {"TreeView.BgRoot", 0, 22},           {"TreeView.BgBranch", 0, 22},
    {"TreeView.ExpandIcon", 0, 0},        {"TreeView.CollapseIcon", 0, 0},
    {"TreeView.IcoArrow", 0, 0},          {"TreeView.IcoBox", 0, 0},
    {"TreeView.ArrowUpNormal", 17, 17},   {"TreeView.ArrowUpHover", 17, 17},
    {"TreeView.ArrowUpDown", 17, 17},     {"TreeView.ArrowDownNormal", 17, 17},
    {"TreeView.ArrowDownHover", 17, 17},  {"TreeView.ArrowDownDown", 17, 17},
    {"TreeView.ThumbNormalT", 17, 0},     {"TreeView.ThumbNormalC", 17, 0},
    {"TreeView.ThumbNormalB", 17, 0},     {"TreeView.ThumbHoverT", 17, 0},
    {"TreeView.ThumbHoverC", 17, 0},      {"TreeView.ThumbHoverB", 17, 0},
    {"TreeView.ThumbDownT", 17, 0},       {"TreeView.ThumbDownC", 17, 0},
    {"TreeView.ThumbDownB", 17, 0},       {"TreeView.SpanT", 17, 0},
    {"TreeView.SpanC", 17, 0},            {"TreeView.SpanB", 17, 0},
    {"TipBackground.TopLeft", 0, 0},      {"TipBackground.Top", 0, 0},
    {"TipBackground.TopRight", 0, 0},     {"TipBackground.Left", 0, 0},
    {"TipBackground.Center", 0, 0},       {"TipBackground.Right", 0, 0},
    {"TipBackground.BottomLeft", 0, 0},   {"TipBackground.Bottom", 0, 0},
    {"TipBackground.BottomRight", 0, 0},
};

// Each test gets a fresh registry with both of the theme's atlases loaded.
class SampleThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // LoadAtlas returns 1 on success; if either load fails, the ASSERT in SetUp keeps the test
    // body from running.
    ASSERT_EQ(1, registry_.LoadAtlas((kTheme + "/GameList/TreeView.xml").c_str()));
    ASSERT_EQ(1, registry_.LoadAtlas((kTheme + "/GameRoom/TipBackground.xml").c_str()));
  }

  SkinImageRegistry registry_;
};

TEST_F(SampleThemeTest, EveryImageTheViewNeedsIsFound) {
  for (const NeededImage& needed : kNeeded) {
    const SkinImage* image = registry_.FindImage(needed.name);
    // The ASSERTs stop at the first missing image or surface, because the checks after them read
    // through those pointers.
    ASSERT_NE(nullptr, image) << needed.name;
    ASSERT_NE(nullptr, image->Surface()) << needed.name;
    EXPECT_GT(image->Width(), 0) << needed.name;
    EXPECT_GT(image->Height(), 0) << needed.name;
    if (needed.width != 0) {
      EXPECT_EQ(needed.width, image->Width()) << needed.name;
    }
    if (needed.height != 0) {
      EXPECT_EQ(needed.height, image->Height()) << needed.name;
    }
    // Together with the next three checks, this keeps each rectangle inside its surface. For
    // example, X 10 and width 17 need a surface at least 27 pixels wide.
    EXPECT_GE(image->X(), 0) << needed.name;
    EXPECT_GE(image->Y(), 0) << needed.name;
    EXPECT_LE(image->X() + image->Width(), image->Surface()->Width()) << needed.name;
    EXPECT_LE(image->Y() + image->Height(), image->Surface()->Height()) << needed.name;
  }
  // The badge is drawn 5 pixels below the top of a 22-pixel row, so it fits only if its height is
  // at most 17.
  const SkinImage* badge = registry_.FindImage("TreeView.IcoArrow");
  ASSERT_NE(nullptr, badge);
  EXPECT_LE(5 + badge->Height(), 22);
}

TEST_F(SampleThemeTest, TipBackgroundEdgesAreAsThickAsItsCorners) {
  const SkinImage* corner = registry_.FindImage("TipBackground.TopLeft");
  ASSERT_NE(nullptr, corner);
  // All four corners must match the top-left corner's size.
  for (const char* name : {"TipBackground.TopRight", "TipBackground.BottomLeft", "TipBackground.BottomRight"}) {
    const SkinImage* other = registry_.FindImage(name);
    ASSERT_NE(nullptr, other) << name;
    EXPECT_EQ(corner->Width(), other->Width()) << name;
    EXPECT_EQ(corner->Height(), other->Height()) << name;
  }
  // The top and bottom edges must be as high as the corner and the left and right edges as wide,
  // so the border pieces line up at the corners.
  for (const char* name : {"TipBackground.Top", "TipBackground.Bottom"}) {
    ASSERT_NE(nullptr, registry_.FindImage(name)) << name;
    EXPECT_EQ(corner->Height(), registry_.FindImage(name)->Height()) << name;
  }
  for (const char* name : {"TipBackground.Left", "TipBackground.Right"}) {
    ASSERT_NE(nullptr, registry_.FindImage(name)) << name;
    EXPECT_EQ(corner->Width(), registry_.FindImage(name)->Width()) << name;
  }
}

}  // namespace
