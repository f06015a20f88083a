#include "engine/xml_parser.h"

#include <windows.h>

#include <new>

#include "wincore/scoped_handle.h"

namespace VRN {
namespace {

// The whole file followed by a zero byte; false when it cannot be read.
bool ReadDiskFile(const char* path, std::vector<char>& text) {
  wincore::ScopedHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER length;
  if (!file.IsOpen() || !GetFileSizeEx(file.Get(), &length) ||
      length.QuadPart >= 0x7FFFFFFF) {
    return false;
  }
  const DWORD wanted = static_cast<DWORD>(length.QuadPart);
  text.assign(wanted + 1, '\0');
  DWORD read = 0;
  return ReadFile(file.Get(), text.data(), wanted, &read, nullptr) && read == wanted;
}

}  // namespace

bool XmlParser::ParseMemory(const void* text, unsigned long size) {
  document_.clear();
  if (text == nullptr) {
    error_ = "no text";
    return false;
  }
  try {
    const char* bytes = static_cast<const char*>(text);
    text_.assign(bytes, bytes + size);
    text_.push_back('\0');
  } catch (const std::bad_alloc&) {
    error_ = "out of memory";
    return false;
  }
  return ParseText();
}

bool XmlParser::ParseFile(const char* path) {
  document_.clear();
  bool read = false;
  try {
    read = path != nullptr && ReadDiskFile(path, text_);
  } catch (const std::bad_alloc&) {
  }
  if (!read) {
    error_ = std::string("cannot open file ") + (path != nullptr ? path : "");
    return false;
  }
  return ParseText();
}

bool XmlParser::ParseText() {
  error_.clear();
  try {
    document_.parse<rapidxml::parse_default>(text_.data());
    return true;
  } catch (const rapidxml::parse_error& error) {
    error_ = std::string(error.what()) + " at offset " +
             std::to_string(error.where<char>() - text_.data());
  } catch (const std::bad_alloc&) {
    error_ = "out of memory";
  }
  document_.clear();
  return false;
}

const char* AttributeText(const rapidxml::xml_node<>* node, const char* name) {
  const rapidxml::xml_attribute<>* attribute = node->first_attribute(name);
  return attribute != nullptr ? attribute->value() : nullptr;
}

const char* NonEmptyAttribute(const rapidxml::xml_node<>* node, const char* name) {
  const char* value = AttributeText(node, name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace VRN
