/*
 * Drives VRN::Framework through a subclass that journals every hook it overrides, and checks the
 * order of the hooks, the windows Create makes, how Run starts frames and each way the window can
 * be destroyed. InitFrameworks hands a TestContent to the window, and that content records sizes,
 * update deltas and draws, so tests can wait on it with PumpUntil. The window and its frame
 * messages live on the test thread while a render thread paces the frames, so each test pumps this
 * thread's messages itself. The fixture checks that every test leaves the window registry as it
 * found it.
 */
#include "engine/framework.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/framework_window.h"
#include "engine/resource_manager.h"
#include "engine/textures.h"
#include "engine/window_registry.h"
#include "frame_fixtures.h"
#include "gdi_count.h"
#include "handle_count.h"
#include "log_capture.h"

namespace {

using VRN::Canvas;
using VRN::Framework;
using VRN::FrameworkWindow;

using Journal = std::vector<std::string>;

// Fills what it is asked to draw and records what the window asks of it.
class TestContent : public VRN::WindowContent {
 public:
  explicit TestContent(Journal* journal = nullptr) : journal_(journal) {}
  // Writing "content gone" on destruction lets tests see when the window released its content,
  // relative to the other hooks.
  ~TestContent() override { Note("content gone"); }
  void SizeTo(int width, int height) override {
    size = {width, height};
    Note("SizeTo");
  }
  // The delta is kept before onUpdate runs, so inside onUpdate deltas.size() already counts the
  // current frame.
  void Update(float delta) override {
    deltas.push_back(delta);
    if (onUpdate) onUpdate(delta);
  }
  void Draw(Canvas& canvas) override {
    ++draws;
    Note("Draw");
    // The texture covers the last size given by SizeTo, and boxTexture is drawn once for each
    // rectangle in boxes. A test changes the picture by editing these fields and then asking for a
    // repaint.
    if (texture != 0) canvas.DrawTexture(texture, nullptr, {0, 0, size.cx, size.cy}, 200);
    for (const RECT& box : boxes) canvas.DrawTexture(boxTexture, nullptr, box);
  }

  SIZE size = {};
  std::vector<float> deltas;
  int draws = 0;
  std::function<void(float)> onUpdate;
  unsigned texture = 0;
  unsigned boxTexture = 0;
  std::vector<RECT> boxes;

 private:
  // A null journal makes Note record nothing.
  void Note(const char* what) {
    if (journal_ != nullptr) journal_->push_back(what);
  }
  Journal* journal_;
};

// Records every hook in the order the engine calls it.
class RecordingFramework : public Framework {
 public:
  ~RecordingFramework() override {
    journal.push_back("~RecordingFramework");
    // Destroy runs in the body while journal is still alive, because the content writes to it when
    // it goes. The journal is copied out only afterwards, so that entry is included.
    Destroy();
    if (out != nullptr) *out = journal;
  }
  const char* WindowClassName() override {
    journal.push_back("WindowClassName");
    // Left null, the engine's own class name is used; the Create test expects TarnGuiWindow then.
    return className;
  }
  void PrepareWindow(VRN::WindowDescription& description) override {
    journal.push_back("PrepareWindow");
    // Keeps a copy so tests can read the title, icon and cursor the engine filled in.
    prepared = description;
  }
  int LoadFrameworkResources(FrameworkWindow*) override {
    journal.push_back("LoadFrameworkResources");
    return loadResult;
  }
  int InitFrameworks(FrameworkWindow* window) override {
    journal.push_back("InitFrameworks");
    // The window owns the content; content is only a borrowed pointer, valid while the window
    // holds it.
    auto made = std::make_unique<TestContent>(&journal);
    content = made.get();
    window->SetContent(std::move(made));
    return initResult;
  }
  int ShowOnStart(FrameworkWindow*) override {
    journal.push_back("ShowOnStart");
    return showResult;
  }
  int CanClose(FrameworkWindow*) override {
    journal.push_back("CanClose");
    return closeResult;
  }

