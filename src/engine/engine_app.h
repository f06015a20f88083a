// The engine's application object and its process-wide start-up and
// release. The panel derives its own application from EngineApp, starts the
// engine when the module is initialised and releases it at module exit.
#pragma once

#include <windows.h>

#include <cstdint>

namespace VRN {

// The interface version start-up accepts: 2.20.
constexpr uint32_t ENGINE_INTERFACE_VERSION = 0x20014;

// EngineConfig flag bits.
constexpr uint8_t ENGINE_NO_LOG_FILE = 0x01;   // open no log file
constexpr uint8_t ENGINE_LOG_PENDING = 0x02;   // cleared when the log file is opened
constexpr uint8_t ENGINE_NO_BANNER = 0x04;     // no version line
constexpr uint8_t ENGINE_START_SOUND = 0x10;   // start the sound system
constexpr uint8_t ENGINE_START_FLASH = 0x20;   // start the flash system

struct EngineConfig {
  uint8_t flags = 0;
  const char* name = nullptr;          // application name; the log file's base name
  const char* soundLibrary = nullptr;  // null or empty: "BASS.DLL"
  int32_t flashParam = 0;

  // Clears the five flag bits above (other bits keep their value) and the
  // name, sound library and flash parameter.
  void Init();
};

// An engine event handed to OnEvent.
struct EngineEvent {
  int32_t kind;  // 2: a window request
  int32_t code;  // with kind 2: 0 asks to destroy the window
  HWND window;
};

class EngineApp {
 public:
  EngineApp() = default;
  EngineApp(const EngineApp&) = delete;
  EngineApp& operator=(const EngineApp&) = delete;

  // Virtual operations in their slot order.

  // The class name, "EngineApp" for the base.
  virtual const char* ClassName() const;
  virtual ~EngineApp() = default;
  // Called last by start-up; 0 makes start-up fail. The base succeeds.
  virtual int InitGlobalResources();
  // A hook that start-up and release never call; the base answers 0.
  virtual int ReservedHook();
  // Kind 2 with code 0 destroys the event's window when it still is one
  // and returns that result; anything else gives 0.
  virtual LRESULT OnEvent(const EngineEvent& event);
  // 0 for WM_PAINT, WM_NCMOUSEMOVE, 0x0118 and WM_MOUSEMOVE, else 1.
  virtual int MessageFilter(const MSG& message);
  // Called first by release; the base does nothing.
  virtual void OnExit();

  // Starts the engine with this module, configuration and caption (the
  // engine's own caption when empty). 1 on success. A failed start does not
  // undo its earlier steps: Release is called in any case.
  int Startup(HINSTANCE instance, EngineConfig& config, const char* caption);
  // Destroys the engine's windows, releases its systems, logs the caption
  // (or "Successful release.") and closes the log.
  void Release(const char* caption);
};

// The core start behind EngineApp::Startup; any version but
// ENGINE_INTERFACE_VERSION fails before anything happens.
int StartEngine(EngineApp& app, uint32_t version, HINSTANCE instance, EngineConfig& config, const char* caption);

}  // namespace VRN
