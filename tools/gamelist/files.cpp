/*
 * Reads and writes whole files through the Windows file API with ANSI paths. Each failure becomes
 * one UTF-8 line that starts with the path label and ends with a short reason taken from the
 * system error code. A read is refused before any allocation when the file cannot fit in one
 * ReadFile call, and a write replaces any existing file.
 */
#include "files.h"

#include <windows.h>

#include <limits>
#include <new>

#include "engine/file_lookup.h"
#include "text_encoding.h"
#include "wincore/scoped_handle.h"

namespace {

// Maps the common codes to words; any other code, say 87, becomes "Windows error 87".
std::string Reason(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return "no such file";
    case ERROR_PATH_NOT_FOUND:
      return "no such folder";
    case ERROR_ACCESS_DENIED:
      return "access denied";
    case ERROR_SHARING_VIOLATION:
      return "in use by another program";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "disk full";
    default:
      return "Windows error " + std::to_string(code);
  }
}

}  // namespace

// The path is converted from the ANSI code page, so every message stays UTF-8.
std::string FileLabel(const std::string& path) { return AnsiToUtf8(path) + ": "; }

bool FileExists(const std::string& path) { return VRN::FileExists(path.c_str()); }

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) {
  // FILE_SHARE_READ lets others read meanwhile, but the open fails while another program holds the
  // file open for writing.
  wincore::ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) {
    *error = FileLabel(path) + "cannot open: " + Reason(GetLastError());
    return false;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) {
    *error = FileLabel(path) + "cannot read: " + Reason(GetLastError());
    return false;
  }
  // One ReadFile call takes at most 4294967295 bytes, so a 5 GB file is refused here before
  // anything is allocated.
  if (static_cast<unsigned long long>(size.QuadPart) > std::numeric_limits<DWORD>::max() ||
      static_cast<unsigned long long>(size.QuadPart) >= std::numeric_limits<size_t>::max()) {
    *error = FileLabel(path) + "too large";
    return false;
  }
  std::string contents;
  // A large size can make resize throw; catching it turns running out of memory into an error line
  // instead of ending the run.
  try {
    contents.resize(static_cast<size_t>(size.QuadPart));
  } catch (const std::bad_alloc&) {
    *error = FileLabel(path) + "not enough memory to read it";
    return false;
  }
  DWORD read = 0;
  // An empty file skips ReadFile and yields an empty string; a short read counts as a failure.
  if (!contents.empty() && (!ReadFile(file.Get(), &contents[0], static_cast<DWORD>(contents.size()),
                                      &read, nullptr) ||
                            read != contents.size())) {
    *error = FileLabel(path) + "cannot read: " + Reason(GetLastError());
    return false;
  }
  *bytes = std::move(contents);
  return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
  // Share mode 0 opens the file exclusively, and CREATE_ALWAYS creates it or empties an existing
  // one.
  wincore::ScopedHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) {
    *error = FileLabel(path) + "cannot create: " + Reason(GetLastError());
    return false;
  }
  DWORD written = 0;
  // Sizes above one WriteFile call are refused; empty bytes leave an empty file without calling
  // WriteFile.
  if (bytes.size() > std::numeric_limits<DWORD>::max() ||
      (!bytes.empty() && (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                     &written, nullptr) ||
                          written != bytes.size()))) {
    *error = FileLabel(path) + "cannot write: " + Reason(GetLastError());
    return false;
  }
  return true;
}