  Journal journal;
  Journal* out = nullptr;  // receives the journal when the object goes
  const char* className = nullptr;
  // Each result is returned by its hook; a test sets one to 0 to make that step fail.
  int loadResult = 1;
  int initResult = 1;
  int showResult = 0;
  int closeResult = 1;
  VRN::WindowDescription prepared = {};
  TestContent* content = nullptr;
};

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resource manager must exist before any window is made. The registry count taken here is
    // the baseline TearDown compares against.
    ASSERT_NE(VRN::GetResourceManager(), nullptr);
    registered = VRN::RegisteredWindowCount();
  }
  void TearDown() override {
    // Messages posted during the test, such as a destroy sent from another thread, are dispatched
    // first, so the windows they remove have left the registry.
    PumpWaiting();
    EXPECT_EQ(VRN::RegisteredWindowCount(), registered);
  }

  size_t registered = 0;
};

int ThreadCount() {
  // A thread snapshot covers every thread in the system, so entries are filtered by owning process
  // id.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    count += entry.th32OwnerProcessID == GetCurrentProcessId();
  }
  CloseHandle(snapshot);
  return count;
}

TEST_F(FrameworkTest, HooksRunInTheirOrder) {
  Journal journal;
  {
    RecordingFramework framework;
    framework.out = &journal;
    HWND hwnd = framework.Create("hooks", 100, 80, VRN::FRAMEWORK_POPUP, nullptr, 0);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_EQ(framework.Run(1, 0, 30, 0, 1), 1);
    PumpWaiting();
    // WM_CLOSE consults CanClose, which returns 1, so the window is destroyed and the framework
    // lets go of its window object.
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(framework.GetFrameworkWindow(), nullptr);
  }
  // Create contributes the first two hooks, and Run with the pump that follows adds those up to
  // ShowOnStart. The close adds CanClose and content gone. The destructor's Destroy adds no second
  // content gone, because the window was already gone.
  const Journal expected = {"PrepareWindow",  "WindowClassName", "LoadFrameworkResources", "InitFrameworks",
                            "SizeTo",         "SizeTo",          "Draw",                   "ShowOnStart",
                            "CanClose",       "content gone",    "~RecordingFramework"};
  EXPECT_EQ(journal, expected);
}

TEST_F(FrameworkTest, CreateMakesATopLevelWindowCentredWithItsDescription) {
  RecordingFramework framework;
  HWND hwnd = framework.Create("centred", 120, 90, VRN::FRAMEWORK_POPUP, nullptr, 0);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(hwnd, framework.Window());
  EXPECT_STREQ(framework.prepared.title, "centred");
  EXPECT_NE(framework.prepared.icon, nullptr);
  EXPECT_EQ(framework.prepared.cursor, LoadCursor(nullptr, IDC_ARROW));
  char className[64] = "";
  GetClassNameA(hwnd, className, sizeof className);
  EXPECT_STREQ(className, "TarnGuiWindow");
  RECT rect;
  GetWindowRect(hwnd, &rect);
  // Centred by the outer size: on a 1920-pixel-wide screen the left edge is (1920 - 120) / 2 =
  // 900.
  EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 120) / 2);
  EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - 90) / 2);
  FrameworkWindow* window = framework.GetFrameworkWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->ClientWidth(), 120);
  EXPECT_EQ(window->ClientHeight(), 90);
  // The drawing surface is made at the client size.
  EXPECT_EQ(window->Surface().Width(), 120);
  EXPECT_EQ(window->Surface().Height(), 90);
  // Create alone does not show the window.
  EXPECT_FALSE(IsWindowVisible(hwnd));
  framework.Destroy();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(framework.Window(), nullptr);
}

