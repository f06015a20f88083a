/*
 * Sends the tool's output to standard output or standard error. On a console, UTF-8 text is
 * converted to UTF-16 and written with WriteConsoleW in chunks of at most 16384 characters.
 * Otherwise, and always for raw bytes, the stream is flushed, switched to binary mode and written
 * unchanged. Fail builds the one-line error and returns status 2.
 */
#include "console.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>

#include "text_encoding.h"

namespace {

// Writes to a console through WriteConsoleW; false when the stream is not
// a console.
bool WriteConsole(FILE* stream, std::string_view utf8) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  // GetConsoleMode fails on a redirected file or pipe, so such output takes the byte path.
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
  const std::wstring wide = Utf8ToWide(utf8);
  size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 16384));
    if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0) break;
    done += written;
  }
  return true;
}

void WriteRaw(FILE* stream, std::string_view bytes) {
  // Flushing first keeps text already buffered from being written in the new mode.
  std::fflush(stream);
  // In binary mode '\n' is written as is and not turned into "\r\n".
  _setmode(_fileno(stream), _O_BINARY);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

}  // namespace

void WriteText(std::string_view utf8) {
  if (!WriteConsole(stdout, utf8)) WriteRaw(stdout, utf8);
}

void WriteBytes(std::string_view bytes) { WriteRaw(stdout, bytes); }

void WriteErrorText(std::string_view utf8) {
  if (!WriteConsole(stderr, utf8)) WriteRaw(stderr, utf8);
}

int Fail(std::string_view utf8Message) {
  std::string line = "gamelist: ";
  line += utf8Message;
  line += '\n';
  WriteErrorText(line);
  return EXIT_FAILED;
}
