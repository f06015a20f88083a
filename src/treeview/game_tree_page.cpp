/*
 * Builds and drives the page's two game trees. OnCreate makes the shared image list and both tree
 * windows, and it must run before the rest. OnSizeChanged places the main tree, and OnShow picks
 * the visible tree from viewMode_. ShowList, RebuildFavorites and Clear fill and empty the trees
 * through the GameListManager singleton. mainRoot_ and favoritesRoot_ remember the inserted top
 * items so that they can be deleted later.
 */
#include "treeview/game_tree_page.h"

#include "gamelist/game_list_manager.h"
#include "gamelist/game_node.h"
#include "resource_ids.h"
#include "wincore/module.h"

namespace {

constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                             TVS_SHOWSELALWAYS | TVS_FULLROWSELECT;
constexpr int kItemHeight = 22;
// The trees keep this much space to the page's edges.
constexpr int kTreeMargin = 2;
constexpr const char* kFavoritesKey = "Favorite";

// Both trees are filled with the children of zones hidden.
HTREEITEM InsertTree(GameTreeRecord* tree, GTGameTree& view) {
  return tree->InsertIntoView(view, NODE_ZONE, 1, 1);
}

}  // namespace

GameTreePage::GameTreePage() : manager_(&GameListManager::Instance()) {}

GameTreePage::~GameTreePage() = default;

bool GameTreePage::OnCreate(int, int) {
  HWND panelWindow = Window() != nullptr ? Window()->Handle() : nullptr;
  if (panelWindow == nullptr) return false;
  // Holds 16x16 icons with a mask, with room for five at first and growing by five. OnCreate fails
  // if the list cannot be made.
  images_.reset(ImageList_Create(16, 16, ILC_COLOR8 | ILC_MASK, 5, 5));
  if (images_ == nullptr) return false;
  // A missing panel icon is tolerated, and the list simply stays empty. The loaded icon is
  // destroyed once the list holds its own copy.
  if (HICON icon = static_cast<HICON>(::LoadImageA(wincore::CodeModule(), MAKEINTRESOURCEA(IDI_PANEL),
                                                   IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR))) {
    ImageList_AddIcon(images_.get(), icon);
    ::DestroyIcon(icon);
  }
  // Both trees share the one manager and, below, the one image list, which images_ keeps alive and
  // destroys.
  mainTree_.SetDataManager(manager_);
  secondTree_.SetDataManager(manager_);
  RECT empty = {};
  if (!mainTree_.Create(kTreeStyle, empty, panelWindow, 0)) return false;
  if (!secondTree_.Create(kTreeStyle, empty, panelWindow, 0)) return false;
  HWND host = ::GetParent(panelWindow);
  for (GTGameTree* tree : {&mainTree_, &secondTree_}) {
    tree->View().SetItemHeight(kItemHeight);
    ::SendMessageA(*tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_.get()));
    tree->SetNotifyWindow(host);
  }
  ::ShowWindow(secondTree_, SW_HIDE);
  return true;
}

void GameTreePage::OnSizeChanged(int width, int height) {
  // Sizes that arrive before the main tree window exists are ignored.
  if (!mainTree_.IsAlive()) return;
  // The page's rectangle less 15 pixels at the right, shrunk by the margin
  // on every side: with the margin, the scroll bar's 17 pixels.
  POINT page = GetPosition();
  ::MoveWindow(mainTree_, page.x + kTreeMargin, page.y + kTreeMargin, width - 15 - 2 * kTreeMargin,
               height - 2 * kTreeMargin, TRUE);
  // The scroll bar is a sibling placed at the tree's right, so it must follow every move. For
  // example, a page 300 pixels wide gives a tree 281 pixels wide starting 2 pixels in, and the
  // 17-pixel bar then ends at the page's right edge.
  mainTree_.RepositionScrollBar();
}

void GameTreePage::OnShow(bool shown) {
  if (!shown) {
    ::ShowWindow(mainTree_, SW_HIDE);
    ::ShowWindow(secondTree_, SW_HIDE);
  } else if (viewMode_ == VIEW_SECOND_TREE) {
    ::ShowWindow(secondTree_, SW_SHOW);
    ::ShowWindow(mainTree_, SW_HIDE);
  } else {
    ::ShowWindow(mainTree_, viewMode_ == VIEW_MAIN_TREE ? SW_SHOW : SW_HIDE);
    ::ShowWindow(secondTree_, SW_HIDE);
  }
}

void GameTreePage::ShowList(int32_t mainTreeSwitch) {
  // A negative switch skips inserting the main category tree, but both trees are still scrolled to
  // the top.
  if (mainTreeSwitch >= 0) {
    if (GameTreeRecord* tree = manager_->FindTreeByArea(1)) mainRoot_.Reset(InsertTree(tree, mainTree_));
  }
  mainTree_.ScrollToTop();
  secondTree_.ScrollToTop();
}

void GameTreePage::RebuildFavorites() {
  // The old favourites branch is deleted before its handle is dropped, so a rebuild replaces it
  // instead of adding a second copy.
  if (favoritesRoot_.Get() != nullptr) mainTree_.View().DeleteItem(favoritesRoot_.Get());
  favoritesRoot_.Reset(nullptr);
  GameTreeRecord* favorites = manager_->FindTreeByKey(kFavoritesKey);
  if (favorites == nullptr) return;
  favoritesRoot_.Reset(InsertTree(favorites, mainTree_));
  mainTree_.View().Expand(favoritesRoot_.Get(), TVE_EXPAND);
}

void GameTreePage::Clear() {
  favoritesRoot_.Reset(nullptr);
  if (mainRoot_.Get() != nullptr) mainTree_.View().DeleteItem(mainRoot_.Get());
  mainRoot_.Reset(nullptr);
  mainTree_.View().DeleteAllItems();
  secondTree_.View().DeleteAllItems();
}