TEST_F(FrameworkTest, StyleFlagsGiveTheirWindowStyles) {
  // A plain STATIC popup, passed as the parent handle to Create in every case.
  HWND parent = CreateWindowExA(0, "STATIC", "parent", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  const struct {
    unsigned flags;
    DWORD style;
  } cases[] = {
      {VRN::FRAMEWORK_CHILD, WS_CHILD},
      {VRN::FRAMEWORK_POPUP | VRN::FRAMEWORK_BORDER, WS_POPUP | WS_BORDER},
      {VRN::FRAMEWORK_POPUP | VRN::FRAMEWORK_CAPTION | VRN::FRAMEWORK_SYSMENU, WS_POPUP | WS_CAPTION | WS_SYSMENU},
      {VRN::FRAMEWORK_POPUP | VRN::FRAMEWORK_CAPTION | VRN::FRAMEWORK_MINIMIZEBOX | VRN::FRAMEWORK_MAXIMIZEBOX,
       WS_POPUP | WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX},
  };
  // Only these bits are compared, so other bits the engine or the system adds do not break the
  // check; clip-siblings and clip-children are expected in every case.
  const DWORD known = WS_CHILD | WS_POPUP | WS_BORDER | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                      WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZE;
  for (const auto& c : cases) {
    RecordingFramework framework;
    HWND hwnd = framework.Create("styled", 64, 48, c.flags, parent, 0);
    ASSERT_NE(hwnd, nullptr) << c.flags;
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    EXPECT_EQ(style & known, c.style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN) << c.flags;
    RECT client;
    GetClientRect(hwnd, &client);
    // The client area keeps the requested 64 x 48 whatever borders or caption the flags add, so
    // the outer window is grown to fit.
    EXPECT_EQ(client.right, 64) << c.flags;
    EXPECT_EQ(client.bottom, 48) << c.flags;
    if (c.flags & VRN::FRAMEWORK_CHILD) {
      RECT rect;
      GetWindowRect(hwnd, &rect);
      // Converts both corners of the screen rectangle to parent coordinates; the child must sit at
      // the parent's origin.
      MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
      EXPECT_EQ(rect.left, 0);
      EXPECT_EQ(rect.top, 0);
      EXPECT_EQ(GetParent(hwnd), parent);
    }
  }
  // Double clicks come with the class, when the flag is there at its registration.
  for (unsigned flags : {0u, VRN::FRAMEWORK_DOUBLE_CLICKS}) {
    RecordingFramework framework;
    // Sharing one name would let the first registration decide both cases.
    framework.className = flags != 0 ? "FrameworkTestDoubleClicks" : "FrameworkTestSingleClicks";
    HWND hwnd = framework.Create("clicks", 10, 10, VRN::FRAMEWORK_POPUP | flags, nullptr, 0);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ((GetClassLongPtrA(hwnd, GCL_STYLE) & CS_DBLCLKS) != 0, flags != 0);
  }
  DestroyWindow(parent);
}

TEST_F(FrameworkTest, TitlesAndParentsThatAreNotWindows) {
  EngineLogCapture log("framework_test");
  // 300 characters, of which only the first 255 are expected to reach the window.
  const std::string longTitle(300, 'x');
  const struct {
    const char* title;
    std::string shown;
  } cases[] = {{"", "Unnamed Window."}, {nullptr, "Unnamed Window."}, {longTitle.c_str(), longTitle.substr(0, 255)}};
  for (const auto& c : cases) {
    RecordingFramework framework;
    HWND hwnd = framework.Create(c.title, 50, 50, VRN::FRAMEWORK_POPUP, nullptr, 0);
    ASSERT_NE(hwnd, nullptr);
    char text[400] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    EXPECT_EQ(text, c.shown);
    EXPECT_EQ(framework.GetFrameworkWindow()->Title(), c.shown);
  }
  // Neither the substituted nor the cut titles write anything to the log.
  EXPECT_TRUE(log.Lines().empty());

  // A parent that is not a window is dropped: the window is top-level and centred.
  RecordingFramework framework;
  // Any value that is not a live window handle serves here.
  HWND bogus = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0));
  HWND hwnd = framework.Create("orphan", 50, 40, VRN::FRAMEWORK_POPUP, bogus, 0);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(GetAncestor(hwnd, GA_PARENT), GetDesktopWindow());
  RECT rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 50) / 2);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Parent window handle is invalid!"});

  // A child without a parent cannot be made.
  log.Restart();
  RecordingFramework child;
  // FRAMEWORK_CHILD with a null parent fails at window creation, and the log line names the title.
  EXPECT_EQ(child.Create("lost child", 50, 40, VRN::FRAMEWORK_CHILD, nullptr, 0), nullptr);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Can't create window lost child!"});
  log.Restart();
  // A zero width fails later, when the surface is made. The same object can be asked again after a
  // failed Create.
  EXPECT_EQ(child.Create("no surface", 0, 40, VRN::FRAMEWORK_POPUP, nullptr, 0), nullptr);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Can't create surface of window no surface!"});
}

