// A small writer of compact JSON text; commas are placed by the writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The key of the next value inside an object.
  void Key(std::string_view key);
  // A string value from UTF-8 text.
  void String(std::string_view utf8);
  // A string value from GBK text.
  void GbkString(std::string_view gbk);
  void Integer(int64_t value);
  void Null();

  // The text written so far.
  const std::string& Text() const { return text_; }

 private:
  // Puts the comma before a value or key that is not the first of its
  // container.
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);

  std::string text_;
  std::vector<bool> empty_;  // per open container: nothing in it yet
  bool afterKey_ = false;
};
