// theme-check: reads a theme folder's two atlases the way the panel does
// and reports, by file and line, what would leave the view blank.
#include <windows.h>

#include <tinyxml.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console.h"
#include "files.h"
#include "skin/skin_image_registry.h"
#include "skin/skin_surface.h"
#include "text_encoding.h"
#include "verbs.h"

namespace {

// The atlases the panel loads, relative to the theme folder.
const char* const kAtlases[] = {"GameList\\TreeView.xml", "GameRoom\\TipBackground.xml"};

// Every image name the view looks up.
const char* const kNeededImages[] = {
    "TreeView.BgHover",         "TreeView.BgSelect",       "TreeView.BgDarkGray",
    "TreeView.BgLightGray",     "TreeView.BgRoot",         "TreeView.BgBranch",
    "TreeView.ExpandIcon",      "TreeView.CollapseIcon",   "TreeView.IcoArrow",
    "TreeView.IcoBox",          "TreeView.ArrowUpNormal",  "TreeView.ArrowUpHover",
    "TreeView.ArrowUpDown",     "TreeView.ArrowDownNormal", "TreeView.ArrowDownHover",
    "TreeView.ArrowDownDown",   "TreeView.ThumbNormalT",   "TreeView.ThumbNormalC",
    "TreeView.ThumbNormalB",    "TreeView.ThumbHoverT",    "TreeView.ThumbHoverC",
    "TreeView.ThumbHoverB",     "TreeView.ThumbDownT",     "TreeView.ThumbDownC",
    "TreeView.ThumbDownB",      "TreeView.SpanT",          "TreeView.SpanC",
    "TreeView.SpanB",           "TipBackground.TopLeft",   "TipBackground.Top",
    "TipBackground.TopRight",   "TipBackground.Left",      "TipBackground.Center",
    "TipBackground.Right",      "TipBackground.BottomLeft", "TipBackground.Bottom",
    "TipBackground.BottomRight",
};

struct Finding {
  std::string file;  // UTF-8
  int line;
  std::string text;  // UTF-8
};

// Where a registered name came from.
struct Registered {
  // Kept so that a duplicate can point to the definition that stays.
  std::string file;
  int line;
};

// Checks the atlases in kAtlases order into one shared name map, so the first definition of a name
// wins even across the two files. Run then reports each needed name that no atlas registered. An
// atlas rejected early registers nothing, so its names are reported missing as well.
class ThemeChecker {
 public:
  std::vector<Finding> Run(const std::string& folder) {
    for (const char* atlas : kAtlases) CheckAtlas(folder + "\\" + atlas);
    for (const char* name : kNeededImages) {
      if (names_.count(name) != 0) continue;
      const std::string owner = std::string(name).substr(0, std::string(name).find('.'));
      const std::string file = AtlasFileOf(folder, owner);
      findings_.push_back({file, 1, "\"" + std::string(name) + "\" is missing: the view draws nothing there"});
    }
    return findings_;
  }

 private:
  // Matches "\Name.xml" within each atlas path. A name owned by neither atlas falls back to the
  // folder itself.
  static std::string AtlasFileOf(const std::string& folder, const std::string& atlasName) {
    for (const char* atlas : kAtlases) {
      if (std::string(atlas).find("\\" + atlasName + ".xml") != std::string::npos) {
        return AnsiToUtf8(folder + "\\" + atlas);
      }
    }
    return AnsiToUtf8(folder);
  }

  void Report(const std::string& file, int line, std::string text) {
    findings_.push_back({file, line, std::move(text)});
  }

