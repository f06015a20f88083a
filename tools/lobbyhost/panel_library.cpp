/*
 * Loads a lobby's network library and its game-list panel DLL, resolves the panel's init, create
 * and exit exports, and hands out panel objects that PanelInterfaceRef drives by calling numbered
 * slots through CallSlot. Calls go in the order Load, Init, CreateInterface. Teardown runs in
 * reverse: the exit export (only once Init has been called), then the panel, then the network
 * library. Data-manager operations first fetch the manager object through a slot of the interface,
 * then call slots on that object. A PanelInterfaceRef calls into the panel's code, including in
 * its destructor, so it has to be destroyed before its PanelLibrary.
 */
#include "panel_library.h"

using namespace panel;

PanelLibrary::~PanelLibrary() {
  // The exit export runs before FreeLibrary, because the export lives in the module being
  // unloaded.
  if (initCalled_) exit_();
  if (panel_ != nullptr) FreeLibrary(panel_);
  if (wirehub_ != nullptr) FreeLibrary(wirehub_);
}

bool PanelLibrary::Load(const std::string& lobby, std::string* error) {
  // The network library is loaded first and its result is not checked here; NetworkLibraryLoaded
  // reports it.
  wirehub_ = LoadLibraryA((lobby + "\\Wirehub.dll").c_str());
  const std::string path = lobby + "\\Panels\\GameList.dll";
  panel_ = LoadLibraryA(path.c_str());
  if (panel_ == nullptr) {
    *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  init_ = Export<InitFunction>(EXPORT_INIT);
  create_ = Export<CreateFunction>(EXPORT_CREATE);
  exit_ = Export<ExitFunction>(EXPORT_EXIT);
  // If any export is missing, Load fails but panel_ stays loaded, and the destructor frees it.
  if (init_ == nullptr || create_ == nullptr || exit_ == nullptr) {
    *error = path + " lacks the panel exports";
    return false;
  }
  return true;
}

bool PanelLibrary::Init() {
  // The flag is set before the call, so the exit export still runs when init reports failure.
  initCalled_ = true;
  // Only a return of exactly 1 counts as success.
  return init_() == 1;
}

void* PanelLibrary::CreateInterface() { return create_(); }

PanelInterfaceRef::~PanelInterfaceRef() { CallSlot<void>(object_, SLOT_RELEASE); }

HWND PanelInterfaceRef::CreateWindowIn(HWND parent, const char* workDir) {
  return CallSlot<HWND>(object_, SLOT_CREATE_WINDOW, 0, parent, 0, workDir);
}

bool PanelInterfaceRef::DestroyWindow() { return CallSlot<int>(object_, SLOT_DESTROY_WINDOW, 0) == 1; }

void PanelInterfaceRef::Move(int x, int y, int width, int height) {
  CallSlot<int>(object_, SLOT_MOVE, x, y, width, height);
}

void PanelInterfaceRef::Show(bool visible) { CallSlot<int>(object_, SLOT_SHOW, visible ? 1 : 0); }

bool PanelInterfaceRef::LoadForUser(const char* listPath) {
  return CallSlot<int>(object_, SLOT_LOAD_FOR_USER, listPath) == 1;
}

void PanelInterfaceRef::Clear() { CallSlot<void>(object_, SLOT_CLEAR); }

void PanelInterfaceRef::SetOnlineCount(int count) { CallSlot<void>(object_, SLOT_SET_ONLINE, count); }

void PanelInterfaceRef::GameStarted(int gameId, int treeId) {
  CallSlot<void>(object_, SLOT_GAME_STARTED, gameId, treeId);
}

void PanelInterfaceRef::SetUserInfo(const UserInfoBlock& block) {
  CallSlot<void>(object_, SLOT_SET_USER_INFO, &block);
}

void* PanelInterfaceRef::Manager() { return CallSlot<void*>(object_, SLOT_DATA_MANAGER); }

// The manager is fetched again on every call rather than cached.
void PanelInterfaceRef::SetUserId(int userId) { CallSlot<void>(Manager(), MANAGER_SET_USER_ID, userId); }

std::string PanelInterfaceRef::WebUrl(int type) {
  const char* url = CallSlot<const char*>(Manager(), MANAGER_GET_WEB_URL, type);
  // A null result becomes an empty string, since a std::string cannot be built from a null
  // pointer.
  return url != nullptr ? url : "";
}
