/*
 * Exercises the engine's control tree and its drawing: creation rules, attaching children and the
 * order of their hooks, refused attachments, deletion, position and size propagation, display bits
 * and the window's current frame, skins built from animation resources, and the text control.
 * ControlTest builds a 240 x 100 popup framework window with a frame control on it, and each case
 * hangs its controls below that frame. Skinned cases write a texture and animation scripts to a
 * temporary folder and load them under a fresh name space. Cases then render the whole surface and
 * check pixels at coordinates worked out from the piece sizes, while RecordingControl logs each
 * hook so a case can compare call order.
 */
#include "engine/control.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/framework.h"
#include "engine/resource_manager.h"
#include "engine/style_control.h"
#include "engine/text_control.h"
#include "frame_fixtures.h"
#include "log_capture.h"
#include "temp_dir.h"

namespace {

using VRN::Control;
using VRN::StyleControl;
using VRN::TextControl;

// A skin written by the test: textures and animation scripts in a folder,
// a resource list naming them, loaded into the engine's resource manager
// under a name space of its own.
class TestSkin {
 public:
  TestSkin() {
    // The counter gives each skin its own space ("Skin1", "Skin2", ...), so resources loaded for
    // one fixture do not share names with those loaded for earlier ones in the same run.
    static int made = 0;
    space_ = "Skin" + std::to_string(++made);
  }
  // Qualified resource name as the engine knows it after Load, e.g. "Skin3.Grid".
  std::string Name(const std::string& name) const { return space_ + "." + name; }
  void Texture(const std::string& name, const RgbaPicture& picture) {
    // The list entry uses the bare name; the space is added by the resources element that Load
    // wraps around the list.
    dir_.Write(name + ".tga", Tga(picture, 32, true));
    list_ += "<texture filename=\"" + name + ".tga\" resname=\"" + name + "\"/>";
  }
  // frames: x, y, width, height of each frame's rectangle in texture.
  void Animation(const std::string& name, const std::string& texture, const std::vector<RECT>& frames,
                 const std::string& extra = "") {
    // extra goes inside the opening tag as written, so it must begin with a space, as in "
    // size=\"7, 9\"".
    std::string script = "<animation" + extra + ">";
    for (const RECT& f : frames) {
      char frame[256];
      // The rectangle attribute takes the four RECT fields in order; with CellFrames these hold x,
      // y, width and height rather than edges.
      std::snprintf(frame, sizeof frame,
                    "<aniframe texture=\"%s\" rectangle=\"%ld, %ld, %ld, %ld\" alpha=\"255\" delaytime=\"0\" "
                    "offset=\"0, 0\" method=\"0\"/>",
                    texture.c_str(), f.left, f.top, f.right, f.bottom);
      script += frame;
    }
    script += "</animation>";
    AnimationScript(name, script);
  }
  void AnimationScript(const std::string& name, const std::string& script) {
    dir_.Write(name + ".xml", script);
    list_ += "<animation filename=\"" + name + ".xml\" resname=\"" + name + "\"/>";
  }
  bool Load() {
    // The list is written once here, so every Texture, Animation and AnimationScript call must
    // come before Load.
    const std::string path = dir_.Write("Index.xml", "<resources name=\"" + space_ + "\">" + list_ + "</resources>");
    // Succeeds only when the resource manager reports exactly 1.
    return VRN::GetResourceManager()->LoadResourceList(path.c_str(), 0, nullptr, 1) == 1;
  }

 private:
  TempDir dir_;
  std::string space_;
  // Accumulated resource entries, in the order they were added.
  std::string list_;
};

// A picture of solid cells: cell (column, row) has colours[row * columns + column],
// columns widths[] wide and rows heights[] high.
RgbaPicture Cells(const std::vector<int>& widths, const std::vector<int>& heights, const std::vector<uint32_t>& colours) {
  // Pixels are stored row-major as R, G, B, A bytes taken from 0xAARRGGBB colours; 0xFF00FF00
  // becomes 0, 255, 0, 255. colours needs widths.size() * heights.size() entries.
  RgbaPicture picture;
  // Widths {4, 2, 5} and heights {3, 2, 6} give an 11 x 11 picture.
  for (int w : widths) picture.width += w;
  for (int h : heights) picture.height += h;
  for (size_t row = 0; row < heights.size(); ++row) {
    // Each pixel row runs across every column, so one row of cells is emitted a pixel line at a
    // time.
    for (int y = 0; y < heights[row]; ++y) {
      for (size_t column = 0; column < widths.size(); ++column) {
        const uint32_t c = colours[row * widths.size() + column];
        for (int x = 0; x < widths[column]; ++x) {
          picture.rgba.insert(picture.rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
        }
      }
    }
  }
  return picture;
}

// The rectangles of those cells, in cell order.
std::vector<RECT> CellFrames(const std::vector<int>& widths, const std::vector<int>& heights) {
  // For {4, 2, 5} and {3, 2, 6}, cell 4 (middle) is {4, 3, 2, 2} and cell 8 (bottom right) is {6,
  // 5, 5, 6}.
  std::vector<RECT> frames;
  int y = 0;
  for (int h : heights) {
    int x = 0;
    for (int w : widths) {
      frames.push_back({x, y, w, h});  // x, y, width, height as the script writes them
      x += w;
    }
    y += h;
  }
  return frames;
}

// One opaque colour per cell, all different, so a pixel read back names the piece that drew it.
const std::vector<uint32_t> kColours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF,
                                        0xFFFF00FF, 0xFF800000, 0xFF008000, 0xFF000080};

// Records the hooks a control receives.
class RecordingControl : public Control {
 public:
  // Hook calls as text, in the order received.
  std::vector<std::string> hooks;
  // Returned by OnAddChild; false makes this control refuse a new child.
  bool acceptChild = true;
  // Returned by OnCreate; false makes the attach fail.
  bool createResult = true;
  // When set, OnSizeChanged calls SetSize again from inside the resize.
  bool resizeFromHook = false;
  // Result of that nested SetSize; stays -1 until the hook runs it.
  int reentrantResult = -1;

