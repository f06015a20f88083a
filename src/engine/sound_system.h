// The sound system: a sound library loaded by file name at run time (BASS,
// version 2.3). The panel never switches it on; start-up does when its
// configuration asks for sound.
#pragma once

#include <windows.h>

namespace VRN {

class SoundSystem {
 public:
  SoundSystem() = default;
  ~SoundSystem() { Stop(); }
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  // Loads the library (null or empty: "BASS.DLL"), checks its version and
  // entry points, then initialises the default device, or the no-sound
  // device when that fails, and sets the sample and stream volumes to 100.
  // A library that cannot be loaded or has the wrong version is logged and
  // unloaded again; false then.
  bool Start(const char* library);
  // Stops and frees the library and unloads it; nothing when not loaded.
  void Stop();
  bool IsLoaded() const { return module_ != nullptr; }

 private:
  using GetVersionFn = DWORD(WINAPI*)();
  using InitFn = BOOL(WINAPI*)(int device, DWORD frequency, DWORD flags, HWND window, const GUID* clsid);
  using SetConfigFn = BOOL(WINAPI*)(DWORD option, DWORD value);
  using StopFn = BOOL(WINAPI*)();
  using FreeFn = BOOL(WINAPI*)();

  bool ResolveEntryPoints();

  HMODULE module_ = nullptr;
  InitFn init_ = nullptr;
  SetConfigFn setConfig_ = nullptr;
  StopFn stop_ = nullptr;
  FreeFn free_ = nullptr;
};

// The engine's sound system.
SoundSystem& EngineSound();

}  // namespace VRN
