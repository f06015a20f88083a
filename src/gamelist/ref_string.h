// Text fields of the records the host reads are one pointer wide: the
// pointer addresses GBK bytes with a terminating zero, and a small header
// with the length and the reference count sits right before them. Copies
// share the bytes, so a host can read a field as a plain C string.
#pragma once

#include <cstddef>
#include <cstdint>

class RefString {
 public:
  // The empty text: one shared, never freed block.
  RefString() noexcept;
  // Copies the bytes up to the first zero; null gives the empty text.
  RefString(const char* text);
  // Copies `length` bytes.
  RefString(const char* text, size_t length);
  // Shares the other text's bytes.
  RefString(const RefString& other) noexcept;
  RefString& operator=(const RefString& other) noexcept;
  ~RefString();

  const char* c_str() const { return chars_; }
  int32_t length() const { return HeaderOf(chars_)->length; }
  bool empty() const { return length() == 0; }

 private:
  // Lies directly before the characters.
  struct Header {
    int32_t length;  // bytes, without the terminating zero
    int32_t refs;    // owners of the block; negative for the shared empty text
  };

  static Header* HeaderOf(const char* chars) {
    return reinterpret_cast<Header*>(const_cast<char*>(chars)) - 1;
  }
  // Header, characters and the terminating zero.
  static size_t BlockSize(size_t length) { return sizeof(Header) + length + 1; }
  void Release() noexcept;

  char* chars_;
};

static_assert(sizeof(RefString) == sizeof(void*), "a text field is one pointer wide");
