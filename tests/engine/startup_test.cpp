/*
 * Tests the engine's start-up and release path, its hooks, its random generator, message names and
 * logged waits and posts. Each StartupTest deletes the log, runs Startup with a config whose flags
 * pick the log, banner, sound and flash steps, then reads the log back through Logged to compare
 * exact lines; TearDown always calls Release. StandIn loads the same sound library the engine
 * loads, sets the version it reports and whether its first Init works, and reads back its journal
 * of calls. Process state carries over between tests: once released, the resource manager cannot
 * be created again in the same process.
 */
#include "engine/engine_app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_random.h"
#include "engine/engine_wait.h"
#include "engine/framework.h"
#include "engine/framework_window.h"
#include "engine/log.h"
#include "engine/message_names.h"
#include "engine/paths.h"
#include "engine/resource_manager.h"
#include "engine/window_registry.h"
#include "temp_dir.h"

namespace {

constexpr const char* kLogName = "startup_test";

// Cuts the executable's path at its last backslash, leaving its folder, where the log and the
// sound library are expected.
std::string ProgramDir() {
  char name[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, name, sizeof name);
  *std::strrchr(name, '\\') = '\0';
  return name;
}

// The engine writes the log for kLogName beside the executable under this name.
std::string LogPath() { return ProgramDir() + "\\" + kLogName + "~0.log"; }
std::string StandInPath() { return ProgramDir() + "\\BASS.dll"; }

// The texts of the logged lines, without their time stamps.
std::vector<std::string> Logged() {
  const std::string bytes = ReadFileBytes(LogPath());
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string line = bytes.substr(start, end - start);
    // Lines are split on CRLF, so a final line without one is not returned; lines of 22 or more
    // characters that start with '[' lose their first 22, the time stamp.
    if (line.size() >= 22 && line[0] == '[') line = line.substr(22);
    lines.push_back(line);
  }
  return lines;
}

// Records the hooks the engine calls.
class RecordingApp : public VRN::EngineApp {
 public:
  // Setting globalResult to 0 makes InitGlobalResources fail, and globalCalls shows whether
  // Startup got that far.
  int globalResult = 1;
  int globalCalls = 0;
  int InitGlobalResources() override {
    ++globalCalls;
    return globalResult;
  }
  // Logging here shows where Release calls OnExit relative to the window and release lines.
  void OnExit() override { VRN::WriteLog(VRN::LOG_FILE, "OnExit"); }
};

// A window of the engine's registry that logs when it goes.
class LoggedWindow : public VRN::RegisteredWindow {
 public:
  explicit LoggedWindow(HWND hwnd) : hwnd_(hwnd) {}
  // The line is written after the window is destroyed, so ReleaseOrder sees windows go before
  // OnExit.
  ~LoggedWindow() override {
    DestroyWindow(hwnd_);
    VRN::WriteLog(VRN::LOG_FILE, "window destroyed");
  }

 private:
  HWND hwnd_;
};

// The stand-in sound library, loaded by the test too so that its journal
// outlives the engine's unloading.
class StandIn {
 public:
  StandIn() : module_(LoadLibraryA(StandInPath().c_str())) {}
  ~StandIn() { FreeLibrary(module_); }
  bool Loaded() const { return module_ != nullptr; }
  // The version is what the library will report; the BOOL chooses whether its first Init succeeds;
  // the log path makes each journal entry carry, after '@', the number ReleaseOrder compares with
  // the log's size.
  void Configure(DWORD version, BOOL defaultDeviceWorks) {
    using Fn = void(WINAPI*)(DWORD, BOOL, const char*);
    reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, "StandInConfigure")))(
        version, defaultDeviceWorks, LogPath().c_str());
  }
  std::string Journal() const {
    using Fn = const char*(WINAPI*)();
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, "StandInJournal")))();
  }

 private:
  HMODULE module_;
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteFileA(LogPath().c_str());
    config_.Init();
    config_.name = kLogName;
  }
  void TearDown() override {
    // Release runs after every test, including ones whose Startup failed or that released already.
    app_.Release(nullptr);
    DeleteFileA(LogPath().c_str());
  }

  RecordingApp app_;
  VRN::EngineConfig config_;
};