 protected:
  bool OnAddChild(Control*) override {
    hooks.push_back("OnAddChild");
    return acceptChild;
  }
  bool OnCreate(int width, int height) override {
    hooks.push_back("OnCreate " + std::to_string(width) + "x" + std::to_string(height));
    return createResult;
  }
  void OnShow(bool shown) override { hooks.push_back(shown ? "OnShow 1" : "OnShow 0"); }
  bool OnMoveRequest(int& x, int& y) override {
    hooks.push_back("OnMoveRequest " + std::to_string(x) + "," + std::to_string(y));
    // x 999 refuses the move, and x 500 is rewritten to 50, so cases can see both a refusal and a
    // hook-changed position.
    if (x == 999) return false;
    if (x == 500) x = 50;
    (void)y;
    return true;
  }
  void OnMoved(int x, int y) override { hooks.push_back("OnMoved " + std::to_string(x) + "," + std::to_string(y)); }
  bool OnSizeRequest(int& width, int& height) override {
    hooks.push_back("OnSizeRequest " + std::to_string(width) + "x" + std::to_string(height));
    // Width 999 refuses the resize; the logged values are the raw request before non-positive
    // parts are replaced.
    return width != 999;
  }
  void OnSizeChanged(int width, int height) override {
    hooks.push_back("OnSizeChanged " + std::to_string(width) + "x" + std::to_string(height));
    // Exercises re-entry: the size case expects this nested call to return 0 without producing any
    // further hooks.
    if (resizeFromHook) reentrantResult = SetSize(width + 1, height + 1);
  }
};

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creates a 240 x 100 popup window; fixture pixel checks assume this surface size.
    ASSERT_NE(VRN::GetResourceManager(), nullptr);
    ASSERT_NE(framework.Create("controls", 240, 100, VRN::FRAMEWORK_POPUP, nullptr, 0), nullptr);
    window = framework.GetFrameworkWindow();
    // Created 0 x 0, which Create turns into 1 x 1; once added to the window it follows the client
    // area.
    frame = new Control;
    ASSERT_TRUE(frame->Create("frame", 0, 0));
    frame->SetShown(true);
    ASSERT_TRUE(window->AddChild(frame, 0, 0));
  }
  // Everything drawn again from scratch; the surface's pixels.
  void Render() {
    // Marks the whole window dirty first; RepaintNow alone redraws only requested areas.
    window->RequestRepaint();
    window->RepaintNow();
  }
  uint32_t Pixel(int x, int y) { return window->Surface().Pixel(x, y); }
  // The columns of row y (within [from, to)) that are not transparent.
  std::pair<int, int> InkedColumns(int from, int to, int top, int bottom) {
    // When nothing is inked the result is {to, from - 1}, so a later subtraction still yields a
    // number.
    int first = to;
    int last = from - 1;
    for (int y = top; y < bottom; ++y) {
      for (int x = from; x < to; ++x) {
        if (Pixel(x, y) == 0) continue;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    return {first, last};
  }

  VRN::Framework framework;
  VRN::FrameworkWindow* window = nullptr;
  Control* frame = nullptr;
};

TEST_F(ControlTest, CreateRefusesBadNamesAndSizesAndMakesZeroOne) {
  // Create refuses a null or empty name and negative sizes, turns a zero size into 1, refuses a
  // second Create on a control that already has a name, and cuts a 300-character name to 259.
  Control control;
  EXPECT_EQ(control.Create(nullptr, 10, 10), 0);
  EXPECT_EQ(control.Create("", 10, 10), 0);
  EXPECT_EQ(control.Create("negative", -1, 10), 0);
  EXPECT_EQ(control.Create("negative", 10, -1), 0);
  EXPECT_EQ(control.LifeCycleBits() & VRN::CONTROL_CREATED, 0u);
  EXPECT_EQ(control.Create("thin", 0, 7), 1);
  EXPECT_EQ(control.Width(), 1);
  EXPECT_EQ(control.Height(), 7);
  EXPECT_EQ(control.LifeCycleBits() & VRN::CONTROL_CREATED, VRN::CONTROL_CREATED);
  EXPECT_EQ(control.Create("again", 5, 5), 0);
  EXPECT_STREQ(control.Name(), "thin");
  Control longName;
  ASSERT_EQ(longName.Create(std::string(300, 'n').c_str(), 1, 1), 1);
  EXPECT_EQ(std::string(longName.Name()), std::string(259, 'n'));
}

TEST_F(ControlTest, AddChildAttachesWithItsHooksInOrder) {
  auto* child = new RecordingControl;
  ASSERT_TRUE(child->Create("child", 30, 20));
  child->SetShown(true);
  // Clears whatever Create may have logged, so only AddChild's hooks are compared.
  child->hooks.clear();
  ASSERT_EQ(frame->AddChild(child, 4, 6), 1);
  // Attaching asks to move to the given offset, creates at the control's own size, reports that
  // size, and shows the child last because it was shown before attaching.
  const std::vector<std::string> expected = {"OnMoveRequest 4,6", "OnMoved 4,6", "OnCreate 30x20",
                                             "OnSizeChanged 30x20", "OnShow 1"};
  EXPECT_EQ(child->hooks, expected);
  EXPECT_EQ(child->Parent(), frame);
  EXPECT_EQ(child->Window(), window);
  EXPECT_EQ(child->LifeCycleBits() & (VRN::CONTROL_ATTACHED | VRN::CONTROL_HAS_PARENT),
            VRN::CONTROL_ATTACHED | VRN::CONTROL_HAS_PARENT);
  EXPECT_EQ(frame->Children(), std::vector<Control*>{child});
}

TEST_F(ControlTest, AddChildRefusals) {
  auto* parent = new RecordingControl;
  ASSERT_TRUE(parent->Create("parent", 50, 50));
  ASSERT_TRUE(frame->AddChild(parent, 0, 0));
  auto* child = new RecordingControl;
  ASSERT_TRUE(child->Create("child", 10, 10));
  ASSERT_TRUE(parent->AddChild(child, 0, 0));

  // Each refusal below is one that would break the tree: a null child, a cycle through itself or
  // any ancestor, a duplicate, or a control that already has another parent.
  EXPECT_EQ(parent->AddChild(nullptr, 0, 0), 0);
  EXPECT_EQ(parent->AddChild(parent, 0, 0), 0);  // itself
  EXPECT_EQ(child->AddChild(parent, 0, 0), 0);   // its own parent
  EXPECT_EQ(child->AddChild(frame, 0, 0), 0);    // an ancestor further up
  EXPECT_EQ(parent->AddChild(child, 0, 0), 0);   // already a child
  EXPECT_EQ(frame->AddChild(child, 0, 0), 0);    // another control's child
  EXPECT_EQ(parent->Children().size(), 1u);

  // A loose tree: the top may not become a child of its grandchild.
  Control top;
  auto* middle = new Control;
  auto* bottom = new Control;
  ASSERT_TRUE(top.Create("top", 9, 9) && middle->Create("middle", 9, 9) && bottom->Create("bottom", 9, 9));
  ASSERT_TRUE(top.AddChild(middle, 0, 0));
  ASSERT_TRUE(middle->AddChild(bottom, 0, 0));
  EXPECT_EQ(bottom->AddChild(&top, 0, 0), 0);
  EXPECT_TRUE(bottom->Children().empty());

  RecordingControl refused;  // the parent's hook says no
  ASSERT_TRUE(refused.Create("refused", 10, 10));
  parent->acceptChild = false;
  parent->hooks.clear();
  EXPECT_EQ(parent->AddChild(&refused, 0, 0), 0);
  // Refusal by the parent's hook stops before any hook of the child runs.
  EXPECT_EQ(parent->hooks, std::vector<std::string>{"OnAddChild"});
  EXPECT_TRUE(refused.hooks.empty());
  EXPECT_EQ(refused.Parent(), nullptr);

  RecordingControl failing;  // its creation hook fails: not attached, still the caller's
  ASSERT_TRUE(failing.Create("failing", 10, 10));
  failing.createResult = false;
  parent->acceptChild = true;
  EXPECT_EQ(parent->AddChild(&failing, 3, 3), 0);
  EXPECT_EQ(failing.LifeCycleBits() & (VRN::CONTROL_ATTACHED | VRN::CONTROL_HAS_PARENT), 0u);
  EXPECT_EQ(failing.Parent(), nullptr);
  // Only the child attached at the start remains.
  EXPECT_EQ(parent->Children().size(), 1u);
}

TEST_F(ControlTest, AControlDeletedByItselfLeavesItsParent) {
  auto* parent = new Control;
  auto* first = new Control;
  auto* second = new Control;
  ASSERT_TRUE(parent->Create("parent", 9, 9) && first->Create("first", 9, 9) && second->Create("second", 9, 9));
  ASSERT_TRUE(frame->AddChild(parent, 0, 0));
  ASSERT_TRUE(parent->AddChild(first, 0, 0));
  ASSERT_TRUE(parent->AddChild(second, 0, 0));
  // Making the child the current frame before deleting it checks that deletion clears the window's
  // pointer as well as the parent's child list.
  second->MakeCurrentFrame();
  delete second;
  EXPECT_EQ(parent->Children(), std::vector<Control*>{first});
  EXPECT_EQ(window->CurrentFrame(), nullptr);
  // Would touch the deleted control if either reference had survived.
  Render();  // draws the tree without the deleted control
}

TEST_F(ControlTest, SetPositionReachesGrandchildrenAndHonoursItsHooks) {
  auto* parent = new RecordingControl;
  auto* child = new Control;
  auto* grandchild = new Control;
  ASSERT_TRUE(parent->Create("parent", 100, 60) && child->Create("child", 50, 30) && grandchild->Create("gc", 5, 5));
  ASSERT_TRUE(frame->AddChild(parent, 10, 10));
  ASSERT_TRUE(parent->AddChild(child, 5, 5));
  ASSERT_TRUE(child->AddChild(grandchild, 1, 2));
  // Absolute position adds offsets up the tree: parent 10 + child 5 + 1 = 16 and 10 + 5 + 2 = 17.
  EXPECT_EQ(grandchild->GetPosition().x, 16);
  EXPECT_EQ(grandchild->GetPosition().y, 17);

  ASSERT_EQ(parent->SetPosition(20, 0), 1);
  // Moving the parent to (20, 0) moves the grandchild to 20 + 5 + 1 = 26 and 0 + 5 + 2 = 7, while
  // its own offset X() stays 1.
  EXPECT_EQ(grandchild->GetPosition().x, 26);
  EXPECT_EQ(grandchild->GetPosition().y, 7);
  EXPECT_EQ(grandchild->X(), 1);
  // The 5 x 5 hit area covers x 26 to 30 and y 7 to 11 inclusive; 31, 12 and 25 fall just outside.
  EXPECT_TRUE(grandchild->HitTest(26, 7));
  EXPECT_TRUE(grandchild->HitTest(30, 11));
  EXPECT_FALSE(grandchild->HitTest(31, 7));
  EXPECT_FALSE(grandchild->HitTest(26, 12));
  EXPECT_FALSE(grandchild->HitTest(25, 7));

  ASSERT_EQ(parent->SetPosition(VRN::KEEP_COORDINATE, 40), 1);  // x kept
  EXPECT_EQ(parent->GetPosition().x, 20);
  // With x kept at 20, y 40 gives 40 + 5 + 2 = 47.
  EXPECT_EQ(grandchild->GetPosition().y, 47);
  parent->hooks.clear();
  EXPECT_EQ(parent->SetPosition(999, 1), 0);  // refused by the hook: nothing changes
  EXPECT_EQ(parent->GetPosition().x, 20);
  EXPECT_EQ(parent->SetPosition(500, 1), 1);  // changed by the hook
  // The hook turned 500 into 50, so 50 + 5 + 1 = 56.
  EXPECT_EQ(grandchild->GetPosition().x, 56);
  // The refused request produces no OnMoved, and the moved report carries the hook's value rather
  // than the requested one.
  const std::vector<std::string> expected = {"OnMoveRequest 999,1", "OnMoveRequest 500,1", "OnMoved 50,1"};
  EXPECT_EQ(parent->hooks, expected);
}

TEST_F(ControlTest, SetSizeKeepsWhatIsNotPositiveAndRefusesReentry) {
  auto* control = new RecordingControl;
  ASSERT_TRUE(control->Create("sized", 30, 20));
  ASSERT_TRUE(frame->AddChild(control, 0, 0));
  control->hooks.clear();
  // A non-positive width keeps the current 30 while the height changes.
  EXPECT_EQ(control->SetSize(0, 25), 1);
  EXPECT_EQ(control->Width(), 30);
  EXPECT_EQ(control->Height(), 25);
  EXPECT_EQ(control->SetSize(40, -3), 1);
  EXPECT_EQ(control->Width(), 40);
  EXPECT_EQ(control->Height(), 25);
  EXPECT_EQ(control->SetSize(999, 5), 0);
  EXPECT_EQ(control->Height(), 25);
  control->resizeFromHook = true;
  // The outer call succeeds and keeps 50 x 50; the nested call from OnSizeChanged is refused.
  EXPECT_EQ(control->SetSize(50, 50), 1);
  EXPECT_EQ(control->reentrantResult, 0);
  EXPECT_EQ(control->Width(), 50);
  const std::vector<std::string> expected = {"OnSizeRequest 0x25",  "OnSizeChanged 30x25", "OnSizeRequest 40x-3",
                                             "OnSizeChanged 40x25", "OnSizeRequest 999x5", "OnSizeRequest 50x50",
                                             "OnSizeChanged 50x50"};
  EXPECT_EQ(control->hooks, expected);
  // The resizing bit is cleared once the outer call returns.
  EXPECT_EQ(control->LifeCycleBits() & VRN::CONTROL_RESIZING, 0u);
}

TEST_F(ControlTest, DisplayBitsAndTheCurrentFrame) {
  // Each Set call returns the previous value: the frame was shown in SetUp, so this returns true.
  EXPECT_TRUE(frame->SetShown(false));
  EXPECT_FALSE(frame->SetShown(true));
  EXPECT_FALSE(frame->SetDraggable(true));
  // Dragging and stretching are independent bits next to the shown bit.
  EXPECT_EQ(frame->DisplayBits(), VRN::CONTROL_SHOWN | VRN::CONTROL_DRAGGABLE);
  EXPECT_TRUE(frame->SetDraggable(false));
  EXPECT_FALSE(frame->SetStretch(true));
  EXPECT_EQ(frame->DisplayBits(), VRN::CONTROL_SHOWN | VRN::CONTROL_STRETCH);

  // MakeCurrentFrame returns the previous current frame; there was none yet.
  EXPECT_EQ(frame->MakeCurrentFrame(), nullptr);
  EXPECT_EQ(window->CurrentFrame(), frame);
  auto* other = new Control;
  ASSERT_TRUE(other->Create("other", 1, 1));
  ASSERT_TRUE(window->AddChild(other, 0, 0));
  EXPECT_EQ(other->MakeCurrentFrame(), frame);
  // Frames follow the window's client area.
  ASSERT_EQ(framework.Move(0, 0, 180, 70, 0, 1), 1);
  EXPECT_EQ(other->Width(), 180);
  EXPECT_EQ(frame->Height(), 70);
  Control loose;
  // A control outside any window has no current frame to report.
  EXPECT_EQ(loose.MakeCurrentFrame(), nullptr);
}

class SkinnedControlTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // Columns 4, 2, 5 wide and rows 3, 2, 6 high: every piece has a size of its own.
    skin.Texture("Grid", Cells({4, 2, 5}, {3, 2, 6}, kColours));
    const std::vector<RECT> nine = CellFrames({4, 2, 5}, {3, 2, 6});
    skin.Animation("Nine", skin.Name("Grid"), nine);
    // Five takes cells 0 to 4, Three takes the top row, Sized takes the 2 x 2 centre cell but
    // declares 7 x 9.
    skin.Animation("Five", skin.Name("Grid"), std::vector<RECT>(nine.begin(), nine.begin() + 5));
    skin.Animation("Three", skin.Name("Grid"), {nine[0], nine[1], nine[2]});
    skin.Animation("Sized", skin.Name("Grid"), {nine[4]}, " size=\"7, 9\"");
    skin.Animation("Lost", skin.Name("Grid"), {nine[0]});
    // The second frame names a texture never added, so building that frame fails.
    skin.AnimationScript("Missing", "<animation><aniframe texture=\"" + skin.Name("Grid") +
                                        "\" rectangle=\"0, 0, 4, 3\" alpha=\"255\"/><aniframe texture=\"" +
                                        skin.Name("Nowhere") + "\" alpha=\"255\"/></animation>");
    const std::string grid = skin.Name("Grid");
    // Frame 0 shows for 100 ms and frame 1 for 50 ms.
    skin.AnimationScript("Blink", "<animation><aniframe texture=\"" + grid +
                                      "\" rectangle=\"0, 0, 4, 3\" alpha=\"255\" delaytime=\"100\"/><aniframe texture=\"" +
                                      grid + "\" rectangle=\"4, 0, 2, 3\" alpha=\"255\" delaytime=\"50\"/></animation>");
    // A single frame with alpha 128 and method 4.
    skin.AnimationScript("Copied", "<animation><aniframe texture=\"" + grid +
                                       "\" rectangle=\"0, 0, 4, 3\" alpha=\"128\" method=\"4\"/></animation>");
    ASSERT_TRUE(skin.Load());
  }

  TestSkin skin;
};

