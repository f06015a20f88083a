// A stand-in for the desktop window manager library, built as dwmapi.dll
// next to the menu tests: it reports desktop composition on or off as the
// test says (off at first), so the shadow's composition handling can be
// tested on a system without composition.
#include <windows.h>

namespace {

BOOL g_composition = FALSE;

}  // namespace

extern "C" {

__declspec(dllexport) void WINAPI StandInSetComposition(BOOL enabled) { g_composition = enabled; }

__declspec(dllexport) HRESULT WINAPI DwmIsCompositionEnabled(BOOL* enabled) {
  if (enabled == nullptr) return E_INVALIDARG;
  *enabled = g_composition;
  return S_OK;
}

}  // extern "C"