  // Each gate runs in order: file, XML, root, image file, PNG decode, children. The first that
  // fails reports and returns before any name of the atlas is registered.
  void CheckAtlas(const std::string& path) {
    const std::string file = AnsiToUtf8(path);
    if (!FileExists(path)) {
      Report(file, 1, "no such file: the panel loads no image of it");
      return;
    }
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str())) {
      Report(file, document.ErrorRow() > 0 ? document.ErrorRow() : 1,
             std::string("not well-formed XML: ") + document.ErrorDesc() + ": the panel loads no image of it");
      return;
    }
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr) {
      Report(file, 1, "no root element: the panel loads no image of it");
      return;
    }
    const std::string imagePath = AtlasImagePath(root, path);
    const std::string image = AnsiToUtf8(imagePath);
    std::unique_ptr<SkinSurface> surface;
    if (!FileExists(imagePath)) {
      Report(file, root->Row(), "image \"" + image + "\": no such file: the panel loads no image of this atlas");
      return;
    }
    // The unique_ptr takes ownership of what LoadPng returns, and a null result means the decode
    // failed.
    surface.reset(LoadPng(imagePath.c_str()));
    if (surface == nullptr) {
      Report(file, root->Row(), "image \"" + image + "\" cannot be decoded: the panel takes 8-bit RGBA PNG "
                                "only; it loads no image of this atlas");
      return;
    }
    // FirstChild counts any node, including a comment. A root holding only a comment passes this
    // gate, yet the element loop below registers nothing.
    if (root->FirstChild() == nullptr) {
      Report(file, root->Row(), "the root has no children: the panel refuses the atlas");
      return;
    }
    // A missing atlas or image Name becomes an empty part, for example "TreeView." for an image
    // without a Name. Keys stay in GBK bytes for lookup and are converted only for the report.
    const char* atlasName = root->Attribute("Name");
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      const char* imageName = child->Attribute("Name");
      const std::string name = std::string(atlasName != nullptr ? atlasName : "") + "." +
                               (imageName != nullptr ? imageName : "");
      const std::string shown = GbkToUtf8(name);
      auto earlier = names_.find(name);
      // A repeat keeps the first definition and skips the repeat's rectangle check.
      if (earlier != names_.end()) {
        Report(file, child->Row(), "\"" + shown + "\" again: ignored, the one at " + earlier->second.file + ":" +
                                       std::to_string(earlier->second.line) + " stays");
        continue;
      }
      names_.emplace(name, Registered{file, child->Row()});
      CheckRectangle(file, *child, shown, *surface);
    }
  }

  void CheckRectangle(const std::string& file, const TiXmlElement& child, const std::string& name,
                      const SkinSurface& surface) {
    // The rectangle must have a non-negative origin and a positive size, and must fit in the
    // image. On a 64 x 32 image, x 48 with width 16 ends at 64 and passes, while width 17 is
    // reported.
    const long long x = AtlasNumber(&child, "XPos");
    const long long y = AtlasNumber(&child, "YPos");
    const long long width = AtlasNumber(&child, "Width");
    const long long height = AtlasNumber(&child, "Height");
    if (x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= surface.Width() &&
        y + height <= surface.Height()) {
      return;
    }
    Report(file, child.Row(),
           "\"" + name + "\": the rectangle " + std::to_string(x) + ", " + std::to_string(y) + ", " +
               std::to_string(width) + " x " + std::to_string(height) + " is not inside the " +
               std::to_string(surface.Width()) + " x " + std::to_string(surface.Height()) +
               " image: the view draws nothing there");
  }

  // Keyed by the full "Atlas.Image" name in GBK, shared by both atlases.
  std::map<std::string, Registered> names_;  // the first definition of each name
  std::vector<Finding> findings_;
};

}  // namespace

int RunThemeCheck(const Arguments& arguments) {
  const std::string& folder = arguments.positionals[0];
  // The ANSI attribute call matches the system-code-page path from the command line. A missing
  // path or a plain file both end the verb before any atlas is read.
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return Fail(FileLabel(folder) + "no such folder");
  }
  const std::vector<Finding> findings = ThemeChecker().Run(folder);
  std::string out;
  // Findings are printed in the order found, atlas by atlas and then missing names, with no sort.
  for (const Finding& finding : findings) {
    out += finding.file + ":" + std::to_string(finding.line) + ": " + finding.text + "\n";
  }
  WriteText(out);
  // Any finding gives EXIT_FINDINGS.
  return findings.empty() ? EXIT_CLEAN : EXIT_FINDINGS;
}
