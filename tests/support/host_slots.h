// Calling a host-visible object the way a host does: through its virtual
// table by slot number, with the platform's member calling convention.
#pragma once

#if defined(_WIN64)
#define HOST_CALL
#else
#define HOST_CALL __thiscall
#endif

// The function in slot `index` of object's virtual table, as Function
// (a pointer type such as int(HOST_CALL*)(void*, int)).
template <typename Function>
Function Slot(const void* object, int index) {
  void* const* table = *static_cast<void* const* const*>(object);
  return reinterpret_cast<Function>(table[index]);
}
