/*
 * Carries PackArchive's work to minizip and adds a name index. Reading goes through one of two
 * sets of minizip input callbacks, chosen by the zlib_filefunc_def given to unzOpen2: one over a
 * caller's memory block, one over a disk file read through a 64 KiB buffer; both refuse writing.
 * Every lookup normalises the name, goes through FindPackEntry, which fills index_ as it walks,
 * then opens the entry; Exists, GetCrc, GetSize and Read close it again before returning. Writing
 * uses minizip's own file functions, and index_ then holds the names present, so AddData can
 * refuse duplicates.
 */
#include "engine/pack_archive.h"

#include <cstring>
#include <new>

#include <zlib.h>

#include "engine/file_lookup.h"

namespace VRN {
namespace {

// The archive comment of every pack this engine finishes.
const char kPackComment[] = "GameList engine pack.";

// unzOpen2 needs a path; OpenMemoryStream ignores it, so this name only labels the pack in Path().
const char kMemoryPath[] = "PackMemory";

// Deflate's memory level as zlib sets it by default.
constexpr int DEFAULT_MEM_LEVEL = 8;

// minizip's input functions over a MemoryStream: reading only, the block
// is read where it lies.
voidpf ZCALLBACK OpenMemoryStream(voidpf opaque, const char*, int mode) {
  // Only read mode is served; a null return makes unzOpen2 fail and return null.
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  static_cast<PackArchive::MemoryStream*>(opaque)->position = 0;
  return opaque;
}

uLong ZCALLBACK ReadMemoryStream(voidpf, voidpf stream, void* buf, uLong size) {
  auto* memory = static_cast<PackArchive::MemoryStream*>(stream);
  // Reads are cut at the end of the block: with size 100 and position 90, a request for 30 copies
  // 10 bytes and returns 10.
  const uLong left = memory->size - memory->position;
  if (size > left) size = left;
  std::memcpy(buf, memory->data + memory->position, size);
  memory->position += size;
  return size;
}

uLong ZCALLBACK RefuseWrite(voidpf, voidpf, const void*, uLong) { return 0; }

long ZCALLBACK TellMemoryStream(voidpf, voidpf stream) {
  return static_cast<long>(static_cast<PackArchive::MemoryStream*>(stream)->position);
}

long ZCALLBACK SeekMemoryStream(voidpf, voidpf stream, uLong offset, int origin) {
  auto* memory = static_cast<PackArchive::MemoryStream*>(stream);
  unsigned long long target = offset;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: break;
    case ZLIB_FILEFUNC_SEEK_CUR: target += memory->position; break;
    case ZLIB_FILEFUNC_SEEK_END: target += memory->size; break;
    default: return -1;
  }
  // Seeking past the end fails and leaves the position as it was: size 100, position 40, SEEK_CUR
  // by 70 gives 110 and returns -1.
  if (target > memory->size) return -1;
  memory->position = static_cast<unsigned long>(target);
  return 0;
}

// Nothing is released here: the block belongs to the caller and the MemoryStream to the
// PackArchive.
int ZCALLBACK CloseMemoryStream(voidpf, voidpf) { return 0; }

int ZCALLBACK NoStreamError(voidpf, voidpf) { return 0; }

// minizip's input functions over a file read through a buffer: small reads
// and seeks cost no system call while they stay within the buffer.
class BufferedFile {
 public:
  static constexpr DWORD BUFFER_BYTES = 64 * 1024;

  explicit BufferedFile(HANDLE file, unsigned long long size) : file_(file), size_(size) {}
  ~BufferedFile() { CloseHandle(file_); }
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  unsigned long Read(unsigned char* out, unsigned long count) {
    unsigned long done = 0;
    while (done < count && position_ < size_) {
      if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) {
        if (!Fill()) break;
      }
      // A read that crosses the end of the buffer is served in parts: with [0, 65536) buffered,
      // position 65530 and count 10, six bytes are copied, then Fill loads from 65536 and the loop
      // copies the other four.
      const unsigned long long available = bufferStart_ + bufferLength_ - position_;
      const unsigned long n = static_cast<unsigned long>(
          available < count - done ? available : count - done);
      std::memcpy(out + done, buffer_ + (position_ - bufferStart_), n);
      position_ += n;
      done += n;
    }
    return done;
  }

  // Seeks within the file, as the memory stream does: never past its end.
  bool Seek(long long offset, int origin) {
    long long target = offset;
    switch (origin) {
      case ZLIB_FILEFUNC_SEEK_SET: break;
      case ZLIB_FILEFUNC_SEEK_CUR: target += static_cast<long long>(position_); break;
      case ZLIB_FILEFUNC_SEEK_END: target += static_cast<long long>(size_); break;
      default: return false;
    }
    if (target < 0 || static_cast<unsigned long long>(target) > size_) return false;
    position_ = static_cast<unsigned long long>(target);
    return true;
  }

