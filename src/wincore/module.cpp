/*
 * Returns the module containing this code, found from CodeModule's own address, without adding a
 * reference to it.
 */
#include "wincore/module.h"

namespace wincore {

HINSTANCE CodeModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<const char*>(&CodeModule), &module);
  return module;
}

}  // namespace wincore
