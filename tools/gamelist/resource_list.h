// An engine resource list read for the verbs that build or check a skin:
// the document the resource manager reads, with the line of each element.
#pragma once

#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

// One element of a `resources` element that names a file, in the order the
// resource manager takes them: kind by kind, each kind in document order.
struct ListedElement {
  const rapidxml::xml_node<>* resources;  // the `resources` element it is in
  const rapidxml::xml_node<>* node;
  int type;  // VRN::RES_UNKNOWN ... VRN::RES_STREAM
  int line;
};

class ResourceListFile {
 public:
  ResourceListFile() = default;
  ResourceListFile(const ResourceListFile&) = delete;
  ResourceListFile& operator=(const ResourceListFile&) = delete;

  // Reads and parses the list at path (system code page). False with a
  // UTF-8 `error` naming the file: missing, unreadable or not XML.
  bool Read(const std::string& path, std::string* error);

  const rapidxml::xml_document<>& Document() const { return document_; }
  // The folder the list's files are read from.
  const std::string& Folder() const { return folder_; }
  // The 1-based line on which a node of the document starts.
  int LineOf(const rapidxml::xml_node<>* node) const;
  // The elements of every `resources` element of each kind, in the order
  // the resource manager reads them.
  std::vector<ListedElement> Elements() const;

 private:
  std::string text_;          // the file as read
  std::vector<char> buffer_;  // parsed in place
  rapidxml::xml_document<> document_;
  std::string folder_;
};
