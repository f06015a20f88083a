// Full repaints of a 200 x 600 game tree with 200 rows of mixed kinds,
// against the stock tree view painting the same items itself.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "gamelist/game_node.h"
#include "skin/skin_image_registry.h"
#include "treeview/gt_game_tree.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 600;
constexpr int kRows = 200;
constexpr int kRepaints = 300;
constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                         TVS_SHOWSELALWAYS | TVS_FULLROWSELECT;

// White with a 10 x 10 square of the colour from 3 to 13; the bitmap is deselected before return,
// and its white turns transparent through the mask colour given to ImageList_AddMasked.
HBITMAP MakeIcon(COLORREF colour) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, 16, 16};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH brush = CreateSolidBrush(colour);
  RECT inner = {3, 3, 13, 13};
  FillRect(dc, &inner, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// Categories of branches of games with zones and rooms, 200 rows in all.
struct Model {
  std::vector<std::unique_ptr<GameNode>> tops;
  std::vector<std::unique_ptr<ContentRecord>> records;
  std::vector<HBITMAP> icons;
  int rows = 0;

  // Counts every node in rows and picks its icon by kind modulo the icon count, so icons must be
  // filled first, as the constructor does; parentless nodes are owned by tops, the others pass to
  // their parent through AppendChild.
  GameNode* Add(GameNode* parent, int kind, int online) {
    ++rows;
    auto node = std::make_unique<GameNode>(nullptr, parent);
    node->kind = kind;
    node->onlineCount = online;
    node->icon = icons[kind % icons.size()];
    if (parent != nullptr) return parent->AppendChild(std::move(node));
    tops.push_back(std::move(node));
    return tops.back().get();
  }

  Model() {
    for (COLORREF c : {RGB(200, 60, 60), RGB(60, 160, 60), RGB(60, 60, 200), RGB(200, 160, 0)}) {
      icons.push_back(MakeIcon(c));
    }
    int id = 0;
    // Each category holds three branches of four games; games 0 and 2 get a zone with one room and
    // each branch ends with a web node, so a full category is 1 + 3 x (1 + 4 + 2 + 2 + 1) = 31
    // rows. Every Add checks rows, so six full categories (186 rows) and a cut seventh of 14 make
    // exactly 200.
    while (rows < kRows) {
      GameNode* category = Add(nullptr, NODE_ROOT, 0);
      for (int b = 0; b < 3 && rows < kRows; ++b) {
        GameNode* branch = Add(category, NODE_BRANCH, 100 + b);
        for (int g = 0; g < 4 && rows < kRows; ++g) {
          GameNode* game = Add(branch, NODE_GAME, 10 * g + id);
          auto record = std::make_unique<GameRecord>();
          record->keyword = "missing";
          record->name = "游戏";
          record->comroom = g == 3 ? "MMORPG" : "";
          // The records vector owns each record; the node only points at it.
          game->content = record.get();
          records.push_back(std::move(record));
          if (g % 2 == 0 && rows < kRows) {
            GameNode* zone = Add(game, NODE_ZONE, 7);
            if (rows < kRows) {
              GameNode* room = Add(zone, NODE_ROOM, 3);
              auto roomRecord = std::make_unique<RoomRecord>();
              room->content = roomRecord.get();
              records.push_back(std::move(roomRecord));
            }
          }
          ++id;
        }
        if (rows < kRows) Add(branch, NODE_WEB, 0);
      }
    }
  }
  ~Model() {
    // Clearing tops first destroys every node while the records it points at and its icon still
    // exist; left to member order, records would go before tops.
    tops.clear();
    for (HBITMAP icon : icons) DeleteObject(icon);
  }
};

// Inserts the node and its subtree depth first. lParam carries the node pointer, so the model must
// outlive the tree, and the image index kind % 4 matches the icon order in the image list.
// Expanding after the children exist leaves every row visible.
void Insert(HWND tree, const GameNode* node, HTREEITEM parent) {
  TVINSERTSTRUCTA insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<char*>(node->Label());
  insert.item.lParam = reinterpret_cast<LPARAM>(node);
  insert.item.iImage = insert.item.iSelectedImage = node->kind % 4;
  auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  for (const GameNode* child : node->children) Insert(tree, child, item);
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
}

void Fill(HWND tree, const Model& model, HIMAGELIST images) {
  SendMessageA(tree, TVM_SETITEMHEIGHT, 22, 0);
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  for (const auto& top : model.tops) Insert(tree, top.get(), TVI_ROOT);
  // A selected row and a hovered one.
  HTREEITEM first = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  HTREEITEM second = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE,
                                                              reinterpret_cast<LPARAM>(first)));
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(second));
  // With 22 px rows, y = 22 x 3 + 5 = 71 falls in the fourth visible row (66 to 87), which the
  // mouse is placed over.
  SendMessageA(tree, WM_MOUSEMOVE, 0, MAKELPARAM(150, 22 * 3 + 5));
}

// Microseconds per full repaint through WM_PAINT.
double TimeRepaints(HWND tree) {
  InvalidateRect(tree, nullptr, TRUE);
  UpdateWindow(tree);  // warm up
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int i = 0; i < kRepaints; ++i) {
    InvalidateRect(tree, nullptr, TRUE);
    UpdateWindow(tree);
  }
  // Flushes GDI's batched calls so that their cost falls inside the timed span.
  GdiFlush();
  QueryPerformanceCounter(&end);
  // Counter ticks over the frequency give seconds, times 1e6 microseconds, divided over the 300
  // repaints.
  return 1e6 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart / kRepaints;
}

}  // namespace

int main() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  if (!SkinImageRegistry::Instance().LoadAtlas(GAMELIST_THEME_DIR "/GameList/TreeView.xml")) {
    std::printf("cannot load the sample theme from %s\n", GAMELIST_THEME_DIR);
    return 1;
  }
  // Wide enough for both trees side by side with a 20 px gap; the stock tree starts at x = 220.
  HWND host = CreateWindowExA(0, "STATIC", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 2 * kWidth + 20, kHeight,
                              nullptr, nullptr, nullptr, nullptr);
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
  Model model;
  for (HBITMAP icon : model.icons) ImageList_AddMasked(images, icon, RGB(255, 255, 255));

  GTGameTree skinned;
  RECT rect = {0, 0, kWidth, kHeight};
  if (!skinned.Create(kStyle, rect, host, 1)) return 1;
  Fill(skinned, model, images);
  HWND plain = CreateWindowExA(0, WC_TREEVIEWA, "", kStyle, kWidth + 20, 0, kWidth, kHeight, host, nullptr,
                               nullptr, nullptr);
  Fill(plain, model, images);

  double ours = TimeRepaints(skinned);
  double stock = TimeRepaints(plain);
  std::printf("rows: %d, repaints: %d, tree %dx%d\n", model.rows, kRepaints, kWidth, kHeight);
  std::printf("skinned tree: %.1f us per full repaint\n", ours);
  std::printf("stock tree view: %.1f us per full repaint\n", stock);
  std::printf("paint ratio: %.2f\n", ours / stock);

  DestroyWindow(plain);
  skinned.Destroy();
  DestroyWindow(host);
  // The image list goes last, after both trees it was given to.
  ImageList_Destroy(images);
  return 0;
}
