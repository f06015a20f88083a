/*
 * Tests the wincore window wrapper: a window of its own class, an existing tree-view taken over by
 * subclassing, and a tree-view created already subclassed, plus the GDI selection and ownership
 * helpers. RecordingWindow logs the messages it sees and counts OnFinalMessage calls. The tests
 * check message order, that teardown clears the handle and calls OnFinalMessage exactly once, and
 * that a destroyed window's object can create a new one.
 */
#include "wincore/gdi.h"
#include "wincore/tree_view.h"
#include "wincore/window.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A private message in the WM_APP range. It makes the window destroy itself from inside its own
// handler.
constexpr UINT WM_TEST_DESTROY_INSIDE = WM_APP + 1;

// Records what reaches its handlers; destroys itself on request.
class RecordingWindow : public wincore::Window {
 public:
  // The window is a child when a parent is given and a popup otherwise, since a child style needs
  // a parent.
  HWND Create(HWND parent = nullptr) {
    wincore::WindowClass windowClass = {"GLTestWindow"};
    RECT rect = {0, 0, 100, 80};
    return CreateOwn(windowClass, 0, "test", parent ? WS_CHILD : WS_POPUP, rect, parent, nullptr);
  }
  // Takes over a window that already exists. Subclass returns false when it cannot take the window
  // over.
  bool Attach(HWND hwnd) { return Subclass(hwnd); }
  // Creates a system tree-view that is subclassed from creation, so HandleMessage sees WM_NCCREATE
  // and WM_CREATE.
  HWND CreateTree() {
    RECT rect = {0, 0, 120, 200};
    return CreateSubclassed(WC_TREEVIEWA, 0, "", WS_POPUP, rect, nullptr, nullptr);
  }

  std::vector<std::string> events;
  int finals = 0;
  // Starts as a non-null value, so a null here shows that OnFinalMessage ran and that Handle() was
  // already null at that point.
  HWND handleAtFinal = reinterpret_cast<HWND>(1);

 protected:
  // Each logged message still goes on to DefaultProc, so the window or control keeps its normal
  // behaviour.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_NCCREATE:
        events.push_back("nccreate");
        break;
      case WM_CREATE:
        events.push_back("create");
        break;

      // DestroyWindow sends WM_NCDESTROY before it returns, so "ncdestroy" is logged before this
      // entry. finals still being 0 here shows that the final call is held back until the handler
      // returns.
      case WM_TEST_DESTROY_INSIDE:
        ::DestroyWindow(Handle());
        events.push_back(finals == 0 ? "destroyed, not yet final" : "final too early");
        // This value is what SendMessageA returns to the caller, so the test can tell the handler
        // finished after the destroy.
        return 7;
      case WM_NCDESTROY:
        events.push_back("ncdestroy");
        break;
    }
    return DefaultProc(message, wParam, lParam);
  }
  void OnFinalMessage() override {
    ++finals;
    handleAtFinal = Handle();
  }
};

TEST(Window, OwnClassSeesCreationAndIsFinishedOnce) {
  RecordingWindow window;
  HWND hwnd = window.Create();
  ASSERT_NE(nullptr, hwnd);
  EXPECT_EQ(hwnd, window.Handle());
  EXPECT_EQ((std::vector<std::string>{"nccreate", "create"}), window.events);

  // After Destroy, OnFinalMessage has run once and has seen the handle already cleared.
  window.Destroy();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(1, window.finals);
  EXPECT_EQ(nullptr, window.handleAtFinal);
  EXPECT_EQ(nullptr, window.Handle());

  // The object can make a new window afterwards; the class is registered once.
  ASSERT_NE(nullptr, window.Create());
  EXPECT_NE(nullptr, window.Handle());
}

TEST(Window, DestroyedInsideAHandlerFinishesAfterTheHandler) {
  RecordingWindow window;
  HWND hwnd = window.Create();
  ASSERT_NE(nullptr, hwnd);
  // The handler's return value still reaches the caller, even though the window was destroyed
  // inside the handler.
  EXPECT_EQ(7, SendMessageA(hwnd, WM_TEST_DESTROY_INSIDE, 0, 0));
  EXPECT_EQ((std::vector<std::string>{"nccreate", "create", "ncdestroy", "destroyed, not yet final"}),
            window.events);
  EXPECT_EQ(1, window.finals);
  EXPECT_EQ(nullptr, window.Handle());
}