TEST(EngineConfig, InitClearsItsBitsOnly) {
  VRN::EngineConfig config;
  config.flags = 0xFF;
  config.name = "x";
  config.soundLibrary = "y";
  config.flashParam = 7;
  config.Init();
  // Init sets flags to its fixed value whatever was there before and clears both pointers and
  // flashParam.
  EXPECT_EQ(0xC8, config.flags);
  EXPECT_EQ(nullptr, config.name);
  EXPECT_EQ(nullptr, config.soundLibrary);
  EXPECT_EQ(0, config.flashParam);
}

TEST_F(StartupTest, OtherInterfaceVersionsFailBeforeAnything) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  VRN::SetupModule(kernel);
  // Each of these makes StartEngine return 0 without creating the log or calling
  // InitGlobalResources, and the module given to SetupModule is kept.
  for (uint32_t version : {0x20013u, 0x20015u, 0u}) {
    EXPECT_EQ(0, VRN::StartEngine(app_, version, nullptr, config_, "caption")) << version;
  }
  EXPECT_EQ(kernel, VRN::GetEngineModule());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(LogPath().c_str()));
  EXPECT_EQ(0, app_.globalCalls);
}

TEST_F(StartupTest, CaptionAndBannerReachTheLog) {
  config_.flags = VRN::ENGINE_LOG_PENDING;
  ASSERT_EQ(1, app_.Startup(nullptr, config_, "GameList"));
  // Startup clears ENGINE_LOG_PENDING once the log is open; with ENGINE_NO_LOG_FILE, as in the
  // next test, the bit stays set.
  EXPECT_EQ(0, config_.flags & VRN::ENGINE_LOG_PENDING);
  EXPECT_EQ(GetModuleHandleA(nullptr), VRN::GetEngineModule());
  EXPECT_STREQ(VRN::GetModuleDir(), VRN::GetWorkDir());
  EXPECT_EQ((std::vector<std::string>{"GameList", "VRN Version: 2.20.0(Build20110331)"}), Logged());
  EXPECT_EQ(1, app_.globalCalls);
}

TEST_F(StartupTest, NoBannerFlagAndDefaultCaption) {
  config_.flags = VRN::ENGINE_NO_BANNER;
  ASSERT_EQ(1, app_.Startup(nullptr, config_, ""));
  std::vector<std::string> lines = Logged();
  ASSERT_EQ(1u, lines.size());
  // With an empty caption some non-empty text is logged in its place.
  EXPECT_FALSE(lines[0].empty());
  EXPECT_EQ(std::string::npos, lines[0].find("VRN Version"));
}

TEST_F(StartupTest, NoLogFileFlagOpensNone) {
  config_.flags = VRN::ENGINE_NO_LOG_FILE | VRN::ENGINE_LOG_PENDING;
  ASSERT_EQ(1, app_.Startup(nullptr, config_, "GameList"));
  EXPECT_EQ(nullptr, VRN::GetEngineLog());
  EXPECT_NE(0, config_.flags & VRN::ENGINE_LOG_PENDING);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(LogPath().c_str()));
}

TEST_F(StartupTest, MissingSoundLibraryDoesNotStopStartUp) {
  config_.flags = VRN::ENGINE_NO_BANNER | VRN::ENGINE_START_SOUND;
  config_.soundLibrary = "no_such_sound.dll";
  EXPECT_EQ(1, app_.Startup(nullptr, config_, "caption"));
  // Both sound failures are logged, yet Startup returns 1 and still creates the resource manager.
  EXPECT_EQ((std::vector<std::string>{"caption", "Can't load sound module no_such_sound.dll!",
                                      "Can't init sound system."}),
            Logged());
  EXPECT_NE(nullptr, VRN::GetResourceManager());
}

TEST_F(StartupTest, FlashStopsStartUp) {
  config_.flags = VRN::ENGINE_NO_BANNER | VRN::ENGINE_START_FLASH;
  EXPECT_EQ(0, app_.Startup(nullptr, config_, "caption"));
  EXPECT_EQ((std::vector<std::string>{"caption", "Can't init flash system."}), Logged());
  // A flash failure returns 0 before InitGlobalResources is reached.
  EXPECT_EQ(0, app_.globalCalls);
}

TEST_F(StartupTest, FailingGlobalResourcesStopStartUp) {
  app_.globalResult = 0;
  config_.flags = VRN::ENGINE_NO_BANNER;
  EXPECT_EQ(0, app_.Startup(nullptr, config_, "caption"));
  EXPECT_EQ((std::vector<std::string>{"caption", "Can't initialize global resources!"}), Logged());
}

