// The parser object behind the engine's XML readers (resource lists and
// animation scripts): rapidxml over a private, zero-terminated copy of the
// text, with an error text for the log when a document does not parse.
#pragma once

#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

namespace VRN {

class XmlParser {
 public:
  XmlParser() = default;
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  // Parses size bytes of text. False (with ErrorText) when it is not a
  // well-formed document or memory runs out.
  bool ParseMemory(const void* text, unsigned long size);
  // Reads the file at path from disk (no pack lookup) and parses it; a file
  // that cannot be read gives the error text "cannot open file <path>".
  bool ParseFile(const char* path);

  // The last document parsed; empty after a failure.
  const rapidxml::xml_document<>& Document() const { return document_; }
  // Why the last parse failed: rapidxml's description and the byte offset.
  const char* ErrorText() const { return error_.c_str(); }

 private:
  bool ParseText();

  std::vector<char> text_;
  rapidxml::xml_document<> document_;
  std::string error_;
};

// The value of a node's attribute, or null when the node lacks it.
const char* AttributeText(const rapidxml::xml_node<>* node, const char* name);

// The value of a node's attribute, or null when it is missing or empty.
const char* NonEmptyAttribute(const rapidxml::xml_node<>* node, const char* name);

}  // namespace VRN
