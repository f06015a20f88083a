#include "gamelist/game_list_file.h"

#include <windows.h>

#include <tinyxml.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "wincore/scoped_handle.h"

namespace {

// Zero bytes after the text's terminator: the XML library steps over a
// whole UTF-8 sequence at once, even one cut short by the terminator, and
// must land on a zero byte whatever the text's last bytes are.
constexpr size_t TEXT_PADDING = 4;

constexpr size_t MAX_PATH_BYTES = 260;

// An inflated text, followed by TEXT_PADDING zero bytes.
struct Text {
  std::unique_ptr<char[]> bytes;
  size_t length = 0;
};

// Inflates a body into a buffer of the length the header claims. A claim
// the body cannot expand to is refused before anything is allocated, so a
// small hostile file cannot make the process ask for gigabytes.
bool InflateBody(uint32_t claimed, const unsigned char* body, size_t bodySize, Text* text) {
  if (bodySize > std::numeric_limits<uLong>::max()) return false;
  if (claimed > static_cast<uint64_t>(bodySize) * MAX_INFLATE_RATIO) return false;
  if (claimed > std::numeric_limits<size_t>::max() - TEXT_PADDING) return false;
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[claimed + TEXT_PADDING]);
  if (bytes == nullptr) return false;
  uLongf produced = claimed;
  if (uncompress(reinterpret_cast<Bytef*>(bytes.get()), &produced, body,
                 static_cast<uLong>(bodySize)) != Z_OK) {
    return false;
  }
  std::memset(bytes.get() + produced, 0, TEXT_PADDING);
  text->bytes = std::move(bytes);
  text->length = produced;
  return true;
}

bool Unpack(const unsigned char* packed, size_t size, Text* text) {
  if (size < PACKED_HEADER_SIZE) return false;
  return InflateBody(PackedTextLength(packed), packed + PACKED_HEADER_SIZE, size - PACKED_HEADER_SIZE,
                     text);
}

bool ReadExactly(HANDLE file, unsigned char* into, DWORD count) {
  DWORD read = 0;
  return ReadFile(file, into, count, &read, nullptr) && read == count;
}

// Reads and unpacks a packed file: the header first, then a body whose
// size fits in 32 bits, read whole.
bool ReadPackedText(const char* path, Text* text) {
  if (path == nullptr || std::strlen(path) >= MAX_PATH_BYTES) return false;
  wincore::ScopedHandle file(
      CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return false;
  LARGE_INTEGER fileSize;
  if (!GetFileSizeEx(file.Get(), &fileSize)) return false;
  unsigned char header[PACKED_HEADER_SIZE];
  if (!ReadExactly(file.Get(), header, PACKED_HEADER_SIZE)) return false;
  const uint64_t bodySize = static_cast<uint64_t>(fileSize.QuadPart) - PACKED_HEADER_SIZE;
  if (bodySize > std::numeric_limits<DWORD>::max() ||
      bodySize > std::numeric_limits<size_t>::max()) {
    return false;
  }
  std::unique_ptr<unsigned char[]> body(new (std::nothrow) unsigned char[bodySize]);
  if (body == nullptr) return false;
  if (!ReadExactly(file.Get(), body.get(), static_cast<DWORD>(bodySize))) return false;
  return InflateBody(PackedTextLength(header), body.get(), static_cast<size_t>(bodySize), text);
}

}  // namespace

uint32_t PackedTextLength(const unsigned char* header) {
  const unsigned char* field = header + PACKED_LENGTH_OFFSET;
  return static_cast<uint32_t>(field[0]) | static_cast<uint32_t>(field[1]) << 8 |
         static_cast<uint32_t>(field[2]) << 16 | static_cast<uint32_t>(field[3]) << 24;
}

bool PackGameList(std::string_view text, std::string* packed) {
  if (text.size() > std::numeric_limits<uint32_t>::max()) return false;
  // compressBound in 64 bits: uLong is 32 bits wide on Windows.
  const uint64_t bound =
      text.size() + (text.size() >> 12) + (text.size() >> 14) + (text.size() >> 25) + 13;
  if (bound > std::numeric_limits<uLong>::max()) return false;
  std::string bytes;
  try {
    bytes.assign(PACKED_HEADER_SIZE + static_cast<size_t>(bound), '\0');
  } catch (const std::bad_alloc&) {
    return false;
  }
  const uint32_t length = static_cast<uint32_t>(text.size());
  for (size_t i = 0; i < 4; ++i) {
    bytes[PACKED_LENGTH_OFFSET + i] = static_cast<char>(length >> (8 * i) & 0xFF);
  }
  uLongf bodySize = static_cast<uLongf>(bound);
  if (compress(reinterpret_cast<Bytef*>(&bytes[PACKED_HEADER_SIZE]), &bodySize,
               reinterpret_cast<const Bytef*>(text.data()),
               static_cast<uLong>(text.size())) != Z_OK) {
    return false;
  }
  bytes.resize(PACKED_HEADER_SIZE + bodySize);
  *packed = std::move(bytes);
  return true;
}

bool UnpackGameList(std::string_view packed, std::string* text) {
  Text unpacked;
  if (!Unpack(reinterpret_cast<const unsigned char*>(packed.data()), packed.size(), &unpacked)) {
    return false;
  }
  try {
    text->assign(unpacked.bytes.get(), unpacked.length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool ReadPackedFile(TiXmlDocument& document, const char* path) {
  Text text;
  if (!ReadPackedText(path, &text)) return false;
  document.Parse(text.bytes.get());
  return !document.Error();
}