TEST_F(SkinnedControlTest, NineFramesDrawCornersAtTheirSizesAndStretchEdgesAndCentre) {
  auto* style = new StyleControl;
  ASSERT_EQ(style->Create("style", skin.Name("Nine").c_str(), 200, 30), 1);
  style->SetShown(true);
  ASSERT_TRUE(frame->AddChild(style, 10, 10));
  EXPECT_EQ(style->Width(), 200);
  Render();
  // L=10 T=10 R=210 B=40; columns 4|2|5 and rows 3|2|6 of the skin, so
  // the edges and the centre are 200 - 4 - 5 = 191 wide.
  const struct {
    int x, y, piece;
  } seams[] = {
      {10, 10, 0},  {13, 12, 0},  {14, 10, 1},  {204, 12, 1}, {205, 10, 2}, {209, 12, 2},  // top row
      {10, 13, 3},  {13, 33, 3},  {14, 13, 4},  {204, 33, 4}, {100, 20, 4},               // left, centre
      {205, 13, 5}, {209, 33, 5},                                                          // right edge
      {10, 34, 6},  {13, 39, 6},  {14, 34, 7},  {204, 39, 7}, {205, 34, 8}, {209, 39, 8},  // bottom row
  };
  for (const auto& s : seams) EXPECT_EQ(Pixel(s.x, s.y), kColours[s.piece]) << s.x << "," << s.y;
  // Points one pixel beyond each side of the 200 x 30 rectangle stay untouched.
  for (const POINT& outside : std::vector<POINT>{{9, 10}, {210, 10}, {10, 9}, {10, 40}, {209, 40}}) {
    EXPECT_EQ(Pixel(outside.x, outside.y), 0u) << outside.x << "," << outside.y;
  }
}

