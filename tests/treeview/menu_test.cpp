/*
 * Tests a skinned popup menu window that sends chosen commands to a recording owner. The tests
 * cover row and separator layout, placement near work-area edges, choosing items by mouse and
 * keyboard, submenu chains, the rounded window region with its owned shadow, and painted pixels.
 * Each MenuTest creates a fresh menu owned through the recorder, adds items, pops it up, then
 * sends messages with SendMessageA, so every effect can be checked as soon as the call returns.
 * Chosen items reach the recorder as (command, data) pairs, which are compared with Commands(...).
 * Painting tests draw through Paint into an off-screen Canvas instead of reading the screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi_count.h"
#include "menu_fixture.h"
#include "skin/skin_image_registry.h"
#include "tree_fixture.h"
#include "treeview/gt_skin_menu.h"
#include "treeview/skin_frame.h"
#include "wincore/gdi.h"

namespace {

constexpr UINT kHelpCommand = 0x2261;
const char kHelpText[] = "查看游戏帮助";
const std::string kTheme = GAMELIST_THEME_DIR;

class MenuTest : public ::testing::Test {
 protected:
  // Runs once before any MenuTest, ahead of every menu the suite creates.
  static void SetUpTestSuite() { ShadowsInitialised(); }

  void SetUp() override {
    // Every test needs menu_ to be a live window whose command target is the recorder, so a failed
    // Create stops the test here.
    ASSERT_TRUE(menu_.Create(recorder_.Handle()));
  }

  // The menu's rectangle on the screen.
  static RECT WindowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
  }
  static bool Visible(HWND window) { return IsWindowVisible(window) != FALSE; }

  // Pops the menu up where the mouse pointer is not.
  void PopUpAway(GTSkinMenu& menu) {
    // This keeps the real pointer from producing mouse moves over the menu, so the hover item
    // changes only through the messages the tests send.
    POINT at = PlaceAwayFromCursor(menu.Width(), menu.Height());
    menu.PopUp(at.x, at.y);
  }

  // The message is sent, not posted, so the menu has handled the key when this returns.
  static void Key(GTSkinMenu& menu, UINT key) { SendMessageA(menu, WM_KEYDOWN, key, 0); }
  // Moves the mouse over an item, dx right of its middle. (The menu
  // ignores a move to the point it saw last.)
  static void Hover(GTSkinMenu& menu, int index, int dx = 0) {
    // The y is the middle of the row in client coordinates; for row 0 at {0, 2, w, 24} that is 13.
    const RECT& rect = menu.Item(index).rect;
    SendMessageA(menu, WM_MOUSEMOVE, 0, MAKELPARAM(menu.Width() / 2 + dx, (rect.top + rect.bottom) / 2));
  }
  static int HoverIndex(const GTSkinMenu& menu) {
    // -1 stands for no hover item, which lets the expected index lists compare plain ints.
    return menu.HoverItem() != nullptr ? menu.HoverItem()->index : -1;
  }

  CommandRecorder recorder_;
  GTSkinMenu menu_;
};

// ---------------------------------------------------------------- layout

TEST_F(MenuTest, TheGameTreesHelpMenu) {
  // The first item gets index 0; the -1 gives a row without a check box (0 draws one), false
  // leaves it enabled and 0 is the data sent with the command.
  EXPECT_EQ(0, menu_.AddItem(kHelpCommand, kHelpText, -1, false, 0));
  // Measured with the menu window's default font.
  SIZE text = {};
  {
    wincore::ClientDC dc(menu_);
    GetTextExtentPoint32A(dc, kHelpText, static_cast<int>(strlen(kHelpText)), &text);
  }
  ASSERT_GT(text.cx, 0);
  // The width is the text plus 51 pixels, but never under 120; text 80 wide gives max(120, 131) =
  // 131.
  const int width = std::max<int>(120, text.cx + 51);
  EXPECT_EQ(width, menu_.Width());
  // A height of 26 is a 2-pixel top margin, one 22-pixel row and a 2-pixel bottom margin.
  EXPECT_EQ(26, menu_.Height());
  const RECT row = {0, 2, width, 24};
  EXPECT_TRUE(EqualRect(&row, &menu_.Item(0).rect));

  PopUpAway(menu_);
  RECT rect = WindowRect(menu_);
  EXPECT_EQ(width, rect.right - rect.left);
  EXPECT_EQ(26, rect.bottom - rect.top);
  EXPECT_TRUE(Visible(menu_));
  // PopUp also gives the menu the keyboard focus, which the key tests rely on.
  EXPECT_EQ(menu_.Handle(), GetFocus());
}

TEST_F(MenuTest, WindowClassTitleStyleAndOwner) {
  char text[32] = {};
  GetClassNameA(menu_, text, sizeof text);
  EXPECT_STREQ("GTSkinMenu", text);
  GetWindowTextA(menu_, text, sizeof text);
  EXPECT_STREQ("SkinMenu", text);
  EXPECT_EQ(static_cast<ULONG_PTR>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW), GetClassLongPtrA(menu_, GCL_STYLE));
  // Masking with both bits shows the window is a popup and not a child.
  EXPECT_EQ(static_cast<LONG>(WS_POPUP), GetWindowLongA(menu_, GWL_STYLE) & (WS_POPUP | WS_CHILD));
  // The command target is the handle passed to Create, not the top-level owner Windows assigns.
  EXPECT_EQ(recorder_.Handle(), menu_.CommandTarget());
  // A child given as owner: Windows makes its top-level window the owner.
  EXPECT_EQ(recorder_.TopLevel(), GetWindow(menu_, GW_OWNER));
}

TEST_F(MenuTest, LayoutStacksRowsAndSeparators) {
  EXPECT_EQ(120, menu_.Width());
  // With no items the height is just the two 2-pixel margins.
  EXPECT_EQ(4, menu_.Height());  // no items: the two margins
  menu_.AddItem(1, "A", -1, false, 0);
  EXPECT_EQ(1, menu_.AddSeparator());
  menu_.AddItem(2, "B", -1, false, 0);
  EXPECT_EQ(120, menu_.Width());
  // Item rows are 22 high and separators 4: 2..24, 24..28 and 28..50, and the bottom margin brings
  // the height to 52.
  const RECT rows[] = {{0, 2, 120, 24}, {0, 24, 120, 28}, {0, 28, 120, 50}};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(EqualRect(&rows[i], &menu_.Item(i).rect)) << i;
  EXPECT_EQ(52, menu_.Height());

  const std::string wide(40, 'W');
  menu_.AddItem(3, wide.c_str(), -1, false, 0);
  SIZE text = {};
  {
    wincore::ClientDC dc(menu_);
    GetTextExtentPoint32A(dc, wide.c_str(), static_cast<int>(wide.size()), &text);
  }
  // Forty W's are wider than 120 - 51 pixels, so the width now follows the text.
  EXPECT_EQ(text.cx + 51, menu_.Width());
  // Item 1 is the separator, so separators widen along with the items.
  EXPECT_EQ(menu_.Width(), menu_.Item(1).rect.right);  // every row spans the menu
}

TEST_F(MenuTest, OpensLeftAndUpNearTheWorkAreaEdges) {
  menu_.AddItem(kHelpCommand, kHelpText, -1, false, 0);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  // The placement checks use the work area of the primary monitor, since the popup points lie on
  // it.
  GetMonitorInfoA(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const int w = menu_.Width(), h = menu_.Height();

  menu_.PopUp(work.left + 50, work.top + 60);
  RECT rect = WindowRect(menu_);
  EXPECT_EQ(work.left + 50, rect.left);
  EXPECT_EQ(work.top + 60, rect.top);

  // Neither side fits here, so the menu flips and its bottom-right corner lands on the point: left
  // = x - w and top = y - h.
  menu_.PopUp(work.right - 10, work.bottom - 5);
  rect = WindowRect(menu_);
  EXPECT_EQ(work.right - 10 - w, rect.left);
  EXPECT_EQ(work.bottom - 5 - h, rect.top);

  // Exactly fitting stays where it is.
  menu_.PopUp(work.right - w, work.bottom - h);
  rect = WindowRect(menu_);
  EXPECT_EQ(work.right - w, rect.left);
  EXPECT_EQ(work.bottom - h, rect.top);
}

TEST_F(MenuTest, SubmenuNearTheEdgesOpensLeftOfItsParentAndUp) {
  menu_.AddItem(1, "first", -1, false, 0);
  menu_.AddItem(2, "more", -1, false, 0);
  // Submenu(index, true) creates the submenu, while false only looks it up; item 0 has none, so
  // the lookup gives null.
  GTSkinMenu* submenu = menu_.Submenu(1, true);
  ASSERT_NE(nullptr, submenu);
  EXPECT_EQ(submenu, menu_.Submenu(1, false));
  EXPECT_EQ(nullptr, menu_.Submenu(0, false));
  submenu->AddItem(3, "one", -1, false, 0);
  submenu->AddItem(4, "two", -1, false, 0);
  submenu->AddItem(5, "three", -1, false, 0);
  RECT work = {};
  // SPI_GETWORKAREA gives the work area of the primary monitor.
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);

  // Room on the right and below: beside the item, overlapping by 4.
  menu_.PopUp(work.left + 40, work.top + 40);
  // Hovering an item that has a submenu opens it at once.
  Hover(menu_, 1);
  ASSERT_TRUE(Visible(*submenu));
  RECT parent = WindowRect(menu_), child = WindowRect(*submenu);
  EXPECT_EQ(parent.right - 4, child.left);
  EXPECT_EQ(parent.top + menu_.Item(1).rect.top, child.top);

  // At the bottom right corner: to the left of the whole parent, and up
  // so that its last row lines up with the item.
  Key(menu_, VK_ESCAPE);
  menu_.PopUp(work.right - 1, work.bottom - 1);
  // The dx of 1 is needed because the earlier hover went to the same client point, and the menu
  // ignores a move to the point it saw last.
  Hover(menu_, 1, 1);
  ASSERT_TRUE(Visible(*submenu));
  parent = WindowRect(menu_);
  child = WindowRect(*submenu);
  EXPECT_EQ(parent.left - submenu->Width(), child.left);
  // The submenu has three rows, so its height is 70; with item 1 at top 24, its top is parent.top
  // + 24 - 70 + 22 = parent.top - 24, so its bottom meets the item's bottom.
  EXPECT_EQ(parent.top + menu_.Item(1).rect.top - submenu->Height() + 22, child.top);
}

// ---------------------------------------------------------------- choosing

TEST_F(MenuTest, LeftClickPostsTheItemDataAndHides) {
  menu_.AddItem(kHelpCommand, kHelpText, -1, false, 7);
  menu_.AddItem(0x2262, "other", -1, false, 8);
  PopUpAway(menu_);
  Hover(menu_, 1);
  EXPECT_EQ(1, HoverIndex(menu_));
  // A y of 35 lies in row 1 (24..46); the command carries that item's data, 8.
  SendMessageA(menu_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(menu_.Width() / 2, 35));
  EXPECT_FALSE(Visible(menu_));
  EXPECT_EQ(Commands({{0x2262, 8}}), recorder_.Received());
}

TEST_F(MenuTest, ClickWithoutAHoverItemDoesNothing) {
  menu_.AddItem(kHelpCommand, kHelpText, -1, false, 7);
  PopUpAway(menu_);
  // The point (2, 2) lies inside row 0, yet nothing is chosen: a click acts on the hover item and
  // never on the clicked point.
  SendMessageA(menu_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_TRUE(Visible(menu_));
  EXPECT_EQ(Commands(), recorder_.Received());
}

TEST_F(MenuTest, RightClickChoosesLikeALeftClick) {
  menu_.AddItem(kHelpCommand, kHelpText, -1, false, 7);
  PopUpAway(menu_);
  Hover(menu_, 0);
  // A y of 13 is the middle of row 0, the item that Hover set.
  SendMessageA(menu_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(menu_.Width() / 2, 13));
  EXPECT_FALSE(Visible(menu_));
  EXPECT_EQ(Commands({{kHelpCommand, 7}}), recorder_.Received());
}

TEST_F(MenuTest, EnterPostsLParamZeroAndHides) {
  menu_.AddItem(kHelpCommand, kHelpText, -1, false, 7);
  PopUpAway(menu_);
  Key(menu_, VK_DOWN);
  // Enter sends 0 as the data in place of the item's 7, unlike a mouse click.
  Key(menu_, VK_RETURN);
  EXPECT_FALSE(Visible(menu_));
  EXPECT_EQ(Commands({{kHelpCommand, 0}}), recorder_.Received());
}

TEST_F(MenuTest, EnterWithoutAHoverItemDoesNothing) {
  menu_.AddItem(kHelpCommand, kHelpText, -1, false, 7);
  PopUpAway(menu_);
  Key(menu_, VK_RETURN);
  EXPECT_TRUE(Visible(menu_));
  EXPECT_EQ(Commands(), recorder_.Received());
}

TEST_F(MenuTest, DisabledItemsCanStillBeChosen) {
  // The third argument is true, so the item is disabled, yet clicking it still sends command 5
  // with data 9.
  menu_.AddItem(5, "grey", -1, true, 9);
  PopUpAway(menu_);
  Hover(menu_, 0);
  SendMessageA(menu_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(menu_.Width() / 2, 13));
  EXPECT_EQ(Commands({{5, 9}}), recorder_.Received());
}

TEST_F(MenuTest, FocusMovingElsewhereHidesWithoutACommand) {
  menu_.AddItem(kHelpCommand, kHelpText, -1, false, 7);
  PopUpAway(menu_);
  Key(menu_, VK_DOWN);
  ASSERT_EQ(menu_.Handle(), GetFocus());
  // Moving the focus to the owner's top-level window counts as leaving the menu.
  SetFocus(recorder_.TopLevel());
  EXPECT_FALSE(Visible(menu_));
  EXPECT_EQ(Commands(), recorder_.Received());
  // Shown again, it starts without a highlighted item.
  PopUpAway(menu_);
  EXPECT_EQ(nullptr, menu_.HoverItem());
}

TEST_F(MenuTest, LeavingThePlainHoverItemClearsIt) {
  menu_.AddItem(1, "plain", -1, false, 0);
  menu_.AddItem(2, "more", -1, false, 0);
  menu_.Submenu(1, true)->AddItem(3, "inside", -1, false, 0);
  PopUpAway(menu_);
  Hover(menu_, 0);
  // WM_MOUSELEAVE clears the hover item unless that item's submenu is open.
  SendMessageA(menu_, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(nullptr, menu_.HoverItem());
  // An item whose submenu is open stays highlighted.
  Hover(menu_, 1);
  SendMessageA(menu_, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(1, HoverIndex(menu_));
}

TEST(MenuLifetime, NoGdiObjectLeaksOverManyMenus) {
  // This test has no fixture, so it makes its own recorder and runs the suite setup itself.
  ShadowsInitialised();
  CommandRecorder recorder;
  auto useMenu = [&] {
    GTSkinMenu menu;
    ASSERT_TRUE(menu.Create(recorder.Handle()));
    // The 0 gives this item a check box, so that drawing path runs too.
    menu.AddItem(1, "first", 0, false, 0);
    menu.AddItem(2, "more", -1, false, 0);
    menu.Submenu(1, true)->AddItem(3, "inside", -1, false, 0);
    POINT at = PlaceAwayFromCursor(menu.Width(), menu.Height());
    menu.PopUp(at.x, at.y);
    SendMessageA(menu, WM_MOUSEMOVE, 0, MAKELPARAM(60, 35));  // opens the submenu
    SendMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
    // UpdateWindow forces a paint, and PumpMessages handles the posted messages, so the paint and
    // shadow code run in every round.
    UpdateWindow(menu);
    PumpMessages();
  };
  // GDI objects that outlive the menu are made in this first round, so they stay out of the count
  // that follows.
  useMenu();  // what stays for the process (fonts, classes) is made here
  int before = GdiObjectCount();
  // If each menu leaked even one object, the count would rise by at least 30 here.
  for (int i = 0; i < 30; ++i) useMenu();
  EXPECT_EQ(before, GdiObjectCount());
}

// ---------------------------------------------------------------- keyboard

TEST_F(MenuTest, UpAndDownWrapAndSkipSeparators) {
  menu_.AddItem(1, "A", -1, false, 0);
  menu_.AddSeparator();
  menu_.AddItem(2, "B", -1, false, 0);
  menu_.AddItem(3, "C", -1, false, 0);
  menu_.AddSeparator();
  PopUpAway(menu_);
  std::vector<int> visited;
  // The items are 0 A, 1 separator, 2 B, 3 C, 4 separator; Down goes 0, 2, 3, then wraps past
  // separator 4 back to 0, and Up wraps from 0 to 3.
  for (UINT key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_UP, VK_UP, VK_UP, VK_UP}) {
    Key(menu_, key);
    visited.push_back(HoverIndex(menu_));
  }
  EXPECT_EQ(std::vector<int>({0, 2, 3, 0, 3, 2, 0, 3}), visited);
  // Without a hover item, Up starts at the last item (a separator here).
  PopUpAway(menu_);
  Key(menu_, VK_UP);
  EXPECT_EQ(3, HoverIndex(menu_));
}

TEST_F(MenuTest, UpWithoutAHoverItemTakesTheLastItemItself) {
  menu_.AddSeparator();
  menu_.AddItem(1, "A", -1, false, 0);
  menu_.AddItem(2, "B", -1, false, 0);
  PopUpAway(menu_);
  // The last item, 2, can be selected, so Up takes it and does not move on to item 1.
  Key(menu_, VK_UP);
  EXPECT_EQ(2, HoverIndex(menu_));
  PopUpAway(menu_);
  // From no hover item, Down starts at item 0, finds a separator, and moves on to 1.
  Key(menu_, VK_DOWN);  // the first item is a separator
  EXPECT_EQ(1, HoverIndex(menu_));
  // A single selectable item stays where it is.
  GTSkinMenu single;
  ASSERT_TRUE(single.Create(recorder_.Handle()));
  single.AddItem(1, "only", -1, false, 0);
  single.AddSeparator();
  PopUpAway(single);
  // Only item 0 can be selected, so wrapping in either direction lands on it again.
  for (UINT key : {VK_DOWN, VK_DOWN, VK_UP}) {
    Key(single, key);
    EXPECT_EQ(0, HoverIndex(single));
  }
}

TEST_F(MenuTest, ArrowKeysDoNothingWithoutSelectableItems) {
  PopUpAway(menu_);
  // With no items, Enter and Right have no hover item to act on, so they do nothing as well.
  for (UINT key : {VK_DOWN, VK_UP, VK_RETURN, VK_RIGHT}) Key(menu_, key);
  EXPECT_EQ(nullptr, menu_.HoverItem());
  menu_.AddSeparator();
  menu_.AddSeparator();
  // Separators alone give the arrows nothing to land on, so the hover item stays null.
  for (UINT key : {VK_DOWN, VK_UP, VK_RETURN}) Key(menu_, key);
  EXPECT_EQ(nullptr, menu_.HoverItem());
  EXPECT_TRUE(Visible(menu_));
  EXPECT_EQ(Commands(), recorder_.Received());
}

TEST_F(MenuTest, EscapeHidesTheMenu) {
  menu_.AddItem(kHelpCommand, kHelpText, -1, false, 7);
  PopUpAway(menu_);
  Key(menu_, VK_LEFT);  // Left only closes submenus
  EXPECT_TRUE(Visible(menu_));
  Key(menu_, VK_ESCAPE);
  EXPECT_FALSE(Visible(menu_));
  EXPECT_EQ(Commands(), recorder_.Received());
}

// ---------------------------------------------------------------- submenus

class SubmenuTest : public MenuTest {
 protected:
  void SetUp() override {
    // The base SetUp creates menu_; the items are added afterwards.
    MenuTest::SetUp();
    menu_.AddItem(0x3000, "Open", -1, false, 0);
    menu_.AddItem(kHelpCommand, kHelpText, -1, false, 7);
    // Item 0 ("Open") gets a submenu whose two items carry data 42 and 43, and item 1 keeps data
    // 7.
    submenu_ = menu_.Submenu(0, true);
    ASSERT_NE(nullptr, submenu_);
    submenu_->AddItem(0x3001, "Child", -1, false, 42);
    submenu_->AddItem(0x3002, "Child 2", -1, false, 43);
    PopUpAway(menu_);
  }
  GTSkinMenu* submenu_ = nullptr;
};

TEST_F(SubmenuTest, OpensFromItsItemAndKeepsTheParentOpen) {
  // The submenu gets its command target from the parent's, and its owner window is the parent
  // menu.
  EXPECT_EQ(&menu_, submenu_->ParentMenu());
  EXPECT_EQ(recorder_.Handle(), submenu_->CommandTarget());
  EXPECT_EQ(menu_.Handle(), GetWindow(*submenu_, GW_OWNER));
  EXPECT_FALSE(Visible(*submenu_));
  Hover(menu_, 0);
  EXPECT_TRUE(Visible(*submenu_));
  EXPECT_TRUE(Visible(menu_));  // losing the focus to its submenu keeps it open
  EXPECT_EQ(submenu_->Handle(), GetFocus());
  // Another item of the parent closes it.
  Hover(menu_, 1);
  EXPECT_FALSE(Visible(*submenu_));
  EXPECT_TRUE(Visible(menu_));
}

TEST_F(SubmenuTest, EscapeAndLeftCloseOnlyTheSubmenu) {
  Hover(menu_, 0);
  ASSERT_TRUE(Visible(*submenu_));
  Key(*submenu_, VK_ESCAPE);
  EXPECT_FALSE(Visible(*submenu_));
  EXPECT_TRUE(Visible(menu_));
  Key(menu_, VK_RIGHT);  // the hover item's submenu opens again
  EXPECT_TRUE(Visible(*submenu_));
  Key(*submenu_, VK_LEFT);
  EXPECT_FALSE(Visible(*submenu_));
  EXPECT_TRUE(Visible(menu_));
  Key(menu_, VK_RETURN);  // Enter opens it as well
  EXPECT_TRUE(Visible(*submenu_));
  EXPECT_EQ(Commands(), recorder_.Received());
}

TEST_F(SubmenuTest, ChoicesInTheSubmenuGoToTheCommandTargetAndCloseTheChain) {
  Hover(menu_, 0);
  // Down selects child 0, and Enter then sends 0x3001 with data 0.
  Key(*submenu_, VK_DOWN);
  Key(*submenu_, VK_RETURN);
  // Choosing in the submenu hides the whole chain, the parent included.
  EXPECT_FALSE(Visible(*submenu_));
  EXPECT_FALSE(Visible(menu_));

  PopUpAway(menu_);
  Hover(menu_, 0);
  EXPECT_FALSE(Visible(*submenu_));  // the menu saw the mouse there last
  // A move one pixel to the side is a new point, so it opens the submenu again.
  Hover(menu_, 0, 1);
  ASSERT_TRUE(Visible(*submenu_));
  Hover(*submenu_, 1);
  // A y of 35 is row 1 of the submenu, "Child 2", so the click sends its data, 43.
  SendMessageA(*submenu_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(submenu_->Width() / 2, 35));
  EXPECT_FALSE(Visible(*submenu_));
  EXPECT_FALSE(Visible(menu_));
  // The first pair came from Enter, with data 0; the second came from the click, with the item's
  // data.
  EXPECT_EQ(Commands({{0x3001, 0}, {0x3002, 43}}), recorder_.Received());
}

TEST_F(SubmenuTest, ClickingASubmenuItemOpensItWithoutACommand) {
  Key(menu_, VK_DOWN);
  ASSERT_EQ(0, HoverIndex(menu_));
  // An item with a submenu opens the submenu when clicked; it sends no command.
  SendMessageA(menu_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(menu_.Width() / 2, 13));
  EXPECT_TRUE(Visible(*submenu_));
  EXPECT_TRUE(Visible(menu_));
  EXPECT_EQ(Commands(), recorder_.Received());
}

TEST_F(SubmenuTest, FocusLeavingTheChainClosesEveryMenu) {
  Hover(menu_, 0);
  ASSERT_TRUE(Visible(*submenu_));
  // The focus leaves the chain for a window that is not a menu, so the submenu and its parent both
  // close.
  SetFocus(recorder_.TopLevel());
  EXPECT_FALSE(Visible(*submenu_));
  EXPECT_FALSE(Visible(menu_));
  EXPECT_EQ(Commands(), recorder_.Received());
}

// ---------------------------------------------------------------- window

struct ShadowSearch {
  // The window whose owned shadow is sought.
  HWND menu;
  // Set by FindShadow when it finds a match; stays null otherwise.
  HWND shadow;
};

// An EnumThreadWindows callback that matches a window by class name and owner; returning FALSE
// once a match is found stops the search.
BOOL CALLBACK FindShadow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ShadowSearch*>(data);
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (GetWindow(window, GW_OWNER) == search->menu && strcmp(name, "GTShandowCtrl") == 0) search->shadow = window;
  return search->shadow == nullptr;
}

// The layered shadow window the menu owns, or null.
HWND ShadowOf(HWND menu) {
  ShadowSearch search = {menu, nullptr};
  // Only windows of this thread are visited; the menu and its shadow belong to the test thread.
  EnumThreadWindows(GetCurrentThreadId(), &FindShadow, reinterpret_cast<LPARAM>(&search));
  return search.shadow;
}

TEST_F(MenuTest, RoundedWindowWithAShadowThatFollowsIt) {
  menu_.AddItem(kHelpCommand, kHelpText, -1, false, 0);
  PopUpAway(menu_);
  // The empty region only receives a copy of the window's region from GetWindowRgn.
  wincore::Region region(CreateRectRgn(0, 0, 0, 0));
  ASSERT_NE(ERROR, GetWindowRgn(menu_, region));
  // The corners (0, 0) and (w - 1, h - 1) lie outside, while the middles of the edges lie inside,
  // so the corners are rounded.
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  EXPECT_TRUE(PtInRegion(region, menu_.Width() / 2, 0));
  EXPECT_TRUE(PtInRegion(region, menu_.Width() - 1, menu_.Height() / 2));
  EXPECT_FALSE(PtInRegion(region, menu_.Width() - 1, menu_.Height() - 1));

  HWND shadow = ShadowOf(menu_);
  ASSERT_NE(nullptr, shadow);
  EXPECT_TRUE(Visible(shadow));
  RECT expected = WindowRect(menu_), actual = WindowRect(shadow);
  // The shadow has the menu's size and sits 5 pixels right and 5 pixels down from it.
  OffsetRect(&expected, 5, 5);
  EXPECT_TRUE(EqualRect(&expected, &actual));
  Key(menu_, VK_ESCAPE);
  // Hiding the menu with Escape hides its shadow too.
  EXPECT_FALSE(Visible(shadow));
}

// ---------------------------------------------------------------- painting

class MenuPaintTest : public MenuTest {
 protected:
  // The menu painted onto a canvas of its size.
  std::unique_ptr<Canvas> Painted() {
    // The canvas has the menu's size, and Paint draws straight into its DC, so no visible window
    // is needed.
    auto canvas = std::make_unique<Canvas>(menu_.Width(), menu_.Height());
    menu_.Paint(canvas->Dc());
    return canvas;
  }
  static int Bright(const Canvas& canvas, const RECT& area) {
    int bright = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        COLORREF c = canvas.Pixel(x, y);
        // Counts pixels whose three channels all exceed 220, so near-white text on the grey
        // highlight is counted.
        bright += GetRValue(c) > 220 && GetGValue(c) > 220 && GetBValue(c) > 220;
      }
    }
    return bright;
  }
};

TEST_F(MenuPaintTest, BackgroundOutlineStripAndText) {
  menu_.AddItem(kHelpCommand, kHelpText, -1, false, 0);
  auto canvas = Painted();
  const int w = menu_.Width(), h = menu_.Height();
  // The outline is RGB(98, 98, 98) at the middle of the top, bottom and left edges.
  EXPECT_EQ(RGB(98, 98, 98), canvas->Pixel(w / 2, 0));
  EXPECT_EQ(RGB(98, 98, 98), canvas->Pixel(w / 2, h - 1));
  EXPECT_EQ(RGB(98, 98, 98), canvas->Pixel(0, h / 2));
  EXPECT_EQ(RGB(255, 255, 255), canvas->Pixel(0, 0));  // outside the rounded corner
  // The left strip is RGB(193, 193, 193) up to x = 28 and runs down to h - 3; white begins at x =
  // 29.
  EXPECT_EQ(RGB(193, 193, 193), canvas->Pixel(10, 12));
  EXPECT_EQ(RGB(193, 193, 193), canvas->Pixel(28, h - 3));
  EXPECT_EQ(RGB(255, 255, 255), canvas->Pixel(29, 12));
  EXPECT_EQ(RGB(255, 255, 255), canvas->Pixel(w - 10, 12));
  // Black text from x = 32.
  EXPECT_GT(canvas->DarkPixels(32, 2, w - 40, 24), 10);
  EXPECT_EQ(0, canvas->DarkPixels(30, 2, 32, 24));
}

TEST_F(MenuPaintTest, HoverItemHasAGreyGradientAndWhiteText) {
  menu_.AddItem(kHelpCommand, kHelpText, -1, false, 0);
  menu_.AddItem(2, "plain", -1, false, 0);
  PopUpAway(menu_);
  // Down makes item 0 the hover item, which is the one highlighted.
  Key(menu_, VK_DOWN);
  auto canvas = Painted();
  const int w = menu_.Width();
  COLORREF top = canvas->Pixel(w - 10, 4), bottom = canvas->Pixel(w - 10, 22);
  // At the top of the band red equals blue, so it is grey; the top is no brighter than 156 and
  // lighter than the bottom, so it darkens downward.
  EXPECT_EQ(GetRValue(top), GetBValue(top));
  EXPECT_LE(GetRValue(top), 156);
  EXPECT_GE(GetRValue(bottom), 128);
  EXPECT_GT(GetRValue(top), GetRValue(bottom));
  EXPECT_GT(Bright(*canvas, {32, 4, w - 40, 22}), 10);  // white text on grey
  // The rounded band leaves its corners and the row's first pixel alone.
  EXPECT_EQ(RGB(193, 193, 193), canvas->Pixel(2, 1 + 2));
  // A y of 35 is in row 1 (24..46), which is not hovered and stays white.
  EXPECT_EQ(RGB(255, 255, 255), canvas->Pixel(w - 10, 24 + 11));  // the other row
}

TEST_F(MenuPaintTest, DisabledHoverItemIsNotHighlighted) {
  menu_.AddItem(1, "grey", -1, true, 0);
  PopUpAway(menu_);
  Key(menu_, VK_DOWN);
  ASSERT_EQ(0, HoverIndex(menu_));
  auto canvas = Painted();
  // The disabled hover item keeps a white background and dark text.
  EXPECT_EQ(RGB(255, 255, 255), canvas->Pixel(menu_.Width() - 10, 12));
  EXPECT_GT(canvas->DarkPixels(32, 2, 80, 24), 5);
}

TEST_F(MenuPaintTest, CheckBoxSubmenuArrowAndSeparator) {
  menu_.AddItem(1, "check", 0, false, 0);
  menu_.AddSeparator();
  menu_.AddItem(2, "more", -1, false, 0);
  menu_.Submenu(2, true)->AddItem(3, "inside", -1, false, 0);
  auto canvas = Painted();
  const int w = menu_.Width();
  // Check box outline (5, 5) - (21, 21) of the first row.
  EXPECT_EQ(RGB(0, 0, 0), canvas->Pixel(5, 5));
  EXPECT_EQ(RGB(0, 0, 0), canvas->Pixel(20, 12));
  EXPECT_EQ(RGB(0, 0, 0), canvas->Pixel(12, 20));
  EXPECT_EQ(RGB(193, 193, 193), canvas->Pixel(12, 12));
  // Separator at 24 ... 28: a raised edge over x = 31 ... w - 4, rows 25, 26.
  EXPECT_NE(RGB(255, 255, 255), canvas->Pixel(60, 25));
  EXPECT_NE(RGB(255, 255, 255), canvas->Pixel(31, 25));
  EXPECT_EQ(RGB(255, 255, 255), canvas->Pixel(30, 25));
  EXPECT_EQ(RGB(255, 255, 255), canvas->Pixel(w - 3, 25));
  // The separator line begins at x = 31, so it never crosses the strip.
  EXPECT_EQ(RGB(193, 193, 193), canvas->Pixel(20, 25));
  // Arrow of the submenu row (28 ... 50): lines of 7, 5, 3, 1 from y0 = 35.
  const int x0 = w - 12, y0 = 28 + (22 - 7) / 2;
  const int lengths[] = {7, 5, 3, 1};
  for (int i = 0; i < 4; ++i) {
    // The loop also checks one pixel above and one pixel below each line, which must not be black.
    for (int y = y0 + i - 1; y <= y0 + i + lengths[i]; ++y) {
      bool inLine = y >= y0 + i && y < y0 + i + lengths[i];
      EXPECT_EQ(inLine, canvas->Pixel(x0 + i, y) == RGB(0, 0, 0)) << "line " << i << " y " << y;
    }
  }
}

TEST_F(MenuPaintTest, BackgroundFrameFromTheTheme) {
  // Clearing the registry first means the 1 from LoadAtlas counts only this file.
  SkinImageRegistry::Instance().ClearAll();
  ASSERT_EQ(1, SkinImageRegistry::Instance().LoadAtlas((kTheme + "/GameRoom/TipBackground.xml").c_str()));
  // The names are listed in slot order, so images[i] is the image for slot i; kTop below relies on
  // that.
  const char* names[] = {"TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom",
                         "BottomRight"};
  const SkinImage* images[SkinFrame::kSlotCount] = {};
  for (int i = 0; i < SkinFrame::kSlotCount; ++i) {
    images[i] = SkinImageRegistry::Instance().FindImage((std::string("TipBackground.") + names[i]).c_str());
    ASSERT_NE(nullptr, images[i]) << names[i];
  }
  SkinFrame frame;
  frame.SetImages(images);
  menu_.SetBackground(&frame);
  menu_.AddItem(kHelpCommand, kHelpText, -1, false, 0);
  auto canvas = Painted();
  // The top edge now comes from the frame's top piece, whose first row is
  // opaque.
  const SkinImage* top = images[SkinFrame::kTop];
  // Pixels are 4 bytes each, in B, G, R, A order, found from the image's X and Y in its surface.
  const unsigned char* p = top->Surface()->Pixels() + top->Y() * top->Surface()->Stride() + top->X() * 4;
  // A fully opaque pixel must come out on the canvas with the same colour.
  ASSERT_EQ(255, p[3]);
  EXPECT_EQ(RGB(p[2], p[1], p[0]), canvas->Pixel(menu_.Width() / 2, 0));
  EXPECT_EQ(RGB(193, 193, 193), canvas->Pixel(10, 12));  // the strip goes on top
  // The frame is a local variable, so the background is cleared before the frame is destroyed at
  // the end of the test body.
  menu_.SetBackground(nullptr);
}

}  // namespace
