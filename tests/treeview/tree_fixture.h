// A real tree control on the virtual display, filled with game nodes,
// painted into a 32-bit DIB so tests can read its pixels.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "gamelist/game_node.h"
#include "treeview/gt_game_tree.h"

constexpr int kRowHeight = 22;
constexpr int kTreeWidth = 200;

// Solid colours of the test atlas, one per skin image.
constexpr COLORREF kSelectColour = RGB(0, 0, 200);
constexpr COLORREF kHoverColour = RGB(0, 200, 0);
constexpr COLORREF kCollapseColour = RGB(200, 0, 200);
constexpr COLORREF kExpandColour = RGB(200, 200, 0);
constexpr COLORREF kArrowColour = RGB(0, 200, 200);
constexpr int kGlyphSize = 9;

// An opaque skin colour as it lands on the surface: channels are
// premultiplied by alpha with a shift, so 255 becomes 254.
COLORREF Premultiplied(COLORREF colour);

// Writes the test atlas (every "TreeView.*" image the renderers use) into
// the process's skin image registry.
void LoadTestAtlas();

// A game tree that counts the rows it was asked to draw.
class RendererTree : public GTGameTree {
 public:
  ~RendererTree() override;
  bool Create(int rows);
  int drawnRows = 0;

 protected:
  void DrawItem(MemoryDC& dc, HTREEITEM item) override;

 private:
  HIMAGELIST images_ = nullptr;
};

// A 32-bit top-down DIB selected into a memory DC.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  HDC Dc() const { return dc_; }
  COLORREF Pixel(int x, int y) const;
  // Pixels darker than the row fills inside [left, right) x [top, bottom).
  int DarkPixels(int left, int top, int right, int bottom) const;
  // Clearly red pixels inside the rectangle (anti-aliased red text).
  int RedPixels(int left, int top, int right, int bottom) const;

 private:
  int width_;
  int height_;
  unsigned* bits_ = nullptr;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  HDC dc_;
};

// Nodes for the tests, owned by the fixture.
class NodeFactory {
 public:
  GameNode* Node(int kind, GameNode* parent = nullptr);
  GameRecord* Game(const char* keyword, const char* comroom);
  RoomRecord* Room();

 private:
  std::vector<std::unique_ptr<GameNode>> nodes_;
  std::vector<std::unique_ptr<ContentRecord>> records_;
};