TEST(Window, SubclassedTreeViewKeepsItsOwnBehaviour) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&controls));
  HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_POPUP, 0, 0, 120, 200, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(nullptr, tree);
  RecordingWindow window;
  ASSERT_TRUE(window.Attach(tree));
  // A window that is already attached cannot be attached a second time.
  EXPECT_FALSE(window.Attach(tree));

  // Tree-view messages pass through the subclass unchanged, so the inserts, queries and item data
  // behave as in a plain control.
  wincore::TreeView view(tree);
  HTREEITEM root = view.InsertItem("root", 11, TVI_ROOT, TVI_LAST);
  HTREEITEM child = view.InsertItem("child", 22, root, TVI_LAST);
  ASSERT_NE(nullptr, child);
  EXPECT_EQ(2u, view.GetCount());
  EXPECT_EQ(root, view.GetRootItem());
  EXPECT_EQ(child, view.GetChildItem(root));
  EXPECT_EQ(root, view.GetParentItem(child));
  EXPECT_EQ(22, view.GetItemData(child));

  DestroyWindow(tree);
  // Only "ncdestroy" is logged, because WM_DESTROY is not one of the messages RecordingWindow
  // records. Destroying through the raw handle still calls OnFinalMessage.
  EXPECT_EQ(std::vector<std::string>{"ncdestroy"}, window.events);
  EXPECT_EQ(1, window.finals);
  EXPECT_EQ(nullptr, window.Handle());
}

TEST(Window, CreatedSubclassedSeesItsCreation) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&controls));
  RecordingWindow window;
  HWND tree = window.CreateTree();
  ASSERT_NE(nullptr, tree);
  // The object is attached from the first message, so creation is logged and the class name stays
  // the system tree-view class.
  EXPECT_EQ(tree, window.Handle());
  // The system class, with the object there from the first message on.
  char className[64] = {};
  GetClassNameA(tree, className, sizeof className);
  EXPECT_STREQ(WC_TREEVIEWA, className);
  EXPECT_EQ((std::vector<std::string>{"nccreate", "create"}), window.events);

  wincore::TreeView view(tree);
  HTREEITEM root = view.InsertItem("root", 11, TVI_ROOT, TVI_LAST);
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(11, view.GetItemData(root));

  // Windows made afterwards are not taken over.
  HWND plain = CreateWindowExA(0, WC_TREEVIEWA, "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, plain);
  // A tree-view created after this one has no user data set, showing that the takeover applied
  // only to the window created through the object.
  EXPECT_EQ(0, GetWindowLongPtrA(plain, GWLP_USERDATA));
  DestroyWindow(plain);

  // Destroying resets the object so that CreateTree can be called on it again.
  window.Destroy();
  EXPECT_EQ(1, window.finals);
  EXPECT_EQ(nullptr, window.Handle());
  // The object can make a new one.
  EXPECT_NE(nullptr, window.CreateTree());
}

TEST(Gdi, SelectionIsUndoneAndObjectsAreDeleted) {
  wincore::CompatibleDC dc(nullptr);
  ASSERT_NE(nullptr, static_cast<HDC>(dc));
  // The brush selected before the test, used to check that SelectScope puts it back.
  HGDIOBJ before = GetCurrentObject(dc, OBJ_BRUSH);
  HBRUSH raw = nullptr;
  {
    wincore::Brush brush(CreateSolidBrush(RGB(1, 2, 3)));
    raw = brush;
    {
      // Selecting the brush only for this scope; leaving the scope restores the previous brush.
      wincore::SelectScope select(dc, brush);
      EXPECT_EQ(raw, GetCurrentObject(dc, OBJ_BRUSH));
    }
    EXPECT_EQ(before, GetCurrentObject(dc, OBJ_BRUSH));
    // The brush object still exists after being deselected, because Brush owns it until its own
    // scope ends.
    EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(raw));

    // Moving hands the handle to the new Brush and leaves the source empty, so only one of them
    // deletes it.
    wincore::Brush moved = std::move(brush);
    EXPECT_EQ(nullptr, brush.Get());
    EXPECT_EQ(raw, moved.Get());
  }
  // An object type of 0 means the handle is gone, showing that the moved-to Brush deleted it when
  // its scope ended.
  EXPECT_EQ(0u, GetObjectType(raw));
}

}  // namespace