TEST_F(SkinnedControlTest, OtherFrameCountsDrawOnlyTheCurrentFrame) {
  auto* style = new StyleControl;
  // Five frames is neither three nor nine, so only the current frame is drawn.
  ASSERT_EQ(style->Create("five", skin.Name("Five").c_str(), 60, 20), 1);
  style->SetShown(true);
  ASSERT_TRUE(frame->AddChild(style, 0, 0));
  Render();
  EXPECT_EQ(Pixel(0, 0), kColours[0]);
  EXPECT_EQ(Pixel(3, 2), kColours[0]);
  EXPECT_EQ(Pixel(4, 0), 0u);  // frame 0 keeps its own 4 x 3
  EXPECT_EQ(Pixel(0, 3), 0u);
  EXPECT_EQ(Pixel(59, 19), 0u);
  // Stretched with the display bit.
  style->SetStretch(true);
  Render();
  // With stretch, frame 0 fills the whole 60 x 20 rectangle, ending at x 59.
  EXPECT_EQ(Pixel(59, 19), kColours[0]);
  EXPECT_EQ(Pixel(60, 19), 0u);
}

TEST_F(SkinnedControlTest, ThreeFramesRunAcrossOrDown) {
  auto* style = new StyleControl;
  ASSERT_EQ(style->Create("three", skin.Name("Three").c_str(), 40, 30), 1);
  style->SetShown(true);
  ASSERT_TRUE(frame->AddChild(style, 0, 0));
  Render();
  EXPECT_EQ(Pixel(3, 2), kColours[0]);
  // Across: caps keep 4 and 5 width, and the middle piece stretches over 40 - 4 - 5 = 31 columns,
  // x 4 to 34.
  EXPECT_EQ(Pixel(4, 2), kColours[1]);
  EXPECT_EQ(Pixel(34, 2), kColours[1]);
  EXPECT_EQ(Pixel(35, 2), kColours[2]);
  EXPECT_EQ(Pixel(39, 2), kColours[2]);
  EXPECT_EQ(Pixel(0, 3), 0u);  // pieces keep their height
  // SetVertical returns the previous setting.
  EXPECT_FALSE(style->SetVertical(true));
  Render();
  // Top cap 4 x 3, middle 2 wide from y 3 to 26, bottom cap 5 x 3 at the bottom.
  EXPECT_EQ(Pixel(0, 2), kColours[0]);
  EXPECT_EQ(Pixel(1, 3), kColours[1]);
  EXPECT_EQ(Pixel(1, 26), kColours[1]);
  EXPECT_EQ(Pixel(2, 3), 0u);
  // Vertically the bottom cap's 3 rows start at 30 - 3 = 27, and the middle 2-wide piece covers y
  // 3 to 26.
  EXPECT_EQ(Pixel(4, 27), kColours[2]);
  EXPECT_EQ(Pixel(4, 29), kColours[2]);
  EXPECT_EQ(Pixel(5, 29), 0u);
}