TEST_F(FrameworkTest, CreateOnALiveWindowReturnsItAndMakesNothing) {
  RecordingFramework framework;
  HWND first = framework.Create("once", 50, 50, VRN::FRAMEWORK_POPUP, nullptr, 0);
  ASSERT_NE(first, nullptr);
  const size_t windows = VRN::RegisteredWindowCount();
  framework.journal.clear();
  // While the first window lives, a second Create returns the same handle, calls no hooks and
  // leaves the title and the registry untouched.
  EXPECT_EQ(framework.Create("twice", 80, 80, VRN::FRAMEWORK_POPUP, nullptr, 0), first);
  EXPECT_EQ(VRN::RegisteredWindowCount(), windows);
  EXPECT_TRUE(framework.journal.empty());
  char text[32] = "";
  GetWindowTextA(first, text, sizeof text);
  EXPECT_STREQ(text, "once");
  // Once the window is gone, Create makes a new one.
  DestroyWindow(first);
  // Destroying the window directly still takes it out of the registry, and the framework notices,
  // so the next Create starts over.
  EXPECT_EQ(VRN::RegisteredWindowCount(), windows - 1);
  HWND second = framework.Create("again", 50, 50, VRN::FRAMEWORK_POPUP, nullptr, 0);
  EXPECT_NE(second, nullptr);
  EXPECT_TRUE(IsWindow(second));
}

TEST_F(FrameworkTest, RunTwiceFailsTheSecondTime) {
  RecordingFramework framework;
  EXPECT_EQ(framework.Run(1, 0, 30, 0, 1), 0);  // no window yet
  ASSERT_NE(framework.Create("run", 50, 50, VRN::FRAMEWORK_POPUP, nullptr, 0), nullptr);
  EXPECT_EQ(framework.Run(1, 0, 30, 0, 1), 1);
  framework.journal.clear();
  // A running window refuses a second Run without calling any hook.
  EXPECT_EQ(framework.Run(1, 0, 30, 0, 1), 0);
  EXPECT_TRUE(framework.journal.empty());
  EXPECT_TRUE(framework.GetFrameworkWindow()->IsRunning());
}

TEST_F(FrameworkTest, FrameRateIsThirtyForZeroAndAtMostHundred) {
  const struct {
    int given;
    int used;
  } cases[] = {{0, 30}, {250, 100}, {100, 100}, {60, 60}, {1, 1}, {-5, 30}};
  for (const auto& c : cases) {
    RecordingFramework framework;
    ASSERT_NE(framework.Create("rate", 20, 20, VRN::FRAMEWORK_POPUP, nullptr, 0), nullptr);
    // The last two arguments come back unchanged as WaitSleep and IdleSleep.
    ASSERT_EQ(framework.Run(1, 0, c.given, 3, 2), 1);
    FrameworkWindow* window = framework.GetFrameworkWindow();
    EXPECT_EQ(window->FrameRate(), c.used) << c.given;
    EXPECT_EQ(window->WaitSleep(), 3);
    EXPECT_EQ(window->IdleSleep(), 2);
  }
}

