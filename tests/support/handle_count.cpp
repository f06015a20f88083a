#include "handle_count.h"

#include <windows.h>

#include <cstdint>

int KernelHandleCount() {
  // Handle values are multiples of 4 and freed ones are reused first, so a
  // leak shows below this bound long before it is reached.
  constexpr uintptr_t kLast = 0x8000;
  int count = 0;
  for (uintptr_t value = 4; value <= kLast; value += 4) {
    DWORD flags;
    count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
  }
  return count;
}
