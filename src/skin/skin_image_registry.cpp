/*
 * Loads atlas XML files with TinyXML into two maps keyed by strings compared as multibyte text.
 * surfaces_ owns each decoded PNG under its image path text, and images_ owns each named
 * rectangle, which points into one of those surfaces. LoadAtlas resolves the image path, reuses or
 * decodes the surface, then registers the root's child elements. FindImage and KnownSurface are
 * plain map lookups, and ClearAll empties images before the surfaces they point at.
 */
#include "skin/skin_image_registry.h"

#include <mbstring.h>

#include <cstdio>
#include <cstdlib>

#include <tinyxml.h>

namespace {

std::string TextAttribute(const TiXmlElement* element, const char* name) {
  const char* text = element->Attribute(name);
  return text != nullptr ? text : "";
}

// Length of the folder part of a path: up to and including its last '\',
// or its last '/' when it has no '\'; 0 without either. The search is by
// character, so a '\' trail byte of a double-byte character is no separator.
size_t FolderLength(const std::string& path) {
  const auto* text = reinterpret_cast<const unsigned char*>(path.c_str());
  const unsigned char* separator = _mbsrchr(text, '\\');
  if (separator == nullptr) separator = _mbsrchr(text, '/');
  return separator != nullptr ? separator - text + 1 : 0;
}

}  // namespace

int AtlasNumber(const TiXmlElement* element, const char* name) {
  const char* text = element->Attribute(name);
  int value = 0;
  if (text == nullptr || std::sscanf(text, "%d", &value) != 1) return 0;
  return value;
}

std::string AtlasImagePath(const TiXmlElement* root, const std::string& atlasPath) {
  std::string imageFile = TextAttribute(root, "Imagefile");
  const char* relative = root->Attribute("RelativePath");
  // A missing RelativePath, or one atoi reads as 0 ("0", "no"), keeps Imagefile as written;
  // otherwise atlas "Skins\GameList\TreeView.xml" with Imagefile "img\TreeView.png" gives
  // "Skins\GameList\TreeView.png".
  if (relative == nullptr || std::atoi(relative) == 0) return imageFile;
  return atlasPath.substr(0, FolderLength(atlasPath)) + imageFile.substr(FolderLength(imageFile));
}

bool SkinImageRegistry::MbsLess::operator()(const char* a, const char* b) const {
  return _mbscmp(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b)) < 0;
}

SkinImageRegistry& SkinImageRegistry::Instance() {
  static SkinImageRegistry instance;
  return instance;
}

SkinImageRegistry::~SkinImageRegistry() { ClearAll(); }

int SkinImageRegistry::LoadAtlas(const char* path) {
  if (path == nullptr) return 0;
  TiXmlDocument document;
  if (!document.LoadFile(path)) return 0;
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr) return 0;

  std::string atlasName = TextAttribute(root, "Name");
  std::string imagePath = AtlasImagePath(root, path);
  // Another atlas naming the same path text shares this surface; a differently spelt path to the
  // same file is decoded again.
  SkinSurface* surface = KnownSurface(imagePath);
  std::unique_ptr<SkinSurface> decoded;
  if (surface == nullptr) {
    decoded.reset(LoadPng(imagePath.c_str()));
    if (decoded == nullptr) return 0;
    surface = decoded.get();
  }
  // A refused atlas adds nothing, not even its decoded image.
  if (root->FirstChild() == nullptr) return 0;
  // The map takes over the same object, so surface stays valid for the rectangles made below.
  if (decoded != nullptr) surfaces_.emplace(imagePath, std::move(decoded));

  for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    // Names are qualified by the atlas's Name, so child "BgHover" of atlas "TreeView" becomes
    // "TreeView.BgHover". The check above counts any child node, so an atlas whose only children
    // are text or comments returns 1 and registers nothing.
    std::string name = atlasName + "." + TextAttribute(child, "Name");
    if (images_.find(name) != images_.end()) continue;  // the first definition wins
    auto image = std::make_unique<SkinImage>(name, AtlasNumber(child, "XPos"), AtlasNumber(child, "YPos"),
                                             AtlasNumber(child, "Width"), AtlasNumber(child, "Height"),
                                             surface);
    images_.emplace(std::move(name), std::move(image));
  }
  return 1;
}

const SkinImage* SkinImageRegistry::FindImage(const char* name) const {
  if (name == nullptr) return nullptr;
  auto found = images_.find(name);
  return found != images_.end() ? found->second.get() : nullptr;
}

void SkinImageRegistry::ClearAll() {
  // Images go first: each holds a raw pointer into a surface that the next line frees.
  images_.clear();
  surfaces_.clear();
}

SkinSurface* SkinImageRegistry::KnownSurface(const std::string& imagePath) const {
  auto found = surfaces_.find(imagePath);
  return found != surfaces_.end() ? found->second.get() : nullptr;
}
