/*
 * Wraps one Win32 file handle. Open turns the flag word into CreateFileA arguments through
 * TranslateFlags, and each other operation passes to the matching system call on handle_,
 * answering 0 while the handle is INVALID_HANDLE_VALUE. Close puts that value back, so a closed
 * object can be opened again. Objects live on the heap and end through Release; OpenEngineFile
 * makes and opens one in a single step, giving null rather than a closed object.
 */
#include "engine/engine_file.h"

#include <cstring>
#include <new>

#include "engine/paths.h"

namespace VRN {
namespace {

// Access is the low two bits. Sharing is one enumerated value in bits 4 to 6, not separate bits,
// so 0x30 means write sharing, not none plus read.
constexpr unsigned ACCESS_MASK_BITS = 0x0003;
constexpr unsigned SHARE_MASK_BITS = 0x0070;

// What CreateFileA is given for one set of flags.
struct OpenRequest {
  DWORD access = 0;
  DWORD share = 0;
  DWORD disposition = OPEN_EXISTING;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  BOOL inherit = TRUE;
};

// False for the combinations the object refuses.
bool TranslateFlags(unsigned flags, OpenRequest& request) {
  switch (flags & ACCESS_MASK_BITS) {
    case ENGINE_FILE_READ:
      request.access = GENERIC_READ;
      break;
    case ENGINE_FILE_WRITE:
      request.access = GENERIC_WRITE;
      break;
    case ENGINE_FILE_READ_WRITE:
      request.access = GENERIC_READ | GENERIC_WRITE;
      break;
    default:
      return false;
  }
  // Masked values 0x50, 0x60 and 0x70 reach default.
  switch (flags & SHARE_MASK_BITS) {
    case 0:
    case ENGINE_FILE_SHARE_NONE:
      request.share = 0;
      break;
    case ENGINE_FILE_SHARE_READ:
      request.share = FILE_SHARE_READ;
      break;
    case ENGINE_FILE_SHARE_WRITE:
      request.share = FILE_SHARE_WRITE;
      break;
    case ENGINE_FILE_SHARE_READ_WRITE:
      request.share = FILE_SHARE_READ | FILE_SHARE_WRITE;
      break;
    default:
      return false;
  }
  // By these refusals access and share may already be written; Open drops the request on false, so
  // those fields are never used.
  if (flags & ENGINE_FILE_TEXT) return false;
  if ((flags & ENGINE_FILE_RANDOM_ACCESS) && (flags & ENGINE_FILE_SEQUENTIAL_SCAN)) return false;

  request.inherit = (flags & ENGINE_FILE_NO_INHERIT) ? FALSE : TRUE;
  // NO_TRUNCATE only counts together with CREATE: 0x3001 gives write access with OPEN_ALWAYS,
  // 0x1001 gives CREATE_ALWAYS, and 0x2001 stays OPEN_EXISTING.
  if (flags & ENGINE_FILE_CREATE) {
    request.disposition = (flags & ENGINE_FILE_NO_TRUNCATE) ? OPEN_ALWAYS : CREATE_ALWAYS;
  }
  if (flags & ENGINE_FILE_NO_BUFFERING) request.attributes |= FILE_FLAG_NO_BUFFERING;
  if (flags & ENGINE_FILE_WRITE_THROUGH) request.attributes |= FILE_FLAG_WRITE_THROUGH;
  if (flags & ENGINE_FILE_RANDOM_ACCESS) request.attributes |= FILE_FLAG_RANDOM_ACCESS;
  if (flags & ENGINE_FILE_SEQUENTIAL_SCAN) request.attributes |= FILE_FLAG_SEQUENTIAL_SCAN;
  return true;
}

LARGE_INTEGER Large(long long value) {
  LARGE_INTEGER large;
  large.QuadPart = value;
  return large;
}

}  // namespace

// A virtual call from a destructor reaches EngineFile's own Close here, never a derived override.
EngineFile::~EngineFile() { Close(); }

// The object must come from new, as OpenEngineFile makes it, and nothing may use it afterwards.
void EngineFile::Release() { delete this; }

int EngineFile::Open(const char* path, unsigned flags) {
  // An open object is refused rather than reopened, so its handle is never overwritten.
  if (handle_ != INVALID_HANDLE_VALUE || path == nullptr || path[0] == '\0' ||
      std::strlen(path) >= static_cast<size_t>(PATH_BUFFER_SIZE)) {
    return 0;
  }
  OpenRequest request;
  if (!TranslateFlags(flags, request)) return 0;
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, request.inherit};
  handle_ = CreateFileA(path, request.access, request.share, &security, request.disposition,
                        request.attributes, nullptr);
  return handle_ != INVALID_HANDLE_VALUE;
}

