/*
 * Checks RefString's memory layout and sharing. The characters sit right after two 32-bit ints:
 * the length, then a share count. Every empty text points at one shared block. Copies share one
 * block and raise the count. An explicit length copies that many bytes, including zeros.
 */
#include "gamelist/ref_string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// What a host sees before the characters: length, then the count.
int32_t HeaderLength(const RefString& text) {
  // Reads the int two slots, 8 bytes, before the first character, so it relies on the header
  // sitting directly in front of c_str().
  return reinterpret_cast<const int32_t*>(text.c_str())[-2];
}
int32_t HeaderCount(const RefString& text) {
  // This is the slot just before the characters. A single owner reads 1, and each live copy adds
  // one, as CopiesShareAndCount traces.
  return reinterpret_cast<const int32_t*>(text.c_str())[-1];
}

TEST(RefStringTest, EmptyTextsShareOneBlock) {
  const char* const sources[] = {nullptr, ""};
  RefString plain;
  for (const char* source : sources) {
    RefString text(source);
    EXPECT_EQ(plain.c_str(), text.c_str());
    EXPECT_STREQ("", text.c_str());
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(0, HeaderLength(text));
  }
  // A zero length with a non-empty source still yields the shared empty block rather than a copy
  // of the text.
  EXPECT_EQ(plain.c_str(), RefString("abc", 0).c_str());
}

TEST(RefStringTest, HeaderBeforeTheCharacters) {
  RefString text("普通树结点");
  EXPECT_EQ(10, text.length());
  EXPECT_EQ(10, HeaderLength(text));
  EXPECT_EQ(1, HeaderCount(text));
  EXPECT_EQ(0, std::memcmp("\xC6\xD5\xCD\xA8", text.c_str(), 4));  // GBK bytes of 普通
  EXPECT_EQ('\0', text.c_str()[10]);
}

TEST(RefStringTest, CopiesShareAndCount) {
  RefString first("game");
  {
    RefString second(first);
    EXPECT_EQ(first.c_str(), second.c_str());
    EXPECT_EQ(2, HeaderCount(first));
    RefString third;
    third = second;
    EXPECT_EQ(first.c_str(), third.c_str());
    EXPECT_EQ(3, HeaderCount(first));
    third = RefString("other");
    EXPECT_STREQ("other", third.c_str());
    EXPECT_EQ(2, HeaderCount(first));
  }
  EXPECT_EQ(1, HeaderCount(first));
  // Self-assignment must neither release the block nor change the count, so the count is still 1
  // afterwards.
  first = first;
  EXPECT_STREQ("game", first.c_str());
  EXPECT_EQ(1, HeaderCount(first));
}

TEST(RefStringTest, CopiesLengthBytesIncludingZeros) {
  RefString text("a\0b", 3);
  EXPECT_EQ(3, text.length());
  EXPECT_EQ(0, std::memcmp("a\0b", text.c_str(), 4));
}

}  // namespace
