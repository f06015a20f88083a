#include "engine/file_lookup.h"

#include <minizip/unzip.h>
#include <windows.h>

#include <cstring>
#include <list>
#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/pack_archive.h"
#include "engine/paths.h"
#include "wincore/scoped_handle.h"

namespace VRN {
namespace {

// Bytes of a PackEntry's path and password, the terminating zero included.
constexpr size_t PACK_TEXT_SIZE = 256;

// Names compared in packs, the caller's and the entries', are cut to this.
constexpr size_t MAX_NAME_TEXT = PATH_BUFFER_SIZE - 1;

// Rooted or with a drive: such a name is never looked for in packs.
bool IsAbsoluteName(const char* name) {
  return IsPathSeparator(name[0]) || (name[0] != '\0' && name[1] == ':');
}

// ---- Buffers on the engine heap

// A buffer of size bytes; a non-null one also for size 0.
FileData AllocFileData(unsigned long size) {
  return FileData(HeapAlloc(GetProcessHeap(), 0, size));
}

// The whole open file in one read; null when it cannot be read whole. A
// file of 4 GiB or more is refused: its size does not fit the caller's count.
FileData ReadWholeFile(HANDLE file, unsigned long& size) {
  LARGE_INTEGER length;
  if (!GetFileSizeEx(file, &length) || length.QuadPart > 0xFFFFFFFF) return nullptr;
  const DWORD wanted = static_cast<DWORD>(length.QuadPart);
  FileData data = AllocFileData(wanted);
  DWORD read = 0;
  if (!data || !ReadFile(file, data.get(), wanted, &read, nullptr) || read != wanted) {
    return nullptr;
  }
  size = wanted;
  return data;
}

// ---- The pack list

struct ZipReaderClose {
  void operator()(void* reader) const { unzClose(reader); }
};
using ZipReader = std::unique_ptr<void, ZipReaderClose>;

struct PackEntry {
  // Resolved, upper-cased, '\' separators.
  char path[PACK_TEXT_SIZE] = "";
  // Empty means none.
  char password[PACK_TEXT_SIZE] = "";
  // The open reader, or null when the pack is opened on demand.
  ZipReader handle;
  // Filled as entries are scanned, so that a repeated lookup goes straight
  // to its entry.
  PackIndex index;
};

// In attach order; its size is the count.
std::list<PackEntry> g_packs;

// The form in which the list keeps a pack path: resolved against the
// working directory and upper-cased. False when it cannot be resolved.
bool PackKey(const char* packPath, std::string& key) {
  char resolved[PATH_BUFFER_SIZE];
  if (ResolveWorkPath(packPath, resolved, sizeof resolved) == nullptr) return false;
  key = NormalizePackName(resolved);
  return true;
}

PackEntry* FindPack(const std::string& key) {
  for (PackEntry& pack : g_packs) {
    if (key == pack.path) return &pack;
  }
  return nullptr;
}

// The reader's current entry, whole; null when it cannot be delivered. The
// CRC-32 is checked at closing, so a wrong password on a stored entry gives
// nothing rather than scrambled bytes.
FileData ReadCurrentEntry(unzFile reader, const char* password, unsigned long& size) {
  if (!OpenPackEntry(reader, password)) return nullptr;
  FileData data;
  unz_file_info info;
  if (unzGetCurrentFileInfo(reader, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
    data = AllocFileData(info.uncompressed_size);
  }
  if (data) {
    const int got = unzReadCurrentFile(reader, data.get(), info.uncompressed_size);
    if (got < 0 || static_cast<unsigned long>(got) != info.uncompressed_size) data.reset();
  }
  if (unzCloseCurrentFile(reader) != UNZ_OK) data.reset();
  if (data) size = info.uncompressed_size;
  return data;
}

// Whether the pack holds the entry called wanted. When it does, data
// receives the entry's bytes, or null after the failure has been logged.
bool SearchPack(PackEntry& pack, const std::string& wanted, FileData& data, unsigned long& size) {
  ZipReader opened;
  unzFile reader = pack.handle.get();
  if (reader == nullptr) {
    opened.reset(OpenPackFile(pack.path));
    reader = opened.get();
    if (reader == nullptr) return false;
  }
  if (!FindPackEntry(reader, pack.index, wanted)) return false;
  data = ReadCurrentEntry(reader, pack.password, size);
  if (!data) WriteLog(LOG_FILE, "Can't load '%s' from packs '%s'.", wanted.c_str(), pack.path);
  return true;
}

// ---- The one FindWorkFile search

class WorkFileSearch {
 public:
  WorkFileSearch() = default;
  ~WorkFileSearch() { End(); }
  WorkFileSearch(const WorkFileSearch&) = delete;
  WorkFileSearch& operator=(const WorkFileSearch&) = delete;

  const char* Start(const char* pattern) {
    End();
    char path[PATH_BUFFER_SIZE];
    if (ResolveWorkPath(pattern, path, sizeof path) == nullptr) return nullptr;
    handle_ = FindFirstFileA(path, &found_);
    return FirstFile(handle_ != INVALID_HANDLE_VALUE);
  }

  const char* Next() {
    if (handle_ == INVALID_HANDLE_VALUE) return nullptr;
    return FirstFile(FindNextFileA(handle_, &found_) != FALSE);
  }

 private:
  // The first file from the current match on, or null (and the search
  // closed) when none is left.
  const char* FirstFile(bool matched) {
    while (matched && (found_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      matched = FindNextFileA(handle_, &found_) != FALSE;
    }
    if (matched) return found_.cFileName;
    End();
    return nullptr;
  }

  void End() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA found_{};
};

WorkFileSearch g_search;

}  // namespace

char* ResolveWorkPath(const char* name, char* out, int outLen) {
  if (name == nullptr || out == nullptr || outLen <= 0) return nullptr;
  const char* workDir = GetWorkDir();
  std::string path;
  if (!IsAbsoluteName(name) && workDir[0] != '\0') {
    path = workDir;
    if (!IsPathSeparator(path.back())) path += '\\';
  }
  path += name;
  if (path.size() >= static_cast<size_t>(outLen)) return nullptr;
  for (char& c : path) {
    if (c == '/') c = '\\';  // never a trail byte of a double-byte character
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
  return out;
}

void* LoadFile(const char* name, unsigned long* outSize, int localOnly) {
  if (outSize != nullptr) *outSize = 0;
  if (name == nullptr || name[0] == '\0') return nullptr;

  char path[PATH_BUFFER_SIZE];
  wincore::ScopedHandle file(ResolveWorkPath(name, path, sizeof path) != nullptr
                        ? CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr)
                        : INVALID_HANDLE_VALUE);
  if (file.IsOpen()) {
    unsigned long size = 0;
    FileData data = ReadWholeFile(file.Get(), size);
    if (!data) {
      WriteLog(LOG_FILE, "Can't load '%s' from local disk.", name);
      return nullptr;
    }
    if (outSize != nullptr) *outSize = size;
    return data.release();
  }
  if (IsAbsoluteName(name)) {
    WriteLog(LOG_FILE, "Can't load '%s' from local disk.", name);
    return nullptr;
  }
  if (localOnly) {
    WriteLog(LOG_FILE, "Can't find '%s' from local disk.", name);
    return nullptr;
  }
  return LoadFromPacks(name, outSize, nullptr);
}

void* LoadFromPacks(const char* name, unsigned long* outSize, const char* packPath) {
  if (outSize != nullptr) *outSize = 0;
  if (name == nullptr || name[0] == '\0') return nullptr;

  const std::string wanted =
      NormalizePackName(std::string(name, strnlen(name, MAX_NAME_TEXT)).c_str());
  const bool limited = packPath != nullptr && packPath[0] != '\0';
  std::string only;
  // A path that cannot be resolved matches no attached pack; the message
  // shows it as given.
  if (limited && !PackKey(packPath, only)) only = NormalizePackName(packPath);

  for (PackEntry& pack : g_packs) {
    if (limited && only != pack.path) continue;
    FileData data;
    unsigned long size = 0;
    if (SearchPack(pack, wanted, data, size)) {
      if (data && outSize != nullptr) *outSize = size;
      return data.release();
    }
    if (limited) break;
  }

  if (limited) {
    WriteLog(LOG_FILE, "Can't find '%s' from packs '%s'.", wanted.c_str(), only.c_str());
  } else {
    WriteLog(LOG_FILE, "Can't find '%s' from all packs.", wanted.c_str());
  }
  return nullptr;
}

int AttachPack(const char* packPath, const char* password, int openOnDemand) {
  if (packPath == nullptr || packPath[0] == '\0') return 0;
  if (password == nullptr) password = "";
  std::string key;
  if (!PackKey(packPath, key) || key.size() >= PACK_TEXT_SIZE ||
      std::strlen(password) >= PACK_TEXT_SIZE || FindPack(key) != nullptr) {
    return 0;
  }
  ZipReader reader(OpenPackFile(key.c_str()));
  if (!reader) return 0;
  if (openOnDemand) reader.reset();

  g_packs.emplace_back();
  PackEntry& pack = g_packs.back();
  std::strcpy(pack.path, key.c_str());
  std::strcpy(pack.password, password);
  pack.handle = std::move(reader);
  return 1;
}

int DetachPack(const char* packPath, int remove) {
  if (packPath == nullptr || packPath[0] == '\0') return 0;
  std::string key;
  PackEntry* pack = PackKey(packPath, key) ? FindPack(key) : nullptr;
  if (pack == nullptr) return 0;
  pack->handle.reset();
  if (remove) {
    g_packs.remove_if([pack](const PackEntry& entry) { return &entry == pack; });
  }
  return 1;
}

int DetachAllPacks() {
  g_packs.clear();
  return 1;
}

void FreeFileData(void* buffer) {
  if (buffer != nullptr) HeapFree(GetProcessHeap(), 0, buffer);
}

void* ReadDiskFile(const char* path, unsigned long* outSize) {
  if (outSize != nullptr) *outSize = 0;
  if (path == nullptr) return nullptr;
  wincore::ScopedHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return nullptr;
  unsigned long size = 0;
  FileData data = ReadWholeFile(file.Get(), size);
  if (data && outSize != nullptr) *outSize = size;
  return data.release();
}

bool FileExists(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

const char* FindWorkFile(const char* pattern) {
  return pattern != nullptr ? g_search.Start(pattern) : g_search.Next();
}

}  // namespace VRN
