// The panel's own popup menu: a self-drawn, non-modal popup with rounded
// corners, a skinned background and a drop shadow. It reports the chosen
// item to its command target with a posted WM_COMMAND and hides itself
// when an item is chosen, on Escape, or when the focus leaves the menus.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "treeview/drop_shadow.h"
#include "wincore/gdi.h"
#include "wincore/window.h"

class GTSkinMenu;
class MemoryDC;
class SkinFrame;

struct SkinMenuItem {
  RECT rect = {};          // in menu client coordinates
  UINT commandId = 0;
  LPARAM data = 0;         // posted as lParam by mouse choices
  std::string text;
  int checkIndex = -1;     // -1: no check box
  bool separator = false;
  bool disabled = false;   // only the look: a disabled item can still be chosen
  int index = 0;
  GTSkinMenu* menu = nullptr;
  std::unique_ptr<GTSkinMenu> submenu;  // made on demand
};

class GTSkinMenu : public wincore::Window {
 public:
  static constexpr int kMinWidth = 120;
  static constexpr int kTextPadding = 51;  // added to the text width
  static constexpr int kItemHeight = 22;
  static constexpr int kSeparatorHeight = 4;
  static constexpr int kMargin = 2;        // above the first and below the last item

  // A top-level menu, or the submenu of parentMenu.
  explicit GTSkinMenu(GTSkinMenu* parentMenu = nullptr);
  ~GTSkinMenu() override;

  // Makes the (hidden) menu window owned by owner. Mouse choices go to
  // owner, or for a submenu to its parent menu's command target.
  bool Create(HWND owner);

  // Appends a plain item and lays the menu out again; returns its index.
  int AddItem(UINT commandId, const char* text, int checkIndex, bool disabled, LPARAM data);
  // Appends a separator and lays the menu out again; returns its index.
  int AddSeparator();
  // The item's submenu; made (with this menu as owner) when create is set.
  GTSkinMenu* Submenu(int index, bool create);
  // The background frame painted over the menu (not owned; may be null).
  void SetBackground(const SkinFrame* frame) { background_ = frame; }

  // Shows the menu at the screen point, kept on the monitor's work area,
  // and gives it the keyboard focus.
  void PopUp(int x, int y);
  // Hides this menu and every parent menu above it.
  void HideChain();
  // Hides the open submenu of item, that submenu's hover item's, and so on.
  void HideSubmenus(SkinMenuItem* item);

  // Paints the whole menu onto dc (clipped to its clip box).
  void Paint(HDC dc);

  HWND CommandTarget() const { return commandTarget_; }
  GTSkinMenu* ParentMenu() const { return parentMenu_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int ItemCount() const { return static_cast<int>(items_.size()); }
  const SkinMenuItem& Item(int index) const { return *items_[index]; }
  // The highlighted item, or null.
  const SkinMenuItem* HoverItem() const { return hoverItem_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout();
  void OpenSubmenu(SkinMenuItem& item);
  void PostCommand(const SkinMenuItem& item, LPARAM lParam);
  // Escape, and Left in a submenu: hides this menu and what it opened.
  void CloseByKeyboard();
  // The next item that is not a separator, from the hover item (or, with
  // none, from start itself) in direction step; null when there is none.
  SkinMenuItem* NextSelectable(int step) const;
  // Whether window is this menu or a submenu below it.
  bool ContainsWindow(HWND window) const;
  void PaintItem(MemoryDC& dc, const SkinMenuItem& item);

  void OnCreate();
  void OnSize();
  void OnPaint();
  void OnMouseMove(POINT point);
  void OnMouseLeave();
  void OnLButtonDown();
  void OnRButtonDown();
  void OnKeyDown(UINT key);
  void OnKillFocus();

  DropShadow shadow_;
  int width_ = kMinWidth;
  int height_ = 2 * kMargin;
  bool leaveTracking_ = false;
  bool keepOpen_ = false;
  wincore::Font font_;
  std::vector<std::unique_ptr<SkinMenuItem>> items_;
  POINT lastMouse_ = {-1, -1};
  HWND commandTarget_ = nullptr;
  GTSkinMenu* parentMenu_;
  SkinMenuItem* hoverItem_ = nullptr;
  const SkinFrame* background_ = nullptr;
};
