/*
 * Implements the framework window, which makes the Win32 window, sizes a drawing surface to its
 * client area and records itself in the engine window registry. A render timer thread posts
 * WM_FRAME_UPDATE at the frame rate and waits on frameDone_ until the window thread has updated,
 * drawn and presented that frame. RequestRepaint grows the dirty rectangle, and RepaintNow draws
 * and presents it under renderLock_. Teardown can start at the registry entry, at WM_DESTROY or at
 * the final message. The entry and the window point at each other, and each side clears both links
 * before deleting the other.
 */
#include "engine/framework_window.h"

#include <algorithm>

#include "engine/control.h"
#include "engine/framework.h"
#include "engine/log.h"
#include "engine/window_registry.h"
#include "wincore/gdi.h"

namespace VRN {

// The registry's record of a framework window: deleting it (Framework::
// Destroy, engine release) ends the window.
class FrameworkWindowEntry : public RegisteredWindow {
 public:
  explicit FrameworkWindowEntry(FrameworkWindow* window) : window_(window) {}
  // Both links are cleared before Dispose runs, so Dispose finds entry_ null and does not delete
  // this record a second time.
  ~FrameworkWindowEntry() override {
    FrameworkWindow* window = window_;
    if (window == nullptr) return;
    window_ = nullptr;
    window->entry_ = nullptr;
    window->Dispose();
  }

  FrameworkWindow* window_;
};

namespace {

// Gives milliseconds from the performance counter; for example, a counter of 3,000,000 at
// 1,000,000 ticks per second gives 3000.0.
double NowMs() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER counter;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Maps each FRAMEWORK_* flag to its window style. FRAMEWORK_DOUBLE_CLICKS has no entry because it
// sets the class style instead.
constexpr struct {
  unsigned flag;
  DWORD style;
} kStyles[] = {
    {FRAMEWORK_POPUP, WS_POPUP},         {FRAMEWORK_CHILD, WS_CHILD},     {FRAMEWORK_BORDER, WS_BORDER},
    {FRAMEWORK_MINIMIZE, WS_MINIMIZE},   {FRAMEWORK_CAPTION, WS_CAPTION}, {FRAMEWORK_SYSMENU, WS_SYSMENU},
    {FRAMEWORK_MINIMIZEBOX, WS_MINIMIZEBOX}, {FRAMEWORK_MAXIMIZEBOX, WS_MAXIMIZEBOX},
};

}  // namespace

FrameworkWindow* FrameworkWindow::FromHandle(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  // The dynamic_cast turns registry records of other kinds into null, and a record whose window
  // link was cleared also yields null.
  auto* entry = dynamic_cast<FrameworkWindowEntry*>(FindRegisteredWindow(hwnd));
  return entry != nullptr ? entry->window_ : nullptr;
}

// The root of a window's control tree: it follows the client area and
// sizes the frames added to it with it.
class WindowRoot : public Control {
 public:
  explicit WindowRoot(FrameworkWindow* window) {
    Create("FrameworkWindow", 1, 1);
    SetShown(true);
    JoinWindow(window);
    Attach();
  }

 protected:
  // Every child frame takes the whole new size, whatever position AddChild gave it.
  void OnSizeChanged(int width, int height) override {
    for (Control* frame : Children()) frame->SetSize(width, height);
  }
};

// All three events are manual-reset and start unsignalled; one that could not be made stays null,
// and Make then refuses.
FrameworkWindow::FrameworkWindow(Framework* framework)
    : framework_(framework),
      frameDone_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      threadEnded_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      stop_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
  content_ = std::make_unique<WindowRoot>(this);
}

// The result is null once SetContent has installed content that is not a Control.
Control* FrameworkWindow::Root() const { return dynamic_cast<Control*>(content_.get()); }

int FrameworkWindow::AddChild(Control* frame, int x, int y) {
  Control* root = Root();
  if (root == nullptr || !root->AddChild(frame, x, y)) return 0;
  // This sizes the frame at once, the same way WindowRoot::OnSizeChanged does on later resizes.
  frame->SetSize(root->Width(), root->Height());
  return 1;
}

Control* FrameworkWindow::SetCurrentFrame(Control* frame) {
  Control* previous = currentFrame_;
  currentFrame_ = frame;
  // The whole client area is redrawn because a different frame now shows. The frame is not owned
  // here.
  RequestRepaint();
  return previous;
}

