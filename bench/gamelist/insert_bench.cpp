// Inserts a tree whose one branch holds N games into a real tree view and
// prints the time per inserted item for N = 1,000, 10,000 and 50,000. The
// insertion is linear when the per-item time stays flat as N grows.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "gamelist/game_node.h"

namespace {

// Root > branch (expanded) > N games.
std::unique_ptr<GameTreeRecord> MakeTree(int games) {
  auto tree = std::make_unique<GameTreeRecord>(nullptr);
  tree->name = "游戏大厅";
  tree->root = new GameNode(tree.get(), nullptr);
  tree->root->kind = NODE_ROOT;
  auto branch = std::make_unique<GameNode>(tree.get(), tree->root);
  branch->kind = NODE_BRANCH;
  branch->expand = 1;
  branch->nodeName = "休闲游戏";
  GameNode* parent = tree->root->AppendChild(std::move(branch));
  for (int i = 0; i < games; ++i) {
    auto game = std::make_unique<GameNode>(tree.get(), parent);
    game->kind = NODE_GAME;
    game->id = i;
    game->nodeName = ("游戏" + std::to_string(i)).c_str();
    parent->AppendChild(std::move(game));
  }
  return tree;
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Microseconds per item for one insertion of the whole tree into a new view.
double MicrosecondsPerItem(GameTreeRecord& tree, int items) {
  HWND view = CreateWindowExA(
      0, WC_TREEVIEWA, "",
      WS_OVERLAPPEDWINDOW | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 300,
      600, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (view == nullptr) return -1;
  LARGE_INTEGER start;
  LARGE_INTEGER end;
  QueryPerformanceCounter(&start);
  tree.InsertIntoView(view, NODE_ZONE, 1, 1);
  QueryPerformanceCounter(&end);
  const int inserted = static_cast<int>(SendMessageA(view, TVM_GETCOUNT, 0, 0));
  DestroyWindow(view);
  if (inserted != items) {
    std::printf("inserted %d items of %d\n", inserted, items);
    return -1;
  }
  return Seconds(start, end) * 1e6 / items;
}

}  // namespace

int main() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
  if (!InitCommonControlsEx(&controls)) return 1;
  struct Size {
    int games;
    int runs;
  };
  const Size sizes[] = {{1000, 9}, {10000, 3}, {50000, 2}};
  double first = 0;
  double last = 0;
  for (const Size& size : sizes) {
    std::unique_ptr<GameTreeRecord> tree = MakeTree(size.games);
    // Every game, the branch and the top item.
    const int items = size.games + 2;
    double best = 0;
    for (int run = 0; run < size.runs; ++run) {
      double time = MicrosecondsPerItem(*tree, items);
      if (time < 0) return 1;
      best = run == 0 ? time : std::min(best, time);
    }
    std::printf("%d items: %.2f us per item\n", size.games, best);
    if (size.games == 1000) first = best;
    last = best;
  }
  std::printf("per-item ratio 50000/1000: %.2f\n", last / first);
  return 0;
}
