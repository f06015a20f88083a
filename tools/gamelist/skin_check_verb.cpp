// skin-check: reads an engine resource list the way the resource manager
// does and reports, by line, what the skin would lose.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console.h"
#include "engine/animation_script.h"
#include "engine/paths.h"
#include "engine/resource_manager.h"
#include "engine/resource_names.h"
#include "engine/textures.h"
#include "engine/xml_parser.h"
#include "files.h"
#include "resource_list.h"
#include "text_encoding.h"
#include "verbs.h"

namespace {

using Node = rapidxml::xml_node<>;

// One reported problem. Line is 1-based, and 1 stands for the whole file when there is no element
// to point at.
struct Finding {
  int line;
  std::string text;  // UTF-8
};

// Names in the list are GBK bytes, so they are converted before they reach the UTF-8 report.
std::string Quoted(const char* text) { return "\"" + GbkToUtf8(text) + "\""; }

// Type must be a valid index into RESOURCE_ELEMENT_NAMES, from 0 to RES_TYPE_COUNT - 1.
std::string ElementName(int type) { return std::string("<") + VRN::RESOURCE_ELEMENT_NAMES[type] + ">"; }

// An animation to check once every texture of the list is known.
struct PendingAnimation {
  // The path is the full one built in CheckFile, so the file can be reread after all the lists are
  // walked.
  int line;
  std::string key;
  std::string path;
};

// Walks each resources element in document order, registers every qualified name per type and
// checks each file as it goes. Animations wait in animations_ until the walk ends, so a frame may
// name a texture declared later in the list. findings_ collects everything in the order found, and
// RunSkinCheck sorts it afterwards.
class SkinChecker {
 public:
  // Keeps a reference only, so the list must outlive the checker.
  explicit SkinChecker(const ResourceListFile& list) : list_(list) {}

  // A false from CheckResources stops the walk, and later resources elements are neither checked
  // nor registered. Pending animations are still checked against the textures registered up to
  // that point.
  std::vector<Finding> Run() {
    const Node* first = list_.Document().first_node("resources");
    if (first == nullptr) {
      Report(1, "no <resources> element: the panel loads nothing from this list");
      return findings_;
    }
    for (const Node* resources = first; resources != nullptr; resources = resources->next_sibling("resources")) {
      if (!CheckResources(*resources)) break;
    }
    for (const PendingAnimation& animation : animations_) CheckAnimation(animation);
    return findings_;
  }

 private:
  void Report(int line, std::string text) { findings_.push_back({line, std::move(text)}); }

  // False when the panel stops reading the list here.
  bool CheckResources(const Node& resources) {
    // An absent or empty name puts the element's resources in the global name space.
    const char* space = VRN::NonEmptyAttribute(&resources, "name");
    if (space != nullptr && !VRN::IsNameText(space)) {
      Report(list_.LineOf(&resources), "name space " + Quoted(space) +
                                           " holds a character names may not: the panel stops reading the list here");
      return false;
    }
    const std::string nameSpace = space != nullptr ? space : VRN::GLOBAL_NAME_SPACE;
    // A packet is only checked for its filename. One without it is reported and otherwise left
    // alone.
    for (const Node* packet = resources.first_node("packet"); packet != nullptr;
         packet = packet->next_sibling("packet")) {
      if (VRN::NonEmptyAttribute(packet, "filename") == nullptr) {
        Report(list_.LineOf(packet), "<packet> without \"filename\": ignored");
      }
    }
    // Kinds are taken in type order, each through all its elements, which is the order the
    // elements come back from ResourceListFile::Elements.
    for (int type = 0; type < VRN::RES_TYPE_COUNT; ++type) {
      if (!CheckKind(resources, type, nameSpace)) return false;
    }
    return true;
  }