TEST_F(SkinnedControlTest, SkinsTakeTheAnimationsSizeAndClipToTheirParent) {
  Control sized;
  ASSERT_TRUE(sized.Create("sized", 1, 1));
  // With the last argument true the control takes the animation's declared 7 x 9, not its 2 x 2
  // frame.
  ASSERT_EQ(sized.SetSkin(skin.Name("Sized").c_str(), 0, 0, true), 1);
  EXPECT_EQ(sized.Width(), 7);
  EXPECT_EQ(sized.Height(), 9);
  Control first;
  ASSERT_TRUE(first.Create("first", 1, 1));
  ASSERT_EQ(first.SetSkin(skin.Name("Nine").c_str(), 8, 1, true), 1);
  EXPECT_EQ(first.Width(), 5);  // the first frame of the range: the bottom right corner
  EXPECT_EQ(first.Height(), 6);

  // A child hanging out of its parent draws only inside it.
  auto* parent = new Control;
  auto* child = new Control;
  ASSERT_TRUE(parent->Create("parent", 20, 20) && child->Create("child", 30, 30));
  parent->SetShown(true);
  child->SetShown(true);
  // A 4 x 3 piece of the texture, stretched over the 30 x 30 child.
  ASSERT_EQ(child->SetSkinFromTexture(skin.Name("Grid").c_str(), 0, 0, 4, 3), 1);
  child->SetStretch(true);
  ASSERT_TRUE(frame->AddChild(parent, 50, 50));
  ASSERT_TRUE(parent->AddChild(child, 10, 10));
  Render();
  // The parent spans x and y 50 to 69, so the child at (60, 60) is cut at 70 on both axes.
  EXPECT_EQ(Pixel(60, 60), kColours[0]);
  EXPECT_EQ(Pixel(69, 69), kColours[0]);
  EXPECT_EQ(Pixel(70, 69), 0u);
  EXPECT_EQ(Pixel(69, 70), 0u);
  child->SetShown(false);
  Render();
  // A hidden child is not drawn at all.
  EXPECT_EQ(Pixel(60, 60), 0u);
}

