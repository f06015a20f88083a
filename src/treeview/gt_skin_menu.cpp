/*
 * Builds and runs a self-drawn popup menu. Items are appended with AddItem or AddSeparator, and
 * each call lays the whole menu out again. Submenus are separate GTSkinMenu windows, made on
 * demand and linked back through parentMenu_. PopUp places and focuses a menu. Mouse moves and
 * arrow keys move hoverItem_, which opens submenus and which a click or Return turns into a
 * WM_COMMAND posted to the shared command target. keepOpen_ is set before this code moves the
 * focus between menus itself, so the WM_KILLFOCUS that follows does not close the chain; a focus
 * loss with the cursor outside every menu of the tree does.
 */
#include "treeview/gt_skin_menu.h"

#include <windowsx.h>

#include <algorithm>

#include "treeview/memory_dc.h"
#include "treeview/skin_frame.h"

namespace {

// kHoverTop to kHoverBottom is the vertical gradient behind the highlighted row, whose text turns
// kHoverText; the rest colour the body, the left strip and the outline.
constexpr COLORREF kHoverTop = RGB(156, 156, 156);
constexpr COLORREF kHoverBottom = RGB(128, 128, 128);
constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kStrip = RGB(193, 193, 193);
constexpr COLORREF kHoverText = RGB(255, 255, 255);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kOutline = RGB(98, 98, 98);
// A submenu opens this far over its parent's right edge.
constexpr int kSubmenuOverlap = 4;

// The part of an item that reacts to the mouse.
RECT HitRect(const SkinMenuItem& item) {
  // Shrunk by 4 pixels left and right and 1 pixel top and bottom: a row at x 0..140, y 2..24
  // reacts over x 4..136, y 3..23, so neighbouring rows leave a 2-pixel gap that hits no item.
  RECT hit = item.rect;
  ::InflateRect(&hit, -4, -1);
  return hit;
}

// Clip regions are in device units: undo the DC's window origin.
void SelectLogicalClip(HDC dc, HRGN region) {
  // Example: window origin (5,0) with viewport origin (0,0) moves the region 5 pixels left, to
  // where GDI applies it.
  POINT window = {}, viewport = {};
  ::GetWindowOrgEx(dc, &window);
  ::GetViewportOrgEx(dc, &viewport);
  ::OffsetRgn(region, viewport.x - window.x, viewport.y - window.y);
  ::SelectClipRgn(dc, region);
}

}  // namespace

// parentMenu_ is not owned; the parent owns this menu through its item's submenu pointer.
GTSkinMenu::GTSkinMenu(GTSkinMenu* parentMenu) : parentMenu_(parentMenu) {}

// The window goes first, so that its shadow and submenus see it close
// while every member is still there.
GTSkinMenu::~GTSkinMenu() { Destroy(); }

