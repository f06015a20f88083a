// Names of the standard window messages, for log lines about messages.
#pragma once

#include <windows.h>

namespace VRN {

// The platform's name of a window message from "WM_NULL" to "WM_APP", or
// "MN_GETHMENU"; null for any other value.
const char* MessageName(UINT message);

// Number of messages MessageName knows.
int MessageNameCount();

}  // namespace VRN
