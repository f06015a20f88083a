// archive-build: a pack made from a resource list by the engine's resource
// manager, the way the panel makes its skin pack when it is missing.
#include <memory>
#include <string>
#include <vector>

#include "console.h"
#include "engine/resource_manager.h"
#include "engine/xml_parser.h"
#include "files.h"
#include "resource_list.h"
#include "text_encoding.h"
#include "verbs.h"

namespace {

// "LIST:LINE: FILE: no such file" for each file the list names that is not
// in the list's folder.
std::vector<std::string> MissingFiles(const std::string& list, const ResourceListFile& file) {
  std::vector<std::string> missing;
  for (const ListedElement& element : file.Elements()) {
    const char* name = VRN::NonEmptyAttribute(element.node, "filename");
    if (name == nullptr || FileExists(file.Folder() + name)) continue;
    missing.push_back(AnsiToUtf8(list) + ":" + std::to_string(element.line) + ": " + AnsiToUtf8(name) +
                      ": no such file");
  }
  return missing;
}

}  // namespace

int RunArchiveBuild(const Arguments& arguments) {
  const std::string& list = arguments.positionals[0];
  const std::string& pack = arguments.positionals[1];
  if (!FileExists(list)) return Fail(FileLabel(list) + "cannot open: no such file");
  // The manager would only log why the list does not read, and leave out
  // the files it cannot read; both are said here, and no pack is made.
  ResourceListFile file;
  std::string error;
  if (!file.Read(list, &error)) return Fail(error);
  const std::vector<std::string> missing = MissingFiles(list, file);
  for (const std::string& line : missing) Fail(line);
  if (!missing.empty()) return EXIT_FAILED;
  std::unique_ptr<VRN::ResourceManager> manager = VRN::ResourceManager::Create();
  if (manager == nullptr) return Fail("not enough memory");
  if (!manager->BuildPackFromList(pack.c_str(), arguments.Option("--password"), list.c_str())) {
    return Fail(FileLabel(pack) + "cannot write the pack");
  }
  return EXIT_CLEAN;
}