TEST_F(SkinnedControlTest, SkinFramesMoveOnAfterTheirDisplayTime) {
  auto* control = new Control;
  ASSERT_TRUE(control->Create("blink", 4, 3));
  control->SetShown(true);
  ASSERT_EQ(control->SetSkin(skin.Name("Blink").c_str(), 0, 0, false), 1);
  ASSERT_TRUE(frame->AddChild(control, 0, 0));
  Render();
  EXPECT_EQ(Pixel(0, 0), kColours[0]);
  // Update takes seconds: 0.06 is 60 ms, short of frame 0's 100 ms.
  window->Root()->Update(0.06f);
  EXPECT_EQ(control->Skin()->CurrentIndex(), 0);
  window->Root()->Update(0.06f);  // 120 ms: the first frame's 100 ms are up
  EXPECT_EQ(control->Skin()->CurrentIndex(), 1);
  window->RepaintNow();  // only what was asked for is drawn again
  EXPECT_EQ(Pixel(0, 0), kColours[1]);
  // Without stretch each frame keeps its own size, so column 2 is empty.
  EXPECT_EQ(Pixel(2, 0), 0u);  // the second frame is 2 wide
  window->Root()->Update(0.03f);  // 20 + 30 ms of the second frame's 50
  EXPECT_EQ(control->Skin()->CurrentIndex(), 0);
}

