// The library as a lobby loads it: its exports, version record and
// resources, module initialisation with and without the lobby's network
// library, and module exit.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bitmap_fixture.h"
#include "gamelist/node_icons.h"
#include "gamelist/game_node.h"
#include "message_box_watcher.h"
#include "panel_fixture.h"
#include "resource_ids.h"

namespace {

using PanelModuleTest = PanelFixture;

std::string VersionText(const std::string& file, const char* name) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(file.c_str(), &ignored);
  if (size == 0) return "<no version record>";
  std::string record(size, '\0');
  if (!::GetFileVersionInfoA(file.c_str(), 0, size, &record[0])) return "<unreadable>";
  char* text = nullptr;
  UINT length = 0;
  const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
  if (!::VerQueryValueA(record.data(), key.c_str(), reinterpret_cast<void**>(&text), &length)) return "<missing>";
  return text;
}

TEST_F(PanelModuleTest, TheLibraryCarriesItsVersionRecordAndResources) {
  EXPECT_EQ("GameList", VersionText(lobby_.PanelPath(), "ProductName"));
  EXPECT_EQ("GameList.dll", VersionText(lobby_.PanelPath(), "OriginalFilename"));
  LoadPanel();
  ASSERT_FALSE(HasFatalFailure());
  for (int id : {IDB_BRANCH, IDB_GAME, IDB_ROOT, IDB_ZONE, IDB_WEB, IDB_ROOM}) {
    EXPECT_NE(nullptr, ::FindResourceA(library_->Module(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2))) << id;
  }
  EXPECT_NE(nullptr, ::FindResourceA(library_->Module(), MAKEINTRESOURCEA(IDI_PANEL), MAKEINTRESOURCEA(14)));
}

TEST_F(PanelModuleTest, WithoutTheNetworkLibraryInitShowsTheBoxAndFails) {
  LoadPanel(false);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(nullptr, ::GetModuleHandleA("Wirehub.dll"));
  MessageBoxWatcher watcher(IDOK);
  EXPECT_EQ(0, library_->ModelInit());
  const MessageBoxSeen& box = watcher.Seen();
  EXPECT_TRUE(box.shown);
  EXPECT_EQ("加载网络通讯库失败!", box.text);
  EXPECT_EQ("GameList", box.caption);
  EXPECT_TRUE(box.hasOk);
  EXPECT_FALSE(box.hasCancel);
  // Exit after the failed start has nothing to undo and still answers 1.
  EXPECT_EQ(1, library_->ModelExit());
}

// What the panel window shows with the sample list loaded: the skin
// images of the theme (row glyphs, the scroll bar) are part of it.
std::vector<uint32_t> PanelPicture(PanelLibrary& library, HostWindow& host, const TestLobby& lobby) {
  HostPanel panel = library.InterfaceCreate();
  HWND window = panel.CreatePanelWindow(host.Handle(), lobby.Path().c_str());
  EXPECT_NE(nullptr, window);
  std::vector<uint32_t> pixels;
  if (window != nullptr) {
    panel.Move(0, 0, 240, 300);
    panel.Show(1);
    panel.LoadForUser(lobby.ListPath().c_str());
    pixels = WindowPixels(window, 0, 0, 240, 300);
    panel.Clear();
  }
  panel.Release();
  return pixels;
}

// The atlases are read before the network library is looked for: a failed
// start keeps them, and a later start without the theme files draws with
// them all the same.
TEST_F(PanelModuleTest, TheAtlasesAreReadBeforeTheNetworkLibraryCheck) {
  ::ShowWindow(host_.Handle(), SW_SHOWNOACTIVATE);
  LoadPanel(false);
  ASSERT_FALSE(HasFatalFailure());
  {
    MessageBoxWatcher watcher(IDOK);
    ASSERT_EQ(0, library_->ModelInit());
    ASSERT_TRUE(watcher.Seen().shown);
  }
  lobby_.RemoveTheme();
  network_ = ::LoadLibraryA(lobby_.WirehubPath().c_str());
  ASSERT_EQ(1, library_->ModelInit());
  const std::vector<uint32_t> keptAtlases = PanelPicture(*library_, host_, lobby_);
  EXPECT_EQ(1, library_->ModelExit());
  library_.reset();

  // A panel that never saw the theme draws something else.
  library_ = std::make_unique<PanelLibrary>(lobby_.PanelPath());
  ASSERT_EQ(1, library_->ModelInit());
  const std::vector<uint32_t> noAtlases = PanelPicture(*library_, host_, lobby_);
  EXPECT_EQ(1, library_->ModelExit());
  library_.reset();

  // One that read the theme in the usual way draws the same as the first.
  lobby_.RestoreTheme();
  library_ = std::make_unique<PanelLibrary>(lobby_.PanelPath());
  ASSERT_EQ(1, library_->ModelInit());
  const std::vector<uint32_t> withAtlases = PanelPicture(*library_, host_, lobby_);
  EXPECT_EQ(1, library_->ModelExit());

  ASSERT_FALSE(keptAtlases.empty());
  EXPECT_NE(noAtlases, keptAtlases);
  EXPECT_EQ(withAtlases, keptAtlases);
}

TEST_F(PanelModuleTest, InitAndExitAnswerOne) {
  LoadPanel();
  ASSERT_FALSE(HasFatalFailure());
  MessageBoxWatcher watcher(IDOK);
  EXPECT_EQ(1, library_->ModelInit());
  EXPECT_FALSE(watcher.Seen().shown);
  EXPECT_EQ(1, library_->ModelExit());
}

// The area is read from the AppConfig.xml above the panel's folder: the
// default game bitmap comes from that area's icon folder. A decoy
// AppConfig.xml in the panel's own folder names another area.
TEST_F(PanelModuleTest, AppConfigIsReadFromTheParentOfThePanelFolder) {
  lobby_.Write("AppConfig.xml", "<AppConfig areaid=\"7\"/>");
  lobby_.Write("Panels\\AppConfig.xml", "<AppConfig areaid=\"8\"/>");
  // Without a panel window the working directory is the panel's folder.
  lobby_.Write("Panels\\Area\\7\\Icon\\game.bmp", BitmapFile(16, 16, 0xFF0000));
  lobby_.Write("Panels\\Area\\8\\Icon\\game.bmp", BitmapFile(16, 16, 0x00FF00));
  StartPanel();
  ASSERT_FALSE(HasFatalFailure());
  HostPanel panel = library_->InterfaceCreate();
  ASSERT_EQ(1, panel.LoadList(lobby_.ListPath().c_str()));
  HBITMAP game = CallSlot<HBITMAP>(panel.Manager(), 13, DEFAULT_ICON_KEY, NODE_GAME, 1);
  EXPECT_EQ(Solid(16, 16, 0xFF0000), PictureOf(game));
  panel.Clear();
  panel.Release();
}

TEST_F(PanelModuleTest, UnloadingAfterExitLeavesNothingOfThePanelBehind) {
  StartPanel();
  ASSERT_FALSE(HasFatalFailure());
  HostPanel panel = library_->InterfaceCreate();
  ASSERT_NE(nullptr, CreateWindowIn(panel));
  panel.Release();
  EXPECT_EQ(1, ExitPanel());
  library_.reset();
  EXPECT_EQ(nullptr, ::GetModuleHandleA(lobby_.PanelPath().c_str()));
}

}  // namespace
