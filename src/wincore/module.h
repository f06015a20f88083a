// The module that holds the panel's code: the DLL when the code runs inside
// GameList.dll, the program itself when it is linked into a test or tool.
// Window classes and resources are looked up in it.
#pragma once

#include <windows.h>

namespace wincore {

HINSTANCE CodeModule();

}  // namespace wincore