TEST_F(FrameworkTest, FramesAreUpdatedWithTheirDeltaAndALongFrameCountsAsOnePeriod) {
  RecordingFramework framework;
  ASSERT_NE(framework.Create("delta", 20, 20, VRN::FRAMEWORK_POPUP, nullptr, 0), nullptr);
  ASSERT_EQ(framework.Run(1, 0, 50, 0, 1), 1);
  TestContent& content = *framework.content;
  // Size 3 here means the third frame. Sleeping 300 ms in it makes the gap before the fourth frame
  // fifteen periods long.
  content.onUpdate = [&content](float) {
    if (content.deltas.size() == 3) Sleep(300);  // the third frame takes 0.3 s
  };
  ASSERT_TRUE(PumpUntil([&] { return content.deltas.size() >= 6; }));
  // At 50 frames a second one period is 1000 / 50 = 20 ms, that is 0.02 s. The fourth delta must
  // equal that exactly, not the 0.3 s that actually passed.
  const float nominal = static_cast<float>(1000.0 / 50 / 1000.0);
  EXPECT_EQ(content.deltas[3], nominal);
  for (float delta : content.deltas) {
    EXPECT_GT(delta, 0.0f);
    // No delta, however the frames fall, may exceed 0.2 s.
    EXPECT_LE(delta, 0.2f);
  }
  FrameworkWindow* window = framework.GetFrameworkWindow();
  EXPECT_GE(window->FrameCount(), 6);
  EXPECT_GE(window->LastFrameTime(), 0.0);
}

TEST_F(FrameworkTest, HookFailuresAreLoggedAndStopTheRun) {
  EngineLogCapture log("framework_test");
  const struct {
    int load;
    int init;
    const char* line;
    Journal hooks;
  } cases[] = {
      {0, 1, "Can't load framework resources!", {"LoadFrameworkResources"}},
      {1, 0, "Can't initialize frameworks!", {"LoadFrameworkResources", "InitFrameworks", "SizeTo"}},
  };
  for (const auto& c : cases) {
    log.Restart();
    RecordingFramework framework;
    framework.loadResult = c.load;
    framework.initResult = c.init;
    ASSERT_NE(framework.Create("failing", 20, 20, VRN::FRAMEWORK_POPUP, nullptr, 0), nullptr);
    // Create's own hooks are cleared so only Run's are compared.
    framework.journal.clear();
    EXPECT_EQ(framework.Run(1, 0, 30, 0, 1), 0);
    EXPECT_EQ(framework.journal, c.hooks);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
    // No render thread was started: destroying it ends at once.
    PumpWaiting();
    EXPECT_EQ(framework.GetFrameworkWindow()->FrameCount(), 0);
  }
}

TEST_F(FrameworkTest, AFailedUpdatePostIsLoggedAndFrameDoneIsSet) {
  EngineLogCapture log("framework_test");
  RecordingFramework framework;
  HWND hwnd = framework.Create("lost", 20, 20, VRN::FRAMEWORK_POPUP, nullptr, 0);
  ASSERT_NE(hwnd, nullptr);
  // Two frames a second: the window is gone long before the first is due.
  ASSERT_EQ(framework.Run(1, 0, 2, 0, 1), 1);
  FrameworkWindow* window = framework.GetFrameworkWindow();
  PumpWaiting();  // the render thread starts
  // Another procedure takes the window over and destroys it behind the
  // framework's back: every post fails.
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcA));
  DestroyWindow(hwnd);
  // At two frames a second nothing has been counted yet, so every frame that follows meets a
  // window that is already gone.
  ASSERT_EQ(window->FrameCount(), 0);
  // Frames go on only when each failed post set frame-done.
  EXPECT_TRUE(PumpUntil([&] { return window->FrameCount() >= 3; }));
  framework.Destroy();
  EXPECT_EQ(framework.GetFrameworkWindow(), nullptr);
  const std::vector<std::string> lines = log.Lines();
  ASSERT_FALSE(lines.empty());
  // Every line logged must be the failed-post message and nothing else.
  for (const std::string& line : lines) EXPECT_EQ(line, "Can't send update and render message to main window.^o^");
}

