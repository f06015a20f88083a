// tree_preview LOBBY OUT.png: loads the lobby's main game list and theme the
// way the panel does, shows the main tree in the skinned game tree with a
// selected and a hovered row, and writes what it paints to a PNG file.
#include <windows.h>
#include <commctrl.h>

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/paths.h"
#include "gamelist/game_list_manager.h"
#include "skin/skin_image_registry.h"
#include "treeview/gt_game_tree.h"
#include "wincore/gdi.h"

namespace {

// These set the size of the host window, the tree and the painted canvas, so the pixel vector
// holds 260 × 484 values.
constexpr int kWidth = 260;
constexpr int kHeight = 484;

// Writes 0x00RRGGBB pixels as 8-bit RGB. On an error, libpng longjmps back to the setjmp, leaving
// `written` false; the file is closed either way.
bool WritePng(const char* path, const std::vector<unsigned>& bgra, int width, int height) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool written = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(width * 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        unsigned pixel = bgra[y * width + x];
        // Red comes from bits 16 to 23, green from bits 8 to 15 and blue from the low byte.
        row[x * 3] = (pixel >> 16) & 0xFF;
        row[x * 3 + 1] = (pixel >> 8) & 0xFF;
        row[x * 3 + 2] = pixel & 0xFF;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && written;
}

// Expands the first items of every level so the picture shows each kind.
void ExpandSome(const wincore::TreeView& view, HTREEITEM parent, int depth) {
  int index = 0;
  for (HTREEITEM item = view.GetChildItem(parent); item != nullptr; item = view.GetNextSiblingItem(item), ++index) {
    // At depth 0 every top-level item opens; below that, only the first child of each level does.
    if (depth == 0 || index == 0) {
      view.Expand(item, TVE_EXPAND);
      ExpandSome(view, item, depth + 1);
    }
  }
}

// Online counts as the host would report them: games, zones and rooms get
// their own, categories and branches the sums.
void FillOnlineCounts(GameNode* node) {
  for (GameNode* child : node->children) {
    if (child->kind == NODE_GAME || child->kind == NODE_ZONE || child->kind == NODE_ROOM) {
      // A stable made-up count from the id: id 1 gives 7919 % 900 + 15 = 734. Non-negative ids
      // land in 15 to 914.
      child->onlineCount = (child->id * 7919) % 900 + 15;
    }
    FillOnlineCounts(child);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tree_preview LOBBY OUT.png\n");
    return 2;
  }
  char lobby[MAX_PATH];
  // The lobby argument becomes an absolute path before it is set as the work directory.
  if (GetFullPathNameA(argv[1], sizeof lobby, lobby, nullptr) == 0) return 2;
  VRN::SetupModule(nullptr);
  if (!VRN::SetWorkDir(lobby)) {
    std::fprintf(stderr, "tree_preview: %s is not a folder\n", argv[1]);
    return 2;
  }
  // Without the tree theme atlas the tool stops with exit code 2, as it does for a missing game
  // list.
  if (!SkinImageRegistry::Instance().LoadAtlas(VRN::MakeEnginePath("Skins\\theme\\GameList\\TreeView.xml"))) {
    std::fprintf(stderr, "tree_preview: no theme in %s\n", argv[1]);
    return 2;
  }
  GameListManager& manager = GameListManager::Instance();
  // Area 1 is taken as the main tree; it is also required to exist, because it is used below.
  if (!manager.LoadGameList(VRN::MakeEnginePath("gamelist_2.zip"), 0) || manager.FindTreeByArea(1) == nullptr) {
    std::fprintf(stderr, "tree_preview: no game list in %s\n", argv[1]);
    return 2;
  }

  // The tree-view classes are registered before GTGameTree creates its control.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  // A visible popup at the origin is the tree's parent window.
  HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
  GTGameTree tree;
  RECT rect = {0, 0, kWidth, kHeight};
  DWORD style = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
                TVS_FULLROWSELECT;
  if (!tree.Create(style, rect, host, 0)) return 1;
  wincore::TreeView view = tree.View();
  view.SetItemHeight(22);
  // A 16×16 image list is set as the tree's normal image list.
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  GameTreeRecord* mainTree = manager.FindTreeByArea(1);
  // Counts are set on games, zones and rooms first, then RecountOnline runs on the root, all
  // before the tree is inserted into the view.
  FillOnlineCounts(mainTree->root);
  mainTree->root->RecountOnline(NODE_GAME);
  mainTree->InsertIntoView(tree, NODE_ROOM, 0, 1);
  // Expanding may scroll the view, so it is sent back to the top afterwards.
  ExpandSome(view, TVI_ROOT, 0);
  SendMessageA(tree, WM_VSCROLL, SB_TOP, 0);

  // Select the second row and hover the fifth, as a user would.
  HTREEITEM second = view.GetNextVisibleItem(view.GetFirstVisibleItem());
  // Selecting can scroll the view, so it is scrolled to the top again to keep the selected row
  // second.
  view.SelectItem(second);
  SendMessageA(tree, WM_VSCROLL, SB_TOP, 0);
  HTREEITEM hovered = second;
  // Three steps past the second row reach the fifth; the loop stops early if there are fewer rows.
  for (int i = 0; i < 3 && hovered != nullptr; ++i) hovered = view.GetNextVisibleItem(hovered);
  RECT hoverRow;
  if (hovered != nullptr && view.GetItemRect(hovered, &hoverRow, false)) {
    // The mouse is placed 20 pixels in from the right edge and 5 pixels below the row's top,
    // inside the fifth row.
    SendMessageA(tree, WM_MOUSEMOVE, 0, MAKELPARAM(kWidth - 20, hoverRow.top + 5));
  }

  // A top-down bitmap puts row 0 first, which is the order WritePng reads.
  BITMAPINFO info = wincore::TopDownBitmapInfo(kWidth, kHeight);
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, canvas);
  // The tree paints into the memory DC, so nothing is read back from the screen.
  tree.Paint(dc);
  // GdiFlush makes sure pending drawing has reached the bits before they are copied.
  GdiFlush();
  // The pixels are copied out before the DIB section is deleted.
  std::vector<unsigned> pixels(static_cast<unsigned*>(bits), static_cast<unsigned*>(bits) + kWidth * kHeight);
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
  tree.Destroy();
  DestroyWindow(host);
  ImageList_Destroy(images);

  // Runtime failures exit with 1; usage errors and bad input exit with 2.
  if (!WritePng(argv[2], pixels, kWidth, kHeight)) {
    std::fprintf(stderr, "tree_preview: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
