// The window of a Framework: its drawing surface, the content it shows and
// the render timer thread that paces frames. The thread only reads the
// clock, sleeps, posts WM_FRAME_UPDATE and waits for the frame to be done;
// updating and drawing happen on the window's own thread. Only what was
// asked to be repainted is drawn and presented, so an idle window costs
// next to nothing and still shows exactly what drawing every frame would.
//
// Every framework window is in the engine's window registry: Framework::
// Destroy and engine release end it there. A window destroyed any other way
// (its parent went, WM_CLOSE) stops its thread and leaves the registry by
// itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "engine/canvas.h"
#include "engine/critical_section.h"
#include "wincore/window.h"

namespace VRN {

class Control;
class Framework;

// Private messages of a framework window.
constexpr UINT WM_FRAME_UPDATE = WM_USER + 100;  // update and draw one frame (posted by the render thread)
constexpr UINT WM_FRAME_START = WM_USER + 101;   // start the render timer thread (posted once by Run)

// What a framework window shows.
class WindowContent {
 public:
  virtual ~WindowContent() = default;
  // The client area is now width x height.
  virtual void SizeTo(int width, int height) = 0;
  // One frame passed, delta seconds after the last.
  virtual void Update(float delta) = 0;
  // Draws everything; the canvas clip limits what lands.
  virtual void Draw(Canvas& canvas) = 0;
};

class FrameworkWindow : public wincore::Window {
 public:
  // The framework window of hwnd, or null.
  static FrameworkWindow* FromHandle(HWND hwnd);

  Framework* Owner() const { return framework_; }
  Canvas& Surface() { return canvas_; }
  HFONT DefaultFont() const { return canvas_.DefaultFont(); }
  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_; }
  const char* Title() const { return title_; }
  HCURSOR Cursor() const { return cursor_; }

  // The content shown from now on (the window owns it); the old one goes.
  // A window starts with a root control as its content: the control tree
  // that frames are added to.
  void SetContent(std::unique_ptr<WindowContent> content);
  WindowContent* Content() const { return content_.get(); }
  // The root control, or null when other content replaced it.
  Control* Root() const;
  // Adds a frame to the root control (Control::AddChild); frames are sized
  // to the client area with the root.
  int AddChild(Control* frame, int x, int y);
  // The frame that shows now; setting one returns the previous.
  Control* SetCurrentFrame(Control* frame);
  Control* CurrentFrame() const { return currentFrame_; }

  // Asks for rect of the client area (null: all of it) to be drawn again
  // with the next frame or paint.
  void RequestRepaint(const RECT* rect = nullptr);
  // Draws and presents what was asked for now.
  void RepaintNow();

  bool IsRunning() const { return running_ != 0; }
  int FrameRate() const { return frameRate_; }
  uint32_t Background() const { return background_; }
  int WaitSleep() const { return waitSleep_; }
  int IdleSleep() const { return idleSleep_; }
  // Seconds between the last two frame starts; one frame period when that
  // was more than 0.2 s.
  float FrameDelta() const { return frameDelta_; }
  // Frames the render thread started.
  LONG FrameCount() const { return frameCount_; }
  // How long the last frame took from post to done, in milliseconds.
  double LastFrameTime() const { return lastFrameTime_; }

 private:
  friend class Framework;
  friend class FrameworkWindowEntry;

  explicit FrameworkWindow(Framework* framework);
  ~FrameworkWindow() override;

  HWND Make(const char* title, int width, int height, unsigned styleFlags, HWND parent);
  int Start(uint32_t background, int frameRate, int waitSleepMs, int idleSleepMs);
  // Stops the thread and destroys the window; the object goes now or, when
  // the window is handling a message, once that message returns.
  void Dispose();
  void StopRenderThread();
  void Render(const RECT& rect);
  void SizeContent();

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFrameUpdate();
  void OnFrameStart();
  void OnPaint();
  void OnSize(int width, int height);
  void OnClose();
  void OnDestroy();
  void ReleasePresentDc();
  void OnFinalMessage() override;

  static DWORD WINAPI RenderThread(void* self);
  void RenderLoop();

  Framework* framework_;
  class FrameworkWindowEntry* entry_ = nullptr;  // its registry record, while registered
  HWND handle_ = nullptr;  // kept for the render thread and the registry
  char title_[256] = "";
  HCURSOR cursor_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  Canvas canvas_;
  std::unique_ptr<WindowContent> content_;
  Control* currentFrame_ = nullptr;  // inside the content, not owned
  RECT dirty_ = {};  // what waits to be drawn; empty when nothing

  volatile LONG running_ = 0;
  uint32_t background_ = 0;
  int frameRate_ = 30;
  int waitSleep_ = 0;
  int idleSleep_ = 1;
  volatile float frameDelta_ = 0;
  volatile LONG frameCount_ = 0;
  volatile double lastFrameTime_ = 0;
  HANDLE thread_ = nullptr;
  HANDLE frameDone_ = nullptr;
  // 1 from the render thread's post until the window handles the frame:
  // only then does the window set frame-done (each set is a call into
  // the system, and a frame sent by anyone else needs none).
  volatile LONG frameOutstanding_ = 0;
  HANDLE threadEnded_ = nullptr;
  HANDLE stop_ = nullptr;  // wakes the render thread when it has to end
  CriticalSection renderLock_;
  // The window's DC frames are presented to, kept from the first frame to
  // WM_DESTROY: getting and releasing one per frame costs a tenth of the frame.
  HDC presentDc_ = nullptr;
  bool destroying_ = false;  // WM_DESTROY seen: the final message deletes the object
};

}  // namespace VRN
