// A host that makes and drops the panel window again and again leaks
// nothing: GDI objects, windows and kernel handles stay level.
#include <gtest/gtest.h>

#include "gdi_count.h"
#include "handle_count.h"
#include "panel_fixture.h"

namespace {

using PanelCyclesTest = PanelFixture;

struct Counts {
  int gdiObjects;
  int windows;
  int handles;
};

Counts CountNow() { return {GdiObjectCount(), ThreadWindowCount(), KernelHandleCount()}; }

// Lets the panel window handle what its render thread posted.
void Pump() {
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
}

TEST_F(PanelCyclesTest, HundredWindowCyclesLeaveTheCountsLevel) {
  StartPanel();
  ASSERT_FALSE(HasFatalFailure());
  HostPanel panel = library_->InterfaceCreate();
  UserInfoBlock info = {};
  info.userId = SAMPLE_USER_ID;
  auto cycle = [&] {
    HWND window = CreateWindowIn(panel);
    ASSERT_NE(nullptr, window);
    panel.SetUserInfo(&info);
    panel.LoadForUser(lobby_.ListPath().c_str());
    panel.Move(0, 0, 200, 400);
    panel.Show(1);
    panel.SetOnlineCount(250);
    Pump();
    panel.Repaint();
    panel.Clear();
    ASSERT_EQ(1, panel.DestroyPanelWindow());
    Pump();
  };
  // The first start loads what a process keeps (the skin, fonts).
  cycle();
  ASSERT_FALSE(HasFatalFailure());
  const Counts before = CountNow();
  for (int i = 1; i < 100 && !HasFatalFailure(); ++i) cycle();
  const Counts after = CountNow();
  EXPECT_EQ(before.gdiObjects, after.gdiObjects);
  EXPECT_EQ(before.windows, after.windows);
  EXPECT_EQ(before.handles, after.handles);
  panel.Release();
}

}  // namespace