TEST_F(FrameworkTest, DestroyWhileAFrameIsOutstanding) {
  RecordingFramework framework;
  HWND hwnd = framework.Create("outstanding", 20, 20, VRN::FRAMEWORK_POPUP, nullptr, 0);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_EQ(framework.Run(1, 0, 100, 0, 1), 1);
  FrameworkWindow* window = framework.GetFrameworkWindow();
  PumpWaiting();  // starts the render thread
  // The thread posts a frame and waits for it; nobody handles it.
  const DWORD start = GetTickCount();
  MSG message;
  // Polls without dispatching, for up to 5 s, until the frame message sits in the queue, so it
  // stays unhandled while Destroy runs.
  while (!PeekMessageA(&message, hwnd, VRN::WM_FRAME_UPDATE, VRN::WM_FRAME_UPDATE, PM_NOREMOVE) &&
         GetTickCount() - start < 5000) {
    Sleep(1);
  }
  // Exactly one frame was counted: the thread is blocked on it.
  ASSERT_EQ(window->FrameCount(), 1);
  // Destroy must end the render thread and the window even though the frame being waited on was
  // never handled.
  framework.Destroy();
  EXPECT_FALSE(IsWindow(hwnd));
  // The content is the last thing released.
  EXPECT_EQ(framework.journal.back(), "content gone");
  // Clears the frame message still queued for the destroyed window.
  PumpWaiting();
}

TEST_F(FrameworkTest, DestroyFromInsideAFrame) {
  Journal journal;
  {
    RecordingFramework framework;
    framework.out = &journal;
    HWND hwnd = framework.Create("inside", 20, 20, VRN::FRAMEWORK_POPUP, nullptr, 0);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_EQ(framework.Run(1, 0, 100, 0, 1), 1);
    // The update hook destroys the window from within its own frame.
    framework.content->onUpdate = [&framework](float) { framework.Destroy(); };
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
    EXPECT_EQ(framework.Window(), nullptr);
    EXPECT_EQ(framework.GetFrameworkWindow(), nullptr);
    // Clearing leaves only what the destructor adds, which shows its Destroy found nothing left to
    // release.
    framework.journal.clear();
  }
  EXPECT_EQ(journal, Journal{"~RecordingFramework"});
}

// Thread routine that calls Destroy off the window's thread.
DWORD WINAPI DestroyOnThread(void* framework) {
  static_cast<Framework*>(framework)->Destroy();
  return 0;
}

TEST_F(FrameworkTest, DestroyFromAnotherThreadPostsTheDestroy) {
  RecordingFramework framework;
  HWND hwnd = framework.Create("elsewhere", 20, 20, VRN::FRAMEWORK_POPUP, nullptr, 0);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_EQ(framework.Run(1, 0, 100, 0, 1), 1);
  // One update guarantees the render thread is running when Destroy is called.
  ASSERT_TRUE(PumpUntil([&] { return framework.content->deltas.size() >= 1; }));
  HANDLE thread = CreateThread(nullptr, 0, &DestroyOnThread, &framework, 0, nullptr);
  // Destroy on the other thread must return within 10 s, and by then the window object and the
  // content are gone.
  ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(framework.GetFrameworkWindow(), nullptr);
  EXPECT_EQ(framework.journal.back(), "content gone");
  // The window's own thread received the destroy request; the window no
  // longer belongs to the framework.
  MSG message;
  // WM_DESTROY is still queued for the window, not yet handled.
  EXPECT_TRUE(PeekMessageA(&message, hwnd, WM_DESTROY, WM_DESTROY, PM_NOREMOVE));
  PumpWaiting();
  // Only the thread that made a window can destroy it, so this thread finishes the job.
  DestroyWindow(hwnd);
}