TEST_F(StartupTest, TheResourceManagerLivesFromStartUpToRelease) {
  config_.flags = VRN::ENGINE_NO_BANNER;
  ASSERT_EQ(1, app_.Startup(nullptr, config_, "first"));
  EXPECT_NE(nullptr, VRN::GetResourceManager());
  app_.Release(nullptr);
  EXPECT_EQ(nullptr, VRN::GetResourceManager());
  // The engine starts once per process: the manager cannot be had again.
  DeleteFileA(LogPath().c_str());
  EXPECT_EQ(0, app_.Startup(nullptr, config_, "second"));
  EXPECT_EQ((std::vector<std::string>{"second", "Can't create resource manager!"}), Logged());
}

TEST_F(StartupTest, SoundLibraryOfTheWrongVersionIsRefused) {
  StandIn standIn;
  ASSERT_TRUE(standIn.Loaded());
  standIn.Configure(0x02020000, TRUE);
  config_.flags = VRN::ENGINE_NO_BANNER | VRN::ENGINE_START_SOUND;
  config_.soundLibrary = "BASS.dll";
  ASSERT_EQ(1, app_.Startup(nullptr, config_, "caption"));
  EXPECT_EQ((std::vector<std::string>{"caption", "Incorrect sound module BASS.dll version!",
                                      "Can't init sound system."}),
            Logged());
  // The version call is first in the journal, and no Init follows once the version is refused.
  EXPECT_EQ(0u, standIn.Journal().find("GetVersion@"));
  EXPECT_EQ(std::string::npos, standIn.Journal().find("Init"));
}

TEST_F(StartupTest, DefaultDeviceFailingFallsBackToNoSound) {
  StandIn standIn;
  ASSERT_TRUE(standIn.Loaded());
  standIn.Configure(0x02030005, FALSE);
  config_.flags = VRN::ENGINE_NO_BANNER | VRN::ENGINE_START_SOUND;
  ASSERT_EQ(1, app_.Startup(nullptr, config_, "caption"));  // "BASS.DLL" by default
  EXPECT_EQ((std::vector<std::string>{"caption", "Sound system init failed, using no sound!"}), Logged());
  std::string journal = standIn.Journal();
  std::vector<std::string> calls;
  // Entries end with ';' and a call's text ends at '@', so "Init(0,44100,0,0)@N;" gives
  // "Init(0,44100,0,0)".
  for (size_t start = 0, end; (end = journal.find(';', start)) != std::string::npos; start = end + 1) {
    calls.push_back(journal.substr(start, journal.find('@', start) - start));
  }
  // The Init with -1 fails as configured, the retry with 0 succeeds, and the two SetConfig calls
  // follow; only the fallback line is logged.
  EXPECT_EQ((std::vector<std::string>{"GetVersion", "Init(-1,44100,0,0)", "Init(0,44100,0,0)", "SetConfig(4,100)",
                                      "SetConfig(5,100)"}),
            calls);
}

TEST_F(StartupTest, ReleaseOrder) {
  StandIn standIn;
  ASSERT_TRUE(standIn.Loaded());
  standIn.Configure(0x02030000, TRUE);
  config_.flags = VRN::ENGINE_NO_BANNER | VRN::ENGINE_START_SOUND;
  ASSERT_EQ(1, app_.Startup(nullptr, config_, "caption"));
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The registry takes the heap object; Release deletes it, which destroys the window and logs the
  // line checked below.
  VRN::RegisterWindow(window, new LoggedWindow(window));

  app_.Release(nullptr);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(0u, VRN::RegisteredWindowCount());
  EXPECT_EQ(nullptr, VRN::GetEngineLog());
  // Release deletes registered windows, then calls OnExit, then logs "Successful release." when
  // given no caption, then closes the log.
  EXPECT_EQ((std::vector<std::string>{"caption", "window destroyed", "OnExit", "Successful release."}), Logged());

  // The library was stopped and freed after the last line was written.
  const std::string logSize = std::to_string(ReadFileBytes(LogPath()).size());
  std::string journal = standIn.Journal();
  size_t stop = journal.find("Stop@" + logSize + ";");
  size_t free = journal.find("Free@" + logSize + ";");
  ASSERT_NE(std::string::npos, stop) << journal;
  ASSERT_NE(std::string::npos, free) << journal;
  EXPECT_LT(stop, free);
}