bool GTSkinMenu::Create(HWND owner) {
  // A submenu copies its parent's target, so every level posts to the root's owner, although a
  // submenu window is owned by its parent menu.
  commandTarget_ = parentMenu_ != nullptr ? parentMenu_->commandTarget_ : owner;
  font_.Reset(::CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma"));
  // The 1x1 hidden popup gets its real place and size from PopUp.
  const wincore::WindowClass windowClass{"GTSkinMenu", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW};
  return CreateOwn(windowClass, 0, "SkinMenu", WS_POPUP, {0, 0, 1, 1}, owner, nullptr) != nullptr;
}

int GTSkinMenu::AddItem(UINT commandId, const char* text, int checkIndex, bool disabled, LPARAM data) {
  auto item = std::make_unique<SkinMenuItem>();
  item->commandId = commandId;
  item->data = data;
  item->text = text != nullptr ? text : "";
  item->checkIndex = checkIndex;
  item->disabled = disabled;
  // index always equals the item's position in items_, because items are only appended; Submenu
  // and NextSelectable index items_ with it.
  item->index = ItemCount();
  item->menu = this;
  items_.push_back(std::move(item));
  Layout();
  return items_.back()->index;
}

int GTSkinMenu::AddSeparator() {
  // AddItem has already laid this out as a 22-pixel row, so Layout must run again once separator
  // is set to give it 4 pixels.
  int index = AddItem(0, "", -1, false, 0);
  items_[index]->separator = true;
  Layout();
  return index;
}

GTSkinMenu* GTSkinMenu::Submenu(int index, bool create) {
  // Out of range gives null, as does a missing submenu when create is false; if the window cannot
  // be made, nothing is stored.
  if (index < 0 || index >= ItemCount()) return nullptr;
  SkinMenuItem& item = *items_[index];
  if (item.submenu == nullptr && create) {
    auto submenu = std::make_unique<GTSkinMenu>(this);
    if (!submenu->Create(Handle())) return nullptr;
    item.submenu = std::move(submenu);
  }
  return item.submenu.get();
}

// Measured with the window's own default font, as the width has always
// been; rows of 22 and separators of 4 below a 2-pixel margin.
void GTSkinMenu::Layout() {
  // font_ is not selected here. Example: texts 40 and 100 wide give max(120, 91, 151) = 151; rows
  // item, item, separator get y 2..24, 24..46, 46..50 and height_ 52.
  wincore::ClientDC dc(Handle());
  int width = kMinWidth;
  for (const auto& item : items_) {
    if (item->separator) continue;
    SIZE text = {};
    ::GetTextExtentPoint32A(dc, item->text.c_str(), static_cast<int>(item->text.size()), &text);
    width = std::max<int>(width, text.cx + kTextPadding);
  }
  int y = kMargin;
  for (auto& item : items_) {
    int height = item->separator ? kSeparatorHeight : kItemHeight;
    item->rect = {0, y, width, y + height};
    y += height;
  }
  width_ = width;
  height_ = y + kMargin;
}

void GTSkinMenu::PopUp(int x, int y) {
  hoverItem_ = nullptr;
  leaveTracking_ = false;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoA(::MonitorFromPoint({x, y}, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  // Example of the flip for a submenu: it was asked for at parentLeft + parentWidth - 4, and x
  // becomes that - width_ + 4 - parentWidth = parentLeft - width_, so its right edge meets the
  // parent's left edge.
  if (x + width_ > work.right) {
    x -= width_;
    if (parentMenu_ != nullptr) x += kSubmenuOverlap - parentMenu_->width_;
  }
  if (y + height_ > work.bottom) {
    y -= height_;
    // For a submenu this puts its bottom at the bottom of the item that opened it.
    if (parentMenu_ != nullptr) y += kItemHeight;
  }
  ::MoveWindow(Handle(), x, y, width_, height_, TRUE);
  ::ShowWindow(Handle(), SW_SHOW);
  ::SetFocus(Handle());
}

void GTSkinMenu::HideChain() {
  for (GTSkinMenu* menu = this; menu != nullptr; menu = menu->parentMenu_) ::ShowWindow(menu->Handle(), SW_HIDE);
}

void GTSkinMenu::HideSubmenus(SkinMenuItem* item) {
  // Follows each open submenu's own hover item downwards and stops at the first hidden one;
  // keepOpen_ keeps a hidden submenu's focus loss from closing the chain.
  for (; item != nullptr && item->submenu != nullptr; item = item->submenu->hoverItem_) {
    GTSkinMenu& submenu = *item->submenu;
    if (!::IsWindowVisible(submenu.Handle())) break;
    submenu.keepOpen_ = true;
    ::ShowWindow(submenu.Handle(), SW_HIDE);
  }
}

void GTSkinMenu::OpenSubmenu(SkinMenuItem& item) {
  RECT window = {};
  ::GetWindowRect(Handle(), &window);
  // Screen coordinates: the submenu's first row lines up with the item, overlapping this menu's
  // right edge by 4 pixels.
  item.submenu->PopUp(window.right - kSubmenuOverlap, window.top + item.rect.top);
}

void GTSkinMenu::PostCommand(const SkinMenuItem& item, LPARAM lParam) {
  ::PostMessageA(commandTarget_, WM_COMMAND, item.commandId, lParam);
}

SkinMenuItem* GTSkinMenu::NextSelectable(int step) const {
  const int count = ItemCount();
  // Example with 5 items, hover 4, step 1: k = 1 gives index 0 and k = 5 comes back to 4. With no
  // hover and step -1 the search starts at 4. Separators are skipped, disabled items are not.
  if (count == 0) return nullptr;
  // From the hover item the search starts at its neighbour and may come
  // back to it; without one it starts at the end it moves away from.
  int from = hoverItem_ != nullptr ? hoverItem_->index : (step > 0 ? 0 : count - 1);
  int first = hoverItem_ != nullptr ? 1 : 0;
  for (int k = first; k < first + count; ++k) {
    // The second modulo brings negatives into range: from 0, step -1, k 1 gives -1 % 5 = -1, then
    // (-1 + 5) % 5 = 4.
    int index = ((from + step * k) % count + count) % count;
    if (!items_[index]->separator) return items_[index].get();
  }
  return nullptr;
}

bool GTSkinMenu::ContainsWindow(HWND window) const {
  if (window == nullptr) return false;
  if (window == Handle()) return true;
  // Recurses through every submenu made so far, visible or not.
  return std::any_of(items_.begin(), items_.end(), [window](const std::unique_ptr<SkinMenuItem>& item) {
    return item->submenu != nullptr && item->submenu->ContainsWindow(window);
  });
}

void GTSkinMenu::Paint(HDC target) {
  MemoryDC dc(target, true);
  const RECT client = {0, 0, width_, height_};
  wincore::Brush background(::CreateSolidBrush(kBackground));
  ::FillRect(dc, &client, background);
  {
    wincore::Pen outline(::CreatePen(PS_SOLID, 1, kOutline));
    wincore::SelectScope pen(dc, outline);
    wincore::SelectScope brush(dc, ::GetStockObject(NULL_BRUSH));
    ::RoundRect(dc, client.left, client.top, client.right, client.bottom, 5, 5);
  }
  // The frame goes over the body and outline; the strip and the items are drawn after it.
  if (background_ != nullptr) background_->Paint(dc, client);
  // x 2..29 lies behind the check boxes (x 5..21) and left of the text, which starts at 32.
  const RECT strip = {2, 2, 29, height_ - 2};
  wincore::Brush stripBrush(::CreateSolidBrush(kStrip));
  ::FillRect(dc, &strip, stripBrush);
  // Selected only while painting, so painted text may not match the widths Layout measured.
  wincore::SelectScope font(dc, font_);
  ::SetBkMode(dc, TRANSPARENT);
  for (const auto& item : items_) PaintItem(dc, *item);
}

void GTSkinMenu::PaintItem(MemoryDC& dc, const SkinMenuItem& item) {
  const RECT& r = item.rect;
  if (item.separator) {
    RECT edge = {r.left + 31, r.top + 1, r.right - 4, r.bottom - 1};
    ::DrawEdge(dc, &edge, EDGE_RAISED, BF_TOP | BF_BOTTOM);
    return;
  }
  // A disabled item is never highlighted, though clicks and keys still choose it.
  const bool lit = &item == hoverItem_ && !item.disabled;
  if (lit) {
    const RECT band = {r.left + 2, r.top + 1, r.right - 2, r.bottom};
    wincore::Region rounded(::CreateRoundRectRgn(band.left, band.top, band.right, band.bottom, 3, 3));
    // Clips the gradient to the rounded band so its corners stay rounded; the clip is removed
    // right after.
    SelectLogicalClip(dc, rounded);
    dc.VerticalGradient(band, kHoverTop, kHoverBottom);
    ::SelectClipRgn(dc, nullptr);
  }
  // Only a 16x16 box outline is drawn, for any checkIndex other than -1.
  if (item.checkIndex != -1) {
    wincore::SelectScope brush(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, r.left + 5, r.top + 3, r.left + 21, r.top + 19);
  }
  if (item.submenu != nullptr) {
    // A right-pointing arrow: four vertical lines of 7, 5, 3 and 1 pixels.
    wincore::Pen pen(::CreatePen(PS_SOLID, 1, lit ? RGB(255, 255, 255) : RGB(0, 0, 0)));
    wincore::SelectScope select(dc, pen);
    // Centres the 7-pixel first line: a 22-pixel row gives y0 = top + 7.
    const int y0 = r.top + (r.bottom - r.top - 7) / 2;
    for (int i = 0; i < 4; ++i) {
      ::MoveToEx(dc, r.right - 12 + i, y0 + i, nullptr);
      ::LineTo(dc, r.right - 12 + i, y0 + i + 7 - 2 * i);
    }
  }
  const SIZE text = dc.TextExtent(item.text.c_str(), static_cast<int>(item.text.size()));
  // Centred within kItemHeight, not within the rect: text 13 high starts at top + 4.
  RECT box = {r.left + 32, r.top + (kItemHeight - text.cy) / 2, 0, 0};
  box.right = box.left + text.cx;
  box.bottom = box.top + text.cy;
  ::SetTextColor(dc, lit ? kHoverText : kText);
  ::DrawTextA(dc, item.text.c_str(), static_cast<int>(item.text.size()), &box,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

LRESULT GTSkinMenu::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      break;
    // Paint fills the whole client area itself.
    case WM_ERASEBKGND:
      return 0;
    case WM_SIZE:
      OnSize();
      break;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      break;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown();
      return 0;
    case WM_RBUTTONDOWN:
      OnRButtonDown();
      break;
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam));
      break;
    case WM_KILLFOCUS:
      OnKillFocus();
      break;
  }
  return DefaultProc(message, wParam, lParam);
}

void GTSkinMenu::OnCreate() { shadow_.Create(Handle()); }

void GTSkinMenu::OnSize() {
  // Built from width_ and height_, not the WM_SIZE values. If SetWindowRgn fails, the Region
  // wrapper keeps the region and deletes it.
  wincore::Region shape(::CreateRoundRectRgn(0, 0, width_ + 1, height_ + 1, 5, 5));
  // The window owns its region from here on.
  if (::SetWindowRgn(Handle(), shape, TRUE) != 0) shape.Release();
}

void GTSkinMenu::OnPaint() {
  wincore::PaintDC dc(Handle());
  Paint(dc);
}

void GTSkinMenu::OnMouseMove(POINT point) {
  // lastMouse_ starts at (-1,-1), so the first message counts as a move. A message with an
  // unchanged position leaves a keyboard-chosen hover item alone.
  const bool moved = point.x != lastMouse_.x || point.y != lastMouse_.y;
  RECT hoverHit = hoverItem_ != nullptr ? HitRect(*hoverItem_) : RECT{};
  // A point in the gap between hit rects, or still in the hover item's, changes nothing.
  if (moved && !::PtInRect(&hoverHit, point)) {
    auto hit = std::find_if(items_.begin(), items_.end(), [point](const std::unique_ptr<SkinMenuItem>& item) {
      RECT rect = HitRect(*item);
      return ::PtInRect(&rect, point) != FALSE;
    });
    if (hit != items_.end()) {
      // Submenus of the old hover item close first. keepOpen_ is set because PopUp hands the focus
      // to the submenu, and this menu's focus loss must not close the chain.
      HideSubmenus(hoverItem_);
      hoverItem_ = hit->get();
      if (hoverItem_->submenu != nullptr) {
        keepOpen_ = true;
        OpenSubmenu(*hoverItem_);
      }
      ::InvalidateRect(Handle(), nullptr, FALSE);
    }
  }
  lastMouse_ = point;
  // Armed at most once until WM_MOUSELEAVE clears the flag.
  if (!leaveTracking_) {
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, Handle(), 0};
    leaveTracking_ = ::TrackMouseEvent(&track) != FALSE;
  }
}

