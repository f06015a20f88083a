/*
 * Collects time-stamped lines in the half of a double buffer that filling_ points to and, on
 * Flush, swaps the halves and writes the full one to the current log file and to the console when
 * one was set up. Open must come first: it takes the directory and base name from the module path,
 * allocates the buffer and opens the first file. Until then, and after Close, filling_ is null and
 * Write and Flush do nothing. Each Flush counts against FLUSH_LIMIT, and the flush past it opens
 * the next file before writing. Every public operation takes lock_.
 */
#include "engine/log_file.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>

namespace VRN {
namespace {

// "[", the 19 characters of the time stamp, "] " and the line end.
constexpr size_t LINE_OVERHEAD = 24;

// The longest text one line can carry: a line fills at most a whole half.
constexpr size_t MAX_LINE_TEXT = LogFile::HALF_SIZE - 1 - LINE_OVERHEAD;

bool WriteAll(HANDLE file, const char* bytes, size_t size) {
  DWORD written = 0;
  return WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

void WriteText(HANDLE file, const char* text) { WriteAll(file, text, std::strlen(text)); }

}  // namespace

void FormatTime(int flags, char* out, int size) {
  static const char* const kForms[2][4] = {
      {"%Y/%m/%d %H:%M:%S %j", "%Y/%m/%d", "%H:%M:%S", "%Y/%m/%d %H:%M:%S"},
      {"%Y-%m-%d_%H-%M-%S_%j", "%Y-%m-%d", "%H-%M-%S", "%Y-%m-%d_%H-%M-%S"}};
  if (out == nullptr || size <= 0) return;
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);  // the runtime keeps one per thread
  // The row is chosen by the file-name bit and the column by the low two bits: TIME_DATE |
  // TIME_FILE_NAME (0x101) picks row 1, column 1, "%Y-%m-%d".
  const char* form = kForms[(flags & TIME_FILE_NAME) ? 1 : 0][flags & 3];
  // strftime returns 0 when the text does not fit in size bytes, so a buffer that is too small
  // gets an empty text rather than a partial one.
  if (local == nullptr || std::strftime(out, size, form, local) == 0) out[0] = '\0';
}

LogFile::~LogFile() { Close(); }

int LogFile::Open(HINSTANCE module, const char* name, int namingMode, bool flushEachLine,
                  bool console) {
  Close();
  ScopedLock lock(lock_);

  char moduleName[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(module, moduleName, sizeof moduleName);
  if (length == 0 || length >= sizeof moduleName) return 0;
  char* slash = std::strrchr(moduleName, '\\');
  const char* fileName = slash != nullptr ? slash + 1 : moduleName;
  if (name != nullptr && name[0] != '\0') {
    lstrcpynA(baseName_, name, sizeof baseName_);
  } else {
    lstrcpynA(baseName_, fileName, sizeof baseName_);
    char* dot = std::strrchr(baseName_, '.');
    if (dot != nullptr) *dot = '\0';
  }
  // Copies the directory with its trailing backslash. For "C:\Games\app.exe" fileName starts at
  // offset 9, so the count 10 lets lstrcpynA copy 9 characters plus the zero. Without a backslash
  // the count is 1 and the directory is empty, so files are made in the current directory.
  lstrcpynA(directory_, moduleName, static_cast<int>(fileName - moduleName) + 1);

  std::strcpy(timeText_, "Initializing");
  namingMode_ = namingMode;
  flushEachLine_ = flushEachLine;
  fileCount_ = 0;

  if (!buffer_) {
    buffer_.reset(new (std::nothrow) char[2 * HALF_SIZE]);
    if (!buffer_) return 0;
  }
  filling_ = buffer_.get();
  other_ = buffer_.get() + HALF_SIZE;
  filled_ = 0;

  if (!OpenNextFile()) return 0;
  if (console && !OpenConsole()) {
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    fileName_[0] = '\0';
    return 0;
  }
  return 1;
}

void LogFile::BuildFileName(char* out, size_t size) {
  // Numbered names use fileCount_, which Open resets to 0: base "game" gives "game~0.log" first,
  // then "game~1.log". Dated names carry the seconds since system start from GetTickCount.
  if (namingMode_ == LOG_NAMES_NUMBERED) {
    std::snprintf(out, size, "%s~%d.log", baseName_, fileCount_);
  } else {
    char date[32];
    const int parts = namingMode_ == LOG_NAMES_DATED_TIME ? TIME_DATE_CLOCK : TIME_DATE;
    FormatTime(parts | TIME_FILE_NAME, date, sizeof date);
    std::snprintf(out, size, "[%s]%s~%lu.log", date, baseName_, GetTickCount() / 1000);
  }
  ++fileCount_;
}

bool LogFile::OpenNextFile() {
  // Taken before the loop because a failed try leaves file_ invalid, yet a later success is still
  // a rotation and gets the note naming the old file.
  const bool rotating = file_ != INVALID_HANDLE_VALUE;
  for (int tried = 0; tried < MAX_NAMES_TRIED; ++tried) {
    flushCount_ = 0;
    char name[MAX_PATH];
    BuildFileName(name, sizeof name);
    char line[2 * MAX_PATH];
    if (file_ != INVALID_HANDLE_VALUE) {
      std::snprintf(line, sizeof line, "日志文件已满, 创建新文件 %s!%s", name, "\r\n");
      WriteText(file_, line);
      CloseHandle(file_);
      file_ = INVALID_HANDLE_VALUE;
      fileName_[0] = '\0';
    }
    char path[2 * MAX_PATH];
    std::snprintf(path, sizeof path, "%s%s", directory_, name);
    file_ = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) continue;
    lstrcpynA(fileName_, name, sizeof fileName_);
    if (rotating) {
      std::snprintf(line, sizeof line, "创建新文件 %s, 上一日志文件已满!%s", name, "\r\n");
      WriteText(file_, line);
    }
    return true;
  }
  return false;
}

bool LogFile::OpenConsole() {
  if (!AllocConsole()) {
    MessageBoxA(nullptr, "无法创建控制台窗口!", "控制台", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    return false;
  }
  // The console's own screen buffer, whatever the standard handles point to.
  console_ = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (console_ == INVALID_HANDLE_VALUE) {
    FreeConsole();
    MessageBoxA(nullptr, "无法获取控制台句柄!", "控制台", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    return false;
  }
  return true;
}

void LogFile::Write(const char* text) {
  if (text == nullptr) text = "";
  ScopedLock lock(lock_);
  if (filling_ == nullptr) return;
  size_t length = std::strlen(text);
  if (length > MAX_LINE_TEXT) length = MAX_LINE_TEXT;  // one line never spans two halves
  // With filled_ at 1,048,000 and a 600-byte text, 600 + 1,048,000 + 24 exceeds 1,048,575
  // (HALF_SIZE - 1), so the filled half is written out before the line goes into an empty one.
  if (length + filled_ + LINE_OVERHEAD > HALF_SIZE - 1) Flush();

  FormatTime(TIME_DATE_CLOCK, timeText_, sizeof timeText_);
  char* line = filling_ + filled_;
  const int prefix = std::snprintf(line, HALF_SIZE - filled_, "[%s] ", timeText_);
  std::memcpy(line + prefix, text, length);
  std::memcpy(line + prefix + length, "\r\n", 2);
  filled_ += prefix + length + 2;

  if (flushEachLine_) Flush();
}

void LogFile::Flush() {
  ScopedLock lock(lock_);
  if (filling_ == nullptr) return;
  if (flushCount_++ >= FLUSH_LIMIT) OpenNextFile();  // the new file's count starts at 0

  // After the swap other_ holds the lines just collected, and filling_ holds the half written the
  // time before, which Write now overwrites from its start.
  std::swap(filling_, other_);
  const size_t size = filled_;
  filled_ = 0;
  if (file_ != INVALID_HANDLE_VALUE) {
    WriteAll(file_, other_, size);
    FlushFileBuffers(file_);
  }
  if (console_ != INVALID_HANDLE_VALUE) WriteToConsole(other_, size);
}

void LogFile::WriteToConsole(const char* bytes, size_t size) {
  if (WriteAll(console_, bytes, size)) return;
  if (MessageBoxA(nullptr, "无法输出控制台信息, 是否关闭程序!", "控制台",
                  MB_YESNO | MB_ICONERROR | MB_SYSTEMMODAL) == IDYES) {
    // Yes ends the process at once with exit code 0xFFFFFFFF; No drops this block from the console
    // and logging goes on.
    ExitProcess(static_cast<UINT>(-1));
  }
}

void LogFile::Close() {
  ScopedLock lock(lock_);
  if (filled_ > 0) Flush();  // lines still waiting are not lost
  if (file_ != INVALID_HANDLE_VALUE) {
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }
  fileName_[0] = '\0';
  if (console_ != INVALID_HANDLE_VALUE) {
    CloseHandle(console_);
    console_ = INVALID_HANDLE_VALUE;
    FreeConsole();
  }
  filling_ = nullptr;  // closed: lines are no longer taken
  other_ = nullptr;
  filled_ = 0;
}

}  // namespace VRN
