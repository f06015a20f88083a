// Posting to other threads and waiting on engine objects, with the log line
// the engine writes when either goes wrong.
#pragma once

#include <windows.h>

namespace VRN {

// PostThreadMessage; on failure logs the thread, the message (by name when
// it has one), both parameters and the last error. Returns the platform's result.
BOOL PostEngineThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Waits for an event, thread or mutex. Abandoned and timed-out waits are
// logged and count as failure. True when the object was signalled.
bool WaitEngineObject(HANDLE object, DWORD timeoutMs);

}  // namespace VRN