void GTSkinMenu::OnMouseLeave() {
  // The system ends leave tracking with this message: arm it again on the
  // next move, also when a submenu item stays highlighted.
  leaveTracking_ = false;
  // An item with a submenu stays lit while the cursor is inside that submenu.
  if (hoverItem_ != nullptr && hoverItem_->submenu == nullptr) {
    hoverItem_ = nullptr;
    ::InvalidateRect(Handle(), nullptr, FALSE);
  }
}

void GTSkinMenu::OnLButtonDown() {
  if (hoverItem_ == nullptr) return;
  SkinMenuItem& item = *hoverItem_;
  if (item.submenu != nullptr) {
    // Clicking a submenu item only opens it; it never posts a command.
    if (!::IsWindowVisible(item.submenu->Handle())) {
      keepOpen_ = true;
      OpenSubmenu(item);
    }
    return;
  }
  // Mouse choices post item.data as lParam; Return posts 0.
  PostCommand(item, item.data);
  HideSubmenus(&item);
  HideChain();
}

void GTSkinMenu::OnRButtonDown() {
  // Posts even for an item with a submenu, and hides only this menu, not its parents.
  if (hoverItem_ != nullptr && commandTarget_ != nullptr) PostCommand(*hoverItem_, hoverItem_->data);
  ::ShowWindow(Handle(), SW_HIDE);
}

