// The engine's registry of named resources: raw data, textures, animations,
// sound effects and sound streams. Resources are declared in resource lists
// (XML, on disk or in memory), registered under qualified names (name
// space, dot, name) and loaded from their source files either all at once
// (LoadResourcesData) or on first use (GetResource). A list can also be
// turned into a password-protected pack holding the list and every file it
// names (BuildPackFromList).
//
//   <resources name="Default">
//     <packet filename="Skins\Extra.pak"/>
//     <texture filename="Frame.tga" resname="Frame"/>
//     <animation filename="Frame.ani" resname="TreeStyle"/>
//   </resources>
//
// The process has one manager (GetResourceManager). Each manager owns its
// records and their objects, and guards its operations with a critical
// section of its own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/animation_script.h"
#include "engine/critical_section.h"
#include "engine/handle_pool.h"
#include "engine/paths.h"
#include "engine/xml_parser.h"

namespace VRN {

// Resource types, and the list element that declares each.
constexpr int RES_UNKNOWN = 0;    // `resource`: the raw bytes of the file
constexpr int RES_TEXTURE = 1;    // `texture`: a texture (textures.h)
constexpr int RES_ANIMATION = 2;  // `animation`: an Animation
constexpr int RES_EFFECT = 3;     // `effect`: a sound sample
constexpr int RES_STREAM = 4;     // `stream`: a sound stream
constexpr int RES_TYPE_COUNT = 5;

// The list element of each type, in the order the types are read.
constexpr const char* RESOURCE_ELEMENT_NAMES[RES_TYPE_COUNT] = {"resource", "texture", "animation", "effect",
                                                                "stream"};

// The folder part of a list's path, up to and including its last '\', '/'
// or ':'; the files a list on disk names are read from there.
std::string DirectoryOf(const char* path);

// Slots of a manager's record pool; it holds at most one record fewer.
constexpr unsigned RESOURCE_POOL_SLOTS = 65536;

// The path of a record whose object was made from bytes in memory; such a
// record is never loaded again from a file.
constexpr const char* MEMORY_RESOURCE = "[MEMORYRESOURCE]";

// "unknown", "texture", "animation", "effect", "stream"; "invalid" for any
// other type.
const char* ResourceTypeName(int type);
// The same in Chinese: "用户", "纹理", "动画", "音效", "音频"; "未知".
const char* ResourceTypeNameCn(int type);

// One registered resource.
struct ResourceSource {
  // The source file, or MEMORY_RESOURCE.
  char path[PATH_BUFFER_SIZE] = "";
  // Null until loaded. RES_UNKNOWN: the file's bytes, size of them, in a
  // LoadFile buffer; RES_TEXTURE: the texture's handle (TextureHandleOf);
  // RES_ANIMATION: the Animation; RES_EFFECT, RES_STREAM: a sound object.
  void* object = nullptr;
  unsigned long size = 0;
  // The record's slot in its manager's pool.
  unsigned handle = 0;
};

// The texture handle that a RES_TEXTURE object stands for.
inline unsigned TextureHandleOf(const void* object) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(object));
}

class ResourceManager {
 public:
  // A manager with its record pool and parser, or null when either cannot
  // be made.
  static std::unique_ptr<ResourceManager> Create();
  // Releases every loaded object and destroys every record.
  ~ResourceManager();
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // Reads a resource list and registers what it declares. With size 0,
  // source is the path of the list on disk and file names are taken
  // relative to the list's directory; otherwise source is the list text,
  // size bytes long, and file names are taken as they are (looked for in the
  // working directory, then in the attached packs). password opens the packs
  // of `packet` elements, which are attached before anything is registered.
  // Without lazy, textures and animations wait for LoadResourcesData. An
  // illegal character in a name space or name stops the list (what was
  // registered stays); 1 or 0.
  int LoadResourceList(const void* source, unsigned long size, const char* password, int lazy);

  // Loads every waiting texture and animation, in name order, textures
  // first. When window is given and message is at least WM_USER + 1,
  // message is posted to it: wParam 0 at the start, 1 after an item
  // (lParam: the item's index in the high word, the total in the low word),
  // 2 at the end and 3 on failure; but after an item, a message already
  // waiting for window is dispatched instead of the progress message. One
  // item that cannot be loaded destroys every item still waiting; 1 or 0.
  // The waiting message is handled without the manager's lock: its handler
  // may use the manager, from any thread, or release the process's manager
  // (ReleaseResourceManager), which stops the load (3 is posted, the result
  // is 0) and destroys the manager when the load returns.
  int LoadResourcesData(HWND window = nullptr, UINT message = 0);

  // Writes a new pack at packPath, encrypted with password, holding the
  // list at listPath under its bare file name and every file the list
  // names, read from the list's directory. Files that cannot be read and
  // names already in the pack are skipped. Whether the pack was finished.
  int BuildPackFromList(const char* packPath, const char* password, const char* listPath);

  // The record called name (qualified with QualifyName; _GLOBAL when it has
  // no name space), its object loaded now when it was not yet; null when
  // the name is invalid, unknown or still waiting for LoadResourcesData, or
  // the object cannot be loaded.
  ResourceSource* GetResource(int type, const char* name);
  // The loaded object of GetResource, or null.
  void* GetResourceObject(int type, const char* name);
  // The animation called name, or null.
  Animation* GetAnimation(const char* name);

  // Registers source under the qualified name key: a texture or an
  // animation without lazy waits for LoadResourcesData, anything else is
  // registered at once. Refused (and source destroyed) for a name that
  // GetResource already finds, a name already waiting or registered, a type
  // outside 0-4 and a full pool.
  int AddResource(int type, const char* key, std::unique_ptr<ResourceSource> source, int lazy);

  // Whether key is registered with type, waiting or not.
  int HasResource(int type, const char* key);

 private:
  using Records = std::map<std::string, ResourceSource*>;

  // The last name looked up per type, and its record.
  struct Cache {
    std::string name;
    ResourceSource* record = nullptr;
  };

  enum class PreloadStep { kLoaded, kFinished, kFailed };

  friend void ReleaseResourceManager();

  ResourceManager() = default;

  bool ReadList(const rapidxml::xml_node<>* list, const std::string& baseDir, const char* password, int lazy);
  bool LoadObject(int type, const char* name, ResourceSource& record);
  void ReleaseObject(int type, ResourceSource& record);
  PreloadStep PreloadNext();
  bool ReleasePending();
  // Ends one LoadResourcesData; true when the manager was released during
  // it and no other one is still running, so the manager must go now.
  bool EndPreload();
  // Whether a release must wait for a running LoadResourcesData.
  bool DeferRelease();
  void DestroyWaiting();
  void DestroyRecord(int type, ResourceSource* record);

  CriticalSection lock_;
  HandlePool<ResourceSource> records_;
  std::unique_ptr<XmlParser> parser_;  // animation scripts
  Records registered_[RES_TYPE_COUNT];
  Records waitingTextures_;
  Records waitingAnimations_;
  Cache caches_[RES_TYPE_COUNT];
  // Running LoadResourcesData calls (nested when a handler starts one).
  int preloading_ = 0;
  bool releasePending_ = false;
};

// The process's manager, made on the first call. Null when it cannot be
// made, and for the rest of the process once ReleaseResourceManager ran.
ResourceManager* GetResourceManager();

// Destroys the process's manager with everything it holds; during its
// LoadResourcesData, when that returns.
void ReleaseResourceManager();

}  // namespace VRN