  unsigned long long Position() const { return position_; }

 private:
  bool Fill() {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(position_);
    DWORD read = 0;
    if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) ||
        !ReadFile(file_, buffer_, BUFFER_BYTES, &read, nullptr) || read == 0) {
      return false;
    }
    bufferStart_ = position_;
    bufferLength_ = read;
    return true;
  }

  HANDLE file_;
  unsigned long long size_;
  unsigned long long position_ = 0;
  unsigned long long bufferStart_ = 0;
  DWORD bufferLength_ = 0;
  unsigned char buffer_[BUFFER_BYTES];
};

voidpf ZCALLBACK OpenBufferedFile(voidpf, const char* path, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size;
  BufferedFile* stream = nullptr;
  // The size is taken once, and Seek and Read bound themselves by it; from here the stream owns
  // the handle and its destructor closes it.
  if (GetFileSizeEx(file, &size)) stream = new (std::nothrow) BufferedFile(file, size.QuadPart);
  // When no stream could be made, nothing else holds the handle, so it is closed here.
  if (stream == nullptr) CloseHandle(file);
  return stream;
}

uLong ZCALLBACK ReadBufferedFile(voidpf, voidpf stream, void* buf, uLong size) {
  return static_cast<BufferedFile*>(stream)->Read(static_cast<unsigned char*>(buf), size);
}

long ZCALLBACK TellBufferedFile(voidpf, voidpf stream) {
  return static_cast<long>(static_cast<BufferedFile*>(stream)->Position());
}

long ZCALLBACK SeekBufferedFile(voidpf, voidpf stream, uLong offset, int origin) {
  return static_cast<BufferedFile*>(stream)->Seek(offset, origin) ? 0 : -1;
}

int ZCALLBACK CloseBufferedFile(voidpf, voidpf stream) {
  delete static_cast<BufferedFile*>(stream);
  return 0;
}

// Paths and passwords are copied with strcpy into MAX_PATH arrays, so each must be shorter than
// MAX_PATH to leave room for the zero; a null password passes and is stored as empty text.
bool FitsTextBuffer(const char* text) { return text == nullptr || std::strlen(text) < MAX_PATH; }

zip_fileinfo LocalTimeEntryInfo() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  zip_fileinfo info{};
  info.tmz_date.tm_sec = now.wSecond;
  info.tmz_date.tm_min = now.wMinute;
  info.tmz_date.tm_hour = now.wHour;
  info.tmz_date.tm_mday = now.wDay;
  // SYSTEMTIME months run from 1 to 12 and tm_mon from 0 to 11; the year is passed as the full
  // year.
  info.tmz_date.tm_mon = now.wMonth - 1;
  info.tmz_date.tm_year = now.wYear;
  return info;
}

// The normalised name of reader's current entry; false when it cannot be read.
bool CurrentEntryName(unzFile reader, std::string& normalized) {
  char name[MAX_PATH] = "";  // the last byte stays zero: longer names are cut
  unz_file_info info;
  if (unzGetCurrentFileInfo(reader, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) !=
      UNZ_OK) {
    return false;
  }
  normalized = NormalizePackName(name);
  return true;
}

}  // namespace

