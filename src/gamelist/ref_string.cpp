/*
 * Each non-empty text is one pool block: a header with length and count, then the bytes and a
 * zero, with chars_ pointing past the header. Copies raise the count; Release lowers it, frees the
 * block at zero, and points the text back at the static empty block.
 */
#include "gamelist/ref_string.h"

#include <cstring>
#include <new>

#include "gamelist/block_pool.h"

namespace {

// The empty text's block: header and the terminating zero, never freed.
struct EmptyBlock {
  int32_t length;
  int32_t refs;
  char zero;
};
// The negative count makes every copy and release skip the count, so this block never reaches
// PoolFree.
EmptyBlock g_empty = {0, -1, '\0'};

}  // namespace

RefString::RefString() noexcept : chars_(&g_empty.zero) {
  static_assert(offsetof(EmptyBlock, zero) == sizeof(Header), "the characters follow the header");
}

RefString::RefString(const char* text) : RefString(text, text != nullptr ? std::strlen(text) : 0) {}

RefString::RefString(const char* text, size_t length) : RefString() {
  // An empty text allocates nothing and keeps pointing at the shared empty block.
  if (length == 0) return;
  // The data model belongs to the UI thread, so the count needs no lock.
  auto* header = static_cast<Header*>(gamelist::PoolAllocate(BlockSize(length)));
  header->length = static_cast<int32_t>(length);
  header->refs = 1;
  chars_ = reinterpret_cast<char*>(header + 1);
  std::memcpy(chars_, text, length);
  chars_[length] = '\0';
}

RefString::RefString(const RefString& other) noexcept : chars_(other.chars_) {
  Header* header = HeaderOf(chars_);
  if (header->refs > 0) ++header->refs;
}

RefString& RefString::operator=(const RefString& other) noexcept {
  if (chars_ == other.chars_) return *this;
  Header* header = HeaderOf(other.chars_);
  if (header->refs > 0) ++header->refs;
  Release();
  chars_ = other.chars_;
  return *this;
}

RefString::~RefString() { Release(); }

void RefString::Release() noexcept {
  Header* header = HeaderOf(chars_);
  // The block is freed with the size it was allocated with: for "abc", 8 header bytes + 3 + 1 =
  // 12.
  if (header->refs > 0 && --header->refs == 0) gamelist::PoolFree(header, BlockSize(header->length));
  chars_ = &g_empty.zero;
}