TEST_F(SkinnedControlTest, AFramesBlendModeHoldsForThatFrameOnly) {
  // A white background shows that the copy replaces the destination rather than blending with it.
  window->Surface().Clear(0xFFFFFFFF);
  auto* control = new Control;
  ASSERT_TRUE(control->Create("copied", 4, 3));
  control->SetShown(true);
  ASSERT_EQ(control->SetSkin(skin.Name("Copied").c_str(), 0, 0, false), 1);
  ASSERT_TRUE(frame->AddChild(control, 0, 0));
  Render();
  // Copy at alpha 128: the destination takes the scaled source, alpha included.
  EXPECT_EQ(Pixel(0, 0), 0x80800000u);
  // The surface's blend mode is back to normal once the frame is drawn.
  EXPECT_EQ(window->Surface().BlendMode(), VRN::BLEND_NORMAL);
}

TEST_F(SkinnedControlTest, SetSkinFailuresAreLogged) {
  EngineLogCapture log("control_test");
  const std::string nine = skin.Name("Nine");
  const std::string missing = skin.Name("Missing");
  const struct {
    std::string animation;
    int first;
    int count;
    std::string line;
  } cases[] = {
      {nine, 2, 0, "创建动画时指定的帧超出了名称为 " + nine + " 的动画资源有效帧范围.#2"},
      {nine, 5, 5, "创建动画时指定的帧超出了名称为 " + nine + " 的动画资源有效帧范围.#2"},
      {nine, 9, 1, "创建动画时指定的帧超出了名称为 " + nine + " 的动画资源有效帧范围.#1"},
      {nine, -1, 1, "创建动画时指定的帧超出了名称为 " + nine + " 的动画资源有效帧范围.#1"},
      {skin.Name("Nothing"), 0, 0, "创建动画时在资源管理器中未找到名称为 " + skin.Name("Nothing") + " 的动画资源.#1"},
      {missing, 0, 0, "创建动画 " + missing + " 第 2 帧时失败, 找不到纹理资源(resname=" + skin.Name("Nowhere") + ")!"},
  };
  for (const auto& c : cases) {
    log.Restart();
    Control control;
    ASSERT_TRUE(control.Create("skinned", 3, 3));
    // Each failure returns 0, writes exactly one log line, leaves the size alone and leaves no
    // usable frames.
    EXPECT_EQ(control.SetSkin(c.animation.c_str(), c.first, c.count, true), 0) << c.line;
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(control.Width(), 3);
    EXPECT_TRUE(control.Skin() == nullptr || control.Skin()->FrameCount() == 0);
  }
  log.Restart();
  Control control;
  ASSERT_TRUE(control.Create("textured", 3, 3));
  // An unknown texture fails and logs its own line.
  EXPECT_EQ(control.SetSkinFromTexture(skin.Name("Nowhere").c_str(), 0, 0, 0, 0), 0);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"创建动画时在资源管理器中未找到名称为 " + skin.Name("Nowhere") +
                                                  " 的纹理资源.#1"});
  // The whole texture when no size is given.
  EXPECT_EQ(control.SetSkinFromTexture(skin.Name("Grid").c_str(), 0, 0, 0, 0, true), 1);
  EXPECT_EQ(control.Width(), 11);
  EXPECT_EQ(control.Height(), 11);
}

class TextControlTest : public ControlTest {
 protected:
  TextControl* AddText(const char* name, int width, int height, int x = 0, int y = 0) {
    auto* text = new TextControl;
    // EXPECT rather than ASSERT, since this helper returns a value.
    EXPECT_TRUE(text->Create(name, width, height, 0, 0));
    text->SetShown(true);
    EXPECT_TRUE(frame->AddChild(text, x, y));
    return text;
  }
};

TEST_F(TextControlTest, ADefaultTextControlTakesTheMeasuredSizeOfItsText) {
  TextControl* header = AddText("总在线人数", 200, 15, 12, 9);
  // New text controls size themselves to their text and draw in opaque white.
  EXPECT_TRUE(header->AutoSize());
  EXPECT_EQ(header->Colour(), 0xFFFFFFFFu);
  const char* text = "同时在线人数：0人";
  // SetText returns the character count: each double-byte character counts as one, so this string
  // gives 9.
  EXPECT_EQ(header->SetText(text), 9);
  const SIZE measured = window->Surface().MeasureText(text, -1, 0, false);
  ASSERT_GT(measured.cx, 50);
  EXPECT_EQ(header->Width(), measured.cx);
  EXPECT_EQ(header->Height(), measured.cy);
  EXPECT_EQ(header->MeasuredSize().cx, measured.cx);
  // Measured again in another font.
  LOGFONTA big = {};
  big.lfHeight = 24;
  big.lfCharSet = GB2312_CHARSET;
  lstrcpynA(big.lfFaceName, "宋体", sizeof big.lfFaceName);
  HFONT font = CreateFontIndirectA(&big);
  // SetFont returns the previous font, with nullptr standing for the default.
  EXPECT_EQ(header->SetFont(font), nullptr);
  EXPECT_GT(header->Height(), measured.cy);
  EXPECT_EQ(header->SetFont(nullptr), font);
  EXPECT_EQ(header->Height(), measured.cy);
  // Deleted only after the control has been switched back to the default font.
  DeleteObject(font);
  // Without auto size the control keeps its size.
  header->SetAutoSize(false);
  header->SetSize(150, 30);
  header->SetText("同时在线人数：12345人");
  EXPECT_EQ(header->Width(), 150);
  // The measurement still follows the text even while the size is fixed.
  EXPECT_GT(header->MeasuredSize().cx, measured.cx);
}