  // False when the panel stops reading the list here.
  bool CheckKind(const Node& resources, int type, const std::string& nameSpace) {
    const char* kind = VRN::RESOURCE_ELEMENT_NAMES[type];
    for (const Node* element = resources.first_node(kind); element != nullptr; element = element->next_sibling(kind)) {
      const int line = list_.LineOf(element);
      const char* file = VRN::NonEmptyAttribute(element, "filename");
      const char* name = VRN::NonEmptyAttribute(element, "resname");
      // A missing filename or resname ends this kind for this resources element but not the next
      // kind. For example, with three <texture> siblings where the first lacks resname, the report
      // adds "and the 2 <texture> elements after it".
      if (file == nullptr || name == nullptr) {
        int after = 0;
        for (const Node* next = element->next_sibling(kind); next != nullptr; next = next->next_sibling(kind)) ++after;
        Report(line, ElementName(type) + " without " + (file == nullptr ? "\"filename\"" : "\"resname\"") +
                         ": the panel skips it" +
                         (after > 0 ? " and the " + std::to_string(after) + " " + ElementName(type) +
                                          " elements after it in this <resources>"
                                    : ""));
        return true;
      }
      if (!VRN::IsNameText(name)) {
        Report(line, "name " + Quoted(name) + " holds a character names may not: the panel stops reading the list here");
        return false;
      }
      // With name space "ui" and resname "ok", the key is "ui.ok". Animation frames must name
      // textures by this qualified form.
      const std::string key = nameSpace + "." + name;
      // Keys are kept per type, so the same key may appear once as a texture and once as an
      // animation. A repeat keeps the first line, and its file is not checked.
      auto earlier = keys_[type].find(key);
      if (earlier != keys_[type].end()) {
        Report(line, std::string(VRN::ResourceTypeName(type)) + " " + Quoted(key.c_str()) +
                         " again: ignored, the one on line " + std::to_string(earlier->second) + " stays");
        continue;
      }
      // The key is registered before the file check, so an animation frame naming a texture whose
      // file is missing is not reported a second time.
      keys_[type].emplace(key, line);
      CheckFile(line, type, key, file);
    }
    return true;
  }

  void CheckFile(int line, int type, const std::string& key, const char* file) {
    const std::string path = list_.Folder() + file;
    // A path of PATH_BUFFER_SIZE bytes or more is reported, and the file is not opened.
    if (path.size() >= VRN::PATH_BUFFER_SIZE) {
      Report(line, Quoted(file) + ": the path is longer than the panel takes (259 bytes)");
      return;
    }
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(path, &bytes, &error)) {
      Report(line, Quoted(file) + ": no such file or unreadable");
      return;
    }
    // Only textures are decoded here. Other kinds pass once their bytes can be read.
    if (type == VRN::RES_TEXTURE && VRN::DecodeTexture(bytes.data(), static_cast<unsigned long>(bytes.size())) == nullptr) {
      Report(line, Quoted(file) + " cannot be decoded: a texture is PNG, JPEG, BMP (24 or 32 bits) or "
                                  "uncompressed true-colour TGA");
    }
    // Only animations whose file could be read reach the pending list.
    if (type == VRN::RES_ANIMATION) animations_.push_back({line, key, path});
  }

  // The file is read again. An unreadable file is skipped, since CheckFile already reported it.
  void CheckAnimation(const PendingAnimation& animation) {
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(animation.path, &bytes, &error)) return;
    // A file that starts with the packed signature is not parsed as a script, so its frames go
    // unchecked.
    if (bytes.compare(0, 4, reinterpret_cast<const char*>(VRN::PACKED_ANIMATION_SIGNATURE), 4) == 0) return;
    VRN::XmlParser parser;
    std::unique_ptr<VRN::Animation> script = VRN::LoadAnimationScript(
        &parser, animation.key.c_str(), bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (script == nullptr) {
      Report(animation.line, Quoted(animation.key.c_str()) + " is no animation script: an <animation> root with "
                                                             "<aniframe> elements");
      return;
    }
    // The frame number in a report is 1-based, and one report is made per frame that names an
    // undeclared texture.
    for (size_t i = 0; i < script->frames.size(); ++i) {
      const std::string& texture = script->frames[i].texture;
      // A frame with no texture name is passed over. Any other name must be a registered texture
      // key.
      if (texture.empty() || keys_[VRN::RES_TEXTURE].count(texture) != 0) continue;
      Report(animation.line, Quoted(animation.key.c_str()) + " frame " + std::to_string(i + 1) + " names texture " +
                                 Quoted(texture.c_str()) + ", which the list does not declare");
    }
  }

  const ResourceListFile& list_;
  // One map per resource type, from qualified name to the line of its first declaration.
  std::map<std::string, int> keys_[VRN::RES_TYPE_COUNT];  // qualified name to line, per type
  std::vector<PendingAnimation> animations_;
  std::vector<Finding> findings_;
};

}  // namespace

// positionals[0] is the list's path, which is read before any check runs.
int RunSkinCheck(const Arguments& arguments) {
  const std::string& path = arguments.positionals[0];
  ResourceListFile list;
  std::string error;
  if (!list.Read(path, &error)) return Fail(error);
  std::vector<Finding> findings = SkinChecker(list).Run();
  // The stable sort orders by line and keeps the found order within a line. This puts animation
  // reports, made last, back beside their declarations.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  std::string out;
  // The path arrives in the system code page and is converted so that every output line is UTF-8.
  const std::string label = AnsiToUtf8(path);
  for (const Finding& finding : findings) out += label + ":" + std::to_string(finding.line) + ": " + finding.text + "\n";
  WriteText(out);
  // Any finding gives EXIT_FINDINGS, even when the list itself was read without error.
  return findings.empty() ? EXIT_CLEAN : EXIT_FINDINGS;
}
