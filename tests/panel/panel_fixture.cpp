/*
 * Loads the network library before the panel library and, at tear-down, runs ModelExit once if
 * needed, then unloads the panel library before the network library.
 */
#include "panel_fixture.h"

void PanelFixture::SetUp() { ASSERT_NE(nullptr, host_.Handle()); }

void PanelFixture::TearDown() {
  if (!exited_) ExitPanel();
  library_.reset();
  if (network_ != nullptr) ::FreeLibrary(network_);
}

void PanelFixture::LoadPanel(bool network) {
  if (network) {
    network_ = ::LoadLibraryA(lobby_.WirehubPath().c_str());
    ASSERT_NE(nullptr, network_);
  }
  library_ = std::make_unique<PanelLibrary>(lobby_.PanelPath());
  ASSERT_NE(nullptr, library_->Module());
}

void PanelFixture::StartPanel() {
  LoadPanel();
  // LoadPanel's assertions return only from LoadPanel, so a failed load has to be caught here
  // before ModelInit.
  if (HasFatalFailure()) return;
  exited_ = false;
  ASSERT_EQ(1, library_->ModelInit());
}

int PanelFixture::ExitPanel() {
  exited_ = true;
  return library_->ModelExit();
}

HWND PanelFixture::CreateWindowIn(HostPanel& panel) { return panel.CreatePanelWindow(host_.Handle(), lobby_.Path().c_str()); }