TEST_F(FrameworkTest, AWindowDestroyedWithItsParentLeavesTheRegistry) {
  HWND parent = CreateWindowExA(0, "STATIC", "parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  RecordingFramework framework;
  HWND hwnd = framework.Create("child", 20, 20, VRN::FRAMEWORK_CHILD, parent, 0);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_EQ(framework.Run(1, 0, 100, 0, 1), 1);
  ASSERT_TRUE(PumpUntil([&] { return framework.content->deltas.size() >= 2; }));
  // Destroying the parent destroys the child window with it.
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(framework.GetFrameworkWindow(), nullptr);
  // The framework let go of its window, and the registry is back at its start even before
  // TearDown's pump.
  EXPECT_EQ(VRN::RegisteredWindowCount(), registered);
  // Destroy is still called with no window left.
  framework.Destroy();
}

TEST_F(FrameworkTest, CloseIsRefusedWhenCanCloseSaysNo) {
  RecordingFramework framework;
  framework.closeResult = 0;
  HWND hwnd = framework.Create("stay", 20, 20, VRN::FRAMEWORK_POPUP, nullptr, 0);
  ASSERT_NE(hwnd, nullptr);
  // No Run is needed: closing consults CanClose as soon as the window exists.
  SendMessageA(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(framework.journal.back(), "CanClose");
}

TEST_F(FrameworkTest, MoveTakesTheClientAreaWhenAsked) {
  RecordingFramework framework;
  // Move before Create returns 0.
  EXPECT_EQ(framework.Move(0, 0, 10, 10, 1, 0), 0);
  HWND hwnd = framework.Create("moved", 20, 20, VRN::FRAMEWORK_POPUP | VRN::FRAMEWORK_CAPTION, nullptr, 0);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_EQ(framework.Run(1, 0, 30, 0, 1), 1);
  // With these last two arguments, 150 x 100 is taken as the client area, and the content and the
  // surface follow it.
  EXPECT_EQ(framework.Move(10, 20, 150, 100, 0, 1), 1);
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 150);
  EXPECT_EQ(client.bottom, 100);
  EXPECT_EQ(framework.content->size.cx, 150);
  EXPECT_EQ(framework.GetFrameworkWindow()->Surface().Width(), 150);
  // With the two arguments swapped, the size is the outer rectangle: 150 wide at x 10, so the
  // caption leaves less than 100 for the client.
  EXPECT_EQ(framework.Move(10, 20, 150, 100, 1, 0), 1);
  RECT rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.right - rect.left, 150);
  GetClientRect(hwnd, &client);
  EXPECT_LT(client.bottom, 100);
}

