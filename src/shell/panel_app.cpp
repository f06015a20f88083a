/*
 * Defines the module-wide PanelApp that Instance returns; start-up makes no global resources.
 */
#include "shell/panel_app.h"

namespace {

PanelApp g_panelApp;

}  // namespace

PanelApp& PanelApp::Instance() { return g_panelApp; }

int PanelApp::InitGlobalResources() { return 1; }
