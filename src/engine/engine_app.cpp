/*
 * Starts and stops the engine around an application object. StartEngine checks the interface
 * version, opens the log unless that is disabled, and starts the texture pool, optional sound, the
 * random seed and the input-method library. It then makes sure a resource manager exists and lets
 * the application build its global resources. A failing step logs a line and returns 0, and
 * earlier steps stay running. Release destroys the registered windows before OnExit and the
 * resource manager, and closes the log last, so each step before it can still write.
 */
#include "engine/engine_app.h"

#include "engine/engine_random.h"
#include "engine/file_lookup.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/resource_manager.h"
#include "engine/sound_system.h"
#include "engine/textures.h"
#include "engine/window_registry.h"

namespace VRN {
namespace {

constexpr const char* kEngineCaption = "VRN engine runtime";
constexpr uint8_t kConfigBits =
    ENGINE_NO_LOG_FILE | ENGINE_LOG_PENDING | ENGINE_NO_BANNER | ENGINE_START_SOUND | ENGINE_START_FLASH;

// The input-method functions come from IMM32, loaded while the engine runs.
HMODULE g_inputMethod = nullptr;

}  // namespace

void EngineConfig::Init() {
  // Only the configuration bits are cleared; any other bits in flags keep the caller's values.
  flags &= static_cast<uint8_t>(~kConfigBits);
  name = nullptr;
  soundLibrary = nullptr;
  flashParam = 0;
}

const char* EngineApp::ClassName() const { return "EngineApp"; }

int EngineApp::InitGlobalResources() { return 1; }

int EngineApp::ReservedHook() { return 0; }

LRESULT EngineApp::OnEvent(const EngineEvent& event) {
  // Only an event of kind 2 and code 0 destroys its window, and DestroyWindow's result becomes the
  // return value.
  if (event.kind == 2 && event.code == 0 && ::IsWindow(event.window)) return ::DestroyWindow(event.window);
  return 0;
}

int EngineApp::MessageFilter(const MSG& message) {
  switch (message.message) {
    case WM_PAINT:
    case WM_NCMOUSEMOVE:
    case 0x0118:  // the system timer of blinking carets
    case WM_MOUSEMOVE:
      return 0;
  }
  return 1;
}

void EngineApp::OnExit() {}

int EngineApp::Startup(HINSTANCE instance, EngineConfig& config, const char* caption) {
  return StartEngine(*this, ENGINE_INTERFACE_VERSION, instance, config, caption);
}

int StartEngine(EngineApp& app, uint32_t version, HINSTANCE instance, EngineConfig& config, const char* caption) {
  // A version mismatch fails before anything, even the log, is started.
  if (version != ENGINE_INTERFACE_VERSION) return 0;
  if (caption == nullptr || caption[0] == '\0') caption = kEngineCaption;
  SetupModule(instance);
  if (!(config.flags & ENGINE_NO_LOG_FILE)) {
    // Opening the log clears the pending bit, so that bit stays set only when logging is turned
    // off.
    config.flags &= static_cast<uint8_t>(~ENGINE_LOG_PENDING);
    OpenEngineLog(GetEngineModule(), config.name);
  }
  WriteLog(LOG_FILE, "%s", caption);
  if (!(config.flags & ENGINE_NO_BANNER)) WriteLog(LOG_FILE, "VRN Version: %d.%d.%d(Build%d)", 2, 20, 0, 20110331);
  // The graphics system: of its handle pools the panel's engine uses the
  // texture pool; scenes, fonts and surfaces belong to the media runtime.
  if (!StartTexturePool()) {
    WriteLog(LOG_FILE, "ERROR: POOL_TEXTURE.");
    WriteLog(LOG_FILE, "Can't init graph system.");
    return 0;
  }
  // The result of starting sound is not examined, and startup continues regardless.
  if (config.flags & ENGINE_START_SOUND) EngineSound().Start(config.soundLibrary);
  if (config.flags & ENGINE_START_FLASH) {
    // There is no flash runtime to start.
    WriteLog(LOG_FILE, "Can't init flash system.");
    return 0;
  }
  SetRandomSeed(::GetTickCount());
  // The library is loaded only while no handle is held. When loading fails, the failure is logged
  // and startup continues.
  if (g_inputMethod == nullptr) g_inputMethod = ::LoadLibraryA("imm32.dll");
  if (g_inputMethod == nullptr) WriteLog(LOG_FILE, "Can't load input method module!");
  if (GetResourceManager() == nullptr) {
    WriteLog(LOG_FILE, "Can't create resource manager!");
    return 0;
  }
  if (!app.InitGlobalResources()) {
    WriteLog(LOG_FILE, "Can't initialize global resources!");
    return 0;
  }
  return 1;
}

void EngineApp::Release(const char* caption) {
  DestroyRegisteredWindows();
  OnExit();
  ReleaseResourceManager();
  if (g_inputMethod != nullptr) {
    ::FreeLibrary(g_inputMethod);
    // Resetting the handle lets a later StartEngine load the library again.
    g_inputMethod = nullptr;
  }
  // A null or empty caption logs the default release line.
  WriteLog(LOG_FILE, "%s", caption != nullptr && caption[0] != '\0' ? caption : "Successful release.");
  DetachAllPacks();
  EngineSound().Stop();
  // The log is closed last, so it stays open for every step before it.
  CloseEngineLog();
}

}  // namespace VRN