int EngineFile::Flush() {
  if (handle_ == INVALID_HANDLE_VALUE) return 0;
  return FlushFileBuffers(handle_) != FALSE;
}

int EngineFile::Close() {
  if (handle_ == INVALID_HANDLE_VALUE) return 0;
  const BOOL closed = CloseHandle(handle_);
  // The handle is dropped even when CloseHandle fails, so a second Close answers 0.
  handle_ = INVALID_HANDLE_VALUE;
  return closed != FALSE;
}

unsigned long EngineFile::Read(void* buffer, unsigned long count) {
  if (handle_ == INVALID_HANDLE_VALUE || buffer == nullptr || count == 0) return 0;
  DWORD read = 0;
  // A 0 covers the end of the file as well as a failed read and a closed object; a failed call
  // gives 0 even when some bytes were read.
  return ReadFile(handle_, buffer, count, &read, nullptr) ? read : 0;
}

unsigned long EngineFile::Write(const void* buffer, unsigned long count) {
  if (handle_ == INVALID_HANDLE_VALUE || buffer == nullptr || count == 0) return 0;
  DWORD written = 0;
  return WriteFile(handle_, buffer, count, &written, nullptr) ? written : 0;
}

long long EngineFile::Seek(long long offset, int origin) {
  if (handle_ == INVALID_HANDLE_VALUE) return 0;
  if (origin != ENGINE_SEEK_BEGIN && origin != ENGINE_SEEK_CURRENT && origin != ENGINE_SEEK_END) {
    return -1;
  }
  // The origins are FILE_BEGIN, FILE_CURRENT and FILE_END by value.
  LARGE_INTEGER position;
  if (!SetFilePointerEx(handle_, Large(offset), &position, static_cast<DWORD>(origin))) return -1;
  return position.QuadPart;
}

long long EngineFile::Tell() { return Seek(0, ENGINE_SEEK_CURRENT); }

int EngineFile::SetLength(long long length) {
  if (handle_ == INVALID_HANDLE_VALUE) return 0;
  // The end is set only when Seek lands exactly on length, and the position stays there
  // afterwards.
  return Seek(length, ENGINE_SEEK_BEGIN) == length && SetEndOfFile(handle_);
}

long long EngineFile::Size() {
  if (handle_ == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size;
  return GetFileSizeEx(handle_, &size) ? size.QuadPart : -1;
}

int EngineFile::Lock(long long offset, long long count) {
  if (handle_ == INVALID_HANDLE_VALUE) return 0;
  const LARGE_INTEGER from = Large(offset);
  const LARGE_INTEGER length = Large(count);
  // The 64-bit offset and count are split into low and high halves: offset 0x100000005 passes low
  // 5, high 1.
  return LockFile(handle_, from.LowPart, static_cast<DWORD>(from.HighPart), length.LowPart,
                  static_cast<DWORD>(length.HighPart)) != FALSE;
}

int EngineFile::Unlock(long long offset, long long count) {
  if (handle_ == INVALID_HANDLE_VALUE) return 0;
  const LARGE_INTEGER from = Large(offset);
  const LARGE_INTEGER length = Large(count);
  return UnlockFile(handle_, from.LowPart, static_cast<DWORD>(from.HighPart), length.LowPart,
                    static_cast<DWORD>(length.HighPart)) != FALSE;
}

const char* EngineFile::Name() { return ""; }

EngineFile* OpenEngineFile(const char* path, unsigned flags) {
  // A failed allocation gives null. A failed open releases the new object before null is returned.
  EngineFile* file = new (std::nothrow) EngineFile;
  if (file != nullptr && !file->Open(path, flags)) {
    file->Release();
    return nullptr;
  }
  return file;
}

}  // namespace VRN