TEST_F(TextControlTest, RightAlignmentEndsTheTextAtTheRightEdge) {
  TextControl* text = AddText("right", 150, 20, 20, 10);
  text->SetAutoSize(false);
  text->SetColour(0xFF000000);
  text->SetText("同时在线");
  const int width = text->MeasuredSize().cx;
  ASSERT_GT(width, 20);
  ASSERT_LT(width, 100);
  Render();
  // Left aligned, the ink starts at or after x 20 and ends within the measured width.
  const auto left = InkedColumns(0, 240, 10, 30);
  EXPECT_GE(left.first, 20);
  EXPECT_LE(left.second, 20 + width - 1);
  text->SetAlignment(1, -1);
  Render();
  const auto right = InkedColumns(0, 240, 10, 30);
  // Right alignment shifts the ink by exactly 150 - width, and the last column stays within 3 of x
  // 169 = 20 + 150 - 1.
  EXPECT_EQ(right.first - left.first, 150 - width);
  EXPECT_LE(right.second, 169);
  EXPECT_GE(right.second, 169 - 3);
  // Centred both ways.
  text->SetAlignment(0, 0);
  Render();
  // Centring shifts by half the spare width, rounded down by integer division.
  EXPECT_EQ(InkedColumns(0, 240, 10, 30).first - left.first, (150 - width) / 2);
}

TEST_F(TextControlTest, InsertTextCountsDoubleByteCharactersAsOne) {
  TextControl* text = AddText("insert", 10, 10);
  EXPECT_EQ(text->SetText("同时在线"), 4);
  // Position -1 appends; positions and return values count characters, not bytes.
  EXPECT_EQ(text->InsertText(-1, "人数"), 2);
  EXPECT_STREQ(text->Text(), "同时在线人数");
  // The text has 6 characters, so 7 is refused while 6 appends.
  EXPECT_EQ(text->InsertText(7, "x"), 0);  // past the end
  EXPECT_EQ(text->InsertText(6, "x"), 1);  // right at the end
  // The last argument limits the insertion to 1 character of "ab".
  EXPECT_EQ(text->InsertText(2, "ab", 1), 1);
  EXPECT_STREQ(text->Text(), "同时a在线人数x");
  EXPECT_EQ(text->CharacterCount(), 8);
  EXPECT_EQ(text->InsertText(-2, "y"), 0);
  // A count keeps only the first 3 characters.
  EXPECT_EQ(text->SetText("同时在线", 3), 3);
  EXPECT_STREQ(text->Text(), "同时在");
  EXPECT_EQ(text->SetText(""), 0);
  EXPECT_EQ(text->CharacterCount(), 0);
  EXPECT_STREQ(text->Text(), "");
  EXPECT_EQ(text->SetText(nullptr), 0);
}

TEST_F(TextControlTest, ACharacterLimitCutsTheInsertion) {
  const struct {
    const char* stored;
    const char* inserted;
    int count;
    const char* result;
  } cases[] = {
      {"abcd", "xyz", 1, "abcdx"},
      {"同时在线", "人数：", 1, "同时在线人"},
      {"abcde", "xyz", 0, "abcde"},
      {"ab", "同时在线", 3, "ab同时在"},
  };
  for (const auto& c : cases) {
    TextControl* text = AddText("limited", 10, 10);
    // A limit of 5 characters: "abcd" takes 1 of "xyz", a full "abcde" takes none, and "ab" takes
    // 3 double-byte characters.
    text->SetCharacterLimit(5);
    text->SetText(c.stored);
    EXPECT_EQ(text->InsertText(-1, c.inserted), c.count) << c.stored;
    EXPECT_STREQ(text->Text(), c.result);
  }
}

TEST_F(TextControlTest, WordBreakAtTheControlWidthOrAFixedWidth) {
  TextControl* text = AddText("wrapped", 60, 10);
  text->SetAutoSize(false);
  text->SetText("one two three four five six seven");
  const SIZE line = text->MeasuredSize();
  text->SetWordBreak(true);
  // true with 0 wraps at the control's width, 60 here, so the text needs more than one line.
  text->SetLayoutWidth(true, 0);
  EXPECT_LE(text->MeasuredSize().cx, 60);
  EXPECT_GT(text->MeasuredSize().cy, line.cy);
  // A fixed width of 1000 fits the whole sentence on one line again.
  text->SetLayoutWidth(false, 1000);
  EXPECT_EQ(text->MeasuredSize().cy, line.cy);
  text->SetLayoutWidth(true, 0);
  const int narrow = text->MeasuredSize().cy;
  // A zero height keeps the current height, and the new width triggers a fresh measurement.
  text->SetSize(120, 0);  // a wider control measures again
  EXPECT_LT(text->MeasuredSize().cy, narrow);
}

TEST_F(TextControlTest, TextIsDrawnInItsColourOverItsSkin) {
  TextControl* text = AddText("coloured", 100, 20, 5, 5);
  text->SetColour(0xFF0000FF);
  text->SetText("同时在线");
  Render();
  int blue = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      const uint32_t p = Pixel(x, y);
      if (p == 0) continue;
      // The mask covers the red and green bytes of 0xAARRGGBB; premultiplied edge pixels lower
      // alpha and blue together but never add red or green.
      ASSERT_EQ(p & 0xFFFF00, 0u) << x << "," << y;  // blue only, premultiplied
      blue += p == 0xFF0000FF;
    }
  }
  EXPECT_GT(blue, 0);
  // SetColour returns the previous colour.
  EXPECT_EQ(text->SetColour(0xFF00FF00), 0xFF0000FFu);
}

}  // namespace
