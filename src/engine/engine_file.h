// The engine's file object: a platform file handle behind a table of
// virtual operations, opened with one word of flags that says the access,
// the sharing, creation and the caching hints. Every operation on a closed
// object answers 0.
#pragma once

#include <windows.h>

#include <memory>

namespace VRN {

// Open flags. The low two bits are the access; 3 is invalid.
constexpr unsigned ENGINE_FILE_READ = 0x0000;
constexpr unsigned ENGINE_FILE_WRITE = 0x0001;
constexpr unsigned ENGINE_FILE_READ_WRITE = 0x0002;
// Sharing: 0 or ENGINE_FILE_SHARE_NONE shares nothing; values above
// ENGINE_FILE_SHARE_READ_WRITE are invalid.
constexpr unsigned ENGINE_FILE_SHARE_NONE = 0x0010;
constexpr unsigned ENGINE_FILE_SHARE_READ = 0x0020;        // others may read
constexpr unsigned ENGINE_FILE_SHARE_WRITE = 0x0030;       // others may write
constexpr unsigned ENGINE_FILE_SHARE_READ_WRITE = 0x0040;  // others may read and write
constexpr unsigned ENGINE_FILE_NO_INHERIT = 0x0080;        // child processes do not get the handle
// Without ENGINE_FILE_CREATE the file must exist. With it the file is
// created or truncated, or with ENGINE_FILE_NO_TRUNCATE as well, opened or
// created as it is.
constexpr unsigned ENGINE_FILE_CREATE = 0x1000;
constexpr unsigned ENGINE_FILE_NO_TRUNCATE = 0x2000;
constexpr unsigned ENGINE_FILE_TEXT = 0x4000;  // text mode: refused
constexpr unsigned ENGINE_FILE_NO_BUFFERING = 0x10000;
constexpr unsigned ENGINE_FILE_WRITE_THROUGH = 0x20000;
// Caching hints; the two together are invalid.
constexpr unsigned ENGINE_FILE_RANDOM_ACCESS = 0x40000;
constexpr unsigned ENGINE_FILE_SEQUENTIAL_SCAN = 0x80000;

// Seek origins.
constexpr int ENGINE_SEEK_BEGIN = 0;
constexpr int ENGINE_SEEK_CURRENT = 1;
constexpr int ENGINE_SEEK_END = 2;

class EngineFile {
 public:
  EngineFile() = default;
  // Closes the file when it is open.
  virtual ~EngineFile();
  EngineFile(const EngineFile&) = delete;
  EngineFile& operator=(const EngineFile&) = delete;

  // Destroys the object.
  virtual void Release();
  // Opens path as flags say. 0 when the object is already open, the path
  // is missing, empty or 260 characters or more, the flags are invalid or
  // the system refuses; else 1.
  virtual int Open(const char* path, unsigned flags);
  // Writes what the system still buffers. 1 or 0.
  virtual int Flush();
  // Closes the file. 1 or 0.
  virtual int Close();
  // Bytes read into buffer, at most count; 0 without buffer or count.
  virtual unsigned long Read(void* buffer, unsigned long count);
  // Bytes written from buffer, at most count; 0 without buffer or count.
  virtual unsigned long Write(const void* buffer, unsigned long count);
  // Moves the position by offset from origin (ENGINE_SEEK_*); the new
  // position, or -1 when the move is refused.
  virtual long long Seek(long long offset, int origin);
  // The position, or -1 when it cannot be told.
  virtual long long Tell();
  // Moves to length and ends the file there. 1 or 0.
  virtual int SetLength(long long length);
  // The file's size in bytes, or -1 when it cannot be told.
  virtual long long Size();
  // Locks count bytes from offset against other handles. 1 or 0.
  virtual int Lock(long long offset, long long count);
  // Unlocks a range locked with Lock. 1 or 0.
  virtual int Unlock(long long offset, long long count);
  // An empty name; the object does not keep its path.
  virtual const char* Name();

  // The platform handle, for system calls the object does not wrap;
  // INVALID_HANDLE_VALUE when closed.
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A new EngineFile opened with path and flags, or null when it cannot be
// made or opened.
EngineFile* OpenEngineFile(const char* path, unsigned flags);

// Releases an EngineFile when it goes out of scope.
struct EngineFileRelease {
  void operator()(EngineFile* file) const { file->Release(); }
};
using EngineFilePtr = std::unique_ptr<EngineFile, EngineFileRelease>;

}  // namespace VRN