TEST_F(StartupTest, ReleaseLogsTheCaptionWhenGiven) {
  config_.flags = VRN::ENGINE_NO_BANNER;
  ASSERT_EQ(1, app_.Startup(nullptr, config_, "start"));
  app_.Release("bye");
  EXPECT_EQ((std::vector<std::string>{"start", "OnExit", "bye"}), Logged());
}

TEST_F(StartupTest, ReleaseEndsFrameworkWindowsStillRunning) {
  config_.flags = VRN::ENGINE_NO_BANNER;
  ASSERT_EQ(1, app_.Startup(nullptr, config_, "start"));
  VRN::Framework frameworks[2];
  HWND windows[2];
  for (int i = 0; i < 2; ++i) {
    windows[i] = frameworks[i].Create("running", 20, 20, VRN::FRAMEWORK_POPUP, nullptr, 0);
    ASSERT_NE(nullptr, windows[i]);
    ASSERT_EQ(1, frameworks[i].Run(1, 0, 100, 0, 1));
  }
  // Frames are handled for a while; then the last ones stay outstanding.
  const DWORD start = GetTickCount();
  auto frames = [&](int i) { return frameworks[i].GetFrameworkWindow()->FrameCount(); };
  // Messages are pumped until each framework counts three frames, giving up after 10 s so the
  // asserts below report a stall instead of hanging.
  while ((frames(0) < 3 || frames(1) < 3) && GetTickCount() - start < 10000) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(1);
  }
  ASSERT_GE(frames(0), 3);
  ASSERT_GE(frames(1), 3);
  Sleep(50);

  app_.Release(nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(IsWindow(windows[i]));
    // Release destroys the windows of frameworks still running and clears each one's framework
    // window.
    EXPECT_EQ(nullptr, frameworks[i].GetFrameworkWindow());
  }
  EXPECT_EQ(0u, VRN::RegisteredWindowCount());
}

TEST(EngineAppHooks, MessageFilterAndOnEvent) {
  VRN::EngineApp app;
  for (UINT message : {WM_PAINT, WM_NCMOUSEMOVE, 0x0118, WM_MOUSEMOVE}) {
    MSG msg = {nullptr, message, 0, 0, 0, {0, 0}};
    // MessageFilter returns 0 for these messages and 1 for the set below.
    EXPECT_EQ(0, app.MessageFilter(msg)) << message;
  }
  for (UINT message : {WM_NULL, WM_TIMER, WM_KEYDOWN, WM_LBUTTONDOWN, WM_APP}) {
    MSG msg = {nullptr, message, 0, 0, 0, {0, 0}};
    EXPECT_EQ(1, app.MessageFilter(msg)) << message;
  }
  EXPECT_EQ(0, app.ReservedHook());
  EXPECT_STREQ("EngineApp", app.ClassName());

  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Only the event with 2 and 0 acts: it destroys the window and returns nonzero, and repeated on
  // the destroyed window it returns 0.
  EXPECT_EQ(0, app.OnEvent({1, 0, window}));
  EXPECT_EQ(0, app.OnEvent({2, 1, window}));
  EXPECT_TRUE(IsWindow(window));
  EXPECT_NE(0, app.OnEvent({2, 0, window}));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(0, app.OnEvent({2, 0, window}));
}

TEST(EngineRandom, FollowsTheSeedRecurrenceWithinBounds) {
  VRN::SetRandomSeed(1);
  float first = VRN::RandomRange(0.0f, 1.0f);
  EXPECT_EQ(2745024u, VRN::GetRandomSeed());  // 1 * 214013 + 2531011
  // The value is the seed's top 16 bits times 65537 / 2^32: 2745024 >> 16 is 41, giving about
  // 0.000626; 65535 at most stays below 1.
  EXPECT_FLOAT_EQ((2745024u >> 16) * (65537.0f / 4294967296.0f), first);
  uint32_t seed = VRN::GetRandomSeed();
  for (int i = 0; i < 20000; ++i) {
    float value = VRN::RandomRange(-5.0f, 10.0f);
    seed = seed * 214013u + 2531011u;
    ASSERT_EQ(seed, VRN::GetRandomSeed());
    ASSERT_GE(value, -5.0f);
    ASSERT_LE(value, 10.0f);
  }
}

