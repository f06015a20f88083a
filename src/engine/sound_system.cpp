/*
 * Loads the sound library at run time and drives it through four entry points looked up by name.
 * Start loads the library, checks its version, fills the function pointer members and opens a
 * device. Stop calls two of those pointers before unloading the module. EngineSound hands out one
 * shared instance, and its destructor runs Stop.
 */
#include "engine/sound_system.h"

#include "engine/log.h"

namespace VRN {
namespace {

constexpr const char* kDefaultLibrary = "BASS.DLL";
// Compared with the high word of the version the library reports: a report of 0x02030005 passes,
// and 0x02040000 fails.
constexpr DWORD kRequiredVersion = 0x0203;  // 2.3, in the high word
constexpr DWORD kSampleVolume = 4;          // BASS_CONFIG_GVOL_SAMPLE
constexpr DWORD kStreamVolume = 5;          // BASS_CONFIG_GVOL_STREAM

// Gives null when the module has no export of that name.
template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

bool SoundSystem::ResolveEntryPoints() {
  init_ = Entry<InitFn>(module_, "BASS_Init");
  setConfig_ = Entry<SetConfigFn>(module_, "BASS_SetConfig");
  stop_ = Entry<StopFn>(module_, "BASS_Stop");
  free_ = Entry<FreeFn>(module_, "BASS_Free");
  // Stop calls stop_ and free_ without checking them, so a module lacking any of the four is
  // rejected here.
  return init_ != nullptr && setConfig_ != nullptr && stop_ != nullptr && free_ != nullptr;
}

bool SoundSystem::Start(const char* library) {
  // A second Start while a module is loaded keeps the first library and reports success.
  if (module_ != nullptr) return true;
  if (library == nullptr || library[0] == '\0') library = kDefaultLibrary;
  module_ = ::LoadLibraryA(library);
  if (module_ == nullptr) {
    WriteLog(LOG_FILE, "Can't load sound module %s!", library);
    WriteLog(LOG_FILE, "Can't init sound system.");
    return false;
  }
  auto getVersion = Entry<GetVersionFn>(module_, "BASS_GetVersion");
  if (getVersion == nullptr || HIWORD(getVersion()) != kRequiredVersion || !ResolveEntryPoints()) {
    WriteLog(LOG_FILE, "Incorrect sound module %s version!", library);
    WriteLog(LOG_FILE, "Can't init sound system.");
    ::FreeLibrary(module_);
    // Cleared so that IsLoaded is false and a later Stop does nothing.
    module_ = nullptr;
    return false;
  }
  // Device -1 is tried first; if it fails, device 0 is opened, that call's result is not checked,
  // and Start still returns true.
  if (!init_(-1, 44100, 0, nullptr, nullptr)) {
    WriteLog(LOG_FILE, "Sound system init failed, using no sound!");
    init_(0, 44100, 0, nullptr, nullptr);
  }
  setConfig_(kSampleVolume, 100);
  setConfig_(kStreamVolume, 100);
  return true;
}

void SoundSystem::Stop() {
  if (module_ == nullptr) return;
  stop_();
  free_();
  ::FreeLibrary(module_);
  module_ = nullptr;
}

SoundSystem& EngineSound() {
  // Made on first call, so its destructor runs Stop when the process ends.
  static SoundSystem sound;
  return sound;
}

}  // namespace VRN
