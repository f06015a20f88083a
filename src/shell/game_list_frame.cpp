/*
 * Builds the panel frame's three children on creation: the skinned background, the online-count
 * header and the game tree page. Each child is handed to the control tree through AddShown, and
 * all three are laid out on every size change. The frame keeps raw pointers to the children, so
 * each later call checks them for null. The tree-page calls forward to the page, and showing the
 * list passes the stored user record's main tree root.
 */
#include "shell/game_list_frame.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "treeview/game_tree_page.h"

namespace {

constexpr const char* kBackgroundName = "背景";
constexpr const char* kBackgroundStyle = "Default.TreeStyle";
constexpr int kBackgroundKind = 9;

constexpr const char* kHeaderName = "总在线人数";
constexpr int kHeaderWidth = 200;
constexpr int kHeaderHeight = 15;
constexpr int kHeaderX = 12;
constexpr int kHeaderY = 9;
constexpr uint32_t kHeaderColour = 0xFF2C3D3D;
constexpr const char* kHeaderPattern = "同时在线人数：%d人";

constexpr const char* kTreePageName = "游戏树";

// The tree page's place: below the header, inside the background's border.
constexpr int kPageX = 3;
constexpr int kPageY = 27;
constexpr int kPageWidthLess = 6;
// With a 200 x 200 frame the page sits at (3, 27) and is 194 x 171: 3 free on each side, 27 above
// for the header and 2 below.
constexpr int kPageHeightLess = 29;

// Shows child and adds it to parent at (0, 0); the parent owns it from
// then on, and a child that cannot be added goes.
template <typename Child>
Child* AddShown(VRN::Control& parent, std::unique_ptr<Child> child) {
  child->SetShown(true);
  // On failure the unique_ptr still owns child, so it is destroyed on return; release hands
  // ownership over only after AddChild succeeds.
  if (!parent.AddChild(child.get(), 0, 0)) return nullptr;
  return child.release();
}

}  // namespace

int PanelBackground::CreateWithKind(const char* name, const char* style, int kind) {
  // Kinds other than 3 and 9 are refused with 0 before anything is created; the kind itself is not
  // passed on.
  if (kind != 3 && kind != 9) return 0;
  return Create(name, style, 0, 0);
}

GameListFrame::GameListFrame() = default;

GameListFrame::~GameListFrame() { std::memset(&userInfo_, 0, sizeof userInfo_); }

bool GameListFrame::OnCreate(int, int) {
  MakeCurrentFrame();

  auto background = std::make_unique<PanelBackground>();
  // Any failing step returns false; children added before it stay in the tree that owns them.
  if (!background->CreateWithKind(kBackgroundName, kBackgroundStyle, kBackgroundKind)) return false;
  background_ = AddShown(*this, std::move(background));
  if (background_ == nullptr) return false;

  auto header = std::make_unique<VRN::TextControl>();
  if (!header->Create(kHeaderName, kHeaderWidth, kHeaderHeight)) return false;
  header_ = AddShown(*this, std::move(header));
  if (header_ == nullptr) return false;
  header_->SetDraggable(false);
  header_->SetAutoSize(true);
  header_->SetColour(kHeaderColour);
  // Sets the header text at once, so it reads a count of 0 before the host sends one.
  SetOnlineCount(0);

  auto page = std::make_unique<GameTreePage>();
  if (!page->Create(kTreePageName, 1, 1)) return false;
  treePage_ = AddShown(*this, std::move(page));
  return treePage_ != nullptr;
}

void GameListFrame::OnSizeChanged(int width, int height) {
  if (background_ != nullptr) background_->SetSize(width, height);
  if (header_ != nullptr) header_->SetPosition(kHeaderX, kHeaderY);
  if (treePage_ != nullptr) {
    treePage_->SetPosition(kPageX, kPageY);
    treePage_->SetSize(width - kPageWidthLess, height - kPageHeightLess);
  }
}

void GameListFrame::SetOnlineCount(int count) {
  if (header_ == nullptr) return;
  char text[64];
  std::snprintf(text, sizeof text, kHeaderPattern, count);
  header_->SetText(text);
}

int GameListFrame::ShowList() {
  if (treePage_ == nullptr) return 0;
  treePage_->ShowList(userInfo_.mainTreeRoot);
  return 1;
}

void GameListFrame::RebuildFavorites() {
  if (treePage_ != nullptr) treePage_->RebuildFavorites();
}

void GameListFrame::Clear() {
  if (treePage_ != nullptr) treePage_->Clear();
}

void GameListFrame::RepaintNow() {
  if (treePage_ == nullptr) return;
  for (HWND tree : {treePage_->MainTree().Handle(), treePage_->SecondTree().Handle()}) {
    ::RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
}
