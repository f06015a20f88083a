// A test lobby with the lobby's network library loaded, as a lobby has it
// before it loads its panels, and the panel library loaded from the lobby.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host_window.h"
#include "panel_host.h"
#include "test_lobby.h"

class PanelFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the panel library (the network library first when `network`).
  void LoadPanel(bool network = true);
  // Loads the panel and initialises it; the test fails unless that works.
  void StartPanel();
  // PanelModelExit, once; the fixture calls it when the test did not.
  int ExitPanel();
  // The panel window in the host window, the lobby as working directory.
  HWND CreateWindowIn(HostPanel& panel);

  TestLobby lobby_;
  HostWindow host_;
  HMODULE network_ = nullptr;
  std::unique_ptr<PanelLibrary> library_;
  bool exited_ = true;
};
