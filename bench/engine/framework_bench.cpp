// A running framework window of 300 x 600 whose content fills it with a
// stretched texture and one line of text.
//   frame ratio: the time of one full frame (update, draw, present) over the
//     time of presenting the same surface alone; the best of several
//     batches of each.
//   idle cpu: the process's CPU time over the wall time while the window
//     runs at 30 frames per second for 5 s with nothing to redraw, in
//     percent of one core.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "bench_timing.h"
#include "engine/framework.h"
#include "engine/framework_window.h"
#include "engine/resource_manager.h"
#include "engine/textures.h"
#include "resource_fixtures.h"
#include "wincore/gdi.h"

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 600;
constexpr int kBatches = 9;
constexpr int kFramesPerBatch = 40;
constexpr DWORD kIdleMs = 5000;

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// A 64 x 64 picture of soft stripes.
unsigned MakeBackgroundTexture() {
  RgbaPicture picture;
  picture.width = 64;
  picture.height = 64;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const uint8_t shade = static_cast<uint8_t>(200 + (x + y) % 32);
      picture.rgba.insert(picture.rgba.end(), {shade, shade, static_cast<uint8_t>(255 - shade / 4), 255});
    }
  }
  const std::string bytes = Tga(picture, 32, true);
  return VRN::CreateTexture(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

class FilledContent : public VRN::WindowContent {
 public:
  FilledContent(VRN::FrameworkWindow* window, unsigned texture) : window_(window), texture_(texture) {}
  void SizeTo(int width, int height) override {
    width_ = width;
    height_ = height;
  }
  void Update(float) override {
    if (animate) window_->RequestRepaint();
  }
  void Draw(VRN::Canvas& canvas) override {
    canvas.DrawTexture(texture_, nullptr, {0, 0, width_, height_});
    canvas.DrawText("同时在线人数：12345人", -1, 12, 9, 0, false, 0xFF2C3D3D);
  }

  bool animate = true;

 private:
  VRN::FrameworkWindow* window_;
  unsigned texture_;
  int width_ = 0;
  int height_ = 0;
};

class BenchFramework : public VRN::Framework {
 public:
  explicit BenchFramework(unsigned texture) : texture_(texture) {}
  int InitFrameworks(VRN::FrameworkWindow* window) override {
    auto content = std::make_unique<FilledContent>(window, texture_);
    content_ = content.get();
    window->SetContent(std::move(content));
    return 1;
  }
  FilledContent* content_ = nullptr;

 private:
  unsigned texture_;
};

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

}  // namespace

int main() {
  VRN::StartTexturePool();
  if (VRN::GetResourceManager() == nullptr) return 1;
  const unsigned texture = MakeBackgroundTexture();
  BenchFramework framework(texture);
  HWND hwnd = framework.Create("framework bench", kWidth, kHeight, VRN::FRAMEWORK_POPUP, nullptr, 0);
  if (texture == 0 || hwnd == nullptr || framework.Run(1, 0xFFFFFFFF, 30, 0, 1) != 1) {
    std::printf("the framework window could not be made\n");
    return 1;
  }
  VRN::FrameworkWindow* window = framework.GetFrameworkWindow();
  Pump();

  // The best batch of each: the one least disturbed by whatever else the
  // machine runs (milliseconds per batch).
  double frames = -1;
  double presents = -1;
  const RECT all = {0, 0, kWidth, kHeight};
  for (int batch = 0; batch < kBatches; ++batch) {
    KeepBest(&frames, Time([&] {
      for (int i = 0; i < kFramesPerBatch; ++i) SendMessageA(hwnd, VRN::WM_FRAME_UPDATE, 0, 0);
      return true;
    }));
    wincore::ClientDC dc(hwnd);
    KeepBest(&presents, Time([&] {
      for (int i = 0; i < kFramesPerBatch; ++i) window->Surface().Present(dc, all);
      return true;
    }));
    Pump();
  }
  const double frame = frames * 1000 / kFramesPerBatch;
  const double present = presents * 1000 / kFramesPerBatch;
  std::printf("full frame (update, draw, present) %dx%d: %.1f us\n", kWidth, kHeight, frame);
  std::printf("present alone: %.1f us\n", present);

  framework.content_->animate = false;
  Pump();
  const LONG framesBefore = window->FrameCount();
  const double cpuBefore = ProcessCpuSeconds();
  const double wall = Time([] {
    const DWORD until = GetTickCount() + kIdleMs;
    while (static_cast<LONG>(until - GetTickCount()) > 0) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, until - GetTickCount(), QS_ALLINPUT);
      Pump();
    }
    return true;
  }) / 1000;
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  std::printf("idle frames: %ld in %.2f s\n", window->FrameCount() - framesBefore, wall);
  framework.Destroy();
  VRN::ReleaseTexture(texture);
  std::printf("frame ratio: %.2f\n", frame / present);
  std::printf("idle cpu: %.2f%%\n", cpu / wall * 100.0);
  return 0;
}