TEST(MessageNames, KnownAndUnknown) {
  // Ids outside the table, as in the loop below, give null.
  EXPECT_EQ(197, VRN::MessageNameCount());
  const std::pair<UINT, const char*> known[] = {
      {WM_NULL, "WM_NULL"},       {WM_PAINT, "WM_PAINT"},           {WM_KEYDOWN, "WM_KEYDOWN"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"}, {0x01E1, "MN_GETHMENU"},      {WM_USER, "WM_USER"},
      {WM_APP, "WM_APP"},         {WM_NOTIFY, "WM_NOTIFY"},
  };
  for (const auto& [message, name] : known) EXPECT_STREQ(name, VRN::MessageName(message)) << message;
  for (UINT unknown : {0x0009u, 0x0401u, 0x8001u, 0xC000u}) EXPECT_EQ(nullptr, VRN::MessageName(unknown)) << unknown;
}

class EngineLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteFileA(LogPath().c_str());
    VRN::SetupModule(nullptr);
    ASSERT_EQ(1, VRN::OpenEngineLog(nullptr, kLogName));
  }
  void TearDown() override {
    VRN::CloseEngineLog();
    DeleteFileA(LogPath().c_str());
  }
};

TEST_F(EngineLogTest, FailedThreadMessagesAreLogged) {
  const DWORD noThread = 0x7FFFFFF0;
  // The platform's own error for this thread id (Windows and Wine differ).
  ASSERT_FALSE(PostThreadMessageA(noThread, WM_TIMER, 0, 0));
  const std::string error = std::to_string(GetLastError());
  // Each failed post is logged with every argument in decimal and hex; WM_TIMER appears by name,
  // 0x0465 by number alone, and -1 as 0xFFFFFFFF.
  EXPECT_FALSE(VRN::PostEngineThreadMessage(noThread, WM_TIMER, 5, -1));
  EXPECT_FALSE(VRN::PostEngineThreadMessage(noThread, 0x0465, 0, 2));
  std::vector<std::string> lines = Logged();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("::PostThreadMessage(THREAD-ID:2147483632(0x7FFFFFF0), MSG:WM_TIMER(0x0113), WPARAM:5(0x00000005), "
            "LPARAM:-1(0xFFFFFFFF)) function fails, last error code value: " + error + ".",
            lines[0]);
  EXPECT_EQ("::PostThreadMessage(THREAD-ID:2147483632(0x7FFFFFF0), MSG:1125(0x0465), WPARAM:0(0x00000000), "
            "LPARAM:2(0x00000002)) function fails, last error code value: " + error + ".",
            lines[1]);
  // A successful post adds no line.
  EXPECT_TRUE(VRN::PostEngineThreadMessage(GetCurrentThreadId(), WM_APP, 0, 0));
  EXPECT_EQ(2u, Logged().size());
}

// The thread ends while owning the mutex, leaving it abandoned for the next waiter.
DWORD WINAPI TakeMutexAndLeave(void* mutex) {
  WaitForSingleObject(static_cast<HANDLE>(mutex), INFINITE);
  return 0;
}

TEST_F(EngineLogTest, AbandonedAndTimedOutWaits) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, TakeMutexAndLeave, mutex, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  // An abandoned wait counts as a failure even though this thread now owns the mutex, which is why
  // it is released next.
  EXPECT_FALSE(VRN::WaitEngineObject(mutex, INFINITE));
  ReleaseMutex(mutex);
  CloseHandle(mutex);

  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The unset event times out at once with a 0 timeout; once set, the wait succeeds and logs
  // nothing, so only two lines appear.
  EXPECT_FALSE(VRN::WaitEngineObject(event, 0));
  SetEvent(event);
  EXPECT_TRUE(VRN::WaitEngineObject(event, 0));
  CloseHandle(event);

  // The logged lines are the system's texts for an abandoned mutex and for a timed-out wait.
  EXPECT_EQ((std::vector<std::string>{
                "The specified object is a mutex object that was not released by the thread that owned the mutex "
                "object before the owning thread terminated. Ownership of the mutex object is granted to the "
                "calling thread, and the mutex is set to nonsignaled.",
                "The time-out interval elapsed, and the object's state is nonsignaled."}),
            Logged());
}

}  // namespace
