/*
 * Loads XML text into a private buffer and parses it in place with rapidxml. ParseFile reads the
 * disk file and hands its bytes to ParseMemory, which copies them with a closing zero and calls
 * ParseText. Every path clears the previous document first, so a failure leaves Document empty and
 * ErrorText set.
 */
#include "engine/xml_parser.h"

#include <new>

#include "engine/file_lookup.h"

namespace VRN {

bool XmlParser::ParseMemory(const void* text, unsigned long size) {
  document_.clear();
  if (text == nullptr) {
    error_ = "no text";
    return false;
  }
  try {
    const char* bytes = static_cast<const char*>(text);
    text_.assign(bytes, bytes + size);
    // rapidxml's default parse works on a zero-terminated text in place, so the copy needs this
    // zero and must stay alive as long as the document.
    text_.push_back('\0');
  } catch (const std::bad_alloc&) {
    error_ = "out of memory";
    return false;
  }
  return ParseText();
}

bool XmlParser::ParseFile(const char* path) {
  document_.clear();
  unsigned long size = 0;
  FileData bytes(ReadDiskFile(path, &size));
  if (bytes == nullptr) {
    error_ = std::string("cannot open file ") + (path != nullptr ? path : "");
    return false;
  }
  return ParseMemory(bytes.get(), size);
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
  // Drops any nodes parsed before the error, so Document is empty after a failure.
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