TEST_F(FrameworkTest, AnIdleWindowDrawsNothingAndARepaintEqualsAFullDraw) {
  const unsigned texture = MakeTexture(SolidPicture(2, 2, 0x80FF8000));
  const unsigned box = MakeTexture(SolidPicture(1, 1, 0xC00040FF));
  RecordingFramework framework;
  HWND hwnd = framework.Create("idle", 60, 40, VRN::FRAMEWORK_POPUP, nullptr, 0);
  ASSERT_NE(hwnd, nullptr);
  // The second argument is the colour the surface is cleared to; pixel (0, 0) shows it while
  // nothing else is drawn there.
  ASSERT_EQ(framework.Run(1, 0xFF203040, 100, 0, 1), 1);
  FrameworkWindow* window = framework.GetFrameworkWindow();
  TestContent& content = *framework.content;
  // Five updates pass with a single draw: frames update, but draw only when something asks for it.
  ASSERT_TRUE(PumpUntil([&] { return content.deltas.size() >= 5; }));
  const int draws = content.draws;
  EXPECT_EQ(draws, 1);  // the first picture only
  EXPECT_EQ(window->Surface().Pixel(0, 0), 0xFF203040u);

  content.texture = texture;
  content.boxTexture = box;
  content.boxes = {{10, 10, 20, 20}};
  // A full repaint that picks up the new texture and box.
  window->RequestRepaint();
  ASSERT_TRUE(PumpUntil([&] { return content.draws == draws + 1; }));
  // A part changes and only that part is drawn again.
  content.boxes = {{30, 5, 50, 15}};
  // Both the box's old place and its new one are dirty. Two requests before the next frame give a
  // single draw.
  const RECT changed[] = {{10, 10, 20, 20}, {30, 5, 50, 15}};
  window->RequestRepaint(&changed[0]);
  window->RequestRepaint(&changed[1]);
  ASSERT_TRUE(PumpUntil([&] { return content.draws == draws + 2; }));
  const std::vector<uint32_t> partial(window->Surface().Pixels(), window->Surface().Pixels() + 60 * 40);
  // The reference: everything drawn from scratch.
  window->RequestRepaint();
  // RepaintNow draws at once on this thread after a full request, giving a reference that does not
  // depend on frames.
  window->RepaintNow();
  const std::vector<uint32_t> full(window->Surface().Pixels(), window->Surface().Pixels() + 60 * 40);
  // Redrawing only the dirty rectangles must leave all 60 x 40 pixels as a full redraw does.
  EXPECT_EQ(partial, full);
  // (15, 15) lies in the old box and now shows only the texture; (35, 10) lies in the new box
  // drawn over it, so the two differ.
  EXPECT_NE(window->Surface().Pixel(15, 15), window->Surface().Pixel(35, 10));
  const int before = content.draws;
  ASSERT_TRUE(PumpUntil([&] { return content.deltas.size() >= 20; }));
  // Fifteen more updates without a request add no draw.
  EXPECT_EQ(content.draws, before);
  VRN::ReleaseTexture(texture);
  VRN::ReleaseTexture(box);
}

TEST_F(FrameworkTest, AThousandCyclesLeaveThreadsHandlesAndGdiObjectsLevel) {
  // Child windows, as the panel makes them (and cheaper to make than top-level ones).
  HWND parent = CreateWindowExA(0, "STATIC", "parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // One cycle creates, runs, may wait for a first update, then destroys; it returns false on any
  // failure.
  auto cycle = [parent](bool waitForFrame) {
    RecordingFramework framework;
    HWND hwnd = framework.Create("cycle", 30, 30, VRN::FRAMEWORK_CHILD, parent, 0);
    if (hwnd == nullptr || framework.Run(1, 0, 100, 0, 1) != 1) return false;
    PumpWaiting();  // the render thread starts
    if (waitForFrame && !PumpUntil([&] { return framework.content->deltas.size() >= 1; })) return false;
    framework.Destroy();
    return !IsWindow(hwnd);
  };
  ASSERT_TRUE(cycle(true));  // classes, fonts and the like made once
  // A render thread may still be on its way out after setting its event.
  Sleep(100);
  const int threads = ThreadCount();
  const int handles = KernelHandleCount();
  const int gdi = GdiObjectCount();
  ASSERT_GT(threads, 0);
  ASSERT_GT(handles, 0);
  // Only cycles 0, 100, ..., 900 wait for a frame. The rest destroy the window just after the
  // render thread starts.
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(cycle(i % 100 == 0)) << i;
  PumpWaiting();
  // Exiting render threads get up to 2 s to disappear before the counts are compared.
  PumpUntil([&] { return ThreadCount() <= threads; }, 2000);
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_EQ(KernelHandleCount(), handles);
  EXPECT_EQ(GdiObjectCount(), gdi);
  DestroyWindow(parent);
}

}  // namespace