FrameworkWindow::~FrameworkWindow() {
  // The thread is stopped first so it no longer reads members or posts to the window while they
  // are torn down.
  StopRenderThread();
  // A window destroyed behind our back never saw WM_DESTROY.
  ReleasePresentDc();
  content_.reset();
  if (frameDone_ != nullptr) ::CloseHandle(frameDone_);
  if (threadEnded_ != nullptr) ::CloseHandle(threadEnded_);
  if (stop_ != nullptr) ::CloseHandle(stop_);
}

HWND FrameworkWindow::Make(const char* title, int width, int height, unsigned styleFlags, HWND parent) {
  if (IsAlive() || frameDone_ == nullptr || threadEnded_ == nullptr || stop_ == nullptr) return nullptr;
  // An invalid parent is dropped, so the window becomes top-level and is centred on the screen.
  if (parent != nullptr && !::IsWindow(parent)) {
    WriteLog(LOG_FILE, "Parent window handle is invalid!");
    parent = nullptr;
  }
  WindowDescription description = {};
  lstrcpynA(description.title, title != nullptr && title[0] != '\0' ? title : "Unnamed Window.",
            sizeof description.title);
  description.icon = ::LoadIconA(nullptr, IDI_APPLICATION);
  description.smallIcon = description.icon;
  description.cursor = ::LoadCursorA(nullptr, IDC_ARROW);
  framework_->PrepareWindow(description);
  // The terminator is forced again because PrepareWindow may have filled the whole title array.
  description.title[sizeof description.title - 1] = '\0';

  const char* className = framework_->WindowClassName();
  wincore::WindowClass windowClass = {};
  windowClass.name = className != nullptr && className[0] != '\0' ? className : FRAMEWORK_WINDOW_CLASS;
  windowClass.style = (styleFlags & FRAMEWORK_DOUBLE_CLICKS) ? CS_DBLCLKS : 0;
  windowClass.cursor = description.cursor;
  windowClass.icon = description.icon;

  DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  for (const auto& entry : kStyles) {
    if (styleFlags & entry.flag) style |= entry.style;
  }
  // The client rectangle is grown by the frame of this style. For example, on a 1920-pixel screen
  // an outer width of 656 gives x = (1920 - 656) / 2 = 632.
  RECT rect = {0, 0, width, height};
  ::AdjustWindowRectEx(&rect, style, FALSE, 0);
  const int outerWidth = rect.right - rect.left;
  const int outerHeight = rect.bottom - rect.top;
  int x = 0;
  int y = 0;
  // With a parent, the window is placed at 0,0 of the parent's client area.
  if (parent == nullptr) {
    x = (::GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2;
    y = (::GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2;
  }
  // The surface first: a window that could never be drawn is not made.
  if (!canvas_.Resize(width, height)) {
    WriteLog(LOG_FILE, "Can't create surface of window %s!", description.title);
    return nullptr;
  }
  const RECT placed = {x, y, x + outerWidth, y + outerHeight};
  HWND hwnd = CreateOwn(windowClass, 0, description.title, style, placed, parent, nullptr);
  if (hwnd == nullptr) {
    WriteLog(LOG_FILE, "Can't create window %s!", description.title);
    return nullptr;
  }
  RECT client;
  ::GetClientRect(hwnd, &client);
  // The client size is read back from the made window instead of trusting the requested width and
  // height.
  width_ = client.right;
  height_ = client.bottom;
  lstrcpynA(title_, description.title, sizeof title_);
  cursor_ = description.cursor;
  handle_ = hwnd;
  // Registration comes last, after handle_ is set, so FromHandle never returns a half-made window.
  entry_ = new FrameworkWindowEntry(this);
  RegisterWindow(hwnd, entry_);
  return hwnd;
}

int FrameworkWindow::Start(uint32_t background, int frameRate, int waitSleepMs, int idleSleepMs) {
  background_ = background;
  // A negative sleep would be taken as an endless one.
  waitSleep_ = std::max(waitSleepMs, 0);
  idleSleep_ = std::max(idleSleepMs, 0);
  // For example, 0 gives 30, 250 gives 100 and 60 stays 60.
  frameRate_ = frameRate <= 0 ? 30 : std::min(frameRate, 100);
  // The thread itself is started on the window thread by OnFrameStart, and only if running_ is set
  // by the time the message arrives.
  return ::PostMessageA(Handle(), WM_FRAME_START, 0, 0) ? 1 : 0;
}

void FrameworkWindow::Dispose() {
  if (entry_ != nullptr) {
    FrameworkWindowEntry* entry = entry_;
    // The record is removed first, so deleting it does not call Dispose again through the entry
    // destructor.
    UnregisterWindow(handle_);
    entry->window_ = nullptr;
    entry_ = nullptr;
    delete entry;
  }
  StopRenderThread();
  // Once the window saw WM_DESTROY its final message deletes the object.
  if (destroying_) return;
  if (IsAlive()) {
    // On success WM_DESTROY and the final message have already run and deleted this object, so no
    // member may be touched after this point.
    if (::DestroyWindow(Handle())) return;  // this object may be gone now
    // Another thread's window cannot be destroyed from here.
    ::PostMessageA(Handle(), WM_DESTROY, 0, 0);
  }
  delete this;
}

void FrameworkWindow::StopRenderThread() {
  ::InterlockedExchange(&running_, 0);
  if (thread_ == nullptr) return;
  ::SetEvent(stop_);
  ::SetEvent(frameDone_);
  // The thread handle too: a thread ended by the process's exit never sets
  // its event.
  HANDLE ends[] = {threadEnded_, thread_};
  ::WaitForMultipleObjects(2, ends, FALSE, INFINITE);
  ::CloseHandle(thread_);
  // A null thread_ makes repeated calls harmless and lets OnFrameStart start a thread again.
  thread_ = nullptr;
}

void FrameworkWindow::SetContent(std::unique_ptr<WindowContent> content) {
  // currentFrame_ pointed into the old content, which is destroyed on the next line.
  currentFrame_ = nullptr;
  content_ = std::move(content);
  SizeContent();
  RequestRepaint();
}

void FrameworkWindow::SizeContent() {
  if (content_ != nullptr) content_->SizeTo(width_, height_);
}

// The request is clipped to the canvas, and a rectangle wholly outside it is ignored. For example,
// with an 800x600 canvas, {700,500,900,700} becomes {700,500,800,600}, which is merged into
// dirty_.
void FrameworkWindow::RequestRepaint(const RECT* rect) {
  const RECT all = {0, 0, canvas_.Width(), canvas_.Height()};
  RECT wanted = all;
  if (rect != nullptr && !::IntersectRect(&wanted, rect, &all)) return;
  ::UnionRect(&dirty_, &dirty_, &wanted);
}

void FrameworkWindow::RepaintNow() {
  if (::IsRectEmpty(&dirty_)) return;
  // dirty_ is copied and cleared before drawing, so requests made while drawing wait for the next
  // frame.
  const RECT rect = dirty_;
  dirty_ = {};
  ScopedLock lock(renderLock_);
  Render(rect);
  if (IsAlive()) {
    // The DC is fetched on the first present and kept until ReleasePresentDc.
    if (presentDc_ == nullptr) presentDc_ = ::GetDC(Handle());
    if (presentDc_ != nullptr) canvas_.Present(presentDc_, rect);
  }
}

void FrameworkWindow::Render(const RECT& rect) {
  const RECT all = {0, 0, canvas_.Width(), canvas_.Height()};
  // Drawing is limited to rect, and the clip is reset to the whole canvas afterwards.
  canvas_.SetClip(rect);
  // Whatever is drawn again starts from the background (0: transparent), so
  // the picture never depends on what was there before.
  canvas_.Clear(background_);
  if (content_ != nullptr) content_->Draw(canvas_);
  canvas_.SetClip(all);
}

LRESULT FrameworkWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_FRAME_UPDATE:
      OnFrameUpdate();
      return 0;
    case WM_FRAME_START:
      OnFrameStart();
      return 0;
    case WM_ERASEBKGND:
      // Every pixel comes from the canvas, so the system erase is skipped.
      return 1;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SIZE:
      // The casts to short turn sizes above 32767 into negative values, which OnSize does not use
      // to resize the canvas.
      OnSize(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
  }
  return DefaultProc(message, wParam, lParam);
}

void FrameworkWindow::OnFrameUpdate() {
  if (content_ != nullptr) content_->Update(frameDelta_);
  if (!destroying_) RepaintNow();
  // The exchange sets frameDone_ only for the render thread's own post and only once, so an extra
  // WM_FRAME_UPDATE signals nothing.
  if (::InterlockedExchange(&frameOutstanding_, 0) != 0) ::SetEvent(frameDone_);
}

void FrameworkWindow::OnFrameStart() {
  // This guard keeps to one thread, even when WM_FRAME_START arrives twice or after WM_DESTROY.
  if (thread_ != nullptr || !IsRunning() || destroying_) return;
  ::ResetEvent(threadEnded_);
  ::ResetEvent(stop_);
  thread_ = ::CreateThread(nullptr, 0, &FrameworkWindow::RenderThread, this, 0, nullptr);
}

void FrameworkWindow::OnPaint() {
  wincore::PaintDC dc(Handle());
  // Pending requests are drawn first, then the area the system asked for is presented from the
  // canvas.
  RepaintNow();
  ScopedLock lock(renderLock_);
  canvas_.Present(dc, dc.Paint().rcPaint);
}

void FrameworkWindow::OnSize(int width, int height) {
  width_ = width;
  height_ = height;
  // A minimized window reports 0 x 0, and the canvas then keeps its last size instead of
  // shrinking.
  if (width > 0 && height > 0 && (width != canvas_.Width() || height != canvas_.Height())) {
    ScopedLock lock(renderLock_);
    canvas_.Resize(width, height);
  }
  SizeContent();
  RequestRepaint();
}

void FrameworkWindow::OnClose() {
  if (framework_->CanClose(this)) ::DestroyWindow(Handle());
}

void FrameworkWindow::OnDestroy() {
  // destroying_ stops drawing in OnFrameUpdate and makes Dispose leave deletion to the final
  // message.
  destroying_ = true;
  StopRenderThread();
  ReleasePresentDc();
}

void FrameworkWindow::ReleasePresentDc() {
  if (presentDc_ != nullptr) ::ReleaseDC(handle_, presentDc_);
  presentDc_ = nullptr;
}

void FrameworkWindow::OnFinalMessage() {
  // The registry record is removed the same way Dispose removes it, before the object deletes
  // itself.
  if (entry_ != nullptr) {
    UnregisterWindow(handle_);
    entry_->window_ = nullptr;
    delete entry_;
    entry_ = nullptr;
  }
  if (handle_ != nullptr) delete this;
}

DWORD WINAPI FrameworkWindow::RenderThread(void* self) {
  static_cast<FrameworkWindow*>(self)->RenderLoop();
  return 0;
}

void FrameworkWindow::RenderLoop() {
  // At 30 frames per second the period is 33.33 ms.
  const double period = 1000.0 / frameRate_;
  // Sleeping 0 ms would spin a core between frames.
  const DWORD idleSleep = static_cast<DWORD>(std::max(idleSleep_, 1));
  const DWORD waitSlice = static_cast<DWORD>(std::max(waitSleep_, 1));
  double frameStart = NowMs();
  while (running_) {
    const double now = NowMs();
    if (now - frameStart < period) {
      // Most of the wait in one sleep, the last millisecond in short ones:
      // waking every idle sleep for a whole period costs an idle window CPU.
      // A stop ends the sleep at once.
      const double early = period - (now - frameStart) - 1.0;
      ::WaitForSingleObject(stop_, early > idleSleep ? static_cast<DWORD>(early) : idleSleep);
      continue;
    }
    float delta = static_cast<float>((now - frameStart) / 1000.0);
    // A stall longer than 0.2 s counts as one period; at 30 frames per second a 0.5 s pause
    // becomes 0.0333.
    if (delta > 0.2f) delta = static_cast<float>(period / 1000.0);
    frameStart = now;
    frameDelta_ = delta;
    ::InterlockedIncrement(&frameCount_);
    ::ResetEvent(frameDone_);
    ::InterlockedExchange(&frameOutstanding_, 1);
    // When the post fails, frameDone_ is set here so the wait below does not run on until a stop.
    if (!::PostMessageA(handle_, WM_FRAME_UPDATE, 0, 0)) {
      WriteLog(LOG_DEBUGGER, "Can't send update and render message to main window.^o^");
      ::InterlockedExchange(&frameOutstanding_, 0);
      ::SetEvent(frameDone_);
    }
    // The event is the test; the slice only bounds how late a stop is seen.
    while (running_ && ::WaitForSingleObject(frameDone_, waitSlice) == WAIT_TIMEOUT) {
    }
    // This measures from the post until the frame was done, or until a stop ended the wait.
    lastFrameTime_ = NowMs() - now;
  }
  ::SetEvent(threadEnded_);
}

}  // namespace VRN
