// The process's manager released by a message handled while it preloads.
// A program of its own: the process's manager can be released only once.
#include <windows.h>

#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "engine/file_lookup.h"
#include "engine/paths.h"
#include "engine/resource_manager.h"
#include "engine/textures.h"
#include "resource_fixtures.h"
#include "temp_dir.h"

namespace {

const char kScript[] = R"(<animation size="8, 8"><aniframe texture="Bg"/></animation>)";

// The handler releases the manager after the first item: the load stops
// there and fails, and the manager with what it loaded goes once the load
// has returned. Until then another thread may still use it.
TEST(ProcessResourceManager, ReleasedByAMessageHandledDuringPreload) {
  TempDir dir;
  ASSERT_EQ(1, VRN::SetWorkDir(dir.Path().c_str()));
  dir.Write("Bg.tga", Tga({1, 1, {1, 2, 3, 255}}, 32, true));
  dir.Write("Frame.xml", kScript);
  dir.Write("Other.xml", kScript);
  const std::string list = R"(<resources>
      <texture filename="Bg.tga" resname="Bg"/>
      <animation filename="Frame.xml" resname="Frame"/>
      <animation filename="Other.xml" resname="Other"/>
    </resources>)";
  VRN::ResourceManager* manager = VRN::GetResourceManager();
  ASSERT_NE(nullptr, manager);
  ASSERT_EQ(1, manager->LoadResourceList(list.data(), list.size(), nullptr, 0));

  unsigned texture = 0;
  std::future<bool> other;
  bool otherThreadInTime = false;
  bool otherThreadFound = false;
  VRN::ResourceManager* afterRelease = manager;
  ProgressWindow window([&] {
    texture = VRN::TextureHandleOf(manager->GetResourceObject(VRN::RES_TEXTURE, "Bg"));
    other = std::async(std::launch::async, [manager] {
      return manager->HasResource(VRN::RES_ANIMATION, "_GLOBAL.Other") == 1;
    });
    otherThreadInTime = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (otherThreadInTime) otherThreadFound = other.get();
    VRN::ReleaseResourceManager();
    afterRelease = VRN::GetResourceManager();
  });
  ASSERT_TRUE(PostMessageA(window.Handle(), ProgressWindow::kPoke, 0, 0));
  EXPECT_EQ(0, manager->LoadResourcesData(window.Handle(), ProgressWindow::kMessage));

  EXPECT_TRUE(otherThreadInTime);
  EXPECT_TRUE(otherThreadFound);
  EXPECT_EQ(nullptr, afterRelease);
  EXPECT_EQ(nullptr, VRN::GetResourceManager());
  EXPECT_NE(0u, texture);
  EXPECT_EQ(nullptr, VRN::GetTexture(texture)) << "released with the manager";
  EXPECT_EQ((ProgressWindow::Notes{{0, 0}, {3, 0}}), window.Received());
  VRN::SetWorkDir("");
}

}  // namespace
