#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/critical_section.h"
#include "engine/log_file.h"
#include "engine/memory_exception.h"

namespace VRN {
namespace {

constexpr size_t BUFFER_STEP = 1024;

// The message buffers, one per thread (the render thread writes through
// WriteLog too). They are kept by thread id rather than in thread-local
// objects: a thread-local object with a destructor would pin the module in
// memory. A buffer stays until the module unloads; a new thread that gets
// an old id takes over its buffer.
class MessageBuffers {
 public:
  std::vector<char>& ForThisThread() {
    ScopedLock lock(lock_);
    return buffers_[GetCurrentThreadId()];
  }

 private:
  CriticalSection lock_;
  std::map<DWORD, std::vector<char>> buffers_;
};

MessageBuffers& Buffers() {
  static MessageBuffers buffers;
  return buffers;
}

std::unique_ptr<LogFile> g_log;

// Every debugger message leaves through here.
void DebugOutput(const char* text) { OutputDebugStringA(text); }

// Formats into the calling thread's buffer, grown in steps and cleared first.
// Null (after telling the debugger with failureLine) when the text cannot be
// measured or formatted.
const char* FormatText(const char* format, va_list args, const char* failureLine) {
  va_list measureArgs;
  va_copy(measureArgs, args);
  const int length = format != nullptr ? _vscprintf(format, measureArgs) : -1;
  va_end(measureArgs);
  if (length < 0) {
    DebugOutput(failureLine);
    return nullptr;
  }

  std::vector<char>& buffer = Buffers().ForThisThread();
  const size_t needed = static_cast<size_t>(length) + 1;
  if (buffer.size() < needed) {
    try {
      buffer.resize((needed + BUFFER_STEP - 1) / BUFFER_STEP * BUFFER_STEP);
    } catch (const std::bad_alloc&) {
      throw plum::memory::memory_exception(plum::memory::memory_exception::BUFFER_GROWTH);
    } catch (const std::length_error&) {
      throw plum::memory::memory_exception(plum::memory::memory_exception::BUFFER_GROWTH);
    }
  }
  std::memset(buffer.data(), 0, needed);
  if (_vsnprintf(buffer.data(), needed, format, args) < 0) {
    DebugOutput(failureLine);
    return nullptr;
  }
  return buffer.data();
}

}  // namespace

const char* WriteLog(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = FormatText(format, args, "LOG: WriteLog() IO error.\r\n");
  va_end(args);
  if (text == nullptr) return "";
  if (level == LOG_FORMAT_ONLY) return text;

  if (g_log) g_log->Write(text);
  if (level == LOG_DEBUGGER) DebugOutput((std::string("LOG: ") + text + "\r\n").c_str());
  return text;
}

const char* AlertBox(HWND window, const char* caption, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = FormatText(format, args, "LOG: AlertBox() IO error.\r\n");
  va_end(args);
  if (text == nullptr) return "";

  if (g_log) g_log->Write(text);
  if (caption == nullptr || caption[0] == '\0') caption = "Warning";
  MessageBoxA(window, text, caption, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
  return text;
}

int OpenEngineLog(HINSTANCE module, const char* name) {
  CloseEngineLog();
  std::unique_ptr<LogFile> log(new (std::nothrow) LogFile);
  if (!log || !log->Open(module, name, LOG_NAMES_NUMBERED, true, false)) return 0;
  g_log = std::move(log);
  return 1;
}

void CloseEngineLog() {
  if (!g_log) return;
  g_log->Close();
  g_log.reset();
}

LogFile* GetEngineLog() { return g_log.get(); }

}  // namespace VRN