std::string NormalizePackName(const char* name) {
  std::string result = name != nullptr ? name : "";
  for (size_t i = 0; i < result.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(result[i]);
    // Checking i + 1 keeps a lead byte in the last position from skipping past the end; such a
    // byte is then handled as a single character.
    if (IsDBCSLeadByte(c) && i + 1 < result.size()) {
      ++i;  // a trail byte may look like a letter or '\'; it is neither
    } else if (c == '/') {
      result[i] = '\\';
    } else if (c >= 'a' && c <= 'z') {
      result[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return result;
}

bool FindPackEntry(unzFile reader, PackIndex& index, const std::string& wanted) {
  const auto known = index.find(wanted);
  if (known != index.end()) {
    std::string name;
    if (unzSetOffset(reader, known->second) == UNZ_OK && CurrentEntryName(reader, name) &&
        name == wanted) {
      return true;
    }
    index.clear();  // the pack changed: every position noted may be wrong
  }
  // Every entry passed is noted, so later lookups of names earlier in the pack go straight to
  // them; emplace keeps the first position of a name that occurs twice.
  for (int found = unzGoToFirstFile(reader); found == UNZ_OK; found = unzGoToNextFile(reader)) {
    std::string name;
    // An entry whose name cannot be read ends the search as not found, and the index keeps what
    // was noted up to that point.
    if (!CurrentEntryName(reader, name)) return false;
    const bool match = name == wanted;
    index.emplace(std::move(name), unzGetOffset(reader));
    if (match) return true;
  }
  return false;
}

bool OpenPackEntry(unzFile reader, const char* password) {
  unz_file_info info;
  if (unzGetCurrentFileInfo(reader, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return false;
  }
  // Passing null for an entry that is not encrypted keeps minizip from expecting an encryption
  // header that is not there.
  const bool encrypted = (info.flag & 1) != 0;  // general purpose bit 0
  const bool withPassword = encrypted && password != nullptr && password[0] != '\0';
  return unzOpenCurrentFilePassword(reader, withPassword ? password : nullptr) == UNZ_OK;
}

PackArchive::~PackArchive() { Close(); }

void PackArchive::Release() { delete this; }

int PackArchive::OpenMemory(const void* data, unsigned long size, const char* password) {
  if (data == nullptr || size == 0 || !FitsTextBuffer(password)) return 0;
  Close();
  std::strcpy(path_, kMemoryPath);
  std::strcpy(password_, password != nullptr ? password : "");
  memory_.data = static_cast<const unsigned char*>(data);
  memory_.size = size;
  memory_.position = 0;
  // The fields are, in order, open, read, write, tell, seek, close, error and the opaque pointer;
  // &memory_ comes back as OpenMemoryStream's opaque argument and becomes the stream.
  zlib_filefunc_def functions = {OpenMemoryStream,  ReadMemoryStream,  RefuseWrite,
                                 TellMemoryStream,  SeekMemoryStream,  CloseMemoryStream,
                                 NoStreamError, &memory_};
  reader_ = unzOpen2(path_, &functions);
  return reader_ != nullptr;
}

int PackArchive::Open(const char* path, const char* password, int mode) {
  if (path == nullptr || path[0] == '\0' || !FitsTextBuffer(path) || !FitsTextBuffer(password)) {
    return 0;
  }
  Close();
  std::strcpy(path_, path);
  std::strcpy(password_, password != nullptr ? password : "");
  switch (mode) {
    case PACK_READ:
      reader_ = OpenPackFile(path_);
      return reader_ != nullptr;
    case PACK_CREATE:
      writer_ = zipOpen(path_, APPEND_STATUS_CREATE);
      return writer_ != nullptr;
    case PACK_ADD:
      // The present names join the index so that an added entry cannot hide one.
      if (!IndexEntries(path_)) return 0;
      writer_ = zipOpen(path_, APPEND_STATUS_ADDINZIP);
      if (writer_ == nullptr) index_.clear();
      return writer_ != nullptr;
    default:
      return 0;
  }
}

int PackArchive::ReservedSuccess() { return 1; }

int PackArchive::Close() {
  bool closed = true;
  if (writer_ != nullptr) {
    // Only here are the central directory and kPackComment written, so a pack being created is
    // complete only after Close or the destructor.
    closed = zipClose(writer_, kPackComment) == ZIP_OK;
    writer_ = nullptr;
  }
  if (reader_ != nullptr) {
    // unzClose is called first, so the reader is closed even when finishing the writer failed;
    // either failure makes the result 0.
    closed = unzClose(reader_) == UNZ_OK && closed;
    reader_ = nullptr;
  }
  index_.clear();
  memory_ = MemoryStream();
  return closed;
}

bool PackArchive::IndexEntries(const char* path) {
  unzFile reader = OpenPackFile(path);
  if (reader == nullptr) return false;
  for (int found = unzGoToFirstFile(reader); found == UNZ_OK; found = unzGoToNextFile(reader)) {
    char name[MAX_PATH] = "";
    unz_file_info info;
    if (unzGetCurrentFileInfo(reader, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      break;
    }
    // In adding mode the value is the entry's number in order, not a file position: the first name
    // gets 0 and the second 1, and a normalised name seen twice keeps its first number.
    index_.emplace(NormalizePackName(name), index_.size());
  }
  unzClose(reader);
  return true;
}

bool PackArchive::FindEntry(const std::string& wanted) {
  return reader_ != nullptr && !wanted.empty() && FindPackEntry(reader_, index_, wanted);
}

bool PackArchive::OpenEntry() { return OpenPackEntry(reader_, password_); }

int PackArchive::Exists(const char* name) {
  // Success requires opening the entry as Read would, so the open entry is closed again before
  // returning.
  if (!FindEntry(NormalizePackName(name)) || !OpenEntry()) return 0;
  unzCloseCurrentFile(reader_);
  return 1;
}

unsigned long PackArchive::GetCrc(const char* name) {
  if (!FindEntry(NormalizePackName(name)) || !OpenEntry()) return 0;
  unz_file_info info;
  const bool known = unzGetCurrentFileInfo(reader_, &info, nullptr, 0, nullptr, 0, nullptr, 0) ==
                     UNZ_OK;
  unzCloseCurrentFile(reader_);
  return known ? info.crc : 0;
}

unsigned long PackArchive::GetSize(const char* name) {
  if (!FindEntry(NormalizePackName(name)) || !OpenEntry()) return 0;
  unz_file_info info;
  const bool known = unzGetCurrentFileInfo(reader_, &info, nullptr, 0, nullptr, 0, nullptr, 0) ==
                     UNZ_OK;
  unzCloseCurrentFile(reader_);
  return known ? info.uncompressed_size : 0;
}

int PackArchive::ReservedZero() { return 0; }

unsigned long PackArchive::Read(const char* name, void* buffer, unsigned long count) {
  if (buffer == nullptr || !FindEntry(NormalizePackName(name)) || !OpenEntry()) return 0;
  unsigned long wanted = 0;
  unz_file_info info;
  if (unzGetCurrentFileInfo(reader_, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
    wanted = count < info.uncompressed_size ? count : info.uncompressed_size;
  }
  // A count of 0 or an empty entry skips the read; wanted stays 0 and 0 is returned, the same as a
  // failure.
  const int got = wanted > 0 ? unzReadCurrentFile(reader_, buffer, wanted) : 0;
  unzCloseCurrentFile(reader_);
  // A short read, such as 40 of 100 bytes, returns 0 rather than 40, so a caller never gets part
  // of an entry.
  return got >= 0 && static_cast<unsigned long>(got) == wanted ? wanted : 0;
}

int PackArchive::AddFile(const char* name, const char* sourcePath) {
  if (writer_ == nullptr) return 0;
  unsigned long size = 0;
  FileData bytes(ReadDiskFile(sourcePath, &size));
  return bytes != nullptr ? AddData(name, bytes.get(), size) : 0;
}

int PackArchive::AddData(const char* name, const void* data, unsigned long size) {
  if (writer_ == nullptr || name == nullptr || name[0] == '\0' || data == nullptr || size == 0) {
    return 0;
  }
  std::string key = NormalizePackName(name);
  // Names are compared in normalised form: with "Data/a.txt" present, "DATA\A.TXT" is refused,
  // though entries are stored under the name as given.
  if (index_.count(key) != 0) return 0;

  const zip_fileinfo info = LocalTimeEntryInfo();
  // The CRC of the plain data is passed in advance because the traditional encryption header is
  // built from it before any data is written.
  const uLong crc = crc32(0L, static_cast<const Bytef*>(data), size);
  // -MAX_WBITS produces raw deflate data without a zlib header, the form a zip entry holds.
  if (zipOpenNewFileInZip3(writer_, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                           Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEFAULT_MEM_LEVEL,
                           Z_DEFAULT_STRATEGY, password_[0] != '\0' ? password_ : nullptr,
                           crc) != ZIP_OK) {
    return 0;
  }
  bool written = zipWriteInFileInZip(writer_, data, size) == ZIP_OK;
  // zipCloseFileInZip runs even after a failed write; either failure keeps the name out of the
  // index.
  written = zipCloseFileInZip(writer_) == ZIP_OK && written;
  if (!written) return 0;
  index_.emplace(std::move(key), index_.size());
  return 1;
}

const char* PackArchive::ReservedText() { return ""; }

unzFile OpenPackFile(const char* path) {
  // Only the callbacks differ from OpenMemory's; opaque is null because OpenBufferedFile builds
  // each stream from the path.
  zlib_filefunc_def functions = {OpenBufferedFile,  ReadBufferedFile,  RefuseWrite,
                                 TellBufferedFile,  SeekBufferedFile,  CloseBufferedFile,
                                 NoStreamError, nullptr};
  return unzOpen2(path, &functions);
}

PackArchive* CreatePackArchive() { return new (std::nothrow) PackArchive; }

unsigned long UncompressBuffer(void* dest, unsigned long destSize, const void* src,
                               unsigned long srcSize) {
  if (dest == nullptr || src == nullptr) return 0;
  // written goes in as the capacity of dest and comes back as the number of bytes produced; data
  // that needs more than destSize makes uncompress fail, and 0 is returned.
  uLongf written = destSize;
  if (uncompress(static_cast<Bytef*>(dest), &written, static_cast<const Bytef*>(src), srcSize) !=
      Z_OK) {
    return 0;
  }
  return written;
}

}  // namespace VRN
