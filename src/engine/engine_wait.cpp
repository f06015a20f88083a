/*
 * Thin wrappers over PostThreadMessageA and WaitForSingleObject that write a line to the engine
 * log when the call does not succeed, and hand the outcome back to the caller.
 */
#include "engine/engine_wait.h"

#include "engine/log.h"
#include "engine/message_names.h"

namespace VRN {

BOOL PostEngineThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL posted = ::PostThreadMessageA(threadId, message, wParam, lParam);
  if (posted) return posted;
  // The error is read before anything else runs, because formatting and writing the log line may
  // replace the thread's last error.
  DWORD error = ::GetLastError();
  // The log shows 32-bit values, as the lines have always read.
  int thread = static_cast<int>(threadId);
  int w = static_cast<int>(static_cast<UINT_PTR>(wParam));
  int l = static_cast<int>(static_cast<LONG_PTR>(lParam));
  // A message that MessageName cannot name is shown as a decimal number in place of the name.
  if (const char* name = MessageName(message)) {
    WriteLog(LOG_FILE,
             "::PostThreadMessage(THREAD-ID:%d(0x%08X), MSG:%s(0x%04X), WPARAM:%d(0x%08X), LPARAM:%d(0x%08X)) "
             "function fails, last error code value: %d.",
             thread, thread, name, message, w, w, l, l, static_cast<int>(error));
  } else {
    WriteLog(LOG_FILE,
             "::PostThreadMessage(THREAD-ID:%d(0x%08X), MSG:%d(0x%04X), WPARAM:%d(0x%08X), LPARAM:%d(0x%08X)) "
             "function fails, last error code value: %d.",
             thread, thread, static_cast<int>(message), message, w, w, l, l, static_cast<int>(error));
  }
  return posted;
}

bool WaitEngineObject(HANDLE object, DWORD timeoutMs) {
  switch (::WaitForSingleObject(object, timeoutMs)) {
    case WAIT_OBJECT_0:
      return true;
    // The calling thread owns the mutex after this case, although the result is false.
    case WAIT_ABANDONED:
      WriteLog(LOG_FILE,
               "The specified object is a mutex object that was not released by the thread that owned the mutex "
               "object before the owning thread terminated. Ownership of the mutex object is granted to the "
               "calling thread, and the mutex is set to nonsignaled.");
      return false;
    case WAIT_TIMEOUT:
      WriteLog(LOG_FILE, "The time-out interval elapsed, and the object's state is nonsignaled.");
      return false;
    // WAIT_FAILED and any other result fail without a log line.
    default:
      return false;
  }
}

}  // namespace VRN
