/*
 * Keeps one manager's named resources. Lists read from XML become records in a handle pool,
 * indexed by qualified name in one map per type, or in two waiting maps for textures and
 * animations that are loaded later. Objects are made from the records' files on first lookup
 * (GetResource) or all at once (LoadResourcesData), which moves each loaded record from its
 * waiting map to its type's map. Public methods take the manager's lock, but LoadResourcesData
 * drops it between items so that a dispatched message may release the manager; the manager is then
 * deleted when the load ends. A list can also be written into a pack together with every file it
 * names.
 */
#include "engine/resource_manager.h"

#include <cstring>
#include <new>

#include "engine/file_lookup.h"
#include "engine/log.h"
#include "engine/pack_archive.h"
#include "engine/resource_names.h"
#include "engine/sound_resources.h"
#include "engine/textures.h"

namespace VRN {
namespace {

using Node = rapidxml::xml_node<>;

constexpr const char* INVALID_ENTRY = "加载资源信息时遇到无效文件名或无效资源名!";
constexpr const char* NAME_REMARK = "Remark: Each identifier is a nonempty sequence of letters.";

bool ValidType(int type) { return type >= 0 && type < RES_TYPE_COUNT; }

bool IsMemoryResource(const ResourceSource& record) { return std::strcmp(record.path, MEMORY_RESOURCE) == 0; }

void MarkMemoryResource(ResourceSource& record) {
  std::strcpy(record.path, MEMORY_RESOURCE);
}

// Only the leading bytes are compared, and data shorter than the signature is never taken as
// packed.
bool IsPackedAnimation(const void* bytes, unsigned long size) {
  return size >= sizeof PACKED_ANIMATION_SIGNATURE &&
         std::memcmp(bytes, PACKED_ANIMATION_SIGNATURE, sizeof PACKED_ANIMATION_SIGNATURE) == 0;
}

// A record for the file at path; null when the path does not fit the
// record (a cut path could name another file) or memory runs out.
std::unique_ptr<ResourceSource> NewRecord(const std::string& path) {
  // Refused at PATH_BUFFER_SIZE characters, not only beyond it: the path also needs room for its
  // NUL, so 259 characters is the longest that fits.
  if (path.size() >= PATH_BUFFER_SIZE) return nullptr;
  std::unique_ptr<ResourceSource> record(new (std::nothrow) ResourceSource);
  if (record != nullptr) std::strcpy(record->path, path.c_str());
  return record;
}

// g_managerReleased keeps GetResourceManager from making a new manager after
// ReleaseResourceManager, even though g_manager is null again.
ResourceManager* g_manager = nullptr;
bool g_managerReleased = false;

}  // namespace

// Keeps everything up to the last separator or drive colon: "Data\Skins/a.xml" gives
// "Data\Skins/", "C:a.xml" gives "C:", and a bare "a.xml" gives an empty string, so its files are
// taken as they are.
std::string DirectoryOf(const char* path) {
  const char* end = nullptr;
  for (const char* c = path; *c != '\0'; ++c) {
    if (IsPathSeparator(*c) || *c == ':') end = c + 1;
  }
  return end != nullptr ? std::string(path, end) : std::string();
}

// Both tables are indexed by the RES_ constants, so their order must follow those values.
const char* ResourceTypeName(int type) {
  static constexpr const char* kNames[RES_TYPE_COUNT] = {"unknown", "texture", "animation", "effect", "stream"};
  return ValidType(type) ? kNames[type] : "invalid";
}

const char* ResourceTypeNameCn(int type) {
  static constexpr const char* kNames[RES_TYPE_COUNT] = {"用户", "纹理", "动画", "音效", "音频"};
  return ValidType(type) ? kNames[type] : "未知";
}

// When a step fails, the unique_ptr frees the partly built manager; the record pool must exist
// before any record is added.
std::unique_ptr<ResourceManager> ResourceManager::Create() {
  std::unique_ptr<ResourceManager> manager(new (std::nothrow) ResourceManager);
  if (manager == nullptr || !manager->records_.Create(RESOURCE_POOL_SLOTS)) return nullptr;
  manager->parser_.reset(new (std::nothrow) XmlParser);
  if (manager->parser_ == nullptr) return nullptr;
  return manager;
}

// Objects of registered and waiting records are released here; the records themselves belong to
// records_.
ResourceManager::~ResourceManager() {
  for (int type = 0; type < RES_TYPE_COUNT; ++type) {
    for (auto& item : registered_[type]) ReleaseObject(type, *item.second);
  }
  for (auto& item : waitingTextures_) ReleaseObject(RES_TEXTURE, *item.second);
  for (auto& item : waitingAnimations_) ReleaseObject(RES_ANIMATION, *item.second);
}

// ---- Resource lists

int ResourceManager::LoadResourceList(const void* source, unsigned long size, const char* password, int lazy) {
  ScopedLock lock(lock_);
  // A size of zero means source is a path; the label "MEMORY" is used only in log lines.
  const bool inMemory = size != 0;
  const char* path = inMemory ? "MEMORY" : static_cast<const char*>(source);
  std::unique_ptr<XmlParser> parser(new (std::nothrow) XmlParser);
  if (parser == nullptr) {
    WriteLog(LOG_FILE, "Can't create xml parser! '%s'", path);
    return 0;
  }
  if (!(inMemory ? parser->ParseMemory(source, size) : parser->ParseFile(path))) {
    WriteLog(LOG_FILE, "Can't load resource list! #%s.", parser->ErrorText());
    if (inMemory) {
      WriteLog(LOG_FILE, "FILENAME: MEMORY");
    } else {
      WriteLog(LOG_FILE, "FILENAME: %s", path);
    }
    return 0;
  }
  // A list from memory has no directory, so its file names stay as they are.
  const std::string baseDir = inMemory ? std::string() : DirectoryOf(path);
  const Node* list = parser->Document().first_node("resources");
  if (list == nullptr) {
    WriteLog(LOG_FILE, "XML Loading document parser failure![resources note error]");
    return 0;
  }
  // Every top-level resources element is read in turn. The first one that fails ends the call with
  // 0, and what earlier ones registered stays.
  for (; list != nullptr; list = list->next_sibling("resources")) {
    if (!ReadList(list, baseDir, password, lazy)) return 0;
  }
  return 1;
}

// One `resources` element: its packs first, then its resources kind by
// kind. False when the list must stop.
bool ResourceManager::ReadList(const Node* list, const std::string& baseDir, const char* password, int lazy) {
  // A list without a name attribute uses the global name space.
  const char* nameSpace = NonEmptyAttribute(list, "name");
  if (nameSpace == nullptr) nameSpace = GLOBAL_NAME_SPACE;
  if (!IsNameText(nameSpace)) {
    WriteLog(LOG_FILE, "Resources in the name contains illegal characters! Resource Name Space = \"%s\"", nameSpace);
    WriteLog(LOG_FILE, "%s", NAME_REMARK);
    return false;
  }

  for (const Node* packet = list->first_node("packet"); packet != nullptr; packet = packet->next_sibling("packet")) {
    const char* file = NonEmptyAttribute(packet, "filename");
    if (file == nullptr) {
      WriteLog(LOG_FILE, "%s", INVALID_ENTRY);
    } else if (!AttachPack(MakeEnginePath(file), password, 0)) {
      WriteLog(LOG_FILE, "Can't attach pack from '%s'!", file);
    }
  }

  // Kinds are read in the order of RESOURCE_ELEMENT_NAMES, so all raw resources of a list come
  // before its textures.
  for (int type = 0; type < RES_TYPE_COUNT; ++type) {
    for (const Node* element = list->first_node(RESOURCE_ELEMENT_NAMES[type]); element != nullptr;
         element = element->next_sibling(RESOURCE_ELEMENT_NAMES[type])) {
      const char* file = NonEmptyAttribute(element, "filename");
      const char* resname = NonEmptyAttribute(element, "resname");
      if (file == nullptr || resname == nullptr) {
        WriteLog(LOG_FILE, "%s", INVALID_ENTRY);
        // Leaves the rest of this kind; the list goes on with the next kind.
        break;
      }
      if (!IsNameText(resname)) {
        WriteLog(LOG_FILE, "Resources in the name contains illegal characters! Resname = \"%s\", Filename = \"%s\"",
                 resname, file);
        WriteLog(LOG_FILE, "%s", NAME_REMARK);
        return false;
      }
      // A name "Frame" in the list "Default" becomes the key "Default.Frame".
      const std::string key = std::string(nameSpace) + "." + resname;
      // HasResource also sees waiting records, so a name declared twice without lazy is caught
      // here, before it reaches AddResource.
      if (HasResource(type, key.c_str())) {
        WriteLog(LOG_FILE, "资源管理器中存在相同名称的%s类型资源! Resname = \"%s\", Filename = \"%s\"",
                 ResourceTypeName(type), key.c_str(), file);
        continue;
      }
      const std::string path = baseDir + file;
      // Unlike a duplicate, which is skipped, a record that cannot be made stops the whole list.
      std::unique_ptr<ResourceSource> record = NewRecord(path);
      if (record == nullptr) {
        WriteLog(LOG_FILE, "资源管理器构建源信息失败! Resname = \"%s\", Filename = \"%s\"", key.c_str(), path.c_str());
        return false;
      }
      AddResource(type, key.c_str(), std::move(record), lazy);
    }
  }
  return true;
}

// ---- Registering and looking up

int ResourceManager::AddResource(int type, const char* key, std::unique_ptr<ResourceSource> source, int lazy) {
  ScopedLock lock(lock_);
  if (source == nullptr || key == nullptr) return 0;
  if (GetResource(type, key) != nullptr) {
    WriteLog(LOG_FILE, "添加资源错误, 资源管理器中已存在名称为 %s 的%s资源!", key, ResourceTypeNameCn(type));
    return 0;
  }
  Records* records;
  // Without lazy, textures and animations go to the waiting maps; every other type, and any type
  // added with lazy, goes straight to its registered map.
  if (!lazy && type == RES_TEXTURE) {
    records = &waitingTextures_;
  } else if (!lazy && type == RES_ANIMATION) {
    records = &waitingAnimations_;
  } else if (ValidType(type)) {
    records = &registered_[type];
  } else {
    WriteLog(LOG_FILE, "Resource type error! -> {%s}{%s}", key, source->path);
    return 0;
  }
  // Catches a name already in the chosen map, in particular a waiting one, which GetResource does
  // not see.
  if (records->count(key) != 0) return 0;
  ResourceSource* record = source.get();
  // The pool takes ownership, and a handle of 0 is taken as failure; the map stores the raw
  // pointer that was kept beforehand.
  const unsigned handle = records_.Add(std::move(source));
  if (handle == 0) return 0;
  record->handle = handle;
  records->emplace(key, record);
  return 1;
}

int ResourceManager::HasResource(int type, const char* key) {
  ScopedLock lock(lock_);
  if (!ValidType(type) || key == nullptr) return 0;
  if (registered_[type].count(key) != 0) return 1;
  if (type == RES_TEXTURE) return waitingTextures_.count(key) != 0;
  if (type == RES_ANIMATION) return waitingAnimations_.count(key) != 0;
  return 0;
}

ResourceSource* ResourceManager::GetResource(int type, const char* name) {
  ScopedLock lock(lock_);
  char key[PATH_BUFFER_SIZE];
  // A name without a dot gets the global name space, so "Frame" and the global name space plus
  // ".Frame" find the same record.
  if (!ValidType(type) || !QualifyName(key, name)) return nullptr;
  Cache& cache = caches_[type];
  // Compared exactly, as the maps compare: what a lookup finds must not
  // depend on the lookup before it.
  if (cache.record != nullptr && cache.name == key) return cache.record;
  const auto found = registered_[type].find(key);
  if (found == registered_[type].end()) return nullptr;
  ResourceSource* record = found->second;
  // Loading happens on first lookup. A failed load leaves the record registered, so the next
  // lookup tries again, and the cache is set only after a success.
  if (record->object == nullptr && !LoadObject(type, key, *record)) return nullptr;
  cache.name = key;
  cache.record = record;
  return record;
}

void* ResourceManager::GetResourceObject(int type, const char* name) {
  ResourceSource* record = GetResource(type, name);
  return record != nullptr ? record->object : nullptr;
}

Animation* ResourceManager::GetAnimation(const char* name) {
  return static_cast<Animation*>(GetResourceObject(RES_ANIMATION, name));
}

// ---- Objects

// Makes the record's object from its source file. A record made from
// memory is never read again from a file.
bool ResourceManager::LoadObject(int type, const char* name, ResourceSource& record) {
  // A memory record cannot be rebuilt: it counts as loaded only while its object is still there.
  if (IsMemoryResource(record)) return record.object != nullptr;
  unsigned long size = 0;
  switch (type) {
    case RES_UNKNOWN:
      record.object = LoadFile(record.path, &size);
      record.size = size;
      // Only non-empty data is marked, so a record for an empty file keeps its path.
      if (record.object != nullptr && size != 0) MarkMemoryResource(record);
      break;
    case RES_TEXTURE: {
      FileData bytes(LoadFile(record.path, &size));
      const unsigned handle = bytes != nullptr ? CreateTexture(bytes.get(), size) : 0;
      // The texture handle is stored in the pointer itself; a handle of 0 leaves the object null,
      // which counts as failure.
      record.object = reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
      break;
    }
    case RES_ANIMATION: {
      FileData bytes(LoadFile(record.path, &size));
      if (bytes == nullptr || size == 0) {
        WriteLog(LOG_FILE, "加载动画 %s 时动画数据异常!", name);
        break;
      }
      // Marked before the animation is built, so if building gives no object, later calls return
      // false instead of reading the file again.
      MarkMemoryResource(record);
      // The packed form is recognised but not built: this engine reads
      // animation scripts only.
      if (IsPackedAnimation(bytes.get(), size)) {
        WriteLog(LOG_FILE, "加载动画 %s 时动画数据异常!", name);
        break;
      }
      // Every animation this manager loads is parsed with the shared parser_. From here on the
      // record owns the Animation, and ReleaseObject deletes it.
      record.object = LoadAnimationScript(parser_.get(), name, bytes.get(), size).release();
      break;
    }
    case RES_EFFECT:
      record.object = LoadSoundSample(record.path);
      break;
    case RES_STREAM:
      record.object = LoadSoundStream(record.path);
      break;
  }
  return record.object != nullptr;
}

// Each case undoes the matching case of LoadObject; clearing object afterwards means a second call
// frees nothing.
void ResourceManager::ReleaseObject(int type, ResourceSource& record) {
  if (record.object == nullptr) return;
  switch (type) {
    case RES_UNKNOWN:
      FreeFileData(record.object);
      break;
    case RES_TEXTURE:
      ReleaseTexture(TextureHandleOf(record.object));
      break;
    case RES_ANIMATION:
      delete static_cast<Animation*>(record.object);
      break;
    case RES_EFFECT:
    case RES_STREAM:
      ReleaseSoundObject(record.object);
      break;
  }
  record.object = nullptr;
}

void ResourceManager::DestroyRecord(int type, ResourceSource* record) {
  // The object is released while the record still exists; after that, the pool drops the record
  // under its handle.
  ReleaseObject(type, *record);
  records_.Remove(record->handle);
}

// ---- Preloading

int ResourceManager::LoadResourcesData(HWND window, UINT message) {
  // A missing window, or a message below WM_USER + 1, turns every progress post off.
  const bool notify = window != nullptr && message >= WM_USER + 1;
  auto post = [&](WPARAM wParam, LPARAM lParam) {
    if (notify) PostMessageA(window, message, wParam, lParam);
  };
  int total = 0;
  {
    ScopedLock lock(lock_);
    // The total is counted once, before loading begins; items added during the load are still
    // loaded but are not part of it.
    total = static_cast<int>(waitingTextures_.size() + waitingAnimations_.size());
    // preloading_ tells ReleaseResourceManager that the deletion must wait for this call.
    ++preloading_;
  }
  post(0, 0);
  int result = 0;
  // index counts the loaded items: for the third of ten items, lParam has 10 in its low word and 2
  // in its high word.
  for (int index = 0;; ++index) {
    const PreloadStep step = PreloadNext();
    if (step != PreloadStep::kLoaded) {
      result = step == PreloadStep::kFinished;
      break;
    }
    // Keeps the window responsive: a waiting message goes first. It is
    // handled without the lock, so that its handler may use the manager
    // from any thread, or release it.
    MSG waitingMessage;
    if (window != nullptr && PeekMessageA(&waitingMessage, window, 0, 0, PM_REMOVE)) {
      DispatchMessageA(&waitingMessage);
    } else {
      post(1, MAKELPARAM(total, index));
    }
    // Checked after every item, so a release made by a dispatched handler stops the load before
    // the next item, and result stays 0.
    if (ReleasePending()) break;
  }
  post(result ? 2 : 3, 0);
  // Nothing after this line may touch members, since the manager may be gone.
  if (EndPreload()) delete this;  // released while it was loading
  return result;
}

// Loads the first waiting texture, else the first waiting animation, and
// moves it to the map of its type; a failure destroys everything waiting.
ResourceManager::PreloadStep ResourceManager::PreloadNext() {
  ScopedLock lock(lock_);
  // The maps keep their keys in order, so items load in name order, with textures before
  // animations.
  for (int type : {RES_TEXTURE, RES_ANIMATION}) {
    Records& waiting = type == RES_TEXTURE ? waitingTextures_ : waitingAnimations_;
    if (waiting.empty()) continue;
    const auto item = waiting.begin();
    ResourceSource* record = item->second;
    if (record->object == nullptr) LoadObject(type, item->first.c_str(), *record);
    if (record->object == nullptr) {
      // The failed record is still in its waiting map, so it is destroyed with the others; the
      // maps are emptied, so item is not used again.
      DestroyWaiting();
      return PreloadStep::kFailed;
    }
    // When the same name was registered in the meantime (by AddResource with lazy), that record
    // stays and the one just loaded is destroyed.
    if (!registered_[type].emplace(item->first, record).second) DestroyRecord(type, record);
    waiting.erase(item);
    return PreloadStep::kLoaded;
  }
  return PreloadStep::kFinished;
}

bool ResourceManager::ReleasePending() {
  ScopedLock lock(lock_);
  return releasePending_;
}

bool ResourceManager::EndPreload() {
  ScopedLock lock(lock_);
  // Only the outermost of nested loads can report that the deletion is due.
  return --preloading_ == 0 && releasePending_;
}

bool ResourceManager::DeferRelease() {
  ScopedLock lock(lock_);
  // With no load running, the caller deletes the manager at once.
  if (preloading_ == 0) return false;
  releasePending_ = true;
  return true;
}

void ResourceManager::DestroyWaiting() {
  // Clearing the maps after both loops keeps the iterators valid while the records are destroyed.
  for (auto& item : waitingTextures_) DestroyRecord(RES_TEXTURE, item.second);
  for (auto& item : waitingAnimations_) DestroyRecord(RES_ANIMATION, item.second);
  waitingTextures_.clear();
  waitingAnimations_.clear();
}

// ---- Packs

int ResourceManager::BuildPackFromList(const char* packPath, const char* password, const char* listPath) {
  // Unlike LoadResourceList, this takes no lock, as it uses no state of the manager.
  std::unique_ptr<XmlParser> parser(new (std::nothrow) XmlParser);
  if (parser == nullptr) {
    WriteLog(LOG_FILE, "Can't create xml parser! '%s'", listPath);
    return 0;
  }
  if (!parser->ParseFile(listPath)) {
    WriteLog(LOG_FILE, "Can't load resource list! #%s.", parser->ErrorText());
    WriteLog(LOG_FILE, "FILENAME: %s.", listPath);
    return 0;
  }
  PackArchivePtr pack(CreatePackArchive());
  if (pack == nullptr || !pack->Open(packPath, password, PACK_CREATE)) {
    WriteLog(LOG_FILE, "Can't create pack parser! '%s'", packPath);
    return 0;
  }
  const std::string listDir = DirectoryOf(listPath);
  // listPath + listDir.size() is the bare file name: for "Data\List.xml" the directory "Data\" has
  // 5 characters, which leaves "List.xml" as the name in the pack.
  pack->AddFile(listPath + listDir.size(), listPath);
  for (const Node* list = parser->Document().first_node("resources"); list != nullptr;
       list = list->next_sibling("resources")) {
    // Every kind is packed, whatever its type, under the file name the list gives.
    for (const char* element : RESOURCE_ELEMENT_NAMES) {
      for (const Node* node = list->first_node(element); node != nullptr; node = node->next_sibling(element)) {
        const char* file = NonEmptyAttribute(node, "filename");
        if (file == nullptr) {
          WriteLog(LOG_FILE, "XML Loading resinfo error![FileName == NULL]");
          continue;
        }
        // Files are read relative to the list's directory, the same way LoadResourceList resolves
        // a list on disk.
        pack->AddFile(file, (listDir + file).c_str());
      }
    }
  }
  return pack->Close();
}

// ---- The process's manager

ResourceManager* GetResourceManager() {
  // After a release, this stays null for the rest of the process.
  if (g_manager == nullptr && !g_managerReleased) g_manager = ResourceManager::Create().release();
  return g_manager;
}

void ReleaseResourceManager() {
  // The globals are cleared before any deletion, so GetResourceManager already returns null while
  // a deletion is deferred.
  ResourceManager* manager = g_manager;
  g_manager = nullptr;
  g_managerReleased = true;
  // While a load is running, DeferRelease marks the manager instead, and that load deletes it when
  // it returns.
  if (manager != nullptr && !manager->DeferRelease()) delete manager;
}

}  // namespace VRN
