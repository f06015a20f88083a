// Named rectangles of the skin's PNG atlases ("TreeView.BgHover"). An atlas
// XML file names one PNG and the rectangles inside it; the registry decodes
// each PNG once and keeps every named rectangle until ClearAll.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "skin/skin_surface.h"

class TiXmlElement;

// An atlas's image path: `Imagefile` of its root as it stands (relative to
// the current directory), or, with a non-zero `RelativePath`, the file-name
// part of `Imagefile` in the atlas file's own folder.
std::string AtlasImagePath(const TiXmlElement* root, const std::string& atlasPath);

// A number of an atlas element, read with "%d": leading blanks, optional
// sign, digits, rest ignored; 0 when missing or not a number.
int AtlasNumber(const TiXmlElement* element, const char* name);

// One named rectangle of an atlas image; owned by the registry.
class SkinImage {
 public:
  SkinImage(std::string name, int x, int y, int width, int height, SkinSurface* surface)
      : name_(std::move(name)), x_(x), y_(y), width_(width), height_(height), surface_(surface) {}
  virtual ~SkinImage() = default;
  SkinImage(const SkinImage&) = delete;
  SkinImage& operator=(const SkinImage&) = delete;

  // Atlas name, a dot, image name.
  const std::string& Name() const { return name_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The decoded atlas image, shared by every image of the atlas; not owned.
  const SkinSurface* Surface() const { return surface_; }

 private:
  std::string name_;
  int x_;
  int y_;
  int width_;
  int height_;
  SkinSurface* surface_;
};

class SkinImageRegistry {
 public:
  // The one registry of the process, made on first use.
  static SkinImageRegistry& Instance();

  SkinImageRegistry() = default;
  virtual ~SkinImageRegistry();
  SkinImageRegistry(const SkinImageRegistry&) = delete;
  SkinImageRegistry& operator=(const SkinImageRegistry&) = delete;

  // Reads an atlas XML file, decodes its image (once per image path text)
  // and registers its named rectangles; a name already registered keeps its
  // first definition. Returns 1, or 0 when the file cannot be read or
  // parsed, has no root element or no child nodes, or its image cannot be
  // decoded (then no name of this atlas is registered).
  int LoadAtlas(const char* path);

  // The image of exactly that name, or null. Valid until ClearAll.
  const SkinImage* FindImage(const char* name) const;

  // Deletes every image and every surface.
  void ClearAll();

 private:
  // Exact, case-sensitive multibyte comparison under the process code page;
  // transparent so that lookups by char pointer allocate nothing.
  struct MbsLess {
    using is_transparent = void;
    bool operator()(const char* a, const char* b) const;
    bool operator()(const std::string& a, const std::string& b) const { return (*this)(a.c_str(), b.c_str()); }
    bool operator()(const std::string& a, const char* b) const { return (*this)(a.c_str(), b); }
    bool operator()(const char* a, const std::string& b) const { return (*this)(a, b.c_str()); }
  };

  // The surface decoded before for an image path, or null.
  SkinSurface* KnownSurface(const std::string& imagePath) const;

  std::map<std::string, std::unique_ptr<SkinSurface>, MbsLess> surfaces_;
  std::map<std::string, std::unique_ptr<SkinImage>, MbsLess> images_;
};
