#include "skin/skin_pack.h"

#include <windows.h>

#include "engine/file_lookup.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/resource_manager.h"

namespace {

constexpr const char* kLooseList = "Skins\\GameList\\Index.xml";
constexpr const char* kPack = "Skins\\GameList.skin";
constexpr const char* kListInPack = "Index.xml";

// Set by the first complete load; never cleared while the module is loaded.
bool g_skinLoaded = false;

bool FileExists(const char* path) {
  const DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The resource list read from inside the attached pack.
bool LoadListFromPack(VRN::ResourceManager& resources) {
  unsigned long size = 0;
  void* list = VRN::LoadFile(kListInPack, &size);
  const bool loaded = list != nullptr && resources.LoadResourceList(list, size, SKIN_PACK_PASSWORD, 0);
  VRN::FreeFileData(list);
  if (!loaded) VRN::WriteLog(VRN::LOG_FILE, "Loading resources %s failure!", kPack);
  return loaded;
}

}  // namespace

bool LoadSkinResources() {
  // A name that does not fit a path buffer gives an empty path, which
  // names no file: the pack is then not built or attached and the list
  // not found.
  char listPath[VRN::PATH_BUFFER_SIZE] = "";
  VRN::MakeEnginePath(kLooseList, listPath, sizeof listPath);
  if (g_skinLoaded) return true;
  VRN::ResourceManager* resources = VRN::GetResourceManager();
  if (resources == nullptr) return false;

  char packPath[VRN::PATH_BUFFER_SIZE] = "";
  VRN::MakeEnginePath(kPack, packPath, sizeof packPath);
  if (packPath[0] != '\0' && listPath[0] != '\0' && !FileExists(packPath)) {
    resources->BuildPackFromList(packPath, SKIN_PACK_PASSWORD, listPath);
  }
  if (VRN::AttachPack(packPath, SKIN_PACK_PASSWORD, 0)) {
    if (!LoadListFromPack(*resources)) return false;
  } else if (listPath[0] == '\0' || !resources->LoadResourceList(listPath, 0, nullptr, 0)) {
    VRN::WriteLog(VRN::LOG_FILE, "Loading resources configuration %s failure!", listPath);
    return false;
  }
  if (!resources->LoadResourcesData()) {
    VRN::WriteLog(VRN::LOG_FILE, "Loading resources data failure!");
    return false;
  }
  VRN::DetachPack(packPath, 0);
  g_skinLoaded = true;
  return true;
}
