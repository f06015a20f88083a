// A stand-in for the sound library the engine loads at run time: the five
// entry points the engine uses, with a version and a default-device result
// that a test chooses, and a journal of the calls made. Each journal entry
// notes how large a file the test watches (the engine log) was at that call,
// so a test can tell what the engine had logged by then.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

DWORD g_version = 0x02030000;
BOOL g_defaultDeviceWorks = TRUE;
std::string g_watched;
std::string g_journal;

void Note(const char* call) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  long long size = -1;
  if (!g_watched.empty() && GetFileAttributesExA(g_watched.c_str(), GetFileExInfoStandard, &data)) {
    size = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  char entry[96];
  std::snprintf(entry, sizeof entry, "%s@%lld;", call, size);
  g_journal += entry;
}

}  // namespace

extern "C" {

void WINAPI StandInConfigure(DWORD version, BOOL defaultDeviceWorks, const char* watched) {
  g_version = version;
  g_defaultDeviceWorks = defaultDeviceWorks;
  g_watched = watched != nullptr ? watched : "";
  g_journal.clear();
}

const char* WINAPI StandInJournal() { return g_journal.c_str(); }

DWORD WINAPI BASS_GetVersion() {
  Note("GetVersion");
  return g_version;
}

BOOL WINAPI BASS_Init(int device, DWORD frequency, DWORD flags, HWND window, const GUID*) {
  char call[64];
  std::snprintf(call, sizeof call, "Init(%d,%lu,%lu,%d)", device, frequency, flags, window != nullptr);
  Note(call);
  return device == -1 ? g_defaultDeviceWorks : TRUE;
}

BOOL WINAPI BASS_SetConfig(DWORD option, DWORD value) {
  char call[64];
  std::snprintf(call, sizeof call, "SetConfig(%lu,%lu)", option, value);
  Note(call);
  return TRUE;
}

BOOL WINAPI BASS_Stop() {
  Note("Stop");
  return TRUE;
}

BOOL WINAPI BASS_Free() {
  Note("Free");
  return TRUE;
}

}  // extern "C"
