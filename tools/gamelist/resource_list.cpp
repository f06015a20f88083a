/*
 * Loads an engine resource list with rapidxml. It keeps the file's text as read plus a
 * zero-terminated copy that the parser parses in place, so a node's name pointer sits in the copy
 * at its offset in the text and gives its line. Read must succeed before LineOf or Elements are
 * used. Elements walks each top-level resources element and, for each resource type in the
 * engine's order, that element's children of the type's element name.
 */
#include "resource_list.h"

#include <algorithm>

#include "engine/resource_manager.h"
#include "files.h"

namespace {

int LineAt(const std::string& text, size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n'));
}

}  // namespace

bool ResourceListFile::Read(const std::string& path, std::string* error) {
  if (!ReadWholeFile(path, &text_, error)) return false;
  folder_ = VRN::DirectoryOf(path.c_str());
  // A separate copy is needed because parsing writes zero bytes into its buffer, while text_ must
  // stay whole for LineAt.
  buffer_.assign(text_.begin(), text_.end());
  buffer_.push_back('\0');
  try {
    document_.parse<rapidxml::parse_default>(buffer_.data());
  } catch (const rapidxml::parse_error& failure) {
    *error = FileLabel(path) + "not XML: " + failure.what() + " on line " +
             std::to_string(LineAt(text_, static_cast<size_t>(failure.where<char>() - buffer_.data())));
    // Cleared so that after a failed read Elements finds nothing.
    document_.clear();
    return false;
  }
  return true;
}

int ResourceListFile::LineOf(const rapidxml::xml_node<>* node) const {
  // A name lies where it was in the text: the parser only ends it with a
  // zero byte.
  return LineAt(text_, static_cast<size_t>(node->name() - buffer_.data()));
}

std::vector<ListedElement> ResourceListFile::Elements() const {
  std::vector<ListedElement> elements;
  for (const rapidxml::xml_node<>* list = document_.first_node("resources"); list != nullptr;
       list = list->next_sibling("resources")) {
    // Elements come out grouped by list and then by type, not in document order.
    for (int type = 0; type < VRN::RES_TYPE_COUNT; ++type) {
      const char* kind = VRN::RESOURCE_ELEMENT_NAMES[type];
      for (const rapidxml::xml_node<>* node = list->first_node(kind); node != nullptr;
           node = node->next_sibling(kind)) {
        elements.push_back({list, node, type, LineOf(node)});
      }
    }
  }
  return elements;
}
