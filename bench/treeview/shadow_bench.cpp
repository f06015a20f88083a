// The drop shadow's update (bitmap, shadow computation, move, present) of
// a 400 x 300 window with a rounded region, against presenting a bitmap of
// the same size with UpdateLayeredWindow alone; then the same for the game
// tree's one-item help menu.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_timing.h"
#include "treeview/drop_shadow.h"
#include "treeview/gt_skin_menu.h"
#include "wincore/gdi.h"

namespace {

constexpr int kRounds = 7;
constexpr int kUpdatesPerRound = 40;

// A layered window and a bitmap of its size, presented as the shadow
// presents its own.
class Presenter {
 public:
  Presenter(int x, int y, int width, int height) : size_{width, height}, origin_{x, y} {
    window_ = CreateWindowExA(WS_EX_LAYERED | WS_EX_TRANSPARENT, "STATIC", nullptr, WS_POPUP, x, y, width, height,
                              nullptr, nullptr, nullptr, nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    std::fill_n(static_cast<unsigned*>(bits), width * height, 0x60000000u);
    ShowWindow(window_, SW_SHOWNA);
  }
  ~Presenter() { DestroyWindow(window_); }

  void Present() {
    wincore::CompatibleDC source(nullptr);
    wincore::SelectScope select(source, bitmap_);
    POINT zero = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window_, nullptr, &origin_, &size_, source, &zero, 0, &blend, ULW_ALPHA);
  }

 private:
  HWND window_;
  SIZE size_;
  POINT origin_;
  wincore::Bitmap bitmap_;
};

struct Figures {
  double shadow;     // us per shadow update
  double present;    // us per bare UpdateLayeredWindow
  double ratio;      // median of the rounds' ratios
};

// Rounds of shadow updates and bare presents taken in turns, so that the
// machine's load falls on both alike.
template <typename Update>
Figures Measure(Update update, Presenter& presenter) {
  update();
  presenter.Present();
  std::vector<double> ratios;
  double shadowTotal = 0, presentTotal = 0;
  for (int round = 0; round < kRounds; ++round) {
    const double shadow = Time([&] {
      for (int i = 0; i < kUpdatesPerRound; ++i) update();
      GdiFlush();
      return true;
    });
    const double present = Time([&] {
      for (int i = 0; i < kUpdatesPerRound; ++i) presenter.Present();
      GdiFlush();
      return true;
    });
    shadowTotal += shadow;
    presentTotal += present;
    ratios.push_back(shadow / present);
  }
  std::sort(ratios.begin(), ratios.end());
  const double runs = kRounds * kUpdatesPerRound;
  return {1e3 * shadowTotal / runs, 1e3 * presentTotal / runs, ratios[kRounds / 2]};
}

}  // namespace

int main() {
  if (!DropShadow::Initialize(GetModuleHandleA(nullptr))) {
    std::printf("no layered windows here\n");
    return 1;
  }

  // The menu's shape: a rounded rectangle one pixel larger than the window.
  const int width = 400, height = 300;
  HWND window = CreateWindowExA(0, "STATIC", "shadowed", WS_POPUP, 100, 100, width, height, nullptr, nullptr,
                                nullptr, nullptr);
  SetWindowRgn(window, CreateRoundRectRgn(0, 0, width + 1, height + 1, 5, 5), FALSE);
  DropShadow shadow;
  shadow.Create(window);
  ShowWindow(window, SW_SHOWNA);
  Presenter large(105, 105, width, height);
  Figures figures = Measure([&] { shadow.Update(window); }, large);
  std::printf("rounds: %d of %d updates\n", kRounds, kUpdatesPerRound);
  std::printf("shadow update %dx%d: %.1f us, UpdateLayeredWindow alone: %.1f us\n", width, height,
              figures.shadow, figures.present);

  // The game tree's menu: its own shadow, updated as at the end of a move.
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                               nullptr, nullptr);
  GTSkinMenu menu;
  menu.Create(owner);
  menu.AddItem(0x2261, "查看游戏帮助", -1, false, 0);
  menu.PopUp(600, 500);
  Presenter small(605, 505, menu.Width(), menu.Height());
  Figures help = Measure([&] { SendMessageA(menu, WM_EXITSIZEMOVE, 0, 0); }, small);
  std::printf("one-item menu %dx%d: shadow update %.1f us, UpdateLayeredWindow alone: %.1f us, ratio %.2f\n",
              menu.Width(), menu.Height(), help.shadow, help.present, help.ratio);

  menu.Destroy();
  DestroyWindow(owner);
  DestroyWindow(window);
  std::printf("shadow ratio: %.2f\n", figures.ratio);
  return 0;
}
