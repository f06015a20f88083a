/*
 * Supports the tree tests with a fixed skin atlas, a single host window, a tree subclass that
 * counts drawn rows, a DIB-backed canvas for reading pixels, and a factory that owns test nodes
 * and records. LoadTestAtlas writes a PNG and its XML to a temporary folder and loads them into
 * the process-wide SkinImageRegistry. RendererTree windows are children of TestHost(). Canvas
 * exposes its pixel bits straight from the DIB section, so every read first flushes pending GDI
 * drawing.
 */
#include "tree_fixture.h"

#include <gtest/gtest.h>

#include "png_fixture.h"
#include "skin/skin_image_registry.h"
#include "temp_dir.h"
#include "wincore/gdi.h"

void LoadTestAtlas() {
  // Five opaque squares side by side, 10 pixels apart.
  const COLORREF colours[] = {kSelectColour, kHoverColour, kCollapseColour, kExpandColour, kArrowColour};
  const int width = 50;
  std::vector<png_byte> rgba;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < width; ++x) {
      // Each square is 10 pixels wide, so x / 10 picks the colour. For example, x = 37 gives index
      // 3, which is kExpandColour.
      COLORREF c = colours[x / 10];
      rgba.insert(rgba.end(), {GetRValue(c), GetGValue(c), GetBValue(c), 255});
    }
  }
  TempDir dir;
  // The three glyph images below are 9x9 cut from the 10x10 squares, matching kGlyphSize.
  std::string png = dir.Write("tree.png", EncodePng(RgbaImage(width, 10, rgba)));
  std::string xml = dir.Write(
      "TreeView.xml",
      "<Atlas Imagefile=\"" + png + "\" Name=\"TreeView\">"
      "<Image Name=\"BgSelect\" XPos=\"0\" YPos=\"0\" Width=\"10\" Height=\"10\"/>"
      "<Image Name=\"BgHover\" XPos=\"10\" YPos=\"0\" Width=\"10\" Height=\"10\"/>"
      "<Image Name=\"CollapseIcon\" XPos=\"20\" YPos=\"0\" Width=\"9\" Height=\"9\"/>"
      "<Image Name=\"ExpandIcon\" XPos=\"30\" YPos=\"0\" Width=\"9\" Height=\"9\"/>"
      "<Image Name=\"IcoArrow\" XPos=\"40\" YPos=\"0\" Width=\"9\" Height=\"9\"/>"
      "</Atlas>");
  // The registry is cleared first so that images from an earlier load cannot remain alongside the
  // test atlas. LoadAtlas must report exactly one atlas loaded.
  SkinImageRegistry::Instance().ClearAll();
  ASSERT_EQ(1, SkinImageRegistry::Instance().LoadAtlas(xml.c_str()));
}

// One visible top-level window for the whole test program: trees are its
// children, as in the panel (Wine needs a while for every top-level window
// it hides or destroys).
HWND TestHost() {
  static HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                     nullptr, nullptr, nullptr);
  return host;
}

// Multiplies each channel by 255 and shifts right by 8 instead of dividing by 255. For example,
// 200 * 255 = 51000, and 51000 >> 8 = 199.
COLORREF Premultiplied(COLORREF colour) {
  return RGB(GetRValue(colour) * 255 >> 8, GetGValue(colour) * 255 >> 8, GetBValue(colour) * 255 >> 8);
}

bool RendererTree::Create(int rows) {
  // The client area is always kTreeWidth wide and one kRowHeight per requested row. For example,
  // Create(3) gives 200 x 66.
  RECT rect = {0, 0, kTreeWidth, rows * kRowHeight};
  DWORD style = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                TVS_SHOWSELALWAYS | TVS_FULLROWSELECT;
  // Returns false without creating the image list if the base window was not created, so images_
  // stays null and the destructor skips it.
  if (!GTTreeCtrl::Create(style, rect, TestHost(), 0)) return false;
  View().SetItemHeight(kRowHeight);
  // A 16x16 image list, as the game tree has, leaves room for the icons.
  images_ = ImageList_Create(16, 16, ILC_COLOR8 | ILC_MASK, 1, 1);
  // The tree does not take the list over here; the destructor frees it after the window is gone.
  SendMessageA(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
  return true;
}

RendererTree::~RendererTree() {
  // The window is destroyed before the image list, so the control no longer refers to the list
  // when it is freed.
  Destroy();
  if (images_ != nullptr) ImageList_Destroy(images_);
}

void RendererTree::DrawItem(MemoryDC& dc, HTREEITEM item) {
  ++drawnRows;
  GTGameTree::DrawItem(dc, item);
}

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
  // The bitmap is top-down, so row y starts at bits_[y * width_]; with a bottom-up bitmap the rows
  // would be reversed.
  BITMAPINFO info = wincore::TopDownBitmapInfo(width, height);
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
  // The previous bitmap is kept so the destructor can select it back, because a bitmap still
  // selected into a DC cannot be deleted.
  old_ = SelectObject(dc_, bitmap_);
}

Canvas::~Canvas() {
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

COLORREF Canvas::Pixel(int x, int y) const {
  // GDI may batch drawing calls. Flushing makes sure the DIB memory already holds them before it
  // is read directly.
  GdiFlush();
  // x and y must lie inside the canvas; nothing here checks the bounds.
  unsigned bgra = bits_[y * width_ + x];
  // Each 32-bit pixel holds blue in bits 0 to 7, green in 8 to 15 and red in 16 to 23. This swaps
  // it into COLORREF order.
  return RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF);
}

int Canvas::DarkPixels(int left, int top, int right, int bottom) const {
  int dark = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      COLORREF c = Pixel(x, y);
      // A pixel counts as dark when its channels sum to less than 600, meaning they average below
      // 200. White (765) is not dark, and kHoverColour (sum 200) is.
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 200) ++dark;
    }
  }
  return dark;
}

int Canvas::RedPixels(int left, int top, int right, int bottom) const {
  int red = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      COLORREF c = Pixel(x, y);
      // Red must beat both green and blue by more than 60. For example, (200, 100, 100) counts,
      // while (150, 100, 100) does not, because 150 is not above 160.
      if (GetRValue(c) > GetGValue(c) + 60 && GetRValue(c) > GetBValue(c) + 60) ++red;
    }
  }
  return red;
}

GameNode* NodeFactory::Node(int kind, GameNode* parent) {
  auto node = std::make_unique<GameNode>(nullptr, parent);
  node->kind = kind;
  // A node with a parent is owned by that parent through AppendChild, and the pointer AppendChild
  // returns is handed back. Only root nodes are kept in nodes_.
  if (parent != nullptr) return parent->AppendChild(std::move(node));
  nodes_.push_back(std::move(node));
  return nodes_.back().get();
}

GameRecord* NodeFactory::Game(const char* keyword, const char* comroom) {
  auto game = std::make_unique<GameRecord>();
  game->keyword = keyword;
  game->name = keyword;
  game->comroom = comroom;
  records_.push_back(std::move(game));
  // records_ holds ContentRecord pointers, so the record just added is cast back down to its real
  // type.
  return static_cast<GameRecord*>(records_.back().get());
}

RoomRecord* NodeFactory::Room() {
  records_.push_back(std::make_unique<RoomRecord>());
  return static_cast<RoomRecord*>(records_.back().get());
}