void GTSkinMenu::OnKeyDown(UINT key) {
  switch (key) {
    case VK_UP:
    case VK_DOWN:
      // Wraps around; it neither opens nor closes submenus.
      if (SkinMenuItem* next = NextSelectable(key == VK_DOWN ? 1 : -1)) {
        hoverItem_ = next;
        ::InvalidateRect(Handle(), nullptr, FALSE);
      }
      break;
    case VK_RETURN:
    case VK_RIGHT:
      // Right on a plain item does nothing. Return on an item whose submenu is already showing
      // takes the else branch and posts that item's command.
      if (hoverItem_ != nullptr && hoverItem_->submenu != nullptr &&
          !::IsWindowVisible(hoverItem_->submenu->Handle())) {
        keepOpen_ = true;
        OpenSubmenu(*hoverItem_);
      } else if (key == VK_RETURN && hoverItem_ != nullptr) {
        // To the command target, as mouse choices go: a submenu's owner
        // is its parent menu, which has no use for the command.
        PostCommand(*hoverItem_, 0);
        HideChain();
      }
      break;
    case VK_LEFT:
      // Left in a top-level menu is ignored.
      if (parentMenu_ != nullptr) CloseByKeyboard();
      break;
    case VK_ESCAPE:
      CloseByKeyboard();
      break;
  }
}

void GTSkinMenu::CloseByKeyboard() {
  // Set before hiding, so losing the focus here does not close the parents, which stay shown.
  keepOpen_ = true;
  ::ShowWindow(Handle(), SW_HIDE);
  HideSubmenus(hoverItem_);
  if (parentMenu_ != nullptr) ::BringWindowToTop(parentMenu_->Handle());
}

void GTSkinMenu::OnKillFocus() {
  // Closing happens only if the cursor is not over the root menu or any of its submenus; a null
  // window from WindowFromPoint counts as outside. keepOpen_ covers one focus loss and is cleared
  // on each one.
  if (!keepOpen_) {
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    const GTSkinMenu* top = this;
    while (top->parentMenu_ != nullptr) top = top->parentMenu_;
    if (!top->ContainsWindow(::WindowFromPoint(cursor))) {
      HideSubmenus(hoverItem_);
      HideChain();
    }
  }
  keepOpen_ = false;
}
