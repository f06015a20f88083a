/*
 * Counts live GDI objects from the system's count, or by probing every 16-bit handle index when
 * that count is zero.
 */
#include "gdi_count.h"

#include <windows.h>

int GdiObjectCount() {
  DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (reported != 0) return static_cast<int>(reported);
  int count = 0;
  for (UINT_PTR index = 1; index < 0x10000; ++index) {
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++count;
  }
  return count;
}
