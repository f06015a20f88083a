// archive-build: a pack made from a resource list by the engine's resource
// manager, the way the panel makes its skin pack when it is missing.
#include <memory>
#include <string>

#include "console.h"
#include "engine/resource_manager.h"
#include "engine/xml_parser.h"
#include "files.h"
#include "text_encoding.h"
#include "verbs.h"

int RunArchiveBuild(const Arguments& arguments) {
  const std::string& list = arguments.positionals[0];
  const std::string& pack = arguments.positionals[1];
  if (!FileExists(list)) return Fail(FileLabel(list) + "cannot open: no such file");
  // The manager would only log why the list does not read; read it here
  // first to say so.
  VRN::XmlParser parser;
  if (!parser.ParseFile(list.c_str())) return Fail(FileLabel(list) + "not XML: " + parser.ErrorText());
  std::unique_ptr<VRN::ResourceManager> manager = VRN::ResourceManager::Create();
  if (manager == nullptr) return Fail("not enough memory");
  if (!manager->BuildPackFromList(pack.c_str(), arguments.Option("--password"), list.c_str())) {
    return Fail(FileLabel(pack) + "cannot write the pack");
  }
  return EXIT_CLEAN;
}
